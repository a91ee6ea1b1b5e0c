// World Magnetic Model evaluation; see wmm.h.
#include "tools/samplescenery/wmm.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
// WGS 84 semi-major axis (km) and flattening; the model's reference radius (km).
constexpr double kWgs84A = 6378.137;
constexpr double kWgs84F = 1.0 / 298.257223563;
constexpr double kReferenceRadius = 6371.2;
constexpr double kPoleLimit = 89.999;

// Packs degree n and order m into a flat triangular array as n(n+1)/2 + m, so each degree's orders
// sit together. For example, (1,0) maps to 1, (2,1) maps to 4 and (12,12) maps to 90. Slot 0, for
// (0,0), is never filled by the parser.
size_t Index(int n, int m) { return static_cast<size_t>(n * (n + 1) / 2 + m); }

} // namespace

// Everything is built in a local model, so Model is left untouched whenever false is returned.
bool ParseWmmCof(const std::string& Text, TWmmModel& Model, std::string& Error)
{
    std::istringstream in(Text);
    std::string line;
    TWmmModel model;
    if (!std::getline(in, line)) {
        Error = "empty coefficient file";
        return false;
    }
    {
        std::istringstream head(line);
        // The epoch must be a number strictly between 1900 and 2200, followed by a name word.
        if (!(head >> model.Epoch >> model.Name) || !(model.Epoch > 1900 && model.Epoch < 2200)) {
            Error = "the first line holds no epoch and model name";
            return false;
        }
    }
    struct TTerm {
        int n, m;
        double g, h, gd, hd;
    };
    std::vector<TTerm> terms;
    int lineNo = 1;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        // A line made only of spaces and 9s, and holding at least one "9999", ends the
        // coefficients. Anything after it is ignored.
        if (line.find("9999") != std::string::npos && line.find_first_not_of(" 9\r") == std::string::npos)
            break;
        std::istringstream row(line);
        TTerm t;
        // Degrees above 20 are refused, which keeps the Legendre tables and factorial ratios
        // small. A repeated (n, m) line is kept, and the later one wins when the arrays are
        // filled.
        if (!(row >> t.n >> t.m >> t.g >> t.h >> t.gd >> t.hd) || t.n < 1 || t.n > 20 || t.m < 0 || t.m > t.n) {
            Error = "line " + std::to_string(lineNo) + " is not \"n m g h gdot hdot\"";
            return false;
        }
        terms.push_back(t);
        model.MaxDegree = std::max(model.MaxDegree, t.n);
    }
    if (terms.empty()) {
        Error = "no coefficients";
        return false;
    }
    // With MaxDegree 12 this gives 91 slots. Any (n, m) with no line in the file keeps zero
    // coefficients.
    const size_t size = Index(model.MaxDegree, model.MaxDegree) + 1;
    model.G.assign(size, 0);
    model.H.assign(size, 0);
    model.GDot.assign(size, 0);
    model.HDot.assign(size, 0);
    for (const TTerm& t : terms) {
        const size_t k = Index(t.n, t.m);
        model.G[k] = t.g;
        model.H[k] = t.h;
        model.GDot[k] = t.gd;
        model.HDot[k] = t.hd;
    }
    Model = std::move(model);
    return true;
}

TGeomagneticField EvaluateWmm(const TWmmModel& Model, double LatDeg, double LonDeg, double HeightKm,
                              double DecimalYear)
{
    const int N = Model.MaxDegree;
    // The clamp keeps cos(latc) away from zero, because dP and the east component are both divided
    // by it.
    const double lat = std::clamp(LatDeg, -kPoleLimit, kPoleLimit) * kDegToRad;
    const double lon = LonDeg * kDegToRad;

    // Geodetic to geocentric spherical coordinates.
    const double e2 = kWgs84F * (2 - kWgs84F);
    const double sinLat = std::sin(lat);
    // Radius of curvature in the prime vertical. Together with the height, it turns the geodetic
    // position into the Cartesian p and z.
    const double rc = kWgs84A / std::sqrt(1 - e2 * sinLat * sinLat);
    const double p = (rc + HeightKm) * std::cos(lat);
    const double z = (rc * (1 - e2) + HeightKm) * sinLat;
    const double r = std::sqrt(p * p + z * z);
    const double latc = std::asin(z / r);

    // Ferrers' associated Legendre functions of mu = sin(latc), without the
    // Condon-Shortley phase, by the usual recurrences in n for each m.
    const double mu = std::sin(latc);
    const double cosc = std::cos(latc);
    const size_t size = Index(N, N) + 1;
    std::vector<double> P(size, 0), dP(size, 0);
    for (int m = 0; m <= N; ++m) {
        // P(m, m) = (2m-1)!! cos^m; P(m+1, m) = (2m+1) mu P(m, m).
        double pmm = 1;
        // Builds the product of odd factors times cos^m. For m = 2 this gives 1·cosc·3·cosc = 3
        // cos².
        for (int k = 1; k <= m; ++k)
            pmm *= (2 * k - 1) * cosc;
        P[Index(m, m)] = pmm;
        if (m + 1 <= N)
            P[Index(m + 1, m)] = (2 * m + 1) * mu * pmm;
        for (int n = m + 2; n <= N; ++n)
            P[Index(n, m)] = ((2 * n - 1) * mu * P[Index(n - 1, m)] - (n + m - 1) * P[Index(n - 2, m)]) / (n - m);
    }
    // d/dlatc: cos(latc) dP/dmu = ((n+m) P(n-1, m) - n mu P(n, m)) / cos(latc).
    for (int n = 1; n <= N; ++n) {
        for (int m = 0; m <= n; ++m) {
            // P(n-1, m) does not exist when m == n, so it counts as zero there.
            const double prev = m <= n - 1 ? P[Index(n - 1, m)] : 0;
            dP[Index(n, m)] = ((n + m) * prev - n * mu * P[Index(n, m)]) / cosc;
        }
    }
    // Schmidt semi-normalisation: sqrt(2 (n-m)! / (n+m)!) for m > 0.
    for (int n = 1; n <= N; ++n) {
        for (int m = 1; m <= n; ++m) {
            double ratio = 1;  // (n-m)! / (n+m)!
            // For n = 2, m = 1 the loop divides by 2 and 3, giving 1/6, so s = sqrt(1/3). The m =
            // 0 terms keep a factor of 1.
            for (int k = n - m + 1; k <= n + m; ++k)
                ratio /= k;
            const double s = std::sqrt(2 * ratio);
            P[Index(n, m)] *= s;
            dP[Index(n, m)] *= s;
        }
    }

    const double dt = DecimalYear - Model.Epoch;
    double xc = 0, yc = 0, zc = 0;
    // Starts at (a/r)^2 and is multiplied once per degree before use, so degree n sees
    // (a/r)^(n+2).
    double ratioPow = (kReferenceRadius / r) * (kReferenceRadius / r);  // (a/r)^(n+2) from n = 0
    for (int n = 1; n <= N; ++n) {
        ratioPow *= kReferenceRadius / r;
        for (int m = 0; m <= n; ++m) {
            const size_t k = Index(n, m);
            // Coefficients are moved linearly from the epoch by their yearly rates. dt is negative
            // for dates before the epoch.
            const double g = Model.G[k] + dt * Model.GDot[k];
            const double h = Model.H[k] + dt * Model.HDot[k];
            const double cm = std::cos(m * lon);
            const double sm = std::sin(m * lon);
            xc -= ratioPow * (g * cm + h * sm) * dP[k];
            yc += ratioPow * m * (g * sm - h * cm) * P[k];
            zc -= (n + 1) * ratioPow * (g * cm + h * sm) * P[k];
        }
    }
    // The east sum carries m·P/cos(latc), applied once here. The clamp keeps the divisor nonzero.
    yc /= cosc;

    // Back to the geodetic frame.
    const double psi = latc - lat;
    TGeomagneticField f;
    // Rotates the north and down components by the geocentric-geodetic latitude difference. The
    // east component is unchanged.
    f.X = xc * std::cos(psi) - zc * std::sin(psi);
    f.Y = yc;
    f.Z = xc * std::sin(psi) + zc * std::cos(psi);
    f.H = std::hypot(f.X, f.Y);
    f.F = std::hypot(f.H, f.Z);
    f.Inclination = std::atan2(f.Z, f.H) / kDegToRad;
    f.Declination = std::atan2(f.Y, f.X) / kDegToRad;
    return f;
}

uint16_t MagVarGridValue(double DeclinationDeg)
{
    // Maps a full turn onto 16 bits and wraps negative angles. For example, -10° gives
    // lround(-1820.44) = -1820, and adding 65536 gives 63716. Exactly 360° wraps to 0.
    long v = std::lround(DeclinationDeg / 360.0 * 65536.0) % 65536;
    if (v < 0)
        v += 65536;
    return static_cast<uint16_t>(v);
}

std::vector<uint16_t> MagVarGridValues(const TWmmModel& Model, double DecimalYear)
{
    // Laid out longitude-major: i is longitude 0 to 359 and j is latitude -90 to 90. Each point is
    // stored at i·181 + j and evaluated at sea level. The pole rows are evaluated at ±89.999°
    // because of the clamp.
    std::vector<uint16_t> grid(360 * 181);
    for (int i = 0; i < 360; ++i) {
        for (int j = 0; j <= 180; ++j) {
            const TGeomagneticField f = EvaluateWmm(Model, j - 90.0, i, 0.0, DecimalYear);
            grid[static_cast<size_t>(i) * 181 + static_cast<size_t>(j)] = MagVarGridValue(f.Declination);
        }
    }
    return grid;
}

// The printed flight plan: page layout, leg rows and the closest-navaid pages.
#include "plan/ui/planprn.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>

#include <cmath>

#include "core/kvxconst.h"
#include "core/kvxmath.h"
#include "core/kvxutils.h"
#include "core/latpars.h"
#include "platform/clock.h"
#include "core/magvar.h"
#include "map/navaids.h"
#include "map/symbolfont.h"
#include "plan/kvxmsgs.h"
#include "plan/plnobj.h"
#include "platform/cp1252.h"
#include "platform/numbers.h"
#include "platform/records.h"

namespace {

QString Text(const std::string& Cp1252) { return QString::fromStdString(Cp1252ToUtf8(Cp1252)); }

QString Fmt(const char* Pattern, std::initializer_list<TVarRec> Args)
{
    return QString::fromStdString(Format(Pattern, Args));
}

QString TrimmedName(const TLegRecord& Leg) { return Text(TrimText(LegName(Leg))); }

// The frequency of a leg: NDB kinds in kHz with one decimal, VOR kinds in
// MHz with two; other kinds have none.
QString LegFrequencyText(const TLegRecord& Leg)
{
    if (IsNdbKind(Leg.wType))
        return Fmt("%0.1f", {Leg.nFreq});
    if (IsVorKind(Leg.wType))
        return Fmt("%0.2f", {Leg.nFreq});
    return QStringLiteral("n/a");
}

QString AltitudeText(double Feet)
{
    if (Feet >= 18000)
        return Fmt("FL%0.0f", {Feet / 100});
    return Fmt("%0.0f", {Feet});
}

// What the closest-navaid rows need of a navaid record.
struct TNearNavaid {
    long double Lat = 0, Lon = 0;
    QString Ident, Name;
    int32_t Freq = 0;     // Hz (x 1000 for NDBs)
    uint16_t Range = 0;   // tenths of a nautical mile
    bool Ils = false;
    uint16_t Course = 0;  // ILS localizer course, true, 1/65536 of a turn
};

bool NearNavaid(const TGlobeObject* Object, TNearNavaid& Out)
{
    auto take = [&Out](const auto& r) {
        Out.Lat = GlobeUnitsToDegrees(r.Lat);
        Out.Lon = GlobeUnitsToDegrees(r.Lon);
        Out.Ident = Text(r.GetIdent()).toUpper();
        Out.Name = Text(r.GetName()).toUpper();
        Out.Freq = r.Freq;
        Out.Range = r.Range;
    };
    if (const auto* ils = dynamic_cast<const TIlsObject*>(Object)) {
        take(ils->Record());
        Out.Ils = true;
        Out.Course = ils->Record().Course;
        return true;
    }
    if (const auto* ndb = dynamic_cast<const TNdbObject*>(Object)) {
        take(ndb->Record());
        return true;
    }
    if (const auto* vor = dynamic_cast<const TVorObject*>(Object)) {
        take(vor->Record());
        return true;
    }
    return false;
}

} // namespace

TPlanPrinter::TPlanPrinter(const TFlightPlanObject& Plan, bool PrintNavs, bool PrintNumbers, const TMagVar* MagVar)
    : plan_(Plan), printNavs_(PrintNavs), printNumbers_(PrintNumbers), magVar_(MagVar)
{
}

TPlanPrinter::~TPlanPrinter() = default;

void TPlanPrinter::SetNavLayer(TGlobeLayer* Layer, int Index)
{
    if (Index >= NavLayerNdb && Index <= NavLayerVor)
        navLayers_[Index] = Layer;
}

QString TPlanPrinter::TimeText(double Minutes)
{
    const int64_t hours = Trunc(Minutes / 60);
    const int64_t minutes = Trunc(Minutes - 60.0 * hours);
    return Fmt("%0.2d:%0.2d", {hours, minutes});
}

// ---------------------------------------------------------------------------
// Canvas helpers

void TPlanPrinter::SetCanvasFont(QPainter& Canvas, const char* Face, int Size, TFontStyle Style)
{
    QFont font(PlatformFontFamily(Face));
    font.setPointSize(Size);
    font.setBold(Style != fsRegular);
    font.setItalic(Style == fsBoldItalic);
    Canvas.setFont(font);
}

void TPlanPrinter::SetBrush(bool Solid, Qt::GlobalColor Color)
{
    brushSolid_ = Solid;
    brushColor_ = Color;
}

int TPlanPrinter::TextWidth(QPainter& Canvas, const QString& Text) const
{
    return QFontMetrics(Canvas.font(), Canvas.device()).horizontalAdvance(Text);
}

int TPlanPrinter::TextHeight(QPainter& Canvas, const QString&) const
{
    return QFontMetrics(Canvas.font(), Canvas.device()).height();
}

void TPlanPrinter::TextOut(QPainter& Canvas, int X, int Y, const QString& Text, const QRect& Clip)
{
    const QFontMetrics metrics(Canvas.font(), Canvas.device());
    Canvas.save();
    if (Clip.isValid())
        Canvas.setClipRect(Clip);
    if (brushSolid_)
        Canvas.fillRect(QRect(X, Y, metrics.horizontalAdvance(Text), metrics.height()), brushColor_);
    Canvas.setPen(Qt::black);
    Canvas.drawText(QPoint(X, Y + metrics.ascent()), Text);
    Canvas.restore();
}

void TPlanPrinter::Line(QPainter& Canvas, int X1, int Y1, int X2, int Y2, Qt::PenStyle Style, Qt::GlobalColor Color)
{
    Canvas.setPen(QPen(QColor(Color), 0, Style));
    Canvas.drawLine(X1, Y1, X2, Y2);
}

QString TPlanPrinter::Figure(const QString& Text) const
{
    // A plan that could not be computed prints no heading, time or fuel to fly by.
    return plan_.FiguresValid() ? Text : QString::fromLatin1(NoFigureText);
}

const TAircraftBlock* TPlanPrinter::OwnerAircraft() const
{
    if (!ownerWindow_)
        return nullptr;
    return reinterpret_cast<const TAircraftBlock*>(SendMessage(ownerWindow_, WM_KVX_GET_AIRCRAFT, 0, 0));
}

const TAircraftBlock& TPlanPrinter::FuelAircraft() const
{
    // Without a window to ask, the plan's own aircraft weighs the fuel.
    const TAircraftBlock* owner = OwnerAircraft();
    return owner ? *owner : *const_cast<TFlightPlanObject&>(plan_).GetAircraft();
}

int TPlanPrinter::CenterOffset(int X1, int X2, QPainter& Canvas, const QString& Text)
{
    // Integer halves as the layout's other divisions: toward zero.
    return (X2 - X1 - TextWidth(Canvas, Text)) / 2;
}

int TPlanPrinter::HeaderHeight(QPainter& Canvas)
{
    SetCanvasFont(Canvas, "Arial", 12, fsBold);
    return 2 * TextHeight(Canvas, QStringLiteral("Pg")) + 20;
}

// ---------------------------------------------------------------------------
// Pages

bool TPlanPrinter::Print(QPrinter& Printer)
{
    Printer.setDocName(QString::fromLatin1(DocumentTitle));
    QPainter canvas;
    // Beginning the painter begins the document; ending it ends the document.
    if (!canvas.begin(&Printer))
        return false;
    // The page's origin is the printable area's corner; the log keeps the
    // printer's physical margin inside it as well.
    const QRect paper = Printer.pageLayout().fullRectPixels(Printer.resolution());
    const QRect printable = Printer.pageLayout().paintRectPixels(Printer.resolution());
    const int left = printable.left() - paper.left();
    const int top = printable.top() - paper.top();
    PrintPages(canvas, Printer, left, Printer.height() - 2, Printer.width() - 2, top);
    canvas.end();
    return true;
}

void TPlanPrinter::NewPage()
{
    if (device_)
        device_->newPage();
    ++pageNumber_;
    cursorY_ = top_;
    pageStartPending_ = true;
}

void TPlanPrinter::PageStart(QPainter& Canvas, bool LegsHeader)
{
    if (!pageStartPending_)
        return;
    pageStartPending_ = false;
    limit_ = printNumbers_ ? bottom_ - DrawPageNumber(Canvas, left_, bottom_, right_) : bottom_;
    DrawPageHeader(Canvas, departure_, arrival_, left_, top_, right_);
    if (LegsHeader)
        DrawLegsHeader(Canvas, left_, right_);
}

void TPlanPrinter::PrintPages(QPainter& Canvas, QPagedPaintDevice& Device, int Left, int Bottom, int Right, int Top)
{
    device_ = &Device;
    left_ = Left;
    top_ = Top;
    right_ = Right;
    bottom_ = Bottom;
    pageNumber_ = 1;
    const int count = plan_.LegCount();

    const int rowH = HeaderHeight(Canvas);
    cursorY_ = Top;
    pageStartPending_ = true;
    departure_ = count > 0 ? TrimmedName(*plan_.GetLeg(0)) : QString();
    arrival_ = count > 0 ? TrimmedName(*plan_.GetLeg(count - 1)) : QString();
    if (departure_.isEmpty())
        departure_ = QStringLiteral("---");
    if (arrival_.isEmpty())
        arrival_ = QStringLiteral("---");
    long double remaining = count > 0 ? plan_.GetLeg(count - 1)->nTdist : 0;

    PageStart(Canvas, true);
    for (int i = 0; i < count; ++i) {
        if (limit_ < cursorY_ + rowH) {
            NewPage();
            PageStart(Canvas, true);
        }
        const TLegRecord& leg = *plan_.GetLeg(i);
        remaining -= leg.nDist;
        DrawLegRow(i, Left, Canvas, Figure(TimeText(leg.nEte)), leg, remaining, cursorY_ + rowH, Right, cursorY_);
    }

    // The footer.
    SetCanvasFont(Canvas, "Arial", 12, fsBold);
    SetBrush(false);
    const TLocalDateTime now = PlatformLocalNow();
    const QString footer = Fmt("Generated by %s on %0.2d-%0.2d-%0.4d at %0.2d:%0.2d:%0.2d",
                               {GetApplicationTitle(), now.Month, now.Day, now.Year, now.Hour, now.Minute,
                                now.Second});
    if (limit_ < cursorY_ + TextHeight(Canvas, footer) + 5) {
        NewPage();
        PageStart(Canvas, false);
        SetCanvasFont(Canvas, "Arial", 12, fsBold);
        SetBrush(false);
    }
    TextOut(Canvas, Left + CenterOffset(Left, Right, Canvas, footer), cursorY_ + 5, footer);

    if (printNavs_ && count > 0) {
        const TLegRecord* sections[3] = {plan_.GetLeg(0), plan_.GetLeg(count - 1),
                                         plan_.HasAlternate() ? &plan_.Alternate() : nullptr};
        for (const TLegRecord* leg : sections) {
            if (!leg)
                continue;
            NewPage();
            const QString title = TrimmedName(*leg) + QStringLiteral(" - closest navaids");
            DrawNavaidHeader(Canvas, title);
            DrawNavaidRows(Canvas, *leg, title);
        }
    }
    device_ = nullptr;
}

int TPlanPrinter::DrawPageNumber(QPainter& Canvas, int Left, int Bottom, int Right)
{
    SetCanvasFont(Canvas, "Arial", 8, fsRegular);
    SetBrush(false);
    const QString text = QStringLiteral("Page %1").arg(pageNumber_);
    const int h = TextHeight(Canvas, text);
    TextOut(Canvas, Left + (Right - Left) / 2 - TextWidth(Canvas, text) / 2, Bottom - h, text);
    return h + 10;
}

void TPlanPrinter::DrawPageHeader(QPainter& Canvas, const QString& DepartureName, const QString& ArrivalName,
                                  int Left, int Top, int Right)
{
    SetBrush(false);
    auto pair = [&](int X, int Y, const QString& Caption, const QString& Value) {
        SetCanvasFont(Canvas, "Arial", 12, fsRegular);
        TextOut(Canvas, X, Y, Caption);
        const int w = TextWidth(Canvas, Caption);
        SetCanvasFont(Canvas, "Arial", 12, fsBoldItalic);
        TextOut(Canvas, X + w, Y, Value);
    };
    pair(Left + 10, Top + 10, QStringLiteral("Departure: "), DepartureName);
    pair(Left + (Right - Left) / 2 + 10, Top + 10, QStringLiteral("Arrival: "), ArrivalName);
    cursorY_ = Top + 20 + TextHeight(Canvas, ArrivalName);

    const TAircraftBlock* aircraft = OwnerAircraft();
    if (!aircraft)
        return;
    const QString plane = Fmt("%s (average range %d nm)", {Cp1252ToUtf8(FixedString(aircraft->Name)),
                                                             AircraftRange(*aircraft)});
    pair(Left + 10, cursorY_, QStringLiteral("Plane: "), plane);
    cursorY_ += TextHeight(Canvas, plane) + 20;
}

void TPlanPrinter::DrawLegsHeader(QPainter& Canvas, int Left, int Right)
{
    SetCanvasFont(Canvas, "Times New Roman", 12, fsRegular);
    SetBrush(true, Qt::lightGray);
    const int hdrH = 2 * TextHeight(Canvas, QStringLiteral("Pp")) + 30;
    const int colW = (Right - Left) / 8;
    const int y = cursorY_;
    const int lowerY = y + hdrH / 2 + 5;
    Canvas.fillRect(QRect(Left, y, Right - Left, hdrH), Qt::lightGray);

    auto caption = [&](int Cell, int Y, const QString& Text) {
        const int x = Left + (Cell - 1) * colW;
        TextOut(Canvas, x + CenterOffset(x, x + colW, Canvas, Text), Y, Text, QRect(x, y, colW, hdrH));
    };
    caption(1, y + 5, QStringLiteral("Legs"));
    caption(2, y + 5, QStringLiteral("Leg type"));
    caption(3, y + 5, QStringLiteral("Alt"));
    caption(3, lowerY, QStringLiteral("Pos"));
    caption(4, y + 5, QStringLiteral("Hdg"));
    caption(4, lowerY, QStringLiteral("Freq"));
    caption(5, y + 5, QStringLiteral("Dist NM"));
    caption(6, y + 5, QStringLiteral("Spd KTS"));
    caption(7, y + 5, QStringLiteral("Fuel"));
    caption(8, y + 5, QStringLiteral("Time"));

    // The plan's totals under Fuel and Time.
    const int count = plan_.LegCount();
    const TLegRecord* last = count > 0 ? plan_.GetLeg(count - 1) : nullptr;
    SetCanvasFont(Canvas, "Arial", 12, fsBoldItalic);
    SetBrush(false);
    const QString fuel =
        Figure(Fmt("%0.0f", {last ? FuelVolumeToWeight(FuelAircraft().CraftType, last->nTFuel) : 0.0L}));
    const QString time = Figure(TimeText(last ? last->nTete : 0));
    caption(7, lowerY, fuel);
    caption(8, lowerY, time);
    for (int cell : {7, 8}) {
        const int x = Left + (cell - 1) * colW;
        Line(Canvas, x, y + hdrH / 2, x + colW, y + hdrH / 2);
    }

    for (int k = 1; k <= 7; ++k)
        Line(Canvas, Left + k * colW, y, Left + k * colW, y + hdrH);
    Canvas.setPen(QPen(Qt::black, 0));
    Canvas.setBrush(Qt::NoBrush);
    Canvas.drawRect(QRect(Left, y, Right - Left - 1, hdrH - 1));
    Canvas.fillRect(QRect(Left, y + hdrH - 2, Right - Left, 2), Qt::black);
    cursorY_ += hdrH;
}

void TPlanPrinter::DrawLegRow(int Index, int Left, QPainter& Canvas, const QString& Time, const TLegRecord& Leg,
                              long double Remaining, int Bottom, int Right, int Top)
{
    const int colW = (Right - Left) / 8;
    const int mid = Top + (Bottom - Top) / 2;
    auto cellX = [&](int Cell) { return Left + (Cell - 1) * colW; };
    auto upper = [&](int Cell) { return QRect(cellX(Cell), Top, colW, mid - Top); };
    auto lower = [&](int Cell, int Narrow = 0) {
        return QRect(cellX(Cell) + Narrow, mid, colW - 2 * Narrow, Bottom - mid);
    };
    auto centred = [&](int Cell, int Y, const QString& Text, const QRect& Clip) {
        TextOut(Canvas, cellX(Cell) + CenterOffset(cellX(Cell), cellX(Cell) + colW, Canvas, Text), Y, Text, Clip);
    };
    auto rightAligned = [&](int Cell, int Y, const QString& Text, const QRect& Clip) {
        TextOut(Canvas, cellX(Cell) + colW - TextWidth(Canvas, Text) - 5, Y, Text, Clip);
    };
    auto divider = [&](int Cell) { Line(Canvas, cellX(Cell), mid, cellX(Cell) + colW, mid, Qt::DotLine); };
    SetBrush(false);

    // 1: ident over the name.
    SetCanvasFont(Canvas, "Courier New", 12, fsBold);
    TextOut(Canvas, cellX(1) + 2, Top + 5, Text(LegIdent(Leg)), upper(1));
    SetCanvasFont(Canvas, "Arial", 6, fsRegular);
    TextOut(Canvas, cellX(1) + 2, mid + 5, Text(ToTitleCase(LegName(Leg))), lower(1, 1));
    divider(1);

    // 2: the kind.
    SetCanvasFont(Canvas, "Arial", 12, fsRegular);
    centred(2, Top + 5, QString::fromLatin1(KindCodeTag(Leg.wType)), upper(2));

    // 3: altitude over the position.
    centred(3, Top + 5, AltitudeText(Leg.nAlt), upper(3));
    divider(3);
    std::string lat, lon;
    FormatLatitude(true, lat, Leg.nLatY, InvariantFormatSettings);
    FormatLongitude(true, lon, Leg.nLonX, InvariantFormatSettings);
    SetCanvasFont(Canvas, "Arial", 6, fsRegular);
    centred(3, mid + 5, QString::fromStdString(lat + ", " + lon), lower(3, 1));

    // 4: heading to fly over the frequency.
    if (Index > 0) {
        SetCanvasFont(Canvas, "Arial", 12, fsRegular);
        centred(4, Top + 5, Figure(Fmt("%0.0f", {Leg.wCorrectedHdg})), upper(4));
    }
    SetCanvasFont(Canvas, "Courier New", 12, fsRegular);
    centred(4, mid + 5, LegFrequencyText(Leg), lower(4));
    divider(4);

    // 5-8: estimated values over empty cells for the actual ones; the first
    // row names them.
    if (Index == 0) {
        Canvas.fillRect(QRect(cellX(5), Top, Right - cellX(5), Bottom - Top), Qt::lightGray);
        SetBrush(true, Qt::lightGray);
        const QString uppers[] = {QStringLiteral("ACT/TOT"), QStringLiteral("EST"), QStringLiteral("EST"),
                                  QStringLiteral("EST")};
        const QString lowers[] = {QStringLiteral("REM"), QStringLiteral("ACT"), QStringLiteral("ACT"),
                                  QStringLiteral("ACT")};
        for (int cell = 5; cell <= 8; ++cell) {
            SetCanvasFont(Canvas, "Arial", 12, fsRegular);
            rightAligned(cell, Top + 5, uppers[cell - 5], upper(cell));
            SetCanvasFont(Canvas, "Arial", 12, fsBold);
            rightAligned(cell, mid + 5, lowers[cell - 5], lower(cell));
        }
        SetBrush(false);
    } else {
        SetCanvasFont(Canvas, "Arial", 12, fsRegular);
        rightAligned(5, Top + 5, Fmt("%0.0f/%0.0f", {Leg.nDist, Leg.nTdist}), upper(5));
        SetCanvasFont(Canvas, "Arial", 12, fsBold);
        rightAligned(5, mid + 5, Fmt("%0.0f", {Remaining}), lower(5));
        Line(Canvas, cellX(5), mid, cellX(5) + colW, mid, Qt::DotLine, Qt::darkGray);
        divider(5);
        SetCanvasFont(Canvas, "Arial", 12, fsRegular);
        rightAligned(6, Top + 5, Fmt("%0.0f", {Leg.nCorrectedSpeed}), upper(6));
        divider(6);
        rightAligned(7, Top + 5, Figure(Fmt("%0.0f", {FuelVolumeToWeight(FuelAircraft().CraftType, Leg.nFuel)})),
                     upper(7));
        divider(7);
        rightAligned(8, Top + 5, Time, upper(8));
        divider(8);
    }

    for (int k = 1; k <= 7; ++k)
        Line(Canvas, Left + k * colW, Top, Left + k * colW, Bottom);
    Canvas.setPen(QPen(Qt::black, 0));
    Canvas.setBrush(Qt::NoBrush);
    Canvas.drawRect(QRect(Left, Top, Right - Left - 1, Bottom - Top - 1));
    cursorY_ = Bottom;
}

// ---------------------------------------------------------------------------
// Closest navaids

void TPlanPrinter::DrawNavaidHeader(QPainter& Canvas, const QString& Title)
{
    if (!pageStartPending_)
        return;
    pageStartPending_ = false;
    limit_ = printNumbers_ ? bottom_ - DrawPageNumber(Canvas, left_, bottom_, right_) : bottom_;
    SetCanvasFont(Canvas, "Arial", 12, fsBold);
    SetBrush(false);
    TextOut(Canvas, left_ + CenterOffset(left_, right_, Canvas, Title), cursorY_, Title);
    cursorY_ += TextHeight(Canvas, QStringLiteral("Pp")) + 10;

    SetCanvasFont(Canvas, "Times New Roman", 12, fsRegular);
    SetBrush(true, Qt::lightGray);
    navRowH_ = TextHeight(Canvas, QStringLiteral("Pp")) + 10;
    const int u = (right_ - left_) / 6;
    Canvas.fillRect(QRect(left_, cursorY_, right_ - left_, navRowH_), Qt::lightGray);
    const std::pair<int, const char*> cells[] = {
        {left_, "ICAO"}, {left_ + u, "Name"}, {left_ + 3 * u, "Type"}, {left_ + 4 * u, "Freq"}, {left_ + 5 * u, "Range"}};
    for (const auto& [x, caption] : cells)
        TextOut(Canvas, x + 2, cursorY_ + 5, QString::fromLatin1(caption));
    for (int x : {left_, left_ + u, left_ + 3 * u, left_ + 4 * u, left_ + 5 * u, left_ + 6 * u})
        Line(Canvas, x, cursorY_, x, cursorY_ + navRowH_);
    Line(Canvas, left_, cursorY_, right_, cursorY_);
    cursorY_ += navRowH_;
    Canvas.fillRect(QRect(left_, cursorY_ - 2, right_ - left_, 2), Qt::black);
    SetBrush(false);
}

void TPlanPrinter::DrawNavaidRows(QPainter& Canvas, const TLegRecord& Leg, const QString& Title)
{
    // ILS first, then NDB and VOR, each within its own reach (metres).
    const std::pair<int, long double> searches[] = {
        {NavLayerIls, 7001.0L}, {NavLayerNdb, 40001.0L}, {NavLayerVor, 70001.0L}};
    const int u = (right_ - left_) / 6;
    for (const auto& [slot, reach] : searches) {
        const TGlobeLayer* layer = navLayers_[slot];
        if (!layer)
            continue;
        for (const TGlobeObject* object : layer->Objects()) {
            TNearNavaid n;
            if (!NearNavaid(object, n))
                continue;
            if (!(std::fabs(n.Lat - Leg.nLatY) < 0.5L && std::fabs(n.Lon - Leg.nLonX) < 0.5L))
                continue;
            long double course = 0;
            if (CourseAndDistance(course, Leg.nLatY, Leg.nLonX, n.Lat, n.Lon) >= reach)
                continue;

            if (limit_ < cursorY_ + navRowH_) {
                NewPage();
                DrawNavaidHeader(Canvas, Title);
            }
            SetCanvasFont(Canvas, "Arial", 12, fsRegular);
            SetBrush(false);
            const long double freq = n.Freq / 1000000.0L;
            QString range = Fmt("%0.0f", {n.Range / 10.0L});
            if (n.Ils) {
                const long double variation = magVar_ ? magVar_->GetVariation(n.Lat, n.Lon) : 0;
                // A course near north with the variation added can leave 0..360.
                const long double magnetic = NormalizeAngle(n.Course * 360.0L / 65536 + SignedLongitude(variation));
                range += Fmt(" on %0.1f%s", {magnetic, "\xC2\xB0"});
            }
            const std::pair<QRect, QString> cells[] = {
                {QRect(left_, cursorY_, u, navRowH_), n.Ident},
                {QRect(left_ + u, cursorY_, 2 * u, navRowH_), n.Name},
                {QRect(left_ + 3 * u, cursorY_, u, navRowH_), QString::fromLatin1(KindCodeTag(slot))},
                {QRect(left_ + 4 * u, cursorY_, u, navRowH_), Fmt(slot == NavLayerNdb ? "%0.1f" : "%0.2f", {freq})},
                {QRect(left_ + 5 * u, cursorY_, u, navRowH_), range},
            };
            for (const auto& [cell, text] : cells)
                TextOut(Canvas, cell.left() + 2, cursorY_ + 5, text, cell);
            for (int x : {left_, left_ + u, left_ + 3 * u, left_ + 4 * u, left_ + 5 * u, left_ + 6 * u})
                Line(Canvas, x, cursorY_, x, cursorY_ + navRowH_);
            cursorY_ += navRowH_;
            Line(Canvas, left_, cursorY_, right_, cursorY_);
        }
    }
}

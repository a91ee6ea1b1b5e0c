// The sample scenery laid out as a simulator folder and scanned from the
// builder's window: the progress window's messages in the order the scan
// sends them, the database read back through the planner's loader, and its
// XML export checked against its own schema.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dbwiz/dbwizmain.h"
#include "dbwiz/progress.h"
#include "dbwiz/wizutils.h"
#include "navdbtools/dbexport.h"
#include "navdbtools/navrows.h"
#include "platform/dialogs.h"
#include "platform/savefile.h"
#include "tests/common/testutil.h"
#include "tests/map/navtestmap.h"
#include "tools/samplescenery/samplegen.h"
#include "tools/samplescenery/wmm.h"

namespace {

TEST(SampleScan, ReportsInOrderAndLoadsInThePlanner)
{
    TTempDir dir;
    // The main window keeps its check boxes in the settings: all on.
    std::filesystem::remove(GetIniFileName());
    const std::string source = std::string(KVX_SOURCE_DIR) + "/data/sample/";
    std::string csv, cof, error;
    ASSERT_EQ(ReadWholeFile(source + "airports.csv", csv, 1 << 20), 0);
    ASSERT_EQ(ReadWholeFile(source + "WMM2025.COF", cof, 1 << 20), 0);
    std::vector<TSampleAirport> airports;
    ASSERT_TRUE(ReadSampleAirports(csv, airports, error)) << error;
    TWmmModel model;
    ASSERT_TRUE(ParseWmmCof(cof, model, error)) << error;
    const TSampleScenery scenery = BuildSampleScenery(airports, model, 2025.5);
    const std::string sim = dir.File("sample");
    ASSERT_EQ(WriteSampleScenery(scenery, sim), 0);

    TfrmDbWizMain w;
    w.SetSimulatorFolder(sim + "/");
    w.LoadAreas();
    ASSERT_EQ(w.lstAreas->topLevelItemCount(), 2);

    std::vector<std::string> seen;
    const TModalRunner previous = SetModalRunner([&](QDialog& dialog) {
        auto& p = static_cast<TfrmProgress&>(dialog);
        QObject::connect(&p, &TfrmProgress::ScanMessage, [&](unsigned msg, int value, const QString& text) {
            switch (msg) {
            case WM_SCAN_RANGE: seen.push_back("range " + std::to_string(value)); break;
            case WM_SCAN_POSITION: seen.push_back("position " + std::to_string(value)); break;
            case WM_SCAN_TEXT: seen.push_back("text " + text.toStdString()); break;
            case WM_SCAN_CAPTION: seen.push_back("caption " + text.toStdString()); break;
            case WM_SCAN_DONE: seen.push_back("done"); break;
            default: seen.push_back("other " + std::to_string(msg)); break;
            }
        });
        QElapsedTimer timer;
        timer.start();
        while (!p.Finished() && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return int(QDialog::Accepted);
    });
    const std::string output = dir.File("sample.kvx4");
    EXPECT_TRUE(w.StartScan(sim + "/", output));
    SetModalRunner(previous);

    // The walk: the list's top area (the file's last) first, its files in
    // name order, each area's position once it is walked.
    const std::vector<std::string> walk = {
        "range 1",
        "caption Scanning scenery",
        "text Scanning airports.bgl",
        "text Scanning airways.bgl",
        "text Scanning centres.bgl",
        "text Scanning navaids.bgl",
        "position 0",
        "caption Scanning magvar",
        "text Scanning magvar.bgl",
        "position 1",
        "caption Progress",
    };
    ASSERT_GT(seen.size(), walk.size());
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + walk.size()), walk);

    // Then linking and writing: each stage a range and its text, then one
    // position per item counting up to the range's end; "done" last, once.
    EXPECT_EQ(seen.back(), "done");
    std::vector<std::string> stages;
    int last = -1, position = -1;
    for (size_t i = walk.size(); i + 1 < seen.size(); ++i) {
        SCOPED_TRACE(seen[i]);
        if (seen[i].rfind("range ", 0) == 0) {
            EXPECT_EQ(position, last) << "the stage before ended early";
            last = std::stoi(seen[i].substr(6));
            position = -1;
            ASSERT_LT(i + 1, seen.size());
            ASSERT_EQ(seen[i + 1].rfind("text ", 0), 0u);
            stages.push_back(seen[++i].substr(5));
        } else {
            ASSERT_EQ(seen[i], "position " + std::to_string(position + 1));
            ++position;
        }
    }
    EXPECT_EQ(position, last);
    EXPECT_EQ(stages, (std::vector<std::string>{"Computing routes and intersections", "Writing VOR", "Writing NDB",
                                                "Writing ILS", "Writing Airports", "Writing Intersections and Routes",
                                                "Writing Apron Polygons", "Writing Taxiways",
                                                "Writing Control Centers", "Writing Markers"}));

    // The planner's loader takes the file whole.
    TNavTestMap map;
    ASSERT_EQ(map.Load(output), 0);
    struct Kind { const char* name; const TGlobeLayer* layer; int count; };
    const Kind kinds[] = {
        {"airports", map.AirportLayer, scenery.Airports}, {"VOR", map.VorLayer, scenery.Vors},
        {"NDB", map.NdbLayer, scenery.Ndbs},              {"ILS", map.IlsLayer, scenery.Ils},
        {"waypoints", map.GpsLayer, scenery.Waypoints},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        EXPECT_GT(k.count, 0);
        EXPECT_EQ(k.layer->ObjectCount(), k.count);
    }
    EXPECT_FALSE(map.Regions.empty());

    // Exported as XML, the sample is valid against the schema written
    // beside it (when xmllint is installed).
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
        TNavRowSource source;
        const std::pair<TGlobeLayer*, int> layers[] = {
            {map.NdbLayer, kcNdb},         {map.IlsLayer, kcIls}, {map.VorLayer, kcVor},
            {map.AirportLayer, kcAirport}, {map.GpsLayer, kcGps}, {map.FixLayer, kcFix}};
        for (const auto& [layer, kind] : layers)
            source.SetNavLayer(layer, kind);
        TDbExportContext context;
        context.Source = &source;
        const std::string xml = dir.File("sample.xml");
        ExportXml(context, xml, efVor | efNdb | efIntersections | efFixes | efAirports | efRunways);
        const std::string report = dir.File("xmllint.txt");
        EXPECT_EQ(std::system(("xmllint --noout --schema '" + dir.File("sample.xsd") + "' '" + xml + "' >'" +
                               report + "' 2>&1")
                                  .c_str()),
                  0)
            << ReadFileText(report).substr(0, 2000);
    }
}

}  // namespace

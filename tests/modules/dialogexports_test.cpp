// The export modules that ask the user first, run through the real host
// with their dialogs answered through the modal seam: the file each writes
// for the answers given (byte for byte against golden files written by hand
// from the formats' rules), what each dialog offers, what is stored in
// modules.ini, and what a cancel does. Also the runway picker the FSNavigator
// and NavDash modules share, and the coordinate texts of every module that
// cuts digits, over one table of edge positions.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "modules/modlib/runwaypick.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "tests/common/widgetfit.h"
#include "tests/modules/modworld.h"

namespace {

const TLocalDateTime ExportTime{2026, 12, 14, 23, 45, 6};

std::string Golden(const std::string& Name) { return ReadFileText(ModulesSource("golden/" + Name)); }

// The golden file of a binary format, kept as annotated text: hex bytes,
// "text" for its bytes, zN for N zero bytes, # comments.
std::string GoldenHex(const std::string& Name)
{
    std::istringstream in(Golden(Name));
    std::string bytes, line;
    while (std::getline(in, line)) {
        const size_t hash = line.find('#');
        std::istringstream words(line.substr(0, hash));
        std::string word;
        while (words >> std::ws && words.peek() != EOF) {
            if (words.peek() == '"') {
                words.get();
                std::getline(words, word, '"');
                bytes += word;
            } else if (words >> word; word[0] == 'z') {
                bytes.append(std::stoul(word.substr(1)), '\0');
            } else {
                bytes += static_cast<char>(std::stoul(word, nullptr, 16));
            }
        }
    }
    return bytes;
}

std::vector<std::string> ComboItems(QDialog& Dialog, int Id)
{
    std::vector<std::string> items;
    if (auto* combo = Dialog.findChild<QComboBox*>(QString::number(Id)))
        for (int i = 0; i < combo->count(); ++i)
            items.push_back(combo->itemText(i).toStdString());
    return items;
}

void Pick(QDialog& Dialog, int Id, const char* Item)
{
    auto* combo = Dialog.findChild<QComboBox*>(QString::number(Id));
    ASSERT_NE(combo, nullptr);
    const int index = combo->findText(QString::fromLatin1(Item));
    ASSERT_GE(index, 0) << Item;
    combo->setCurrentIndex(index);
}

class DialogExports : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::remove(ModulesIni());
        AddNavWorld(host);
    }

    void LoadPlan(const char* Plan) { host.LoadPlan(ReadFixturePlan(Plan)); }

    std::string Ini(const char* Section, const char* Key) const
    {
        return GetPrivateProfileString(Section, Key, "none", ModulesIni());
    }

    TModuleTestHost host;
    TTempDir out;
    TFixedClock clock{ExportTime};
};

// ---- The GPS plan: its output variant --------------------------------------------

TEST_F(DialogExports, GpsPlanVariants)
{
    enum { Fs2004 = 1000, Fs2002 = 1001, Cancel = 2 };
    struct Case {
        const char* name;
        const char* plan;
        const char* fmtBefore;  // nullptr: no such key
        int preselected;        // the radio button checked on opening
        int press;              // the radio button chosen, then OK; or Cancel
        const char* golden;     // nullptr: cancelled
        const char* fmtAfter;
    };
    const Case cases[] = {
        {"no setting, FS2004 kept", "egll_lfpg.txt", nullptr, Fs2004, Fs2004, "pofs9gps/egll_lfpg_fs2004.pln", "1"},
        {"a setting above 2 means FS2002", "gps_edges.txt", "7", Fs2002, Fs2002, "pofs9gps/gps_edges_fs2002.pln",
         "2"},
        {"not a number means FS2004, changed to FS2002", "gps_edges.txt", "two", Fs2004, Fs2002,
         "pofs9gps/gps_edges_fs2002.pln", "2"},
        {"cancelled: the setting stays", "egll_lfpg.txt", "2", Fs2002, Cancel, nullptr, "2"},
        {"commas, quotes and accented last letters", "awkward_texts.txt", "1", Fs2004, Fs2004,
         "pofs9gps/awkward_texts_fs2004.pln", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteModulesIni(c.fmtBefore ? std::string("[POFS9GPS]\r\nFmt=") + c.fmtBefore + "\r\n" : "");
        LoadPlan(c.plan);
        int checked = 0;
        TDialogAnswers dialogs([&](QDialog& d) {
            for (const int id : {Fs2004, Fs2002})
                if (DialogButton(d, id) && DialogButton(d, id)->isChecked())
                    checked = id;
            if (c.press == Cancel) {
                Press(d, Cancel);
                return;
            }
            Press(d, c.press);
            Press(d, IDOK);
        });
        TScriptedMessageBoxes boxes;
        const std::string file = out.File("plan.pln");
        std::filesystem::remove(file);

        const TModuleCall call = TModuleRun("pofs9gps").Export(host, file);

        EXPECT_EQ(dialogs.Captions, std::vector<std::string>{"Please choose output format"});
        EXPECT_EQ(dialogs.Names, std::vector<std::string>{"101"});
        EXPECT_EQ(checked, c.preselected);
        EXPECT_EQ(Ini("POFS9GPS", "Fmt"), c.fmtAfter);
        if (c.golden) {
            EXPECT_EQ(call.Result, MODULE_OK);
            EXPECT_EQ(ReadFileText(file), Golden(c.golden));
            EXPECT_EQ(boxes.Count(), 0u);
            EXPECT_EQ(Ini("POFS9GPS", "LastExportPath"), out.Path() + "/");
        } else {
            EXPECT_EQ(call.Result, MODULE_CANCELLED);
            EXPECT_FALSE(std::filesystem::exists(file));
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().Text, "Export aborted");
            EXPECT_EQ(boxes.Last().Caption, "Warning");
            EXPECT_EQ(boxes.Last().Flags, unsigned(MB_OK | MB_ICONWARNING));
        }
    }
}

// ---- The HTML page: styles embedded or in kvxstyle.css -------------------------------

TEST_F(DialogExports, HtmlPageWithEmbeddedOrSeparateStyles)
{
    struct Case {
        const char* name;
        const char* plan;
        const char* exportCss;  // before; nullptr: no such key
        bool initiallyChecked;
        bool check;             // the box as the user leaves it
        const char* golden;
        const char* message;    // after "File <page> saved.\n"
    };
    const std::string sheet = out.File("kvxstyle.css");
    const std::string savedAs = "Style Sheet has been saved as " + sheet;
    const Case cases[] = {
        {"embedded", "egll_lfpg.txt", nullptr, false, false, "powebpage/egll_lfpg.html",
         "Style Sheet has been embedded into HTML"},
        {"style sheet chosen", "egll_lfpg_direct.txt", "0", false, true, "powebpage/egll_lfpg_direct.html",
         savedAs.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteModulesIni(c.exportCss ? std::string("[POWEBPAGE]\r\nExportCss=") + c.exportCss + "\r\n" : "");
        std::filesystem::remove(sheet);
        LoadPlan(c.plan);
        bool checked = false;
        TDialogAnswers dialogs([&](QDialog& d) {
            checked = DialogButton(d, 1000)->isChecked();
            DialogButton(d, 1000)->setChecked(c.check);
            Press(d, IDOK);
        });
        TScriptedMessageBoxes boxes;
        const std::string page = out.File("plan.html");

        const TModuleCall call = TModuleRun("powebpage").Export(host, page);

        // The module tells the user itself, so the host must say nothing more.
        EXPECT_EQ(call.Result, MODULE_CANCELLED);
        EXPECT_EQ(dialogs.Captions, std::vector<std::string>{"HTML Export - EGLL to LFPG"});
        EXPECT_EQ(checked, c.initiallyChecked);
        EXPECT_EQ(ReadFileText(page), Golden(c.golden));
        EXPECT_EQ(std::filesystem::exists(sheet), c.check);
        if (c.check) {
            EXPECT_EQ(ReadFileText(sheet), Golden("powebpage/kvxstyle.css"));
        }
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().Text, "File " + page + " saved.\n" + c.message);
        EXPECT_EQ(boxes.Last().Caption, "Info");
        EXPECT_EQ(boxes.Last().Flags, unsigned(MB_OK | MB_ICONINFORMATION));
        EXPECT_EQ(Ini("POWEBPAGE", "ExportCss"), c.check ? "1" : "0");
        EXPECT_EQ(Ini("POWEBPAGE", "LastPath"), out.Path() + "/");
    }
}

// Windows-1252 letters at the end of the idents and names of the two
// airports stay on the page: in its title, the heading table and the
// dialog's caption.
TEST_F(DialogExports, HtmlPageKeepsAccentedLastLetters)
{
    LoadPlan("awkward_texts.txt");
    WriteModulesIni("[POWEBPAGE]\r\nExportCss=1\r\n");
    TDialogAnswers dialogs([&](QDialog& d) { Press(d, IDOK); });
    TScriptedMessageBoxes boxes;
    const std::string page = out.File("accents.html");

    EXPECT_EQ(TModuleRun("powebpage").Export(host, page).Result, MODULE_CANCELLED);

    EXPECT_EQ(dialogs.Captions, std::vector<std::string>{"HTML Export - \u00C9T\u00C9 to BR\u00C9"});
    const std::string text = ReadFileText(page);
    for (const std::string row : {
             "<title>KVX Flight Plan: Caf\xE9 \xE9t\xE9 to Pr\xE9 Ferr\xE9</title>\n",
             "<td class=Header width=\"50%\">Departure: <b><i>\xC9T\xC9 (Caf\xE9 \xE9t\xE9)</i></b></td>\n",
             "<td class=Header width=\"50%\">Destination: <b><i>BR\xC9 (Pr\xE9 Ferr\xE9)</i></b></td>\n",
         })
        EXPECT_NE(text.find(row), std::string::npos) << row;
}

TEST_F(DialogExports, HtmlPageCancelledOrNotSaved)
{
    LoadPlan("egll_lfpg.txt");
    WriteModulesIni("[POWEBPAGE]\r\nExportCss=1\r\n");
    {
        SCOPED_TRACE("cancelled");
        bool checked = false;
        TDialogAnswers dialogs([&](QDialog& d) {
            checked = DialogButton(d, 1000)->isChecked();
            Press(d, IDCANCEL);
        });
        TScriptedMessageBoxes boxes;
        const std::string page = out.File("cancelled.html");
        EXPECT_EQ(TModuleRun("powebpage").Export(host, page).Result, MODULE_CANCELLED);
        EXPECT_TRUE(checked);
        EXPECT_FALSE(std::filesystem::exists(page));
        EXPECT_FALSE(std::filesystem::exists(out.File("kvxstyle.css")));
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().Text, "Export aborted");
        EXPECT_EQ(Ini("POWEBPAGE", "LastPath"), "none");
    }
    {
        // A folder that is not there: neither the style sheet nor the page
        // can be written. The user is told, and no page points to a missing
        // style sheet.
        SCOPED_TRACE("no such folder");
        TDialogAnswers dialogs([&](QDialog& d) { Press(d, IDOK); });
        TScriptedMessageBoxes boxes;
        const std::string page = out.File("gone/plan.html");
        EXPECT_EQ(TModuleRun("powebpage").Export(host, page).Result, MODULE_CANCELLED);
        EXPECT_FALSE(std::filesystem::exists(page));
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().Caption, "ERROR");
        EXPECT_EQ(boxes.Last().Text.rfind("Can't write to file: " + out.File("gone/kvxstyle.css"), 0), 0u)
            << boxes.Last().Text;
        EXPECT_EQ(Ini("POWEBPAGE", "LastPath"), "none");
    }
}

// The style-sheet question shown: its note and its check box are whole.
TEST_F(DialogExports, HtmlDialogShowsItsNoteWhole)
{
    LoadPlan("egll_lfpg.txt");
    QStringList clipped = {"not shown"};
    TDialogAnswers dialogs([&](QDialog& d) {
        d.show();
        clipped = ClippedControls(d);
        d.hide();
        Press(d, IDCANCEL);
    });
    TScriptedMessageBoxes boxes;
    TModuleRun("powebpage").Export(host, out.File("shown.html"));
    EXPECT_EQ(dialogs.Captions.size(), 1u);
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join("; ").toStdString();
}

// ---- Coordinate texts of every module that cuts digits ----------------------------------

// Every module whose positions are cut to their last digit, over one plan
// of edge positions between Heathrow and Charles de Gaulle. A value that
// binary holds a hair below its decimal step (47.3, 51.4775, 151.1772,
// 51.99999999999999) counts as that step; one further below (51.9999989) is
// cut as it is. The GPS plan keeps its own rule, the minutes written with
// twelve decimals and the last ten dropped, where 60.00 becomes 59.99: its
// column shows 59.99 where the others reach 52.
TEST_F(DialogExports, CoordinateTextsOfEveryModuleThatCuts)
{
    struct TTexts {
        const char* lat;
        const char* lon;
    };
    enum { NavDash, SimAvionics, Gps, Vas, Acs, Ins, ModuleCount };
    struct Row {
        const char* name;
        double lat, lon;
        TTexts texts[ModuleCount];  // in the order of the enum
    };
    const Row rows[] = {
        {"47.3, held below itself", 47.3, 47.3,
         {{" 47.300000", " 047.300000"}, {" 47.30000", " 047.30000"}, {"N47* 18.00'", "E47* 18.00'"},
          {"47.300000", "47.300000"}, {"N 47* 18.00", "E 47* 18.00"}, {"N 47*18.0", "E 47*18.0"}}},
        {"51.4775, held below itself", 51.4775, 51.4775,
         {{" 51.477500", " 051.477500"}, {" 51.47750", " 051.47750"}, {"N51* 28.65'", "E51* 28.65'"},
          {"51.477500", "51.477500"}, {"N 51* 28.65", "E 51* 28.65"}, {"N 51*28.6", "E 51*28.6"}}},
        {"Sydney, 151.1772 held below itself", -33.9461, 151.1772,
         {{"-33.946100", " 151.177200"}, {"-33.94610", " 151.17720"}, {"S33* 56.76'", "E151* 10.63'"},
          {"-33.946100", "151.177200"}, {"S 33* 56.76", "E151* 10.63"}, {"S 33*56.7", "E 151*10.6"}}},
        {"half a degree south and west", -0.5, -0.5,
         {{"-00.500000", "-000.500000"}, {"-00.50000", "-000.50000"}, {"S0* 30.00'", "W0* 30.00'"},
          {"-0.500000", "-0.500000"}, {"S  0* 30.00", "W  0* 30.00"}, {"S 00*30.0", "W 00*30.0"}}},
        {"a hair below 52 counts as 52", 51.99999999999999, 51.99999999999999,
         {{" 52.000000", " 052.000000"}, {" 52.00000", " 052.00000"}, {"N51* 59.99'", "E51* 59.99'"},
          {"52.000000", "52.000000"}, {"N 52* 0.00", "E 52* 0.00"}, {"N 52*00.0", "E 52*00.0"}}},
        {"a tenth of a millionth below 51.999999 is cut", 51.9999989, 51.9999989,
         {{" 51.999998", " 051.999998"}, {" 51.99999", " 051.99999"}, {"N51* 59.99'", "E51* 59.99'"},
          {"51.999998", "51.999998"}, {"N 51* 59.99", "E 51* 59.99"}, {"N 51*59.9", "E 51*59.9"}}},
        {"zero", 0, 0,
         {{" 00.000000", " 000.000000"}, {" 00.00000", " 000.00000"}, {"N0* 0.00'", "E0* 0.00'"},
          {"0.000000", "0.000000"}, {"S  0* 0.00", "W  0* 0.00"}, {"N 00*00.0", "E 00*00.0"}}},
        {"a ten-millionth south and west of zero", -0.0000001, -0.0000001,
         {{"-00.000000", "-000.000000"}, {"-00.00000", "-000.00000"}, {"S0* 0.00'", "W0* 0.00'"},
          {"-0.000000", "-0.000000"}, {"S  0* 0.00", "W  0* 0.00"}, {"S 00*00.0", "W 00*00.0"}}},
        {"north pole, antimeridian east", 90, 180,
         {{" 90.000000", " 180.000000"}, {" 90.00000", " 180.00000"}, {"N90* 0.00'", "E180* 0.00'"},
          {"90.000000", "180.000000"}, {"N 90* 0.00", "E180* 0.00"}, {"N 90*00.0", "E 180*00.0"}}},
        {"south pole, antimeridian west", -90, -180,
         {{"-90.000000", "-180.000000"}, {"-90.00000", "-180.00000"}, {"S90* 0.00'", "W180* 0.00'"},
          {"-90.000000", "-180.000000"}, {"S 90* 0.00", "W180* 0.00"}, {"S 90*00.0", "W 180*00.0"}}},
    };

    // Each row is the intersection EDGnn at plan index n, between the two
    // airports; the ident is also its name.
    const auto padded = [](const std::string& Text, size_t Width) {
        return Text + std::string(Width - Text.size(), ' ');
    };
    using TLine = std::function<std::string(int Index, const std::string& Ident, const TTexts& Texts)>;
    struct Module {
        const char* name;
        std::function<void(QDialog&)> answer;  // nullptr: it asks nothing
        TLine line;                            // the leg's line in the file
    };
    const Module modules[ModuleCount] = {
        {"ponavdash",
         [](QDialog& d) {
             Pick(d, 1000, "9L");
             Pick(d, 1001, "27L");
             Press(d, IDOK);
         },
         [&](int, const std::string& Ident, const TTexts& t) {
             return "\nWPT" + padded(Ident, 5) + padded(Ident, 24) + t.lat + t.lon + "      FIX000.0000000\n";
         }},
        {"posimav", [](QDialog& d) { Press(d, IDOK); },
         [&](int, const std::string& Ident, const TTexts& t) {
             return "\r\n" + padded(Ident, 16) + t.lat + "  " + t.lon + "  INT\r\n";
         }},
        {"pofs9gps", [](QDialog& d) { Press(d, IDOK); },  // FS2004
         [](int Index, const std::string& Ident, const TTexts& t) {
             return "\r\nwaypoint." + std::to_string(Index) + "=, , , " + Ident + ", I, " + t.lat + ", " + t.lon +
                    ", +000000.00, \r\n";
         }},
        {"pofmcvas", nullptr,
         [](int, const std::string& Ident, const TTexts& t) {
             return "\r\n" + Ident + "|" + t.lat + "|" + t.lon + "|0\r\n";
         }},
        {"poacsnav", nullptr,
         [&](int, const std::string& Ident, const TTexts& t) {
             return Ident + "\r\n" + padded(Ident, 10) + ", INTX\r\n" + t.lon + "\r\n" + t.lat + "\r\n\r\n";
         }},
        {"poinsnav", nullptr,
         [](int Index, const std::string& Ident, const TTexts& t) {
             const std::string number = std::to_string(Index + 1);
             return "\r\n" + number + " " + t.lat + " " + t.lon + "; " + number + " " + Ident + "\r\n";
         }},
    };

    TFixturePlan plan = ReadFixturePlan("egll_lfpg_direct.txt");
    std::vector<std::string> idents;
    for (const Row& r : rows) {
        TLegRecord leg = MakeLegRecord(kcGps);
        leg.nLatY = r.lat;
        leg.nLonX = r.lon;
        idents.push_back(module_format("EDG%02d", static_cast<int>(idents.size()) + 1));
        SetLegIdent(leg, idents.back());
        SetLegName(leg, idents.back());
        plan.Legs.insert(plan.Legs.end() - 1, leg);
    }
    host.LoadPlan(plan);

    for (int m = 0; m < ModuleCount; ++m) {
        const Module& module = modules[m];
        SCOPED_TRACE(module.name);
        TDialogAnswers dialogs([&](QDialog& d) {
            if (module.answer)
                module.answer(d);
            else
                ADD_FAILURE() << "an unexpected dialog " << d.objectName().toStdString();
        });
        TScriptedMessageBoxes boxes;
        const std::string file = out.File(std::string("edges.") + module.name);
        ASSERT_EQ(TModuleRun(module.name).Export(host, file).Result, MODULE_OK);
        EXPECT_EQ(boxes.Count(), 0u);
        const std::string text = ReadFileText(file);
        for (size_t i = 0; i < std::size(rows); ++i) {
            SCOPED_TRACE(rows[i].name);
            const std::string line = module.line(static_cast<int>(i) + 1, idents[i], rows[i].texts[m]);
            EXPECT_NE(text.find(line), std::string::npos) << "no line\n" << line << "\nin\n" << text;
        }
    }
}

// ---- The runway picker and the two runway modules ---------------------------------------

TEST(RunwayPicker, OppositeEnds)
{
    struct Case {
        const char* name;
        int number;
        int opposite;
    };
    const Case numbers[] = {{"9 to 27", 9, 27}, {"18 to 36", 18, 36}, {"19 to 1", 19, 1}, {"36 to 18", 36, 18}};
    for (const Case& c : numbers) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runway_opposite_number(c.number), c.opposite);
    }
    struct HeadingCase {
        const char* name;
        uint16_t heading;
        uint16_t opposite;
    };
    const HeadingCase headings[] = {
        {"east to west", 0x4000, 0xC000},
        {"north to south", 0x0000, 0x8000},
        {"south to north: a whole turn is 0", 0x8000, 0x0000},
        {"just past south", 0x8001, 0x0001},
        {"a unit off north", 0x0001, 0x8001},
    };
    for (const HeadingCase& c : headings) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runway_opposite_heading(c.heading), c.opposite);
    }
}

// The two modules pick runways alike but for water runways, which NavDash
// offers and FSNavigator does not. The dialog insists on a runway at both
// ends; with none at the departure airport it keeps saying so until the
// user cancels.
TEST_F(DialogExports, RunwayDialogs)
{
    struct Case {
        const char* name;
        const char* module;
        const char* dialog;
        int departure, arrival;  // combo ids
        const char* caption;
        std::vector<std::string> departureItems;
    };
    const Case cases[] = {
        {"FSNavigator", "ponavig4", "12430", 12436, 12437, "FsNav Export - EGLL to LFPG",
         {"9L", "27R", "36", "18"}},
        {"NavDash", "ponavdash", "101", 1000, 1001, "NavDash Export - EGLL to LFPG",
         {"9L", "27R", "36", "18", "18H", "36H"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadPlan("egll_lfpg.txt");
        std::vector<std::string> departures, arrivals;
        std::string preselected;
        TDialogAnswers dialogs([&](QDialog& d) {
            departures = ComboItems(d, c.departure);
            arrivals = ComboItems(d, c.arrival);
            preselected = d.findChild<QComboBox*>(QString::number(c.departure))->currentText().toStdString();
            Press(d, IDCANCEL);
        });
        TScriptedMessageBoxes boxes;
        const std::string file = out.File(std::string(c.module) + ".cancelled");
        EXPECT_EQ(TModuleRun(c.module).Export(host, file).Result, MODULE_CANCELLED);
        EXPECT_EQ(dialogs.Names, std::vector<std::string>{c.dialog});
        EXPECT_EQ(dialogs.Captions, std::vector<std::string>{c.caption});
        EXPECT_EQ(departures, c.departureItems);
        EXPECT_EQ(arrivals, (std::vector<std::string>{"9R", "27L"}));
        EXPECT_EQ(preselected, "9L");
        EXPECT_FALSE(std::filesystem::exists(file));
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().Text, "Export aborted");
        EXPECT_EQ(boxes.Last().Caption, "Warning");

        // From Beauvais, which has no runways in the database, to LFPG.
        TFixturePlan plan = ReadFixturePlan("egll_lfpg_direct.txt");
        plan.Legs.front().nLatY = 49.4544;
        plan.Legs.front().nLonX = 2.1128;
        host.LoadPlan(plan);
        TDialogAnswers again([&](QDialog& d) {
            EXPECT_TRUE(ComboItems(d, c.departure).empty());
            Press(d, IDOK);
            Press(d, IDOK);
            Press(d, IDCANCEL);
        });
        TScriptedMessageBoxes refused;
        EXPECT_EQ(TModuleRun(c.module).Export(host, file).Result, MODULE_CANCELLED);
        ASSERT_EQ(refused.Count(), 3u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(refused.Calls()[i].Text, "Could not get departure runway info");
            EXPECT_EQ(refused.Calls()[i].Caption, "Error");
            EXPECT_EQ(refused.Calls()[i].Flags, unsigned(MB_OK | MB_ICONERROR));
        }
        EXPECT_EQ(refused.Last().Text, "Export aborted");
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

TEST_F(DialogExports, RunwayModulesWriteThePickedEnds)
{
    struct Case {
        const char* module;
        const char* golden;
        bool binary;
        const char* section;
        const char* folderKey;
        int departure, arrival;
    };
    const Case cases[] = {
        {"ponavig4", "ponavig4/egll_lfpg.fsn.hex", true, "PONAVIG4", "LastOut", 12436, 12437},
        {"ponavdash", "ponavdash/egll_lfpg.ndp", false, "PONAVDASH", "LastPath", 1000, 1001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        LoadPlan("egll_lfpg.txt");
        TDialogAnswers dialogs([&](QDialog& d) {
            Pick(d, c.departure, "9L");
            Pick(d, c.arrival, "27L");
            Press(d, IDOK);
        });
        TScriptedMessageBoxes boxes;
        const std::string file = out.File(std::string("plan.") + c.module);
        EXPECT_EQ(TModuleRun(c.module).Export(host, file).Result, MODULE_OK);
        EXPECT_EQ(ReadFileText(file), c.binary ? GoldenHex(c.golden) : Golden(c.golden));
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_EQ(Ini(c.section, c.folderKey), out.Path() + "/");
    }
}

// ---- SquawkBox 3: the question and the extended parameters ----------------------------------

TEST_F(DialogExports, SquawkBoxPlans)
{
    struct Case {
        const char* name;
        int answer;  // to the question
        std::function<void(QDialog&)> dialog;
        const char* golden;
    };
    const Case cases[] = {
        {"No: the plain plan", IDNO, nullptr, "posqbnew/egll_lfpg_plain.sfp"},
        {"Yes: VFR, text only, heavy, Orly as the alternate", IDYES,
         [](QDialog& d) {
             d.findChild<QComboBox*>("1003")->setCurrentIndex(1);
             d.findChild<QComboBox*>("1005")->setCurrentIndex(2);
             DialogButton(d, 1004)->setChecked(true);
             auto* list = d.findChild<QListWidget*>("1001");
             list->setCurrentItem(list->findItems("LFPO @ Paris Orly", Qt::MatchExactly).value(0));
             Press(d, IDOK);
         },
         "posqbnew/egll_lfpg_extended.sfp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadPlan("egll_lfpg.txt");
        TDialogAnswers dialogs([&](QDialog& d) {
            if (c.dialog)
                c.dialog(d);
        });
        TScriptedMessageBoxes boxes({c.answer});
        const std::string file = out.File("plan.sfp");
        EXPECT_EQ(TModuleRun("posqbnew").Export(host, file).Result, MODULE_OK);
        EXPECT_EQ(ReadFileText(file), Golden(c.golden));
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().Text, "Do you want to setup extended exporting parameters?");
        EXPECT_EQ(boxes.Last().Caption, "Question");
        EXPECT_EQ(boxes.Last().Flags, unsigned(MB_YESNO | MB_ICONQUESTION));
        EXPECT_EQ(dialogs.Captions.size(), c.dialog ? 1u : 0u);
        EXPECT_EQ(Ini("POSQBNEW", "LastPath"), out.Path() + "/");
    }
}

// The list of alternates: without one in the plan, a first entry for none
// (selected), then the airports near the destination, sorted, the
// destination itself and far airports left out; with one in the plan, that
// one alone. A plan of two airports has an empty route.
TEST_F(DialogExports, SquawkBoxAlternates)
{
    const auto items = [](QDialog& d) {
        std::vector<std::string> texts;
        auto* list = d.findChild<QListWidget*>("1001");
        for (int i = 0; i < list->count(); ++i)
            texts.push_back(list->item(i)->text().toStdString());
        if (list->currentItem())
            texts.push_back("selected: " + list->currentItem()->text().toStdString());
        return texts;
    };
    LoadPlan("egll_lfpg_direct.txt");
    std::vector<std::string> offered;
    std::vector<std::string> flightTypes, voiceTypes;
    TDialogAnswers dialogs([&](QDialog& d) {
        offered = items(d);
        flightTypes = ComboItems(d, 1003);
        voiceTypes = ComboItems(d, 1005);
        Press(d, IDOK);
    });
    {
        TScriptedMessageBoxes boxes({IDYES});
        const std::string file = out.File("none.sfp");
        EXPECT_EQ(TModuleRun("posqbnew").Export(host, file).Result, MODULE_OK);
        EXPECT_EQ(offered, (std::vector<std::string>{"Don't use an alternate airport", "LFOB @ Beauvais Tille",
                                                     "LFPO @ Paris Orly",
                                                     "selected: Don't use an alternate airport"}));
        EXPECT_EQ(flightTypes, (std::vector<std::string>{"IFR", "VFR", "DVFR", "SVFR"}));
        EXPECT_EQ(voiceTypes, (std::vector<std::string>{"Send/Receive", "Voice Receive Only", "Text Only"}));
        // Highest altitude 392.6 ft, cut: F3; 150 kt true at 392 ft is
        // 150 x (1 - 0.00392^0.865) = 149.2, 149 indicated; 125 minutes.
        EXPECT_EQ(ReadFileText(file), "[SBFlightPlan]\r\nType=0\r\nVoice=0\r\nHeavy=0\r\nDeparture=EGLL\r\n"
                                      "Arrival=LFPG\r\nAltitude=F3\r\nAirspeed=149\r\nFlightHours=2\r\n"
                                      "FlightMinutes=5\r\nRoute=\r\n");
    }
    {
        const TAirportInfo* orly = &dynamic_cast<TAirportObject*>(host.Layers.Airport->GetObject(3))->Record();
        host.Plan.SetAlternate(*orly);
        TScriptedMessageBoxes boxes({IDYES});
        const std::string file = out.File("alternate.sfp");
        EXPECT_EQ(TModuleRun("posqbnew").Export(host, file).Result, MODULE_OK);
        EXPECT_EQ(offered, (std::vector<std::string>{"LFPO @ Paris Orly", "selected: LFPO @ Paris Orly"}));
        EXPECT_NE(ReadFileText(file).find("\r\nAlternate=LFPO\r\n"), std::string::npos) << ReadFileText(file);
    }
    {
        TDialogAnswers cancel([&](QDialog& d) { Press(d, IDCANCEL); });
        TScriptedMessageBoxes boxes({IDYES});
        const std::string file = out.File("cancelled.sfp");
        EXPECT_EQ(TModuleRun("posqbnew").Export(host, file).Result, MODULE_CANCELLED);
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(boxes.Last().Text, "Export aborted");
    }
}

// ---- Integrated SimAvionics: the fuel dialog ---------------------------------------------------

TEST_F(DialogExports, SimAvionicsFuel)
{
    WriteModulesIni("[POSIMAV]\r\nReserveFuel=1500\r\n");
    LoadPlan("egll_lfpg.txt");
    std::string tripShown, reserveShown;
    TDialogAnswers dialogs([&](QDialog& d) {
        tripShown = d.findChild<QLineEdit*>("1001")->text().toStdString();
        reserveShown = d.findChild<QLineEdit*>("1003")->text().toStdString();
        Press(d, IDOK);
    });
    TScriptedMessageBoxes boxes;
    const std::string file = out.File("plan.rte");
    EXPECT_EQ(TModuleRun("posimav").Export(host, file).Result, MODULE_OK);
    EXPECT_EQ(dialogs.Names, std::vector<std::string>{"1000"});
    EXPECT_EQ(dialogs.Captions, std::vector<std::string>{"ISG SIM"});
    // 21.4 gallons of the legs x 6.0 lb for the test's propeller aircraft.
    EXPECT_EQ(tripShown, "128");
    EXPECT_EQ(reserveShown, "1500");
    EXPECT_EQ(ReadFileText(file), Golden("posimav/egll_lfpg.rte"));
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(Ini("POSIMAV", "TripFuel"), "128");
    EXPECT_EQ(Ini("POSIMAV", "LastPath"), out.Path() + "/");
}

TEST_F(DialogExports, SimAvionicsTripFuelAndEntries)
{
    struct Case {
        const char* name;
        int craftType;
        const char* tripShown;  // 10 + 20.5 gallons
        const char* tripTyped;  // nullptr: as shown
        const char* reserveTyped;
        const char* fuelLines;
    };
    const Case cases[] = {
        {"jet fuel, 6.7 lb a gallon", ctJet, "204", nullptr, "800", "ResvFuel=800\r\n\r\nTripFuel=204\r\n"},
        {"other fuel, 6.0 lb a gallon", 1, "183", nullptr, "", "ResvFuel=0\r\n\r\nTripFuel=183\r\n"},
        {"the user's own trip fuel", ctJet, "204", "250", "50", "ResvFuel=50\r\n\r\nTripFuel=250\r\n"},
    };
    TFixturePlan plan = ReadFixturePlan("egll_lfpg_direct.txt");
    plan.Legs[0].nFuel = 10;
    plan.Legs[1].nFuel = 20.5;
    host.LoadPlan(plan);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(ModulesIni());
        host.AircraftBlock.CraftType = static_cast<uint16_t>(c.craftType);
        std::string tripShown;
        TDialogAnswers dialogs([&](QDialog& d) {
            auto* trip = d.findChild<QLineEdit*>("1001");
            tripShown = trip->text().toStdString();
            if (c.tripTyped)
                trip->setText(c.tripTyped);
            d.findChild<QLineEdit*>("1003")->setText(c.reserveTyped);
            Press(d, IDOK);
        });
        TScriptedMessageBoxes boxes;
        const std::string file = out.File("fuel.rte");
        EXPECT_EQ(TModuleRun("posimav").Export(host, file).Result, MODULE_OK);
        EXPECT_EQ(tripShown, c.tripShown);
        EXPECT_NE(ReadFileText(file).find(c.fuelLines), std::string::npos) << ReadFileText(file);
        EXPECT_EQ(Ini("POSIMAV", "ReserveFuel"), c.reserveTyped);
    }

    TDialogAnswers cancel([](QDialog& d) { Press(d, IDCANCEL); });
    TScriptedMessageBoxes boxes;
    const std::string file = out.File("cancelled.rte");
    EXPECT_EQ(TModuleRun("posimav").Export(host, file).Result, MODULE_CANCELLED);
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().Text, "Exportation of " + file + " was cancelled");
    EXPECT_EQ(boxes.Last().Caption, "Warning");
    EXPECT_EQ(boxes.Last().Flags, unsigned(MB_OK | MB_ICONWARNING));
}

} // namespace

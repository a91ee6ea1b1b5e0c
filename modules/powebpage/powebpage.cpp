// The flight plan as an HTML page: a heading table with departure and
// destination, a table with one row per leg (waypoint, leg type, altitude,
// heading and frequency, distance and distance still to fly, ground speed,
// fuel, time), the total time and a footer with the time of the export.
// The styles are embedded in the page or written beside it as kvxstyle.css,
// as the user chooses in the module's dialog (kept in modules.ini under
// "ExportCss"). The page is composed in memory and saved in one piece.
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <string>

#include "core/kvxconst.h"
#include "modules/modlib/dlgutil.h"
#include "modules/modlib/kvxmodule.h"
#include "modules/modlib/legtext.h"
#include "modules/modlib/modframe.h"
#include "modules/modlib/navlookup.h"
#include "modules/modlib/pathutil.h"
#include "modules/modlib/textbuf.h"
#include "modules/modlib/winutil.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/dialogs.h"
#include "platform/inifiles.h"

namespace {

const char* const Section = "POWEBPAGE";
const char* const FolderKey = "LastPath";
const char* const StyleSheetKey = "ExportCss";
// The address the footer links to; a setting, so a site of one's own can
// stand there.
const char* const HomePageKey = "HomePage";
const char* const DefaultHomePage = "https://korvex.org/";
const char* const StyleSheetName = "kvxstyle.css";

constexpr int IDD_HTML = 101;
constexpr int IDC_SAVE_CSS = 1000;

TModuleTraits Traits()
{
    TModuleTraits t;
    t.Section = Section;
    t.ExportKey = FolderKey;
    t.FilterText = "HTML Files (*.html;*.htm)|*.html;*.htm|All files (*.*)|*.*";
    t.DefaultExt = "html";
    t.LegLimit = 0;
    return t;
}

// ---- The dialog ---------------------------------------------------------------------

// Asks whether to save the style sheet beside the page, preset to SaveCss;
// false when cancelled.
bool ChooseStyleSheet(HWND window, const std::string& first, const std::string& last, bool& saveCss)
{
    QDialog dialog(window_widget(window));
    setup_module_dialog(dialog, IDD_HTML,
                        QString::fromStdString(Cp1252ToUtf8(module_format("HTML Export - %s to %s", first.c_str(),
                                                                          last.c_str()))));
    auto* layout = new QVBoxLayout(&dialog);
    auto* note = new QLabel(
        QStringLiteral("NOTE: if below switch-box is checked, then the Style-Sheet for the exported HTML file will be "
                       "saved to disk (name would be KVXSTYLE.CSS). Otherwise no Style-Sheet will be saved and styles "
                       "will be embedded inside the HTML exported file itself."),
        &dialog);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* frame = new QGroupBox(&dialog);
    auto* frameLayout = new QVBoxLayout(frame);
    auto* save = with_id(new QCheckBox(QStringLiteral("&Save Style-Sheet to KVXSTYLE.CSS"), frame), IDC_SAVE_CSS);
    save->setChecked(saveCss);
    frameLayout->addWidget(save);
    layout->addWidget(frame);
    const TDialogButtons buttons = add_dialog_buttons(dialog, layout);
    QObject::connect(buttons.Ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.setFixedWidth(360);
    // The wrapped note needs its height at this width; the layout alone sizes
    // the dialog for the note on one line and cuts it off.
    dialog.setFixedHeight(std::max(layout->totalMinimumSize().height(), layout->totalHeightForWidth(360)));
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    saveCss = save->isChecked();
    return true;
}

// ---- The page -----------------------------------------------------------------------

// Composes the page in a text buffer; every piece is formatted with "." as
// the decimal separator. Remembers whether the memory ran out on the way.
class TPage {
public:
    TPage() { text_buffer_init(&buffer_); }
    ~TPage() { text_buffer_free(&buffer_); }
    TPage(const TPage&) = delete;
    TPage& operator=(const TPage&) = delete;

    void Put(const char* Format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, Format);
        const std::string text = module_vformat(Format, args);
        va_end(args);
        const auto size = static_cast<int32_t>(text.size());
        if (text_buffer_write(&buffer_, text.data(), size) != size)
            full_ = true;
    }
    // 0 or the error code of the save.
    int Save(const std::string& FileName)
    {
        return full_ ? ERROR_NOT_ENOUGH_MEMORY : text_buffer_save(&buffer_, FileName.c_str());
    }

private:
    text_buffer buffer_{};
    bool full_ = false;
};

// Text of the plan as the page shows it: the characters that mean markup in
// HTML written as entities, so a name such as "Smith & Sons" or one holding
// "<" cannot break the page or add markup to it.
std::string Html(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// The nine style rules, the same in the page and in the style sheet.
void PutStyleRules(TPage& p)
{
    p.Put("BODY\n\t{\n\tFONT-WEIGHT: normal;\n\tFONT-SIZE: 10pt;\n\tBACKGROUND: #ffffff;\n\tCOLOR: black;\n"
          "\tFONT-FAMILY: Verdana, Arial, Helvetica\n\t}\n");
    p.Put("td.Header\n{\n\tFONT-WEIGHT: normal;\n\tFONT-SIZE: 12pt;\n\tCOLOR: darkblue;\n"
          "\tFONT-FAMILY: Verdana, Arial, Helvetica,Sans-Serif;\n\tBACKGROUND-COLOR: #b0bcd0\n}\n");
    p.Put("TD.WptHeader\n{\n\tFONT-WEIGHT: normal;\n\tFONT-SIZE: 12pt;\n\tCOLOR: black;\n"
          "\tFONT-FAMILY: Courier New,Courier;\n\tBACKGROUND-COLOR: #c0c0c0\n}\n");
    p.Put("TD.WayPoint\n{\n\tBACKGROUND-COLOR: #e8e8d0\n}\n");
    p.Put("FONT.BoldCourier\n{\n\tFONT-WEIGHT: bold;\n\tFONT-SIZE: 12pt;\n\tCOLOR: red;\n"
          "\tFONT-FAMILY: Courier New,Courier;\n}\n");
    p.Put("FONT.NormalCourier\n{\n\tFONT-WEIGHT: normal;\n\tFONT-SIZE: 12pt;\n\tCOLOR: black;\n"
          "\tFONT-FAMILY: Courier New,Courier;\n}\n");
    p.Put("FONT.NormalHelv\n{\n\tFONT-WEIGHT: normal;\n\tFONT-SIZE: 12pt;\n\tCOLOR: black;\n"
          "\tFONT-FAMILY: Verdana, Arial, Helvetica,Sans-Serif;\n}\n");
    p.Put("FONT.BoldHelv\n{\n\tFONT-WEIGHT: bold;\n\tFONT-SIZE: 12pt;\n\tCOLOR: black;\n"
          "\tFONT-FAMILY: Verdana, Arial, Helvetica,Sans-Serif;\n}\n");
    p.Put("FONT.DateTime\n{\n\tFONT-WEIGHT: bold;\n\tFONT-SIZE: 12pt;\n\tCOLOR: red;\n"
          "\tFONT-FAMILY: Verdana, Arial, Helvetica,Sans-Serif;\n}\n");
}

// kvxstyle.css in the page's folder; 0 or the error code of the save.
int write_style_sheet(const std::string& path)
{
    TPage sheet;
    sheet.Put("<HTML>\n<STYLE TYPE=\"text/css\">\n\n");
    PutStyleRules(sheet);
    sheet.Put("</STYLE></HTML>\n");
    return sheet.Save(path);
}

// Minutes as hours and minutes, each cut to a whole number: 125 is "02:05".
std::string TimeText(double minutes)
{
    const int hours = static_cast<int>(std::trunc(minutes / 60.0));
    return module_format("%02d:%02d", hours, static_cast<int>(std::trunc(minutes - 60.0 * hours)));
}

// The leg type column: N, V, A, I or O.
char LegType(int kind)
{
    switch (kind) {
    case kcNdb: case kcDpNdb: case kcStarNdb: return 'N';
    case kcVor: case kcDpVor: case kcStarVor: return 'V';
    case kcAirport: return 'A';
    case kcGps: case kcDpFix: case kcStarFix: case kcFix: return 'I';
    default: return 'O';
    }
}

void PutLegRow(TPage& p, const TLegRecord& leg, bool first, double remaining)
{
    const char type = LegType(leg.wType);
    p.Put("<tr>\n");
    p.Put("<td width=\"12%%\" class=WayPoint valign=\"top\"><font class=BoldCourier><b>%s</b></font></td>\n",
          Html(leg_ident_text(leg)).c_str());
    p.Put("<td width=\"12%%\" class=WayPoint valign=\"top\" align=\"center\"><font class=NormalCourier>%c</font></td>\n",
          type);
    p.Put("<td width=\"12%%\" class=WayPoint valign=\"top\" align=\"right\"><font class=NormalHelv>%0.0f</font></td>\n",
          leg.nAlt);
    if (first) {
        p.Put("<td width=\"12%%\" class=WptHeader valign=\"top\" align=\"right\"><font class=NormalHelv>&nbsp;</font>"
              "<br><font class=NormalCourier>n/a</font></td>\n");
        p.Put("<td width=\"13%%\" class=WptHeader valign=\"top\" align=\"right\"><font class=NormalHelv>ACT</font>"
              "<br><font class=BoldHelv>REM</font></td>\n");
        p.Put("<td width=\"13%%\" class=WptHeader valign=\"top\" align=\"right\"><font class=NormalHelv>EST</font>"
              "<br><font class=BoldHelv>ACT</font></td>\n");
        p.Put("<td width=\"13%%\" class=WayPoint valign=\"top\" align=\"right\">&nbsp;<br>&nbsp;</td>\n");
        p.Put("<td width=\"13%%\" class=WptHeader valign=\"top\" align=\"right\"><font class=NormalHelv>ETE</font>"
              "<br><font class=BoldHelv>ATE</font></td>\n");
        return;
    }
    const std::string frequency = type == 'N'   ? module_format("%0.1f", leg.nFreq)
                                  : type == 'V' ? module_format("%0.2f", leg.nFreq)
                                                : std::string("n/a");
    p.Put("<td width=\"12%%\" class=WayPoint valign=\"top\" align=\"right\"><font class=NormalHelv>%0.0f</font><br>"
          "<font class=NormalCourier>%s</font></td>\n",
          leg.wCorrectedHdg, frequency.c_str());
    p.Put("<td width=\"13%%\" class=WayPoint valign=\"top\" align=\"right\"><font class=NormalHelv>%0.0f</font><br>"
          "<font class=BoldHelv>%0.0f</font></td>\n",
          leg.nDist, remaining);
    p.Put("<td width=\"13%%\" class=WayPoint valign=\"top\" align=\"right\"><font class=NormalHelv>%0.0f</font><br>"
          "<font class=BoldHelv>&nbsp;</font></td>\n",
          leg.nCorrectedSpeed);
    p.Put("<td width=\"13%%\" class=WayPoint valign=\"top\" align=\"right\"><font class=NormalHelv>%0.0f</font><br>"
          "<font class=BoldHelv>&nbsp;</font></td>\n",
          leg.nFuel);
    p.Put("<td width=\"13%%\" valign=\"top\" class=WayPoint align=\"right\"><font class=NormalHelv>%s</font><br>"
          "<font class=BoldHelv>&nbsp;</font></td>\n",
          TimeText(leg.nEte).c_str());
}

const char* const TableOpening = "<table border=\"1\" width=\"100%\" style=\"border-collapse: collapse\" "
                                 "bordercolorlight=\"#666666\" bordercolordark=\"#000000\">\n";

// A leg the plan does not give (an empty plan) reads as an empty one.
TLegRecord LegOrBlank(HWND window, int index)
{
    const TLegRecord* leg = plan_leg(window, index);
    return leg ? *leg : blank_leg(0);
}

int write_html_page(const std::string& fileName, bool saveCss, HWND window, const std::string& homePage)
{
    const int count = plan_leg_count(window);
    TPage p;
    const TLegRecord first = LegOrBlank(window, 0);
    const TLegRecord last = LegOrBlank(window, count - 1);
    const std::string firstId = Html(rtrim_text(leg_ident_text(first)));
    const std::string firstName = Html(rtrim_text(leg_name_text(first)));
    const std::string lastId = Html(rtrim_text(leg_ident_text(last)));
    const std::string lastName = Html(rtrim_text(leg_name_text(last)));

    p.Put("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html>\n<head>\n");
    p.Put("<title>KVX Flight Plan: %s to %s</title>\n", firstName.c_str(), lastName.c_str());
    p.Put("<meta name=\"GENERATOR\" content=\"Korvex\">\n");
    if (saveCss) {
        p.Put("<LINK REL=\"stylesheet\" TITLE=\"Default\" HREF=\"kvxstyle.css\" TYPE=\"text/css\">\n");
    } else {
        p.Put("<style>\n");
        PutStyleRules(p);
        p.Put("</style>\n");
    }
    p.Put("</head>\n");
    p.Put("<body background bgcolor=\"#FFFFFF\" text=\"#000000\" link=\"#3366CC\" vlink=\"#666666\" "
          "alink=\"#996600\">\n");

    p.Put("%s", TableOpening);
    p.Put("<tr>\n");
    p.Put("<td class=Header width=\"50%%\">Departure: <b><i>%s (%s)</i></b></td>\n", firstId.c_str(),
          firstName.c_str());
    p.Put("<td class=Header width=\"50%%\">Destination: <b><i>%s (%s)</i></b></td>\n", lastId.c_str(),
          lastName.c_str());
    p.Put("</tr>\n</table>\n");

    p.Put("%s", TableOpening);
    p.Put("<tr>\n");
    for (const char* head : {"Waypoints", "Leg type", "Alt"})
        p.Put("<td width=\"12%%\" class=WptHeader valign=\"top\" align=\"center\">%s</td>\n", head);
    p.Put("<td width=\"12%%\" class=WptHeader valign=\"top\" align=\"center\">Hdg<br>\n");
    p.Put("  Freq</td>\n");
    for (const char* head : {"Dist", "GS (Kts)", "Fuel", "Time"})
        p.Put("<td width=\"13%%\" class=WptHeader valign=\"top\" align=\"center\">%s</td>\n", head);
    p.Put("</tr>\n");

    // The distance still to fly at the start of each row's leg.
    double remaining = last.nTdist;
    for (int i = 0; i < count; ++i) {
        const TLegRecord leg = LegOrBlank(window, i);
        PutLegRow(p, leg, i == 0, remaining);
        remaining -= leg.nDist;
    }

    p.Put("</table>\n\n");
    p.Put("<table border=\"0\" width=\"100%%\">\n");
    p.Put("<tr>\n");
    for (int i = 0; i < 3; ++i)
        p.Put("<td width=\"12%%\">&nbsp;</td>\n");
    for (int i = 0; i < 3; ++i)
        p.Put("<td width=\"13%%\">&nbsp;</td>\n");
    p.Put("<td width=\"13%%\" align=\"right\" valign=\"top\"><font class=NormalHelv>Total time:</font></td>\n");
    p.Put("<td width=\"13%%\" align=\"right\" valign=\"top\"><font class=BoldHelv><i>%s</i></font></td>\n",
          TimeText(last.nTete).c_str());
    p.Put("</tr>\n</table>\n");
    p.Put("<font class=NormalHelv>\n");
    const TLocalDateTime now = PlatformLocalNow();
    const std::string date = module_format("%02d-%02d-%04d", now.Month, now.Day, now.Year);
    const std::string time = module_format("%02d:%02d:%02d", now.Hour, now.Minute, now.Second);
    p.Put("<p>Generated by <a href=\"");
    p.Put("%s", Html(homePage).c_str());
    p.Put("\">Korvex</a>\non <font class=DateTime>%s</font> at <font class=DateTime>%s</font></p></font>\n",
          date.c_str(), time.c_str());
    p.Put("</body>\n</html>\n");
    return p.Save(fileName);
}

// The style sheet beside the page: the page's folder and kvxstyle.css.
std::string StyleSheetPath(const std::string& page)
{
    std::string folder(page.size() + 1, '\0');
    extract_file_path(page.c_str(), folder.data());
    folder.resize(std::char_traits<char>::length(folder.c_str()));
    return folder + StyleSheetName;
}

int32_t Export(HWND window, const char* fileName, TModuleRecord* record, const char* iniPath)
{
    const std::string ini = iniPath ? iniPath : "";
    const std::string page = fileName ? fileName : "";
    bool saveCss = GetPrivateProfileInt(Section, StyleSheetKey, 0, ini) != 0;
    const int count = plan_leg_count(window);
    if (!ChooseStyleSheet(window, rtrim_text(leg_ident_text(LegOrBlank(window, 0))),
                          rtrim_text(leg_ident_text(LegOrBlank(window, count - 1))), saveCss)) {
        module_message(window, MODULE_TEXT_ABORTED, MODULE_CAPTION_WARNING, MB_OK | MB_ICONWARNING);
        return MODULE_CANCELLED;
    }
    module_store_setting(Section, StyleSheetKey, saveCss ? "1" : "0", iniPath);

    const std::string sheet = StyleSheetPath(page);
    // A page must not point to a style sheet that is not there: when the
    // sheet cannot be saved, say so and write no page.
    if (saveCss) {
        if (const int error = write_style_sheet(sheet)) {
            module_message(window,
                           module_format("Can't write to file: %s\n%s", sheet.c_str(), SysErrorMessage(error).c_str())
                               .c_str(),
                           MODULE_CAPTION_ERROR, MB_OK | MB_ICONERROR);
            return MODULE_CANCELLED;
        }
    }
    const std::string homePage = module_setting(Section, HomePageKey, DefaultHomePage, iniPath);
    if (const int error = write_html_page(page, saveCss, window, homePage))
        return error;
    store_last_folder(record, Section, FolderKey, iniPath);
    const std::string text = saveCss ? module_format("File %s saved.\nStyle Sheet has been saved as %s", page.c_str(),
                                                     sheet.c_str())
                                     : module_format("File %s saved.\nStyle Sheet has been embedded into HTML",
                                                     page.c_str());
    module_message(window, text.c_str(), MODULE_CAPTION_INFO, MB_OK | MB_ICONINFORMATION);
    // The module has told the user: the host adds nothing.
    return MODULE_CANCELLED;
}

} // namespace

KVX_MODULE_INFO(Traits())
KVX_MODULE_EXPORT(Export)

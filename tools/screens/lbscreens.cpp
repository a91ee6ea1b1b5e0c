// lbscreens: the README's pictures of the logbook. Run under Xvfb with an
// empty data folder (scripts/screenshots.sh makes one): it writes a made-up
// pilot with a few flights into logbook.db, opens the entries window on the
// newest flight (Logbook.png) and then the pilot's report (LogbookReport.png).
//
// Usage: lbscreens OUTDIR
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>

#include <cstdio>
#include <string>

#include "app/logbook/lbcontrols.h"
#include "app/logbook/lbreport.h"
#include "app/logbook/logbook.h"
#include "app/main.h"
#include "app/main_startup.h"
#include "app/logbook/selpilot.h"
#include "core/logbookfile.h"
#include "platform/dialogs.h"
#include "tools/screens/settle.h"

namespace {


// A made-up pilot and three flights of the sample region.
bool FillLogbook()
{
    if (EnsureLogbookFile() != 0)
        return false;
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lbscreens"));
        db.setDatabaseName(QString::fromStdString(GetLogbookFileName()));
        ok = db.open();
        QSqlQuery q(db);
        ok = ok && q.exec(QStringLiteral("INSERT INTO pilots (pilot_name, nick_name, city, country) VALUES "
                                         "('Jane Doe', 'JD', 'Seattle', 'USA')"));
        struct TFlight {
            const char *dep, *depName, *dest, *destName, *out, *in, *aircraft, *callsign;
            double day, night, ifr, fuel;
            int ifrFlight, nightTakeoff;
        };
        const TFlight flights[] = {
            {"KSEA", "Seattle-Tacoma Intl", "KGEG", "Spokane Intl", "2025-04-12 08:10:00", "2025-04-12 09:25:00",
             "Beech Baron 58", "N58KV", 1.25, 0, 0.5, 420, 1, 0},
            {"KGEG", "Spokane Intl", "KBOI", "Boise Air Terminal", "2025-04-12 17:40:00", "2025-04-12 19:35:00",
             "Beech Baron 58", "N58KV", 1.0, 0.9, 1.9, 610, 1, 0},
            {"KBOI", "Boise Air Terminal", "KPDX", "Portland Intl", "2025-04-13 06:05:00", "2025-04-13 07:50:00",
             "Cessna 172 Skyhawk", "N172KV", 1.5, 0.25, 0, 160, 0, 1},
        };
        for (const TFlight& f : flights) {
            q.prepare(QStringLiteral(
                "INSERT INTO logs (pilot, dep_icao, depicao_name, dest_icao, arricao_name, dep_time, arr_time, "
                "aircraft, callsign, pic_daytime, pic_nighttime, pic_ifr, fuel, inf_ifr, dep_night_takeoff, "
                "dep_vfr, lan_vfr, remarks) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            for (const QVariant& v :
                 {QVariant(f.dep), QVariant(f.depName), QVariant(f.dest), QVariant(f.destName), QVariant(f.out),
                  QVariant(f.in), QVariant(f.aircraft), QVariant(f.callsign), QVariant(f.day), QVariant(f.night),
                  QVariant(f.ifr), QVariant(f.fuel), QVariant(f.ifrFlight), QVariant(f.nightTakeoff),
                  QVariant(1 - f.ifrFlight), QVariant(1 - f.ifrFlight),
                  QVariant(QStringLiteral("Made-up flight for the picture."))})
                q.addBindValue(v);
            ok = ok && q.exec();
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("lbscreens"));
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: lbscreens OUTDIR\n");
        return 2;
    }
    const std::string outDir = argv[1];
    int failures = 0;
    TPlannerHooks hooks;
    hooks.ShowSplash = false;
    hooks.CreateLogbook = [](TfrmKvxMain&) { CreateLbDataModule(); };
    hooks.DestroyLogbook = [] { FreeLbDataModule(); };
    hooks.Started = [&](TfrmKvxMain& Main) {
        if (!FillLogbook()) {
            std::fprintf(stderr, "lbscreens: cannot write the logbook\n");
            ++failures;
            Main.close();
            return;
        }
        SetModalRunner([&](QDialog& Dialog) {
            if (auto* choice = dynamic_cast<TfrmSelectPilot*>(&Dialog)) {
                choice->cmbPilots->setCurrentIndex(0);
                return int(QDialog::Accepted);
            }
            if (auto* entries = dynamic_cast<TfrmKvxLogBook*>(&Dialog)) {
                entries->Navigator->BtnClick(TLbNavigateBtn::Last);
                entries->ShowEntryCount();
            }
            Dialog.show();
            Settle(600);
            const char* name = dynamic_cast<TfrmLbReport*>(&Dialog) ? "/LogbookReport.png" : "/Logbook.png";
            if (!SavePicture(Dialog.grab(), outDir + name, "lbscreens"))
                ++failures;
            Dialog.hide();
            return int(QDialog::Rejected);
        });
        Main.Action("ActionLogBookEntries")->trigger();
        Main.Action("ActionReportScreen")->trigger();
        SetModalRunner({});
        Main.close();
    };
    const int rc = PlannerMain(argc, argv, hooks);
    return rc != 0 ? rc : (failures == 0 ? 0 : 1);
}

// What the tests of the modules with dialogs and imports share:
// - AddNavWorld: the navaids of the fixture plans egll_lfpg.txt and
//   egll_lfpg_direct.txt in the test host's layers (both airports with
//   runways, two airports near Paris that can be alternates, the VOR, NDB
//   and intersection at their plan positions), each layer in ascending
//   ident order as a loaded database has it;
// - TDialogAnswers: answers every module dialog through the modal seam as a
//   user would, by pressing its buttons (found by their ids);
// - TModuleRun: a shipped module listed and called through the real host.
#pragma once
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "map/navaids.h"
#include "modules/modlib/modframe.h"
#include "platform/dialogs.h"
#include "tests/modules/modfixture.h"

// A runway record: centre, number and side of its primary end, the primary
// end's heading as a 16-bit fraction of a turn, length in feet.
inline _tag_rwy_rec TestRunway(double Lat, double Lon, uint16_t Number, uint16_t Designator, uint16_t Heading,
                               int16_t Length)
{
    _tag_rwy_rec r = RunwayRec(Lat, Lon, Number, Designator);
    r.Heading = Heading;
    r.Length = Length;
    return r;
}

inline TAirportObject* AddTestAirport(TModuleTestHost& Host, const TAirportInfo& Record,
                                      std::vector<_tag_rwy_rec> Runways = {})
{
    auto* o = new TAirportObject(Host.Layers.Airport, nullptr);
    o->AssignRecord(Record, std::move(Runways));
    Host.Layers.Index.Add(Host.Layers.Airport->ObjectCount() - 1, kcAirport);
    return o;
}

inline void AddNavWorld(TModuleTestHost& Host)
{
    TNavaidLayers& l = Host.Layers;
    // Heathrow: 09L/27R, 36/18, and a water runway 18H/36H.
    AddTestAirport(Host, AirportRec("EGLL", 51.46875, -0.46875, "London Heathrow"),
                   {TestRunway(51.4765625, -0.484375, 9, rdLeft, 0x4000, 12799),
                    TestRunway(51.4609375, -0.453125, 36, rdNone, 0x0000, 7000),
                    TestRunway(51.46875, -0.4375, 18, rdWater, 0x8000, 3000)});
    AddTestAirport(Host, AirportRec("LFOB", 49.4544, 2.1128, "Beauvais Tille"));
    // Charles de Gaulle: 09R/27L.
    AddTestAirport(Host, AirportRec("LFPG", 49.0078125, 2.546875, "Paris Charles de Gaulle"),
                   {TestRunway(49.0234375, 2.5625, 9, rdRight, 0x4000, 13829)});
    AddTestAirport(Host, AirportRec("LFPO", 48.7233, 2.3794, "Paris Orly"));
    l.Add<TVorObject>(l.Vor, VorRec("OCK", "EG", 51.3046875, -0.4453125, 115'300'000, "OCKHAM"));
    l.Add<TNdbObject>(l.Ndb, NdbRec("XY", "LF", 49.75, -1.75, 346, "XRAY YANKEE"));
    l.Add<TGpsObject>(l.Gps, GpsRec("BOGNA", "EG", 51.0, 0.0));
}

// The button or check box of the id.
inline QAbstractButton* DialogButton(QDialog& Dialog, int Id)
{
    auto* button = Dialog.findChild<QAbstractButton*>(QString::number(Id));
    EXPECT_NE(button, nullptr) << "no button " << Id << " in dialog " << Dialog.objectName().toStdString();
    return button;
}
inline void Press(QDialog& Dialog, int Id)
{
    if (QAbstractButton* button = DialogButton(Dialog, Id))
        button->click();
}

// Hands every dialog to Answer, which fills its controls and presses its
// buttons; the dialog's result is what those buttons made it. Keeps the
// object name and caption of each dialog shown.
class TDialogAnswers {
public:
    explicit TDialogAnswers(std::function<void(QDialog&)> Answer) : answer_(std::move(Answer))
    {
        previous_ = SetModalRunner([this](QDialog& Dialog) {
            Names.push_back(Dialog.objectName().toStdString());
            Captions.push_back(Dialog.windowTitle().toStdString());
            Parents.push_back(Dialog.parentWidget());
            Dialog.setResult(QDialog::Rejected);
            answer_(Dialog);
            return Dialog.result();
        });
    }
    ~TDialogAnswers() { SetModalRunner(previous_); }
    TDialogAnswers(const TDialogAnswers&) = delete;
    TDialogAnswers& operator=(const TDialogAnswers&) = delete;

    std::vector<std::string> Names;
    std::vector<std::string> Captions;
    std::vector<QWidget*> Parents;

private:
    std::function<void(QDialog&)> answer_;
    TModalRunner previous_;
};

// A shipped module in a program folder of its own, listed through the host
// (for export or import) and called over the test host.
class TModuleRun {
public:
    explicit TModuleRun(const std::string& Module) : module_(Module), folder_({ShippedModule(Module)}) {}

    TModuleCall Call(TModuleTestHost& Host, bool Import, const std::string& File)
    {
        TListedModule listed = ListedModule(folder_.Folder(), Import, module_ + ".so");
        EXPECT_TRUE(listed.Found) << module_ << " is not listed";
        SetFixedString(listed.Record.LastFolder, std::filesystem::path(File).parent_path().string() + "/");
        return CallModule(folder_.Path(module_ + ".so"), Import, Host.Handle(), File, listed.Record);
    }
    TModuleCall Export(TModuleTestHost& Host, const std::string& File) { return Call(Host, false, File); }
    // As the host imports: into an emptied plan.
    TModuleCall Import(TModuleTestHost& Host, const std::string& File)
    {
        Host.Plan.Clear();
        Host.Received.clear();
        return Call(Host, true, File);
    }

private:
    std::string module_;
    TModulesFolder folder_;
};

// The legs an import added: the plan's legs without the climb and descent
// points the plan computes itself when it is recalculated.
inline std::vector<TLegRecord> ImportedLegs(const TModuleTestHost& Host)
{
    std::vector<TLegRecord> legs;
    for (const TLegRecord& leg : Host.Plan.Legs())
        if (leg.wType != kcTopOfClimb && leg.wType != kcBeginOfDescent && leg.wType != kcTopAndDescent)
            legs.push_back(leg);
    return legs;
}

// Their kinds and idents, "4 EGLL", in order.
inline std::vector<std::string> LegKindsAndIdents(const TModuleTestHost& Host)
{
    std::vector<std::string> legs;
    for (const TLegRecord& leg : ImportedLegs(Host))
        legs.push_back(std::to_string(leg.wType) + " " + LegIdent(leg));
    return legs;
}

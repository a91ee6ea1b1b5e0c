// A recording stand-in for the main window as the flight plan sees it: it
// answers the plan's messages like the real handlers (copying the aircraft
// block, building the plan details line, setting the altitude mode a plan
// file asks for), records every message, every caption and every dialog,
// answers the dialogs from a script, and lets a test run code while the plan
// lets window messages through.
#pragma once
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/acftblock.h"
#include "core/kvxconst.h"
#include "plan/kvxmsgs.h"
#include "plan/mainservices.h"
#include "platform/inifiles.h"
#include "platform/numbers.h"
#include "plan/plnobj.h"
#include "plan/sidstar.h"
#include "testutil.h"

struct TRecordedMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    std::string Text;          // WM_KVX_PLAN_CHANGED: the alternate text
    std::string AircraftName;  // the block's name as the message carried it
};

class TFakeMainWindow final : public TWindowHost, public IKvxMainServices {
public:
    TFakeMainWindow() : settings_(dir_.File("kvx.ini")) { std::memset(&Aircraft, 0, sizeof Aircraft); }

    // ---- the window's own state, as its handlers keep it
    TAircraftBlock Aircraft;
    std::string PlanDetails;                 // the plan details line
    TFlightPlanObject* Plan = nullptr;       // for the fuel sum of the details line
    std::vector<TRecordedMessage> Messages;
    std::vector<std::string> Captions;       // every caption set, in order
    std::string CurrentCaption = "Korvex";

    // ---- scripts
    struct TWindAnswer {
        bool Ok = true;
        int Direction = 0;
        int Speed = 0;
        bool SetAll = false;
    };
    std::deque<TWindAnswer> WindAnswers;
    std::vector<std::pair<int, int>> WindPresets;  // what the wind dialog was opened with
    bool ManualAltOk = true;
    int ManualSpeed = 250;
    int ManualAlt = 15000;
    std::vector<std::string> ManualAltNames;
    // Runs inside ProcessMessages; return false to ask the application to quit.
    std::function<bool()> OnProcessMessages;
    int ProcessMessagesCalls = 0;
    // The start-position dialog's answer and the legs it was asked for.
    TDepartureChoice DepartureChoice;
    std::vector<size_t> DepartureLegCounts;
    // The procedure picker: its answer, and what it was opened with.
    bool ProcedureOk = true;
    int ProcedureRow = -1;
    struct TProcedureDialog {
        std::string Caption;
        std::string Label;
        std::vector<std::string> Items;
        bool PlanLocked = false;  // whether the plan refused changes meanwhile
    };
    std::vector<TProcedureDialog> ProcedureDialogs;
    // The aircraft a loaded plan added to the aircraft file.
    std::vector<std::string> AircraftAddedToFile;

    int Count(UINT Msg) const
    {
        int n = 0;
        for (const auto& m : Messages)
            n += m.Msg == Msg;
        return n;
    }

    // ---- TWindowHost
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        TRecordedMessage rec;
        rec.Msg = msg;
        rec.WParam = wParam;
        switch (msg) {
        case WM_KVX_AIRCRAFT_CHANGED: {
            const auto* block = reinterpret_cast<const TAircraftBlock*>(lParam);
            std::memmove(&Aircraft, block, sizeof Aircraft);
            rec.AircraftName = FixedString(block->Name);
            break;
        }
        case WM_KVX_PLAN_CHANGED: {
            const auto* block = reinterpret_cast<const TAircraftBlock*>(wParam);
            rec.Text = reinterpret_cast<const char*>(lParam);
            rec.AircraftName = FixedString(block->Name);
            double gallons = 0;
            if (Plan)
                for (const TLegRecord& leg : Plan->Legs())
                    gallons += leg.nFuel;
            const double pounds = gallons * (block->CraftType == 0 ? 6.7 : 6.0);
            PlanDetails = Format("Using Aircraft %s, Alternate: %s, Req. Fuel: %0.0f lbs",
                                 {rec.AircraftName, rec.Text, static_cast<long double>(pounds)});
            break;
        }
        case WM_KVX_SET_ALTITUDE_MODE:
            // The real window checks its menu action and sets the plan's mode.
            if (Plan && IsAltitudeMode(static_cast<int>(wParam & 0xFF)))
                Plan->SetAltitudeMode(static_cast<TAltitudeMode>(wParam & 0xFF));
            break;
        default:
            break;
        }
        Messages.push_back(rec);
        return 0;
    }

    // ---- IKvxMainServices
    HWND Handle() override { return TWindowHost::Handle(); }
    std::string ApplicationTitle() override { return "Korvex"; }
    std::string Caption() override { return CurrentCaption; }
    void SetCaption(const std::string& Text) override
    {
        CurrentCaption = Text;
        Captions.push_back(Text);
    }
    bool ProcessMessages() override
    {
        ++ProcessMessagesCalls;
        return OnProcessMessages ? OnProcessMessages() : true;
    }
    TCustomIniFile& Settings() override { return settings_; }
    bool ExecuteWind(int& Direction, int& Speed, bool& SetAll) override
    {
        WindPresets.emplace_back(Direction, Speed);
        if (WindAnswers.empty())
            return false;
        const TWindAnswer a = WindAnswers.front();
        WindAnswers.pop_front();
        if (!a.Ok)
            return false;
        Direction = a.Direction;
        Speed = a.Speed;
        SetAll = a.SetAll;
        return true;
    }
    bool ExecuteManualAlt(const std::string& Name, int& Speed, int& Alt) override
    {
        ManualAltNames.push_back(Name);
        if (!ManualAltOk)
            return false;
        Speed = ManualSpeed;
        Alt = ManualAlt;
        return true;
    }
    bool ChooseProcedure(const TXMLDPSTARType& Document, int Kind, const std::string& Caption,
                         const std::string& Label, int& Row) override
    {
        TProcedureDialog d{Caption, Label, {}, Plan && Plan->Locked()};
        if (Kind >= 1 && Kind <= 3) {
            const TXMLProcedureTypeList list = Document.Procedures(Kind - 1);
            for (int i = 0; i < list.Count(); ++i)
                d.Items.push_back(list.Items(i).description());
        }
        ProcedureDialogs.push_back(d);
        Row = ProcedureRow;
        return ProcedureOk;
    }
    TDepartureChoice AskDeparturePosition(const IPlanNavaidLookup&, const std::vector<TLegRecord>& Legs) override
    {
        DepartureLegCounts.push_back(Legs.size());
        return DepartureChoice;
    }
    void AddAircraftToFile(const TAircraftBlock& Block) override
    {
        AircraftAddedToFile.push_back(FixedString(Block.Name));
    }

private:
    TTempDir dir_;
    TIniFile settings_;
};

// The nav log without a widget: the rows as the plan last set them.
class TFakeNavLogView final : public INavLogView {
public:
    std::vector<TNavLogRow> Rows;
    int Selected = -1;
    bool Editable[NavLogColumnCount] = {};
    int SetRowsCalls = 0;

    void SetRows(std::vector<TNavLogRow> rows) override
    {
        Rows = std::move(rows);
        ++SetRowsCalls;
        if (Selected >= static_cast<int>(Rows.size()))
            Selected = -1;
    }
    void ClearRows() override { Rows.clear(); }
    int RowCount() const override { return static_cast<int>(Rows.size()); }
    int SelectedRow() const override { return Selected; }
    void SelectRow(int Row) override { Selected = Row; }
    void SetColumnEditable(int Column, bool Value) override { Editable[Column] = Value; }
    bool ColumnEditable(int Column) const override { return Editable[Column]; }
};

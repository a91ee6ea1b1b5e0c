// The main window's message interface as a plug-in sees it: every message
// goes through a window handle with KvxSendMessage, to a host whose navaid
// layers hold real navaid objects and whose plan is a real flight plan.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/mainmsgs.h"
#include "core/magvar.h"
#include "map/mapcolors.h"
#include "map/navaids.h"
#include "plan/kvxmsgs.h"
#include "plan/plnobj.h"
#include "platform/folders.h"
#include "tests/app/navfixture.h"
#include "tests/map/navtestmap.h"

namespace {

// The main window stand-in: the message host behind a window handle. It
// records what the handlers asked it to do.
class TFakeMainWindow final : public TWindowHost, public IKvxMessageHost {
public:
    // Declared before Layers because members are built in declaration order, so Layers{Map} binds
    // to a globe that already exists.
    TLayeredGlobe Map;  // nothing drawn
    TNavaidLayers Layers{Map};
    // Left null unless a test points it at a plan; the no-plan test relies on that, and every plan
    // message then answers 0.
    TFlightPlanObject* Plan = nullptr;
    TAircraftBlock AircraftBlock{};
    TMagVar Variation;
    TMapColorRecord Colors = DefaultMapColors;

    // Host callbacks in the order the handlers made them; tests compare the whole sequence, so
    // both order and count matter.
    std::vector<std::string> Calls;
    std::vector<int> AltitudeActions;
    std::string PlanDetails;
    int32_t CenterLon = 0, CenterLat = 0;
    // Starts at -1 so a test can tell "never asked" from a real context of 0.
    int HelpContext = -1;
    // Counts messages HandleKvxMessage declined; tests expect 0 after sending only messages the
    // handler owns.
    int Unhandled = 0;

    // Goes through the window handle, as a plug-in would, and hands back what WindowProc produced.
    LRESULT Send(UINT Msg, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return KvxSendMessage(Handle(), Msg, wParam, lParam);
    }
    template <class T>
    LRESULT SendPtr(UINT Msg, const T* wParam, LPARAM lParam = 0)
    {
        // WPARAM is pointer-sized, so the record's address passes through whole.
        return Send(Msg, reinterpret_cast<WPARAM>(wParam), lParam);
    }
    LRESULT SendCopyData(uintptr_t Kind, const void* Data, uint32_t Size)
    {
        // The fields are the kind tag, the byte count and the data; the const_cast only satisfies
        // the struct's non-const data pointer, and the tests send read-only queries.
        COPYDATASTRUCT cd{Kind, Size, const_cast<void*>(Data)};
        return Send(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cd));
    }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        LRESULT result = 0;
        // HandleKvxMessage returns true for a message it owns and leaves the answer in result;
        // anything else counts as unhandled and answers 0.
        if (HandleKvxMessage(*this, msg, wParam, lParam, result))
            return result;
        ++Unhandled;
        return 0;
    }

    // The handlers reach the host only through these overrides; the getters return this object's
    // own members so tests can compare addresses, and the actions only record what was asked.
    TNavLayer* NavLayer(int Kind) override { return Layers.ByKind(Kind); }
    TFlightPlanObject* FlightPlan() override { return Plan; }
    TAircraftBlock& Aircraft() override { return AircraftBlock; }
    const TMagVar& MagVar() override { return Variation; }
    TMapColorRecord& MapColors() override { return Colors; }
    void ApplyMapColors() override { Calls.push_back("ApplyMapColors"); }
    void ApplyMapBaseColors() override { Calls.push_back("ApplyMapBaseColors"); }
    void RedrawMap() override { Calls.push_back("RedrawMap"); }
    void CenterMapOn(int32_t Longitude, int32_t Latitude) override
    {
        Calls.push_back("CenterMapOn");
        CenterLon = Longitude;
        CenterLat = Latitude;
    }
    // Each call appends its mode, so a message that runs no action leaves the list empty.
    void RunAltitudeAction(int Mode) override { AltitudeActions.push_back(Mode); }
    void ShowAutoRouteOptions() override { Calls.push_back("ShowAutoRouteOptions"); }
    void SetPlanDetails(const std::string& Text) override { PlanDetails = Text; }
    void ShowHelpContext(int Context) override { HelpContext = Context; }
};

// A piston single: 150 kt at 9,500 ft, 10 gal/h everywhere.
TAircraftBlock Cessna()
{
    // The braces zero every field not set below, including Reserved and the tail of Name.
    TAircraftBlock a{};
    a.RecordMark = AircraftRecordMark;
    a.MaxFuel = 50;
    a.ClimbRate = 700;
    a.ClimbSpeed = 90;
    a.DescentRate = 500;
    a.DescentSpeed = 120;
    a.CruiseAlt = 9500;
    // One chained assignment: climb, cruise and descent fuel are all 10.
    a.ClimbFuel = a.CruiseFuel = a.DescentFuel = 10;
    a.CruiseSpeed = 150;
    a.CraftType = ctProp;
    SetFixedString(a.Name, "Cessna", false);
    return a;
}

// Fuel defaults to 0; the plan details test sets it per leg and the line sums it.
TLegRecord AirportLeg(const char* Ident, double Lat, double Lon, double Fuel = 0)
{
    TLegRecord leg = MakeLegRecord(kcAirport);
    leg.nLatY = Lat;
    leg.nLonX = Lon;
    leg.nFuel = Fuel;
    SetLegIdent(leg, Ident);
    return leg;
}

TNavaidQuery Query(const char* Ident, double Lat, double Lon)
{
    // Zeroed first, so a short ident copied by strncpy is padded with zeros to the end of the
    // field.
    TNavaidQuery q{};
    std::strncpy(q.Ident, Ident, sizeof q.Ident);
    q.Latitude = Units(Lat);
    q.Longitude = Units(Lon);
    return q;
}

template <class T>
LRESULT Ptr(const T* Pointer)
{
    // Lets expected answers be written as LRESULT values and compared directly with what Send
    // returns.
    return reinterpret_cast<LRESULT>(Pointer);
}

class MainMessagesTest : public ::testing::Test {
protected:
    // plan is declared before w, so it is built first and destroyed after w, and w.Plan never
    // outlives it.
    MainMessagesTest() : plan(nullptr, " ", 0, nullptr)
    {
        w.Plan = &plan;
        plan.SetAircraft(Cessna());
        TNavaidLayers& l = w.Layers;
        // Layer order is the message index: vor0 answers at 0 and vor1 at 1, as the getter tests
        // expect.
        vor0 = l.Add<TVorObject>(l.Vor, VorRec("DKB", "ED", 49.14, 10.24, 117'800'000));
        vor1 = l.Add<TVorObject>(l.Vor, VorRec("FFM", "ED", 50.05, 8.64, 114'200'000));
        ndb0 = l.Add<TNdbObject>(l.Ndb, NdbRec("ALF", "ED", 50.1, 8.3, 415));
        ndb1 = l.Add<TNdbObject>(l.Ndb, NdbRec("BRV", "ED", 53.5, 8.6, 382));
        // Built with its layer rather than through Add so AssignRecord can give it segments; the
        // GPS test finds it at index 0.
        gps0 = new TGpsObject(l.Gps, nullptr);
        gps0->AssignRecord(GpsRec("DOMUX", "ED", 50.5, 9.0),
                           {Segment(kcJetRoute, "UL607", "ERLOK", "KOVAN", 51.0, 9.5),
                            Segment(kcVictorAirway, "T161", "", "ABSAM", 50.2, 8.8)});
        // Added with no segments, so its block has RouteCount 0.
        gps1 = l.Add<TGpsObject>(l.Gps, GpsRec("ERLOK", "LF", 49.5, 7.0));
        // Three ILS against one fix: an index valid for one layer is not for the other.
        for (const char* ident : {"IFNE", "IFNW", "IFNS"})
            ils.push_back(l.Add<TIlsObject>(l.Ils, IlsRec(ident, 50.04, 8.53)));
        // The only fix, so the first and last getters both return its record.
        fix0 = l.Add<TFixObject>(l.Fix, FixRec("MYHOME", 50.2, 8.7));
        // Built like gps0 so it can carry two runways, three frequencies and one parking; it is
        // airport 0.
        eddf = new TAirportObject(l.Airport, nullptr);
        eddf->AssignRecord(AirportRec("EDDF", 50.03, 8.57),
                           {RunwayRec(50.03, 8.53, 25, rdRight), RunwayRec(50.04, 8.59, 18, rdNone)},
                           {{1, 118'025'000}, {9, 119'900'000}, {5, 121'800'000}},
                           {ParkingRec(2, 5, 12, 50.05, 8.58)});
        // Airport 1 has no runways, frequencies or parkings, which the sub-record getters must
        // answer with 0.
        eddm = l.Add<TAirportObject>(l.Airport, AirportRec("EDDM", 48.35, 11.79));
    }

    TFlightPlanObject plan;
    TFakeMainWindow w;
    TVorObject *vor0, *vor1;
    TNdbObject *ndb0, *ndb1;
    TGpsObject *gps0, *gps1;
    std::vector<TIlsObject*> ils;
    TFixObject* fix0;
    TAirportObject *eddf, *eddm;
};

} // namespace

// ---------------------------------------------------------------------------
// Getters over the navaid layers

TEST_F(MainMessagesTest, CountsAndIndexedGetters)
{
    struct Case {
        const char* name;
        UINT countMsg, getMsg;
        LRESULT count;
        LRESULT first, last;  // the records at 0 and count - 1
    };
    const Case cases[] = {
        {"VOR", WM_KVX_GET_VOR_COUNT, WM_KVX_GET_VOR, 2, Ptr(&vor0->Record()), Ptr(&vor1->Record())},
        {"NDB", WM_KVX_GET_NDB_COUNT, WM_KVX_GET_NDB, 2, Ptr(&ndb0->Record()), Ptr(&ndb1->Record())},
        {"airport", WM_KVX_GET_AIRPORT_COUNT, WM_KVX_GET_AIRPORT, 2, Ptr(&eddf->Record()), Ptr(&eddm->Record())},
        {"ILS", WM_KVX_GET_ILS_COUNT, WM_KVX_GET_ILS, 3, Ptr(&ils[0]->Record()), Ptr(&ils[2]->Record())},
        {"fix", WM_KVX_GET_FIX_COUNT, WM_KVX_GET_FIX, 1, Ptr(&fix0->Record()), Ptr(&fix0->Record())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(w.Send(c.countMsg), c.count);
        EXPECT_EQ(w.Send(c.getMsg, 0), c.first);
        EXPECT_EQ(w.Send(c.getMsg, static_cast<WPARAM>(c.count - 1)), c.last);
        // -1 cast to WPARAM sets every bit; it must not wrap round to a valid index.
        EXPECT_EQ(w.Send(c.getMsg, static_cast<WPARAM>(-1)), 0);
        // count is one past the last record.
        EXPECT_EQ(w.Send(c.getMsg, static_cast<WPARAM>(c.count)), 0);
        // Only the low 32 bits carry the index: -1 as a 32-bit value too.
        EXPECT_EQ(w.Send(c.getMsg, 0xFFFFFFFFu), 0);
    }
    // Every count and get message sent above is owned by the handler.
    EXPECT_EQ(w.Unhandled, 0);
}

TEST_F(MainMessagesTest, AirportSubRecordGetters)
{
    // The airport index travels in wParam, the sub-record index in lParam.
    struct Case {
        const char* name;
        UINT msg;
        int airport, index;
        LRESULT expected;
    };
    const Case cases[] = {
        {"runway 0", WM_KVX_GET_AIRPORT_RUNWAY, 0, 0, Ptr(&eddf->Runways()[0])},
        {"last runway", WM_KVX_GET_AIRPORT_RUNWAY, 0, 1, Ptr(&eddf->Runways()[1])},
        {"runway = count", WM_KVX_GET_AIRPORT_RUNWAY, 0, 2, 0},
        {"runway -1", WM_KVX_GET_AIRPORT_RUNWAY, 0, -1, 0},
        {"airport without runways", WM_KVX_GET_AIRPORT_RUNWAY, 1, 0, 0},
        {"runway of airport -1", WM_KVX_GET_AIRPORT_RUNWAY, -1, 0, 0},
        {"last frequency", WM_KVX_GET_AIRPORT_FREQUENCY, 0, 2, Ptr(&eddf->Frequencies()[2])},
        {"frequency = count", WM_KVX_GET_AIRPORT_FREQUENCY, 0, 3, 0},
        {"frequency of airport beyond count", WM_KVX_GET_AIRPORT_FREQUENCY, 2, 0, 0},
        {"gate 0", WM_KVX_GET_AIRPORT_GATE, 0, 0, Ptr(&eddf->Parkings()[0])},
        {"gate = count", WM_KVX_GET_AIRPORT_GATE, 0, 1, 0},
        {"airport without a parking list", WM_KVX_GET_AIRPORT_GATE, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(w.Send(c.msg, static_cast<WPARAM>(c.airport), c.index), c.expected);
    }
}

TEST_F(MainMessagesTest, GpsRecordIsHeadFollowedBySegments)
{
    EXPECT_EQ(w.Send(WM_KVX_GET_GPS_COUNT), 2);
    // The block is a TGpsNode followed directly by RouteCount route records; it is read with
    // memcpy so neither alignment nor type rules depend on the layout.
    const auto* block = reinterpret_cast<const uint8_t*>(w.Send(WM_KVX_GET_GPS, 0));
    ASSERT_NE(block, nullptr);
    TGpsNode head;
    std::memcpy(&head, block, sizeof head);
    EXPECT_EQ(head.GetIdent(), "DOMUX");
    ASSERT_EQ(head.RouteCount, 2);
    _tag_rte_rec_v4 second;
    // Skipping the head and one route record lands on the second segment.
    std::memcpy(&second, block + sizeof(TGpsNode) + sizeof(_tag_rte_rec_v4), sizeof second);
    EXPECT_EQ(second.GetName(), "T161");
    EXPECT_EQ(second.GetNextIdent(), "ABSAM");

    // Both blocks stay valid side by side, each at a fixed address.
    const LRESULT other = w.Send(WM_KVX_GET_GPS, 1);
    EXPECT_NE(other, 0);
    // Asking again returns the same address, so a plug-in may keep the pointer between calls.
    EXPECT_EQ(w.Send(WM_KVX_GET_GPS, 0), reinterpret_cast<LRESULT>(block));
    EXPECT_EQ(w.Send(WM_KVX_GET_GPS, 1), other);
    EXPECT_EQ(reinterpret_cast<const TGpsNode*>(other)->RouteCount, 0);
    EXPECT_EQ(w.Send(WM_KVX_GET_GPS, 2), 0);
    EXPECT_EQ(w.Send(WM_KVX_GET_GPS, static_cast<WPARAM>(-1)), 0);

    // A changed record (same object, same layer size) is never served stale.
    gps1->AssignRecord(GpsRec("ERLOK", "LF", 49.5, 7.0), {Segment(kcJetRoute, "UN852", "DOMUX", "", 0, 0)});
    // Only the contents are checked; the address may change after the record changes.
    const auto* changed = reinterpret_cast<const TGpsNode*>(w.Send(WM_KVX_GET_GPS, 1));
    ASSERT_EQ(changed->RouteCount, 1);
    _tag_rte_rec_v4 only;
    std::memcpy(&only, reinterpret_cast<const uint8_t*>(changed) + sizeof(TGpsNode), sizeof only);
    EXPECT_EQ(only.GetName(), "UN852");
}

TEST_F(MainMessagesTest, FindAirportByExactIdent)
{
    // Only a full, case-sensitive ident match finds the airport; a prefix or longer ident does
    // not.
    struct Case { const char* name; const char* ident; LRESULT expected; };
    const Case cases[] = {
        {"exact", "EDDM", Ptr(eddm)},
        {"other letter case", "eddm", 0},
        {"prefix", "EDD", 0},
        {"longer", "EDDFX", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(w.Send(WM_KVX_FIND_AIRPORT, 0, reinterpret_cast<LPARAM>(c.ident)), c.expected);
    }
    // A null ident pointer answers 0.
    EXPECT_EQ(w.Send(WM_KVX_FIND_AIRPORT, 0, 0), 0);
}

// ---------------------------------------------------------------------------
// WM_COPYDATA

TEST_F(MainMessagesTest, CopyDataLookUps)
{
    // Near the pole a degree of longitude is a few metres: a navaid 0.6
    // degree east is well inside 5,500 m but outside the half-degree window.
    auto* polar = w.Layers.Add<TVorObject>(w.Layers.Vor, VorRec("POL", "ED", 89.99, 10.0, 113'000'000));
    // Two VORs called TWN 0.04 degree (4.4 km) apart: from north of both the
    // first is beyond 5,500 m, the second within.
    auto* twinFar = w.Layers.Add<TVorObject>(w.Layers.Vor, VorRec("TWN", "ED", 40.00, 5.0, 113'100'000));
    // Added after twinFar, so twinFar comes first in layer order.
    auto* twinNear = w.Layers.Add<TVorObject>(w.Layers.Vor, VorRec("TWN", "ED", 40.04, 5.0, 113'200'000));

    struct Case {
        const char* name;
        uintptr_t kind;
        TNavaidQuery query;
        LRESULT expected;
    };
    // A hit needs the exact ident, a distance within 5,500 m and both coordinates inside half a
    // degree; 0.04 degree of latitude is about 4.4 km and 0.06 about 6.7 km. Query at 40.08:
    // twinFar is 0.08 degree (8.9 km) off and twinNear 0.04 (4.4 km), so only twinNear fits; at
    // 40.02 both are 2.2 km off and the first in layer order, twinFar, wins.
    const Case cases[] = {
        {"VOR at its point", KVX_CD_FIND_VOR, Query("FFM", 50.05, 8.64), Ptr(&vor1->Record())},
        {"VOR 4.4 km north", KVX_CD_FIND_VOR, Query("FFM", 50.09, 8.64), Ptr(&vor1->Record())},
        {"VOR 6.7 km north", KVX_CD_FIND_VOR, Query("FFM", 50.11, 8.64), 0},
        {"VOR ident in lower case", KVX_CD_FIND_VOR, Query("ffm", 50.05, 8.64), 0},
        {"VOR inside the radius, outside the window", KVX_CD_FIND_VOR, Query("POL", 89.99, 10.6), 0},
        {"VOR inside both near the pole", KVX_CD_FIND_VOR, Query("POL", 89.99, 10.4), Ptr(&polar->Record())},
        {"first twin within the radius", KVX_CD_FIND_VOR, Query("TWN", 40.08, 5.0), Ptr(&twinNear->Record())},
        {"both twins within: the first", KVX_CD_FIND_VOR, Query("TWN", 40.02, 5.0), Ptr(&twinFar->Record())},
        {"NDB", KVX_CD_FIND_NDB, Query("BRV", 53.5, 8.62), Ptr(&ndb1->Record())},
        {"VOR ident among NDBs", KVX_CD_FIND_NDB, Query("FFM", 50.05, 8.64), 0},
        {"GPS", KVX_CD_FIND_GPS, Query("ERLOK", 49.5, 7.0), w.Send(WM_KVX_GET_GPS, 1)},
        {"unknown kind", 23, Query("FFM", 50.05, 8.64), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(w.SendCopyData(c.kind, &c.query, sizeof c.query), c.expected);
    }

    const TNavaidQuery ffm = Query("FFM", 50.05, 8.64);
    const uint8_t longer[24] = {};
    // The payload must be exactly one query: a byte short, a different size or a null data pointer
    // all answer 0.
    EXPECT_EQ(w.SendCopyData(KVX_CD_FIND_VOR, &ffm, sizeof ffm - 1), 0);
    EXPECT_EQ(w.SendCopyData(KVX_CD_FIND_VOR, longer, sizeof longer), 0);
    EXPECT_EQ(w.SendCopyData(KVX_CD_FIND_VOR, nullptr, sizeof ffm), 0);
    // A null COPYDATASTRUCT pointer answers 0.
    EXPECT_EQ(w.Send(WM_COPYDATA, 0, 0), 0);
    EXPECT_EQ(w.Unhandled, 0);
}

TEST_F(MainMessagesTest, CopyDataColourRecord)
{
    TMapColorRecord sent = DefaultMapColors;
    sent.FlightPlanColor = 0x123456;

    // A short record changes no colour and triggers no callback.
    EXPECT_EQ(w.SendCopyData(KVX_CD_MAP_COLORS, &sent, sizeof sent - 4), 0);
    EXPECT_NE(w.Colors.FlightPlanColor, 0x123456);
    EXPECT_TRUE(w.Calls.empty());

    // A full record answers 1, is copied byte for byte, and then both apply callbacks run, colours
    // before base colours.
    EXPECT_EQ(w.SendCopyData(KVX_CD_MAP_COLORS, &sent, sizeof sent), 1);
    EXPECT_EQ(std::memcmp(&w.Colors, &sent, sizeof sent), 0);
    EXPECT_EQ(w.Calls, (std::vector<std::string>{"ApplyMapColors", "ApplyMapBaseColors"}));
}

// ---------------------------------------------------------------------------
// The plan

TEST_F(MainMessagesTest, AddLegThenRecalculate)
{
    // On an empty plan the count is 0 and leg 0 does not exist.
    EXPECT_EQ(w.Send(WM_KVX_GET_LEG_COUNT), 0);
    EXPECT_EQ(w.Send(WM_KVX_GET_LEG, 0), 0);

    TLegRecord from = AirportLeg("KAAA", 0, 0);
    const TLegRecord to = AirportLeg("KBBB", 0, 1);
    // The answer is the new leg's index, 0 then 1.
    EXPECT_EQ(w.SendPtr(WM_KVX_ADD_LEG, &from), 0);
    EXPECT_EQ(w.SendPtr(WM_KVX_ADD_LEG, &to), 1);
    EXPECT_EQ(w.Send(WM_KVX_ADD_LEG, 0), 0);  // no record: nothing added
    SetLegIdent(from, "XXXX");                // the plan keeps its own copy

    ASSERT_EQ(w.Send(WM_KVX_GET_LEG_COUNT), 2);
    const auto* first = reinterpret_cast<const TLegRecord*>(w.Send(WM_KVX_GET_LEG, 0));
    const auto* last = reinterpret_cast<const TLegRecord*>(w.Send(WM_KVX_GET_LEG, 1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(LegIdent(*first), "KAAA");
    EXPECT_EQ(LegIdent(*last), "KBBB");
    EXPECT_EQ(w.Send(WM_KVX_GET_LEG, 2), 0);
    EXPECT_EQ(w.Send(WM_KVX_GET_LEG, static_cast<WPARAM>(-1)), 0);
    EXPECT_EQ(last->nTdist, 0.0);  // adding computes nothing

    EXPECT_EQ(w.Send(WM_KVX_RECALCULATE_PLAN), 0);
    // Re-read after recalculating, so the destination is the last leg whatever legs recalculation
    // leaves.
    const LRESULT count = w.Send(WM_KVX_GET_LEG_COUNT);
    const auto* dest = reinterpret_cast<const TLegRecord*>(w.Send(WM_KVX_GET_LEG, static_cast<WPARAM>(count - 1)));
    ASSERT_NE(dest, nullptr);
    // One degree along the equator is 59.997 NM on the plan's sphere.
    EXPECT_NEAR(dest->nTdist, 60.0, 0.05);
    // 9,500 ft of the aircraft, eastbound: down to odd thousands, 9,000 ft.
    EXPECT_EQ(w.Send(WM_KVX_GET_CRUISE_ALTITUDE), 900'000);
}

// Required fuel is the sum of leg gallons times a weight: 6 lb per gallon for propeller and
// turboprop, 6.7 for a jet, then rounded. For example 10 gal gives 60 or 67 lbs, and 2.5 gal on a
// jet gives 16.75, shown as 17.
TEST_F(MainMessagesTest, PlanDetailsLine)
{
    struct Case {
        const char* name;
        uint16_t craftType;
        std::vector<double> fuel;  // gallons of each leg
        const char* alternate;
        const char* expected;
    };
    const Case cases[] = {
        {"empty plan", ctProp, {}, "n/a", "Using Aircraft Cessna, Alternate: n/a, Req. Fuel: 0 lbs"},
        {"propeller, 10 gal", ctProp, {4, 6}, "EDDM", "Using Aircraft Cessna, Alternate: EDDM, Req. Fuel: 60 lbs"},
        {"turboprop, 10 gal", ctTurboProp, {10}, "EDDM", "Using Aircraft Cessna, Alternate: EDDM, Req. Fuel: 60 lbs"},
        {"jet, 10 gal", ctJet, {2.5, 7.5}, "EDDM", "Using Aircraft Cessna, Alternate: EDDM, Req. Fuel: 67 lbs"},
        {"jet, 2.5 gal: 16.75 lbs", ctJet, {2.5}, "n/a", "Using Aircraft Cessna, Alternate: n/a, Req. Fuel: 17 lbs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty plan.
        plan.ClearLegs();
        for (double gallons : c.fuel)
            plan.AddLeg(AirportLeg("KAAA", 0, 0, gallons));
        TAircraftBlock block = Cessna();
        block.CraftType = c.craftType;
        // The aircraft block comes in wParam and the alternate text in lParam; the name in the
        // line comes from this block.
        EXPECT_EQ(w.SendPtr(WM_KVX_PLAN_CHANGED, &block, reinterpret_cast<LPARAM>(c.alternate)), 0);
        EXPECT_EQ(w.PlanDetails, c.expected);
    }

    // A full 64-byte name has no terminator: the line stops at the field's
    // end. Its Windows-1252 bytes show as UTF-8.
    TAircraftBlock full = Cessna();
    std::memset(full.Name, 'A', sizeof full.Name);
    // 0xC9 is E acute in Windows-1252 and must come out as the two-byte UTF-8 form.
    full.Name[0] = '\xC9';  // E acute
    // A non-zero byte here would appear in the line if the name were read on past its field.
    full.Reserved[0] = 'X';
    EXPECT_EQ(FormatPlanDetails(full, "n/a", nullptr),
              "Using Aircraft \u00C9" + std::string(63, 'A') + ", Alternate: n/a, Req. Fuel: 0 lbs");
}

TEST_F(MainMessagesTest, AlternateAndAircraft)
{
    // With no alternate set the flag is 0, yet the getter still returns the address of the plan's
    // alternate record.
    EXPECT_EQ(w.Send(WM_KVX_HAS_ALTERNATE), 0);
    EXPECT_EQ(w.Send(WM_KVX_GET_ALTERNATE), Ptr(&plan.Alternate()));
    plan.SetAlternate(eddm->Record());
    EXPECT_EQ(w.Send(WM_KVX_HAS_ALTERNATE), 1);
    const auto* alternate = reinterpret_cast<const TLegRecord*>(w.Send(WM_KVX_GET_ALTERNATE));
    ASSERT_NE(alternate, nullptr);
    EXPECT_EQ(alternate->wType, kcAirport);
    EXPECT_EQ(LegIdent(*alternate), "EDDM");

    // The host's aircraft block is served, not the one the plan was given.
    EXPECT_EQ(w.Send(WM_KVX_GET_AIRCRAFT), Ptr(&w.AircraftBlock));
    const TAircraftBlock sent = Cessna();
    // The block arrives in lParam and is copied whole into the host's block.
    EXPECT_EQ(w.Send(WM_KVX_AIRCRAFT_CHANGED, 0, reinterpret_cast<LPARAM>(&sent)), 0);
    EXPECT_EQ(std::memcmp(&w.AircraftBlock, &sent, sizeof sent), 0);
    EXPECT_EQ(w.Send(WM_KVX_AIRCRAFT_CHANGED, 0, 0), 0);  // no block: kept
    EXPECT_EQ(FixedString(w.AircraftBlock.Name), "Cessna");
}

TEST(MainMessagesNoPlan, PlanMessagesAnswerZero)
{
    TFakeMainWindow w;
    const TLegRecord leg = AirportLeg("KAAA", 0, 0);
    // With no plan and empty layers, layer messages answer 0 as the plan messages do, and all are
    // still handled.
    for (UINT msg : {WM_KVX_GET_LEG_COUNT, WM_KVX_GET_LEG, WM_KVX_RECALCULATE_PLAN, WM_KVX_GET_CRUISE_ALTITUDE,
                     WM_KVX_HAS_ALTERNATE, WM_KVX_GET_ALTERNATE, WM_KVX_GET_VOR_COUNT, WM_KVX_GET_GPS}) {
        SCOPED_TRACE(msg);
        EXPECT_EQ(w.Send(msg), 0);
    }
    EXPECT_EQ(w.SendPtr(WM_KVX_ADD_LEG, &leg), 0);
    EXPECT_EQ(w.Unhandled, 0);
}

// ---------------------------------------------------------------------------
// Commands, the map and the simulator link

TEST_F(MainMessagesTest, AltitudeModeByLowByte)
{
    // Only the low byte of wParam picks the mode: 0 automatic, 1 aircraft, 2 manual; any other
    // value runs nothing.
    struct Case { const char* name; WPARAM wParam; std::vector<int> actions; };
    const Case cases[] = {
        {"automatic", 0, {amAutomatic}},
        {"aircraft in the low byte", 0x0101, {amAircraft}},
        {"manual", 2, {amManual}},
        {"3: nothing", 3, {}},
        {"0x0100: low byte 0", 0x0100, {amAutomatic}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.AltitudeActions.clear();
        EXPECT_EQ(w.Send(WM_KVX_SET_ALTITUDE_MODE, c.wParam), 0);
        EXPECT_EQ(w.AltitudeActions, c.actions);
    }
}

TEST_F(MainMessagesTest, CommandsAndStandardMessages)
{
    // REDRAW_MAP ignores its parameters, and SIM_TICK is handled without calling the host.
    EXPECT_EQ(w.Send(WM_KVX_REDRAW_MAP, 7, 7), 0);
    EXPECT_EQ(w.Send(WM_KVX_AUTOROUTE_OPTIONS), 0);
    // Longitude travels in wParam and latitude in lParam, the reverse of GET_MAGVAR below.
    EXPECT_EQ(w.Send(WM_KVX_CENTER_AIRCRAFT, static_cast<WPARAM>(Units(-73.5)), Units(40.6)), 0);
    EXPECT_EQ(w.Send(WM_KVX_SIM_TICK), 0);
    EXPECT_EQ(w.Calls, (std::vector<std::string>{"RedrawMap", "ShowAutoRouteOptions", "CenterMapOn"}));
    EXPECT_EQ(w.CenterLon, Units(-73.5));
    EXPECT_EQ(w.CenterLat, Units(40.6));

    // The host is asked for help context 10 for this lParam.
    w.Send(WM_HELP, 0, 12345);
    EXPECT_EQ(w.HelpContext, 10);
    EXPECT_EQ(w.Unhandled, 0);

    // Messages of other handlers fall through to the window.
    for (UINT msg : {UINT(WM_KVX_SIM_DATA), UINT(WM_KVX_TUNE_RADIO), UINT(WM_USER + 4042)})
        w.Send(msg);
    EXPECT_EQ(w.Unhandled, 3);
}

TEST(MainMessagesMagVar, BinaryAngleOfTheVariation)
{
    // A grid with two cells set (the file stores the east-positive angle;
    // the model answers its negation): 45 degrees at 10 N 20 E, -45 at
    // 20 N 10 E, so swapped coordinates would show.
    std::vector<uint16_t> grid(TMagVar::GridCount, 0);
    // A cell's index is longitude times LatCount plus latitude offset by 90.
    grid[20 * TMagVar::LatCount + (10 + 90)] = 0xE000;  // 315 east: 45
    grid[10 * TMagVar::LatCount + (20 + 90)] = 0x2000;  // 45 east: -45
    // Written where LoadFromFile reads, then removed once loaded, so no file is left behind.
    const std::string path = DataFilePath("magvar.db");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The cells are written as raw 16-bit values in the machine's byte order.
    std::fwrite(grid.data(), 2, grid.size(), f);
    std::fclose(f);
    TFakeMainWindow w;
    w.Variation.LoadFromFile();
    std::remove(path.c_str());
    ASSERT_TRUE(w.Variation.Loaded());

    // 45 / 360 x 2^32 = 2^29.
    EXPECT_EQ(w.Send(WM_KVX_GET_MAGVAR, static_cast<WPARAM>(Units(10)), Units(20)), 536'870'912);
    // Latitude in wParam, longitude in lParam: the swapped point reads the other cell, -45
    // degrees.
    EXPECT_EQ(w.Send(WM_KVX_GET_MAGVAR, static_cast<WPARAM>(Units(20)), Units(10)), -536'870'912);
    // An unset cell gives no variation.
    EXPECT_EQ(w.Send(WM_KVX_GET_MAGVAR, static_cast<WPARAM>(Units(-30)), Units(-40)), 0);
}

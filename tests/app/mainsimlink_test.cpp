// The main window's simulator link against the scripted FSUIPC and
// SimConnect servers: the link command started and stopped from the menu
// (and at shutdown, before the panel goes), the connection opened while the
// window goes on working, the own aircraft drawn at the served position with
// its label and angles over either link, the map shadow on the simulator's
// clock, the link refused with no simulator and the connection dialog
// offered, the dialog itself, and the move command writing the selected
// object's position. Expected values are worked by hand from the served
// aircraft.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "simlink/ui/frmipc.h"
#include "simlink/ui/ipcpages.h"
#include "app/main.h"
#include "app/main_startup.h"
#include "simlink/ui/simconnection.h"
#include "app/simdisplay.h"
#include "core/kvxstore.h"
#include "core/magvar.h"
#include "core/navdbrec.h"
#include "fsuipcserver.h"
#include "map/globeobjects.h"
#include "map/globetypes.h"
#include "map/maplayer.h"
#include "map/navaids.h"
#include "map/ui/Globe3.h"
#include "movingaircraft.h"
#include "scserver.h"
#include "platform/msgbox.h"
#include "simlink/fs6uipc.h"
#include "simlink/ipcthread.h"
#include "simlink/linksettings.h"
#include "simlink/scthread.h"
#include "simlink/simconnect.h"
#include "tests/app/mainfixture.h"
#include "tests/simlink/simlinktest.h"

namespace {

// ---- the label and the angles of the own aircraft

TEST(OwnAircraftDisplay, TitleAndAngles)
{
    struct Case {
        const char* name;
        double altitude, tas, magHeading;
        const char* title;
    };
    const Case cases[] = {
        {"below the flight levels", 18099, 250, 90, "18099 250/90\u00B0"},
        {"first flight level", 18100, 250, 90, "FL 181 250/90\u00B0"},
        {"rounded", 35049, 449.6, 359.4, "FL 350 450/359\u00B0"},
        {"on the ground", 0, 0, 0, "0 0/0\u00B0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OwnAircraftTitle(c.altitude, c.tas, c.magHeading), c.title) << c.name;

    struct Angle {
        long double in, out;
    };
    for (const Angle& a : {Angle{360, 360}, Angle{180 + 180, 360}, Angle{-10, 350}, Angle{725, 5}, Angle{0, 0}})
        EXPECT_DOUBLE_EQ(static_cast<double>(NormalizeSymbolAngle(a.in)), static_cast<double>(a.out)) << a.in;

    // A record as the link posts it: true heading 180 points the symbol at 360;
    // wind from 255 magnetic with 15 east comes from 270 true.
    TSimPositionRecord r{};
    r.TrueHeading = 180000000;
    r.MagneticHeading = 165000000;
    r.MagneticVariation = 15000000;
    r.WindDirection = 2550;
    r.WindSpeed = 12;
    r.Altitude = 181000;
    r.TrueAirspeed = 4505;
    const TOwnAircraftView v = OwnAircraftView(r);
    EXPECT_DOUBLE_EQ(static_cast<double>(v.SymbolAngle), 360.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(v.WindAngle), 270.0);
    EXPECT_EQ(v.WindSpeed, 12);
    EXPECT_EQ(v.Title, "FL 181 450/165\u00B0");  // 450.5 rounds to even
}

// ---- the position the move command writes at 0x0560

int64_t LatitudeByHand(int64_t LatTimes2, int64_t Sign)
{
    // lat x 10,001,750 / 90 x 2^32 with lat = LatTimes2 / 2, rounded half away.
    const __int128 num = static_cast<__int128>(LatTimes2) * 10001750 * (static_cast<__int128>(1) << 32);
    const __int128 den = 180;
    return static_cast<int64_t>(Sign * ((num + den / 2) / den));
}

TEST(MoveToPosition, FixedPointBytes)
{
    // -33.5 degrees: round(-33.5 x 10,001,750 / 90 x 2^32).
    EXPECT_EQ(FsuipcLatitude64(-33.5L), LatitudeByHand(67, -1));
    EXPECT_EQ(FsuipcLatitude64(47.5L), LatitudeByHand(95, 1));
    // -122.25 = -489/4 degrees: -489/1440 of 2^64.
    const __int128 lon = ((static_cast<__int128>(489) << 64) + 720) / 1440;
    EXPECT_EQ(FsuipcLongitude64(-122.25L), -static_cast<int64_t>(lon));
    EXPECT_EQ(FsuipcLongitude64(90.0L), static_cast<int64_t>(1) << 62);
    // 180 E lies on 2^63, which wraps to the bits of 180 W.
    EXPECT_EQ(FsuipcLongitude64(180.0L), FsuipcLongitude64(-180.0L));

    // Fraction first, then the integer part, each little-endian.
    const auto bytes = FsuipcPositionBytes(-33.5L, 90.0L);
    const auto lat = static_cast<uint64_t>(FsuipcLatitude64(-33.5L));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bytes[i], static_cast<uint8_t>(lat >> (8 * i))) << i;
    const std::vector<uint8_t> lonBytes(bytes.begin() + 8, bytes.end());
    EXPECT_EQ(lonBytes, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0x40}));
}

// ---- the window with the scripted server

class MainSimLink : public TMainWindowFixture {
protected:
    void SetUp() override
    {
        TMainWindowFixture::SetUp();
        ASSERT_TRUE(server_.Start());
        TMovingAircraft a;
        a.TurnRate = 0;  // the aircraft stays where it is served
        server_.AttachAircraft(a, 0);
        PointLinkAt(server_.Port());
    }
    void TearDown() override
    {
        FreeIpcForm();
        TMainWindowFixture::TearDown();
    }
    static void PointLinkAt(uint16_t Port)
    {
        TSimLinkSettings s;
        s.FsuipcHost = "127.0.0.1";
        s.FsuipcPort = Port;
        SaveSimLinkSettings(s);
    }
    // A SimConnect host named: the link uses SimConnect at Port.
    static void UseSimConnectAt(uint16_t Port)
    {
        TSimLinkSettings s = LoadSimLinkSettings();
        s.SimConnectHost = "127.0.0.1";
        s.SimConnectPort = Port;
        SaveSimLinkSettings(s);
    }
    // The panel's first page shows the served aircraft, whichever link
    // brought it: 5,000 ft, 140 kt indicated, 15 E, 5 C.
    static void ExpectServedInfo1Cells()
    {
        ASSERT_TRUE(WaitUntil([&] { return IpcForm->Sample().Year == 2024; }));
        std::map<std::string, std::string> cells;
        for (const TPanelCell& c : Info1Cells(IpcForm->Sample()))
            cells[c.Label] = c.Value;
        EXPECT_EQ(cells["ALT"], "5000F 1524m");
        EXPECT_EQ(cells["IAS"], "140.0");
        EXPECT_EQ(cells["MAGVAR"], "15.0\u00B0");
        EXPECT_EQ(cells["OAT"], "41F 5C");
    }
    std::vector<TFsuipcScriptServer::TWrite> WritesTo(uint32_t Address)
    {
        std::vector<TFsuipcScriptServer::TWrite> found;
        for (auto& w : server_.Writes())
            if (w.Address == Address)
                found.push_back(w);
        return found;
    }

    TFsuipcScriptServer server_;
    TScriptedMessageBoxes boxes_;
};

TEST_F(MainSimLink, LinkFromTheMenuShowsTheOwnAircraftAndStops)
{
    auto w = Start(800, 600);
    QAction* link = w->Action("ActionIpcLink");
    ASSERT_TRUE(link->isEnabled());
    EXPECT_EQ(link->shortcut(), QKeySequence("Ctrl+9"));
    EXPECT_TRUE(w->Action("ActionIpcMoveTo")->isEnabled());

    link->trigger();
    ASSERT_TRUE(link->isChecked());
    ASSERT_TRUE(WaitUntil([&] { return w->IpcThread() != nullptr; }));
    EXPECT_EQ(w->SimConnectThread(), nullptr);
    EXPECT_EQ(boxes_.Count(), 0u);
    w->UpdateActions();
    EXPECT_FALSE(w->Action("ActionIpcMoveTo")->isEnabled());
    EXPECT_TRUE(w->Action("ActionIpcFlyTo")->isEnabled());

    TGlobeLayer* layer = nullptr;
    for (TGlobeLayer* l : w->Map->Layers())
        if (l->Name() == "LocalAirCraft")
            layer = l;
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->Objects().size(), 1u);
    EXPECT_TRUE(layer->Visible());
    EXPECT_TRUE(layer->Animated());
    auto* aircraft = dynamic_cast<TGeoDataObject*>(layer->Objects().front());
    ASSERT_NE(aircraft, nullptr);
    // 47.45 N = 47 27' 00"; 122.31 W = 122 18' 36"; 5,000 ft, 150 kt, true 90, 15 E.
    ASSERT_TRUE(WaitUntil([&] { return aircraft->Title != "LocalAircraft"; }));
    EXPECT_EQ(aircraft->Title, "5000 150/75\u00B0");
    const TGeoPoint p = aircraft->GetPoint(0);
    EXPECT_NEAR(p.Latitude, 47 * 5400000 + 27 * 90000, 2);
    EXPECT_NEAR(p.Longitude, -(122 * 5400000 + 18 * 90000 + 36 * 1500), 2);
    EXPECT_EQ(p.Height, 27000000);
    auto* presenter = dynamic_cast<TAircraftPresenter*>(aircraft->Presenter());
    ASSERT_NE(presenter, nullptr);
    EXPECT_NEAR(static_cast<double>(presenter->SymbolAngle), 270.0, 1e-6);
    EXPECT_NEAR(static_cast<double>(presenter->WindAngle), 270.0, 0.1);
    EXPECT_EQ(presenter->WindSpeed, 12);
    // The shadow follows the simulator's clock: 14:30 local plus the served
    // clock's 1,000 s is 14:46:40, UTC 7 hours on.
    EXPECT_TRUE(w->SimTime().Valid);
    EXPECT_EQ(w->SimTime().Hour, 14);
    EXPECT_EQ(w->SimTime().Minute, 46);
    EXPECT_EQ(w->SimTime().Second, 40);
    EXPECT_EQ(w->SimTime().ZoneOffsetMinutes, 420);

    // Off: the thread is gone, the layer hidden, the queue emptied.
    link->trigger();
    EXPECT_FALSE(link->isChecked());
    EXPECT_EQ(w->IpcThread(), nullptr);
    EXPECT_FALSE(layer->Visible());
    EXPECT_TRUE(w->Queue()->IsEmpty());

    // On again, and the window closed with the link running: the thread ends first.
    link->trigger();
    ASSERT_TRUE(WaitUntil([&] { return w->IpcThread() != nullptr; }));
    const int reads = server_.Reads();
    ASSERT_TRUE(WaitUntil([&] { return server_.Reads() > reads; }));
    w.reset();
    const int after = server_.Reads();
    EXPECT_FALSE(WaitUntil([&] { return server_.Reads() > after + 1; }, 300));
}

TEST_F(MainSimLink, LinkWithNoSimulatorShowsTheErrorAndClearsTheMark)
{
    PointLinkAt(ClosedPort());
    auto w = Start(800, 600);
    QAction* link = w->Action("ActionIpcLink");
    link->trigger();
    ASSERT_TRUE(WaitUntil([&] { return !link->isChecked(); }));
    EXPECT_EQ(w->IpcThread(), nullptr);
    EXPECT_FALSE(w->SimLinkOpening());
    // The error, then the connection's settings offered (declined here).
    ASSERT_EQ(boxes_.Count(), 2u);
    const TMessageBoxCall box = boxes_.Calls()[0];
    EXPECT_EQ(box.Text, "Cannot connect to Flight Simulator error #2\r(" + std::string(FsuipcResultText(2)) + ")");
    EXPECT_EQ(box.Caption, w->AppTitle());
    EXPECT_EQ(box.Flags & 0xF0u, static_cast<unsigned>(MB_ICONERROR));
    EXPECT_EQ(boxes_.Last().Text, "Change the simulator connection?");
    EXPECT_EQ(boxes_.Last().Flags & 0x0Fu, static_cast<unsigned>(MB_YESNO));
}

// A server that breaks the link's bounds once connected: the link switches
// itself off and says why, for either transport.
TEST_F(MainSimLink, ALinkThatAServerBreaksIsSwitchedOffWithItsReason)
{
    auto w = Start(800, 600);
    QAction* link = w->Action("ActionIpcLink");
    link->trigger();
    ASSERT_TRUE(WaitUntil([&] { return w->IpcThread() != nullptr; }));
    const int reads = server_.Reads();
    ASSERT_TRUE(WaitUntil([&] { return server_.Reads() > reads; }));
    server_.SetMode(TFsuipcScriptServer::TMode::Oversized);
    ASSERT_TRUE(WaitUntil([&] { return !link->isChecked(); }, 5000));
    EXPECT_EQ(w->IpcThread(), nullptr);
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().Text.rfind("The link to the simulator has ended\r(The FSUIPC server sent a message larger", 0),
              0u)
        << boxes_.Last().Text;
    EXPECT_EQ(boxes_.Last().Flags & 0xF0u, static_cast<unsigned>(MB_ICONERROR));

    // SimConnect: one message larger than everything the link holds.
    TSimConnectScriptServer sc;
    ASSERT_TRUE(sc.Start());
    UseSimConnectAt(sc.Port());
    link->trigger();
    ASSERT_TRUE(WaitUntil([&] { return w->SimConnectThread() != nullptr; }, 5000));
    std::vector<uint8_t> huge(300 * 1024, 0);
    const uint32_t size = static_cast<uint32_t>(huge.size());
    std::memcpy(huge.data(), &size, 4);
    huge[4] = 4;  // protocol version
    huge[8] = 2;  // an event
    sc.SendRaw(huge);
    ASSERT_TRUE(WaitUntil([&] { return !link->isChecked(); }, 5000));
    EXPECT_EQ(w->SimConnectThread(), nullptr);
    ASSERT_EQ(boxes_.Count(), 2u);
    EXPECT_EQ(boxes_.Last().Text,
              "The link to the simulator has ended\r(The SimConnect server sent more than 262144 bytes before the "
              "link took them)");

    // Switched off by the user, a link says nothing.
    link->trigger();
    ASSERT_TRUE(WaitUntil([&] { return w->SimConnectThread() != nullptr; }, 5000));
    link->trigger();
    EXPECT_FALSE(WaitUntil([&] { return boxes_.Count() > 2; }, 300));
}

// A server that takes the connection and never answers: the open waits for
// its time limit (FSUIPC's handshake, SimConnect's five tries) while the
// window goes on handling its events, and then fails as loudly as a refusal.
TEST_F(MainSimLink, OpeningAgainstASilentServerKeepsTheWindowWorking)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    SetSimConnectTimeout(150);
    struct Case {
        const char* name;
        bool simConnect;
        std::string text;
    };
    const Case cases[] = {
        {"FSUIPC", false, "Cannot connect to Flight Simulator error #11\r(" + std::string(FsuipcResultText(11)) + ")"},
        {"SimConnect", true, "Cannot connect to Flight Simulator\r("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSimLinkSettings s;
        s.FsuipcHost = "127.0.0.1";
        s.FsuipcPort = silent.serverPort();
        if (c.simConnect) {
            s.SimConnectHost = "127.0.0.1";
            s.SimConnectPort = silent.serverPort();
        }
        SaveSimLinkSettings(s);
        TScriptedMessageBoxes boxes;
        auto w = Start(800, 600);
        QAction* link = w->Action("ActionIpcLink");
        // Whatever the window's thread does next runs while the server is tried.
        bool ranWhileOpening = false, ran = false;
        QTimer::singleShot(0, w.get(), [&] {
            ran = true;
            ranWhileOpening = w->SimLinkOpening() && link->isChecked() && boxes.Count() == 0;
        });
        link->trigger();
        ASSERT_TRUE(WaitUntil([&] { return ran; }));
        EXPECT_TRUE(ranWhileOpening);
        EXPECT_EQ(w->IpcThread(), nullptr);
        EXPECT_EQ(w->SimConnectThread(), nullptr);

        ASSERT_TRUE(WaitUntil([&] { return !link->isChecked(); }, 10000));
        ASSERT_EQ(boxes.Count(), 2u);
        EXPECT_EQ(boxes.Calls()[0].Text.rfind(c.text, 0), 0u) << boxes.Calls()[0].Text;
        EXPECT_EQ(boxes.Calls()[0].Flags & 0xF0u, static_cast<unsigned>(MB_ICONERROR));
        EXPECT_EQ(w->IpcThread(), nullptr);
        EXPECT_EQ(w->SimConnectThread(), nullptr);

        // Switched off while the server is still tried: the late result is
        // dropped, and the window closes without waiting on a report.
        link->trigger();
        ASSERT_TRUE(w->SimLinkOpening());
        link->trigger();
        EXPECT_FALSE(w->SimLinkOpening());
        EXPECT_FALSE(link->isChecked());
        EXPECT_FALSE(WaitUntil([&] { return boxes.Count() > 2; }, 2500));
        EXPECT_EQ(w->IpcThread(), nullptr);
        EXPECT_EQ(w->SimConnectThread(), nullptr);
        link->trigger();
        w.reset();  // joins the open under way
    }
    SetSimConnectTimeout(1000);
}

// Switching the link off, or closing the window, while the link still
// connects ends the open at once, whatever the server or the name lookup
// does, and a link switched on and off again and again runs one open at a
// time. The window freed 300 ms after Link is gone within 100 ms: the open
// under way would otherwise hold it for its own time limit (seconds).
TEST_F(MainSimLink, LinkOffAndCloseStopAnOpenUnderWayAtOnce)
{
    // Takes the connection and never says a word: no WebSocket handshake, no
    // answer to SimConnect's open call.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    int accepted = 0;
    std::vector<QPointer<QTcpSocket>> clients;
    QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&] {
        while (QTcpSocket* s = silent.nextPendingConnection()) {
            ++accepted;
            clients.emplace_back(s);  // the server owns the socket
        }
    });
    const auto connectedClients = [&] {
        return static_cast<int>(std::count_if(clients.begin(), clients.end(), [](const QPointer<QTcpSocket>& s) {
            return s && s->state() == QAbstractSocket::ConnectedState;
        }));
    };
    // Completes the handshake, then answers no command.
    TFsuipcScriptServer mute;
    ASSERT_TRUE(mute.Start());
    mute.SetMode(TFsuipcScriptServer::TMode::Silent);
    THangingLookup lookup;

    const uint16_t silentPort = silent.serverPort();
    TfrmKvxMain* window = nullptr;
    struct Case {
        const char* name;
        TSimLinkSettings settings;
        // Whether the link has come to where it waits for the server.
        std::function<bool(int AcceptedBefore)> waiting;
        // How many opens hold the server (or the name lookup) now.
        std::function<int()> holding;
    };
    const auto connected = [&](int Before) { return accepted > Before; };
    const Case cases[] = {
        {"FSUIPC, handshake never answered", {"127.0.0.1", silentPort, "", 5111}, connected, connectedClients},
        {"FSUIPC, commands never answered", {"127.0.0.1", mute.Port(), "", 5111},
         [&](int) { return window->IpcThread() != nullptr; }, [] { return 0; }},
        {"SimConnect, open call never answered", {"127.0.0.1", silentPort, "127.0.0.1", silentPort}, connected,
         connectedClients},
        {"FSUIPC, host name never looked up", {"fsuipc.invalid", 2048, "", 5111},
         [&](int) { return lookup.Calls("fsuipc.invalid") > 0; }, [&] { return lookup.Calls("fsuipc.invalid"); }},
        {"SimConnect, host name never looked up", {"127.0.0.1", silentPort, "sim.invalid", 5111},
         [&](int) { return lookup.Calls("sim.invalid") > 0; }, [&] { return lookup.Calls("sim.invalid"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveSimLinkSettings(c.settings);
        TScriptedMessageBoxes boxes;
        auto w = Start(800, 600);
        window = w.get();
        QAction* link = w->Action("ActionIpcLink");

        // On until the link waits for the server, then off, many times over:
        // each off ends its open before it returns, and lets the server go.
        qint64 slowestOff = 0;
        for (int i = 0; i < 10; ++i) {
            const int before = accepted;
            link->trigger();
            ASSERT_TRUE(link->isChecked());
            ASSERT_TRUE(WaitUntil([&] { return c.waiting(before); }));
            QElapsedTimer t;
            t.start();
            link->trigger();
            slowestOff = std::max(slowestOff, t.elapsed());
            EXPECT_FALSE(w->SimLinkOpening());
            EXPECT_EQ(w->IpcThread(), nullptr);
            EXPECT_EQ(w->SimConnectThread(), nullptr);
        }
        EXPECT_LT(slowestOff, 100) << "Link off waited for the open";
        EXPECT_TRUE(WaitUntil([&] { return c.holding() <= 1; }, 500)) << c.holding() << " opens still hold on";

        // On, and the window freed 300 ms later, with the link still waiting.
        const int before = accepted;
        link->trigger();
        ASSERT_TRUE(WaitUntil([&] { return c.waiting(before); }));
        EXPECT_FALSE(WaitUntil([&] { return !link->isChecked() || boxes.Count() > 0; }, 300));
        EXPECT_LE(c.holding(), 1);
        QElapsedTimer t;
        t.start();
        w.reset();
        EXPECT_LT(t.elapsed(), 100) << "closing waited for the open";
        EXPECT_EQ(boxes.Count(), 0u);
        window = nullptr;
    }
}

// The SimConnect link, preferred when its host is named: refused with its
// error box, and once connected it moves the own aircraft and feeds the
// panel, keep-centred included, as the FSUIPC link does.
TEST_F(MainSimLink, NamedSimConnectHostIsPreferredAndWorksLikeFsuipc)
{
    TSimConnectScriptServer sc;
    ASSERT_TRUE(sc.Start());
    TMovingAircraft plane;
    plane.TurnRate = 0;
    sc.AttachAircraft(plane);
    auto w = StartFlatMap(8, 50);
    CreateIpcForm();
    QAction* link = w->Action("ActionIpcLink");

    // Not reachable: the error box, the mark cleared, no thread.
    UseSimConnectAt(ClosedPort());
    link->trigger();
    ASSERT_TRUE(WaitUntil([&] { return !link->isChecked(); }));
    EXPECT_EQ(w->SimConnectThread(), nullptr);
    EXPECT_EQ(w->IpcThread(), nullptr);
    ASSERT_EQ(boxes_.Count(), 2u);
    EXPECT_EQ(boxes_.Calls()[0].Text.rfind("Cannot connect to Flight Simulator\r(Cannot connect to the SimConnect server", 0),
              0u)
        << boxes_.Calls()[0].Text;

    UseSimConnectAt(sc.Port());
    link->trigger();
    ASSERT_TRUE(WaitUntil([&] { return w->SimConnectThread() != nullptr; }));
    EXPECT_EQ(w->IpcThread(), nullptr);
    EXPECT_EQ(server_.Connections(), 0);
    EXPECT_EQ(boxes_.Count(), 2u);
    EXPECT_EQ(IpcForm->Thread(), w->SimConnectThread());
    QAction* monitor = w->Action("ActionIpcGps");
    w->UpdateActions();
    ASSERT_TRUE(monitor->isEnabled());
    monitor->trigger();
    EXPECT_TRUE(IpcForm->isVisible());

    // The served seconds bring the in-flight data: the own aircraft and the panel.
    TGeoDataObject* aircraft = nullptr;
    for (TGlobeLayer* l : w->Map->Layers())
        if (l->Name() == "LocalAirCraft")
            aircraft = dynamic_cast<TGeoDataObject*>(l->Objects().front());
    ASSERT_NE(aircraft, nullptr);
    // A simulated second every 200 ms: the link takes one message a turn.
    QElapsedTimer sinceTick;
    sinceTick.start();
    const auto tickUntil = [&](const std::function<bool()>& Done) {
        return WaitUntil(
            [&] {
                if (sinceTick.elapsed() >= 200) {
                    sinceTick.restart();
                    sc.Tick();
                }
                return Done();
            },
            20000);
    };
    ASSERT_TRUE(tickUntil([&] { return aircraft->Title != "LocalAircraft"; }));
    EXPECT_EQ(aircraft->Title, "5000 150/75\u00B0");
    // Flying east at 150 kt: about 0.001 degree a served second.
    const TGeoPoint p = aircraft->GetPoint(0);
    EXPECT_NEAR(p.Latitude, 47 * 5400000 + 27 * 90000, 2);
    EXPECT_NEAR(p.Longitude, -(122 * 5400000 + 18 * 90000 + 36 * 1500), 0.01 * 5400000);
    EXPECT_GT(p.Longitude, -(122 * 5400000 + 18 * 90000 + 36 * 1500));
    EXPECT_TRUE(w->SimTime().Valid);
    EXPECT_EQ(w->SimTime().ZoneOffsetMinutes, 420);
    ExpectServedInfo1Cells();

    // Keep centred from the panel: the map comes to the aircraft.
    IpcForm->btnAssist->click();
    if (!IpcForm->chkCenterOnMap->isChecked())
        IpcForm->chkCenterOnMap->click();
    ASSERT_TRUE(WaitUntil([&] { return w->SimConnectThread()->CenterOnMap(); }));
    TGeoPoint centre{};
    EXPECT_TRUE(tickUntil([&] {
        return w->Map->PixelToGeo(w->Map->width() / 2, w->Map->height() / 2, centre) &&
               std::abs(centre.Latitude - 47.45 * 5400000) < 0.05 * 5400000 &&
               std::abs(centre.Longitude + 122.31 * 5400000) < 0.1 * 5400000;
    }));

    link->trigger();
    EXPECT_EQ(w->SimConnectThread(), nullptr);
    EXPECT_EQ(IpcForm->Thread(), nullptr);
    EXPECT_FALSE(IpcForm->isVisible());
}

// Tools > Connection > Simulator connection: the link and its server as
// stored, changed and kept; Cancel keeps the old ones.
TEST_F(MainSimLink, ConnectionDialogStoresTheChosenLink)
{
    auto w = Start(800, 600);
    QAction* action = w->Action("ActionSimConnection");
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isEnabled());
    QMenu* connection = w->menuBar()->findChild<QMenu*>("mnuConnection");
    ASSERT_NE(connection, nullptr);
    EXPECT_TRUE(connection->actions().contains(action));

    struct Case {
        const char* name;
        bool simConnect;    // the link chosen
        const char* host;   // typed
        int port;
        bool ok;
        TSimLinkSettings want;
    };
    const uint16_t fsPort = server_.Port();
    const Case cases[] = {
        {"SimConnect named", true, " sim.example ", 5200, true, {"127.0.0.1", fsPort, "sim.example", 5200}},
        {"back to FSUIPC, its server kept", false, "10.0.0.7", 2049, true, {"10.0.0.7", 2049, "", 5200}},
        {"cancelled", true, "other", 1, false, {"10.0.0.7", 2049, "", 5200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TAnswerDialogs answer([&](QDialog& d) {
            auto& dlg = dynamic_cast<TfrmSimConnection&>(d);
            EXPECT_EQ(dlg.windowTitle(), "Simulator connection");
            (c.simConnect ? dlg.radioSimConnect : dlg.radioFsuipc)->setChecked(true);
            dlg.edtHost->setText(c.host);
            dlg.edtPort->setValue(c.port);
            if (!c.ok)
                return static_cast<int>(QDialog::Rejected);
            dlg.accept();
            return dlg.result();
        });
        action->trigger();
        EXPECT_EQ(answer.Runs, 1);
        const TSimLinkSettings s = LoadSimLinkSettings();
        EXPECT_EQ(s.FsuipcHost, c.want.FsuipcHost);
        EXPECT_EQ(s.FsuipcPort, c.want.FsuipcPort);
        EXPECT_EQ(s.SimConnectHost, c.want.SimConnectHost);
        EXPECT_EQ(s.SimConnectPort, c.want.SimConnectPort);
    }

    // Switching the link shows each one's own server, and an empty host is refused.
    TfrmSimConnection dlg;
    dlg.SetSettings({"fs.example", 2048, "sc.example", 500});
    EXPECT_TRUE(dlg.radioSimConnect->isChecked());
    EXPECT_EQ(dlg.edtHost->text(), "sc.example");
    dlg.radioFsuipc->setChecked(true);
    EXPECT_EQ(dlg.edtHost->text(), "fs.example");
    EXPECT_EQ(dlg.edtPort->value(), 2048);
    dlg.edtHost->clear();
    dlg.accept();
    EXPECT_EQ(dlg.result(), static_cast<int>(QDialog::Rejected));
    EXPECT_EQ(boxes_.Count(), 1u);
}

// A failed link offers the connection's settings; with them put right the
// next try connects.
TEST_F(MainSimLink, FailedLinkOffersTheConnectionDialog)
{
    PointLinkAt(ClosedPort());
    auto w = Start(800, 600);
    QAction* link = w->Action("ActionIpcLink");
    const uint16_t port = server_.Port();
    TAnswerDialogs answer([&](QDialog& d) {
        auto& dlg = dynamic_cast<TfrmSimConnection&>(d);
        EXPECT_TRUE(dlg.radioFsuipc->isChecked());
        EXPECT_EQ(dlg.edtHost->text(), "127.0.0.1");
        dlg.edtPort->setValue(port);
        dlg.accept();
        return dlg.result();
    });
    boxes_.Answer(IDOK);
    boxes_.Answer(IDYES);
    link->trigger();
    ASSERT_TRUE(WaitUntil([&] { return answer.Runs == 1; }));
    EXPECT_FALSE(link->isChecked());
    EXPECT_EQ(LoadSimLinkSettings().FsuipcPort, port);

    link->trigger();
    EXPECT_TRUE(WaitUntil([&] { return w->IpcThread() != nullptr; }));
    EXPECT_EQ(boxes_.Count(), 2u);
}

// At shutdown the link stops before the in-flight panel it posts to, and
// which borrows it, is freed.
TEST_F(MainSimLink, ShutdownStopsTheLinkBeforeThePanelGoes)
{
    bool linked = false, stoppedFirst = false, panelLetGo = false;
    QPointer<TfrmKvxMain> window;
    TPlannerHooks hooks;
    hooks.ShowSplash = false;
    hooks.CreateInFlightPanel = [&](TfrmKvxMain& m) {
        window = &m;
        CreateIpcForm();
    };
    hooks.Started = [&](TfrmKvxMain& m) {
        m.Action("ActionIpcLink")->trigger();
        linked = WaitUntil([&] { return m.IpcThread() != nullptr && IpcForm->Thread() != nullptr; });
        m.close();
    };
    hooks.DestroyInFlightPanel = [&] {
        stoppedFirst = window && window->IpcThread() == nullptr && window->SimConnectThread() == nullptr;
        panelLetGo = IpcForm && IpcForm->Thread() == nullptr;
        FreeIpcForm();
    };
    char name[] = "kvx";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(PlannerMain(1, argv, hooks), 0);
    EXPECT_TRUE(linked);
    EXPECT_TRUE(stoppedFirst);
    EXPECT_TRUE(panelLetGo);
}

TEST_F(MainSimLink, MoveToWritesTheSelectedPosition)
{
    auto w = Start(800, 600);
    QAction* move = w->Action("ActionIpcMoveTo");

    // Nothing selected: the information box, and nothing reaches the server.
    move->trigger();
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().Text, "No object is selected on map. Please select an object first");
    EXPECT_EQ(boxes_.Last().Flags & 0xF0u, static_cast<unsigned>(MB_ICONINFORMATION));
    EXPECT_TRUE(server_.Writes().empty());

    TGlobeLayer* layer = w->Map->AddLayer("Picked");
    auto* object = new TGeoDataObject(layer, "Picked", 1, nullptr);
    object->SetPoint(0, MakeGeoPoint3D(90 * 5400000, static_cast<int32_t>(-33.5 * 5400000), 0));
    w->Map->SetSelectedObject(object);
    const std::vector<uint8_t> junk(128, 'x');  // the text must overwrite all of it
    server_.Poke(0x3380, junk.data(), junk.size());
    move->trigger();
    EXPECT_EQ(boxes_.Count(), 1u);

    // The server's offsets after the command (written in 4-byte pieces).
    ASSERT_FALSE(WritesTo(0x0560).empty());
    const auto expected = FsuipcPositionBytes(-33.5L, 90.0L);
    EXPECT_EQ(server_.Peek(0x0560, 16), std::vector<uint8_t>(expected.begin(), expected.end()));
    const std::vector<uint8_t> text = server_.Peek(0x3380, 128);
    const std::string written(reinterpret_cast<const char*>(text.data()));
    EXPECT_EQ(written.rfind("KVX moved aircraft at S33", 0), 0u) << written;
    ASSERT_LT(written.size(), 128u);
    EXPECT_EQ(std::vector<uint8_t>(text.begin() + written.size(), text.end()),
              std::vector<uint8_t>(128 - written.size(), 0));
    EXPECT_EQ(server_.Get<int16_t>(0x32FA), -1);

    // No simulator: the error box.
    PointLinkAt(ClosedPort());
    move->trigger();
    ASSERT_EQ(boxes_.Count(), 2u);
    EXPECT_EQ(boxes_.Last().Text, "Cannot link to Flight Simulator. Is it running?");
    EXPECT_EQ(boxes_.Last().Flags & 0xF0u, static_cast<unsigned>(MB_ICONERROR));
}

TEST_F(MainSimLink, TuneFrequencySendsTheSelectedNavaid)
{
    auto w = Start(800, 600);
    TGlobeLayer* layer = w->Map->AddLayer("Navaids");
    QAction* tune = w->Action("ActionTuneFrequency");

    _tag_vor_rec vor{};
    vor.Freq = 116800000;  // 116.80 MHz
    auto* vorObject = new TVorObject(layer, nullptr);
    vorObject->AssignRecord(vor);
    _tag_ndb_rec ndb{};
    ndb.Freq = 1234500000;  // 1234.5 kHz
    auto* ndbObject = new TNdbObject(layer, nullptr);
    ndbObject->AssignRecord(ndb);
    _tag_ils_rec ils{};
    ils.Freq = 110300000;  // 110.30 MHz
    ils.Course = 32768;    // 180 true
    ils.GlideSlopeLat = 47 * 5400000;
    ils.GlideSlopeLon = -122 * 5400000;
    auto* ilsObject = new TIlsObject(layer, nullptr);
    ilsObject->AssignRecord(ils);

    // Without the link there is nothing to tune through.
    w->Map->SetSelectedObject(vorObject);
    w->UpdateActions();
    EXPECT_FALSE(tune->isEnabled());

    w->Action("ActionIpcLink")->trigger();
    ASSERT_TRUE(WaitUntil([&] { return w->IpcThread() != nullptr; }));
    w->UpdateActions();
    EXPECT_TRUE(tune->isEnabled());
    auto word = [](int v) { return std::vector<uint8_t>{static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)}; };
    auto seen = [&](uint32_t Address, int Value) {
        for (const auto& x : WritesTo(Address))
            if (x.Bytes == word(Value))
                return true;
        return false;
    };

    tune->trigger();
    EXPECT_TRUE(WaitUntil([&] { return seen(0x0352, 0x1680); }));

    w->Map->SetSelectedObject(ndbObject);
    tune->trigger();
    EXPECT_TRUE(WaitUntil([&] { return seen(0x034C, 0x0234) && seen(0x0356, 0x0105); }));

    // NAV1 with the localizer course turned by the variation at the glide slope.
    long double v = w->MagVar().GetVariation(47, -122);
    if (v > 180)
        v -= 360;
    const int course = static_cast<int>(std::lround(std::fmod(static_cast<double>(180 + v) + 360, 360)));
    w->Map->SetSelectedObject(ilsObject);
    tune->trigger();
    EXPECT_TRUE(WaitUntil([&] { return seen(0x0350, 0x1030) && seen(0x0C4E, course % 360); })) << course;

    // Anything else tunes nothing.
    server_.ClearWrites();
    TGlobeObject* other = new TGeoDataObject(layer, "x", 1, nullptr);
    w->Map->SetSelectedObject(other);
    w->UpdateActions();
    EXPECT_FALSE(tune->isEnabled());
}

}  // namespace

// The in-flight panel lent the link: the served values on its pages, the
// switches stored earlier sent as it is shown, keep-centred moving the map,
// the confirmed angle reaching the thread, and the panel let go when the
// link goes off.
TEST_F(MainSimLink, PanelShowsTheServedAircraftAndSteersTheLink)
{
    {
        TDataStore store;
        store.WriteBool("IpcForm", "chkAutoFly", true);
    }
    auto w = StartFlatMap(8, 50);
    CreateIpcForm();
    QAction* monitor = w->Action("ActionIpcGps");
    EXPECT_FALSE(monitor->isEnabled());
    w->Action("ActionIpcLink")->trigger();
    ASSERT_TRUE(WaitUntil([&] { return w->IpcThread() != nullptr; }));
    EXPECT_EQ(IpcForm->Thread(), w->IpcThread());
    ASSERT_TRUE(monitor->isEnabled());
    monitor->trigger();
    EXPECT_TRUE(IpcForm->isVisible());
    EXPECT_TRUE(WaitUntil([&] { return w->IpcThread()->State().AutoFly; }));

    // Day 172 of 2024 is 20 June; 5,000 ft, 140 kt indicated, 15 E, 5 C.
    ExpectServedInfo1Cells();
    for (const TPanelCell& c : Info1Cells(IpcForm->Sample()))
        if (c.Label == "LAT")
            EXPECT_EQ(c.Value.rfind("N47 27 ", 0), 0u) << c.Value;
    EXPECT_EQ(Info1DateLine(IpcForm->Sample()).substr(0, 10), "2024-06-20");
    // The repaint messages paint the page: green values on black.
    const auto greenPixels = [] {
        const QImage& b = IpcForm->Bitmap();
        int n = 0;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x)
                n += b.pixelColor(x, y) == QColor(0, 255, 0);
        return n;
    };
    EXPECT_TRUE(WaitUntil([&] { return greenPixels() > 100; }));

    // Keep centred: the map comes to the aircraft (47.45 N, 122.31 W).
    IpcForm->btnAssist->click();
    IpcForm->chkCenterOnMap->click();
    ASSERT_TRUE(WaitUntil([&] { return w->IpcThread()->State().CenterOnMap; }));
    server_.AdvanceAircraft(10);  // the link centres every five simulator seconds
    TGeoPoint centre{};
    EXPECT_TRUE(WaitUntil([&] {
        return w->Map->PixelToGeo(w->Map->width() / 2, w->Map->height() / 2, centre) &&
               std::abs(centre.Latitude - 47.45 * 5400000) < 0.05 * 5400000 &&
               std::abs(centre.Longitude + 122.31 * 5400000) < 0.1 * 5400000;
    }));

    // The angle goes only when confirmed.
    for (int i = 0; i < 25; ++i)
        IpcForm->btnIncreaseFpaClick();
    EXPECT_EQ(w->IpcThread()->State().FpaAngle, 0.0);
    IpcForm->btnConfirmFpa->click();
    EXPECT_TRUE(WaitUntil([&] { return std::abs(w->IpcThread()->State().FpaAngle - 2.5) < 1e-9; }));

    w->Action("ActionIpcLink")->trigger();
    EXPECT_FALSE(IpcForm->isVisible());
    EXPECT_EQ(IpcForm->Thread(), nullptr);
    EXPECT_FALSE(monitor->isEnabled());
    FreeIpcForm();
}

// simserver: the scripted simulator, run by hand. It serves a moving
// aircraft over the FSUIPC WebSocket interface and SimConnect's network
// protocol, so the planner's link can be tried without a simulator:
//
//   simserver [--fsuipc-port N] [--simconnect-port N] [--any-address]
//
// Defaults: FSUIPC on 2048 (ws://localhost:2048/fsuipc/), SimConnect on
// 5111, both on 127.0.0.1 only unless --any-address. The aircraft flies a
// slow right turn near Seattle until a client switches on the autopilot's
// heading hold (offset 0x07C8) and writes a heading.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>

#include "fsuipcserver.h"
#include "scserver.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    uint16_t fsuipcPort = 2048, simConnectPort = 5111;
    QHostAddress address = QHostAddress::LocalHost;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--fsuipc-port" && i + 1 < argc) {
            fsuipcPort = static_cast<uint16_t>(std::stoi(argv[++i]));
        } else if (a == "--simconnect-port" && i + 1 < argc) {
            simConnectPort = static_cast<uint16_t>(std::stoi(argv[++i]));
        } else if (a == "--any-address") {
            address = QHostAddress::Any;
        } else {
            std::fprintf(stderr, "usage: simserver [--fsuipc-port N] [--simconnect-port N] [--any-address]\n");
            return 2;
        }
    }

    TMovingAircraft aircraft;
    TFsuipcScriptServer fsuipc;
    TSimConnectScriptServer simConnect;
    if (!fsuipc.Start(fsuipcPort, {QStringLiteral("fsuipc")}, address)) {
        std::fprintf(stderr, "simserver: cannot listen on port %u for FSUIPC\n", fsuipcPort);
        return 1;
    }
    if (!simConnect.Start(simConnectPort, address)) {
        std::fprintf(stderr, "simserver: cannot listen on port %u for SimConnect\n", simConnectPort);
        return 1;
    }
    fsuipc.AttachAircraft(aircraft, 0);
    simConnect.AttachAircraft(aircraft);
    std::printf("FSUIPC WebSocket interface: ws://%s:%u/fsuipc/\nSimConnect: port %u\n",
                address == QHostAddress::LocalHost ? "localhost" : "0.0.0.0", fsuipc.Port(), simConnect.Port());
    std::fflush(stdout);

    // The FSUIPC aircraft moves in real time; SimConnect plays its seconds.
    QTimer step;
    QObject::connect(&step, &QTimer::timeout, [&] { fsuipc.AdvanceAircraft(0.05); });
    step.start(50);
    QTimer second;
    QObject::connect(&second, &QTimer::timeout, [&] { simConnect.Tick(); });
    second.start(1000);
    return app.exec();
}

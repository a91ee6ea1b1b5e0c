// simserver: the scripted simulator, run by hand. It serves a moving
// aircraft over the FSUIPC WebSocket interface and SimConnect's network
// protocol, so the planner's link can be tried without a simulator:
//
//   simserver [--fsuipc-port N] [--simconnect-port N] [--any-address] [--help]
//
// Defaults: FSUIPC on 2048 (ws://localhost:2048/fsuipc/), SimConnect on
// 5111, both on 127.0.0.1 only unless --any-address. The aircraft flies a
// slow right turn near Seattle until a client switches on the autopilot's
// heading hold (offset 0x07C8) and writes a heading.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "fsuipcserver.h"
#include "scserver.h"
#include "simserverargs.h"

int main(int argc, char** argv)
{
    const TSimServerCommand command = ParseSimServerArgs(std::vector<std::string>(argv + 1, argv + argc));
    if (!command.Serve) {
        std::fputs(command.Out.c_str(), stdout);
        std::fputs(command.Err.c_str(), stderr);
        return command.ExitCode;
    }
    QCoreApplication app(argc, argv);
    const uint16_t fsuipcPort = command.Args.FsuipcPort, simConnectPort = command.Args.SimConnectPort;
    const QHostAddress address = command.Args.AnyAddress ? QHostAddress::Any : QHostAddress::LocalHost;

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

// The scripted simulator's command line: what it serves, its usage on the
// standard output for --help, and the usage on the standard error with exit
// code 2 for anything it cannot take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simserverargs.h"

TEST(SimServerArgs, ServesWhatItIsToldAndRefusesWhatItCannotTake)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool serve;
        int exitCode;
        uint16_t fsuipcPort, simConnectPort;
        bool anyAddress;
        const char* err;  // the line before the usage on the standard error
    };
    const Case cases[] = {
        {"defaults", {}, true, 0, 2048, 5111, false, nullptr},
        {"both ports and every address", {"--fsuipc-port", "2049", "--any-address", "--simconnect-port", "500"},
         true, 0, 2049, 500, true, nullptr},
        {"the highest port", {"--simconnect-port", "65535"}, true, 0, 2048, 65535, false, nullptr},
        {"the lowest port", {"--fsuipc-port", "1"}, true, 0, 1, 5111, false, nullptr},
        {"help", {"--help"}, false, 0, 2048, 5111, false, nullptr},
        {"short help after an option", {"--any-address", "-h"}, false, 0, 2048, 5111, false, nullptr},
        {"not a number", {"--fsuipc-port", "abc"}, false, 2, 2048, 5111, false,
         "simserver: the port of --fsuipc-port must be a number from 1 to 65535, not \"abc\""},
        {"trailing garbage", {"--simconnect-port", "5111x"}, false, 2, 2048, 5111, false,
         "simserver: the port of --simconnect-port must be a number from 1 to 65535, not \"5111x\""},
        {"port 0", {"--fsuipc-port", "0"}, false, 2, 2048, 5111, false,
         "simserver: the port of --fsuipc-port must be a number from 1 to 65535, not \"0\""},
        {"beyond 65535", {"--fsuipc-port", "65536"}, false, 2, 2048, 5111, false,
         "simserver: the port of --fsuipc-port must be a number from 1 to 65535, not \"65536\""},
        {"beyond any integer", {"--fsuipc-port", "99999999999999999999"}, false, 2, 2048, 5111, false,
         "simserver: the port of --fsuipc-port must be a number from 1 to 65535, not \"99999999999999999999\""},
        {"negative", {"--fsuipc-port", "-1"}, false, 2, 2048, 5111, false,
         "simserver: the port of --fsuipc-port must be a number from 1 to 65535, not \"-1\""},
        {"signed", {"--fsuipc-port", "+80"}, false, 2, 2048, 5111, false,
         "simserver: the port of --fsuipc-port must be a number from 1 to 65535, not \"+80\""},
        {"blank", {"--fsuipc-port", " 80"}, false, 2, 2048, 5111, false,
         "simserver: the port of --fsuipc-port must be a number from 1 to 65535, not \" 80\""},
        {"empty", {"--fsuipc-port", ""}, false, 2, 2048, 5111, false,
         "simserver: the port of --fsuipc-port must be a number from 1 to 65535, not \"\""},
        {"no port", {"--simconnect-port"}, false, 2, 2048, 5111, false, "simserver: --simconnect-port needs a port"},
        {"unknown option", {"--port", "80"}, false, 2, 2048, 5111, false, "simserver: unknown option \"--port\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TSimServerCommand command = ParseSimServerArgs(c.args);
        EXPECT_EQ(command.Serve, c.serve);
        EXPECT_EQ(command.ExitCode, c.exitCode);
        if (c.serve) {
            EXPECT_EQ(command.Args.FsuipcPort, c.fsuipcPort);
            EXPECT_EQ(command.Args.SimConnectPort, c.simConnectPort);
            EXPECT_EQ(command.Args.AnyAddress, c.anyAddress);
            EXPECT_EQ(command.Out, "");
            EXPECT_EQ(command.Err, "");
        } else if (c.err) {
            EXPECT_EQ(command.Out, "");
            EXPECT_EQ(command.Err, std::string(c.err) + "\n" + kSimServerUsage);
        } else {
            EXPECT_EQ(command.Out, kSimServerUsage);
            EXPECT_EQ(command.Err, "");
        }
    }
    EXPECT_EQ(std::string(kSimServerUsage).rfind("usage: simserver [--fsuipc-port N] [--simconnect-port N] [--any-address]", 0),
              0u);
}

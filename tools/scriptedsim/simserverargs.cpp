/*
 * Reads simserver's arguments left to right into a command. A help option ends parsing at once
 * with the usage on the standard output. Each port option takes the next argument as its value,
 * and a repeated option keeps the last value. The first error ends parsing with a reason and the
 * usage on the standard error.
 */
#include "simserverargs.h"

#include <charconv>
#include <optional>

const char* const kSimServerUsage =
    "usage: simserver [--fsuipc-port N] [--simconnect-port N] [--any-address]\n"
    "  --fsuipc-port N      FSUIPC WebSocket interface on port N (2048)\n"
    "  --simconnect-port N  SimConnect on port N (5111)\n"
    "  --any-address        listen on every address, not only 127.0.0.1\n"
    "  --help               this text\n";

namespace {

// The whole text as a port: decimal digits only, 1 to 65535.
std::optional<uint16_t> PortOf(const std::string& Text)
{
    // from_chars leaves a value that will not fit in unsigned as an error, so a huge number is
    // refused rather than wrapped.
    unsigned value = 0;
    const char* end = Text.data() + Text.size();
    const auto [stop, error] = std::from_chars(Text.data(), end, value);
    // A stop short of the end refuses trailing text such as "80x"; "0" and "65536" both parse but
    // fall outside 1 to 65535.
    if (Text.empty() || Text[0] == '+' || error != std::errc() || stop != end || value < 1 || value > 65535)
        return std::nullopt;
    return static_cast<uint16_t>(value);
}

TSimServerCommand Refused(const std::string& Why)
{
    TSimServerCommand c;
    c.ExitCode = 2;
    c.Err = "simserver: " + Why + "\n" + kSimServerUsage;
    return c;
}

} // namespace

TSimServerCommand ParseSimServerArgs(const std::vector<std::string>& Args)
{
    TSimServerCommand command;
    for (size_t i = 0; i < Args.size(); ++i) {
        const std::string& a = Args[i];
        // A new command is returned, so options seen before it are dropped; "--any-address --help"
        // only prints the usage.
        if (a == "--help" || a == "-h") {
            TSimServerCommand help;
            help.Out = kSimServerUsage;
            return help;
        }
        if (a == "--any-address") {
            command.Args.AnyAddress = true;
            continue;
        }
        if (a == "--fsuipc-port" || a == "--simconnect-port") {
            // The option was the last argument, so there is no value to read.
            if (i + 1 == Args.size())
                return Refused(a + " needs a port");
            // The pre-increment takes the value as consumed, so the loop does not read it again as
            // an option.
            const std::optional<uint16_t> port = PortOf(Args[++i]);
            if (!port)
                return Refused("the port of " + a + " must be a number from 1 to 65535, not \"" + Args[i] + "\"");
            (a == "--fsuipc-port" ? command.Args.FsuipcPort : command.Args.SimConnectPort) = *port;
            continue;
        }
        return Refused("unknown option \"" + a + "\"");
    }
    // This is reached only when every argument was accepted, so Serve is never true alongside an
    // error.
    command.Serve = true;
    return command;
}

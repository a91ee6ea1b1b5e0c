// The command line of simserver, read into what it serves or why it ends at
// once, so that it can be tested without starting servers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TSimServerArgs {
    uint16_t FsuipcPort = 2048;
    uint16_t SimConnectPort = 5111;
    bool AnyAddress = false;  // listen on every address, not 127.0.0.1 only
};

// Serve with Args, or end at once with ExitCode after writing Out to the
// standard output and Err to the standard error.
struct TSimServerCommand {
    bool Serve = false;
    TSimServerArgs Args;
    int ExitCode = 0;
    std::string Out, Err;
};

// Args without the program's name. --help (or -h) asks for the usage, on
// the standard output, exit code 0; an unknown option, a missing value or a
// port that is not a whole number from 1 to 65535 gets the usage on the
// standard error, exit code 2.
TSimServerCommand ParseSimServerArgs(const std::vector<std::string>& Args);

extern const char* const kSimServerUsage;

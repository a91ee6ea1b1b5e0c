// What the fuzz targets share: writing the fuzzer's bytes as a file, a
// quiet message-box sink, and a check that stops the run.
#pragma once
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/msgbox.h"

// Writes the bytes as the whole file; false when it cannot.
inline bool WriteWhole(const std::string& Path, const void* Data, size_t Size)
{
    std::FILE* f = std::fopen(Path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(Data, 1, Size, f) == Size;
    return std::fclose(f) == 0 && ok;
}

// Damaged files are told in message boxes: answered with their default
// button and kept out of the fuzzer's output.
class TQuietMessageBoxes : public IMessageBoxSink {
public:
    int Show(const TMessageBoxCall& Call) override { return DefaultAnswer(Call.Flags); }
};
inline void QuietMessageBoxes()
{
    static TQuietMessageBoxes sink;
    SetMessageBoxSink(&sink);
}

// A property that does not hold: names it and ends the run as a crash would.
inline void FuzzCheck(bool Ok, const char* Target, const char* What)
{
    if (!Ok) {
        std::fprintf(stderr, "%s: %s\n", Target, What);
        std::abort();
    }
}

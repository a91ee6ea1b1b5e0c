// Hand-made version records for the tests of the version readers. The mark
// is put together at run time, so a test binary carries no record of its
// own and reads as a file without one.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/versionrec.h"

inline std::string VersionRecordMark()
{
    static volatile char dash = '-';
    std::string m = "KVX";
    m += dash;
    m += "VERSION";
    m += dash;
    m += "REC1";
    return m;
}

// A record with its mark and version numbers; every text empty.
inline TEmbeddedVersionRecord MakeVersionRecord(uint16_t Major, uint16_t Minor, uint16_t Release, uint16_t Build)
{
    TEmbeddedVersionRecord r;
    std::memset(&r, 0, sizeof(r));
    std::memcpy(r.Mark, VersionRecordMark().data(), sizeof(r.Mark));
    r.Major = Major;
    r.Minor = Minor;
    r.Release = Release;
    r.Build = Build;
    return r;
}

// The record's bytes as a linked binary holds them.
inline std::string VersionRecordBytes(const TEmbeddedVersionRecord& Record)
{
    return std::string(reinterpret_cast<const char*>(&Record), sizeof(Record));
}

// Points the program folder (and with it "dpstar/" and the other folders
// beside the executable) at another folder for the life of the object.
#pragma once
#include <cstdlib>
#include <string>

class TProgramDirOverride {
public:
    explicit TProgramDirOverride(const std::string& dir)
    {
        if (const char* old = std::getenv("KVX_PROGRAM_DIR")) {
            hadOld_ = true;
            old_ = old;
        }
        ::setenv("KVX_PROGRAM_DIR", dir.c_str(), 1);
    }
    ~TProgramDirOverride()
    {
        if (hadOld_)
            ::setenv("KVX_PROGRAM_DIR", old_.c_str(), 1);
        else
            ::unsetenv("KVX_PROGRAM_DIR");
    }
    TProgramDirOverride(const TProgramDirOverride&) = delete;
    TProgramDirOverride& operator=(const TProgramDirOverride&) = delete;

private:
    bool hadOld_ = false;
    std::string old_;
};

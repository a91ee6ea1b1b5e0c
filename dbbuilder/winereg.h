// The simulators' installation keys as Wine keeps them: the registry text
// files of a Wine prefix (system.reg for HKEY_LOCAL_MACHINE, user.reg for
// HKEY_CURRENT_USER), and Windows paths turned into paths inside the prefix.
#pragma once
#include <map>
#include <string>

// One registry text file, as Wine writes it:
//   [Software\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0] 1700000000
//   "AppPath"="C:\\Games\\FSX\\"
// Key lines carry no root and double their backslashes; string values use
// the escapes \\ \" \n \r \t \0, \x with up to four hex digits (a UTF-16 unit)
// and octal digits; str(2): marks an expandable string. Key and value names
// compare without regard to case, and the last occurrence of either wins.
class TWineRegistry {
public:
    // False when the file cannot be read (the registry is then empty).
    bool LoadFile(const std::string& path);
    void LoadText(const std::string& text);

    // A string value (REG_SZ or REG_EXPAND_SZ, the latter with its %NAME%
    // references expanded from the environment keys). "@" names the default
    // value. False when the key or value is missing or holds no string.
    bool ReadString(const std::string& key, const std::string& value, std::string& out) const;

    // The file came from a 64-bit prefix ("#arch=win64").
    bool Is64Bit() const { return win64_; }
    bool Empty() const { return keys_.empty(); }

private:
    struct TValue {
        std::string Text;
        bool IsString = false;
        bool Expand = false;
    };
    // Lower-cased key path (single backslashes) -> lower-cased value name -> value.
    std::map<std::string, std::map<std::string, TValue>> keys_;
    bool win64_ = false;

    const TValue* Find(const std::string& key, const std::string& value) const;
    std::string Expand(const std::string& text) const;
};

// The Wine prefix to read: WINEPREFIX when set, else ~/.wine when it exists,
// else the folder named by the settings (may be empty). No trailing "/".
std::string FindWinePrefix(const std::string& configured);

// A Windows path ("C:\\Games\\FSX\\") as a path inside the prefix: the drive
// letter through dosdevices/<x>: (drive_c when that link is missing), "\\"
// turned into "/", and each component matched without regard to case where
// the exact spelling does not exist. Empty for a path without a drive letter.
// A trailing separator is kept.
std::string WindowsPathToPrefix(const std::string& prefix, const std::string& windowsPath);

// A relative Windows or POSIX path below base, "\\" turned into "/", each
// component matched without regard to case where the exact spelling does not
// exist (from the first missing component on, the rest as written). ".."
// never climbs above base. A trailing separator is kept.
std::string MatchPathCase(const std::string& base, const std::string& relative);

// Both hives of one prefix. KVX_REGISTRY_FILE, when set, replaces both files
// (one file read for either root).
class TWinePrefixRegistry {
public:
    enum TRoot { rkCurrentUser, rkLocalMachine };

    explicit TWinePrefixRegistry(std::string prefix);

    const std::string& Prefix() const { return prefix_; }
    // The value under the key, on a 64-bit prefix also under the key's
    // Software\Wow6432Node twin (where a 32-bit program's keys are kept;
    // read first for HKEY_LOCAL_MACHINE, as a 32-bit program sees it).
    bool ReadString(TRoot root, const std::string& key, const std::string& value, std::string& out) const;

private:
    std::string prefix_;
    TWineRegistry user_, machine_;
};

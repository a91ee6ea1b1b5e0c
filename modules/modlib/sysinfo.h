// What a plug-in asks of the system: the locale's separators and the version
// record of its own file or of the running program.
#pragma once
#include <cstddef>
#include <cstdint>

// The separators of the user's locale (the LC_ALL / LC_NUMERIC / LANG
// environment), each a single character:
// - decimal: "." when the locale gives none or one of several bytes;
// - thousands: the locale's when it is one byte, a blank for the no-break
//   spaces some locales use; otherwise "," ("." when the decimal separator
//   is ","), so that a grouped number never reads as a fraction;
// - list: ";" when the decimal separator is ",", else "," (the locale
//   database has no list separator of its own).
char locale_decimal_sep();
char locale_thousand_sep();
char locale_list_sep();

// The size of the open-file dialog's structure that this system takes (the
// full, newer one: 88); always true.
bool opennamefile_size(int32_t* size);

// A binary's version: the fixed numbers, then twelve zero-terminated texts.
// The fixed numbers pack major << 16 | minor and release << 16 | build.
#pragma pack(push, 1)
struct version_record {
    uint32_t ProductVersionMS;
    uint32_t ProductVersionLS;
    uint32_t FileVersionMS;
    uint32_t FileVersionLS;
    uint32_t FileFlagsMask;
    uint32_t FileFlags;
    uint32_t FileOS;
    uint32_t FileType;  // 1 program, 2 shared library
    uint32_t FileSubtype;
    char Comments[256];
    char CompanyName[256];
    char FileDescription[256];
    char FileVersion[256];  // "major.minor.release.build"
    char InternalName[256];
    char LegalCopyright[256];
    char LegalTrademarks[256];
    char OriginalFilename[256];
    char PrivateBuild[256];
    char ProductName[256];
    char ProductVersion[256];
    char SpecialBuild[256];
};
#pragma pack(pop)
static_assert(sizeof(version_record) == 9 * 4 + 12 * 256);
static_assert(offsetof(version_record, Comments) == 36);
static_assert(offsetof(version_record, ProductName) == 36 + 9 * 256);

// Reads the version record that the build embeds in every Korvex binary
// (platform/versionrec.h) from the file of a module. The module is named by
// any address inside it: a plug-in passes the address of one of its own
// static variables (not of a function, which may resolve to a stub in the
// program); null names the running program. Texts the record does not carry
// (Comments, LegalTrademarks, PrivateBuild, SpecialBuild) stay empty. False,
// with the record zeroed, when the file cannot be read or carries no
// complete record.
bool get_version_info(version_record* record, const void* module);
// The same for a file named by its path.
bool get_version_info_file(version_record* record, const char* path);

// The string table of a version block: the block is the record a binary
// embeds (TEmbeddedVersionRecord of platform/versionrec.h), whose strings
// form one table, US English in Windows-1252, named by its translation
// 0x0409 and 0x04E4 as "\StringFileInfo\040904E4\".
inline constexpr uint32_t VERSION_TRANSLATION = 0x040904E4;
// Reads the string named by prefix followed by name into a field of 256
// bytes, cut to 255 characters: the prefix of the table above and a name
// such as "ProductName", both compared without regard to case. A string the
// block does not carry, another prefix or a null block give an empty field.
void version_string(const void* block, const char* prefix, const char* name, char* field);

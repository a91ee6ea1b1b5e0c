// Locale separators and the embedded version record.
#include "modules/modlib/sysinfo.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <langinfo.h>
#include <link.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include "modules/modlib/exepath.h"
#include "platform/versionrec.h"

// ---- Locale separators -----------------------------------------------------

namespace {

// A separator text of the user's locale (RADIXCHAR or THOUSEP); empty when
// the locale cannot be opened.
std::string LocaleText(nl_item item)
{
    const locale_t loc = ::newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0))
        return {};
    std::string text = ::nl_langinfo_l(item, loc);
    ::freelocale(loc);
    return text;
}

} // namespace

char locale_decimal_sep()
{
    const std::string t = LocaleText(RADIXCHAR);
    return t.size() == 1 ? t[0] : '.';
}

char locale_thousand_sep()
{
    const std::string t = LocaleText(THOUSEP);
    if (t.size() == 1)
        return t[0];
    // No-break space and narrow no-break space in UTF-8.
    if (t == "\xC2\xA0" || t == "\xE2\x80\xAF")
        return ' ';
    return locale_decimal_sep() == ',' ? '.' : ',';
}

char locale_list_sep() { return locale_decimal_sep() == ',' ? ';' : ','; }

bool opennamefile_size(int32_t* size)
{
    *size = 88;
    return true;
}

// ---- Version record --------------------------------------------------------

namespace {

constexpr size_t kMarkSize = sizeof(TEmbeddedVersionRecord::Mark);
constexpr size_t kRecordSize = sizeof(TEmbeddedVersionRecord);

// The record's mark, put together at run time: were it a constant here, the
// scan would find this library's own copy in every binary that links it.
std::string RecordMark()
{
    static volatile char dash = '-';
    std::string mark = "KVX";
    mark += dash;
    mark += "VERSION";
    mark += dash;
    mark += "REC1";
    return mark;
}

// Each text must end within its 128 bytes; a mark followed by anything else
// is a chance match in other data.
bool IsComplete(const TEmbeddedVersionRecord& r)
{
    const char* const texts[] = {r.CompanyName, r.FileDescription, r.InternalName, r.LegalCopyright,
                                 r.OriginalFilename, r.ProductName, r.ProductVersion};
    for (const char* t : texts) {
        if (!std::memchr(t, '\0', sizeof(r.CompanyName)))
            return false;
    }
    return true;
}

// Scans the open file in chunks for its first complete record; the tail of
// each chunk is kept so a mark or record across a seam is still found.
bool FindRecord(int fd, TEmbeddedVersionRecord& record)
{
    constexpr size_t kChunk = size_t(1) << 20;
    const std::string mark = RecordMark();
    std::string buf;
    size_t from = 0;  // first position of buf not yet tried
    for (;;) {
        const size_t old = buf.size();
        buf.resize(old + kChunk);
        size_t got = 0;
        while (got < kChunk) {
            const ssize_t n = ::read(fd, buf.data() + old + got, kChunk - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            if (n == 0)
                break;
            got += static_cast<size_t>(n);
        }
        buf.resize(old + got);
        const bool atEnd = got < kChunk;

        for (;;) {
            const size_t p = buf.find(mark, from);
            if (p == std::string::npos) {
                from = buf.size() >= kMarkSize ? buf.size() - (kMarkSize - 1) : 0;
                break;
            }
            if (p + kRecordSize > buf.size()) {
                from = p;  // the rest of the record is in the next chunk
                break;
            }
            std::memcpy(&record, buf.data() + p, kRecordSize);
            if (IsComplete(record))
                return true;
            from = p + 1;
        }
        if (atEnd)
            return false;
        buf.erase(0, from);
        from = 0;
    }
}

// The strings of the embedded record by their names in the string table.
struct TVersionString {
    const char* Name;
    size_t Offset;  // in TEmbeddedVersionRecord
};
const TVersionString VersionStrings[] = {
    {"CompanyName", offsetof(TEmbeddedVersionRecord, CompanyName)},
    {"FileDescription", offsetof(TEmbeddedVersionRecord, FileDescription)},
    {"InternalName", offsetof(TEmbeddedVersionRecord, InternalName)},
    {"LegalCopyright", offsetof(TEmbeddedVersionRecord, LegalCopyright)},
    {"OriginalFilename", offsetof(TEmbeddedVersionRecord, OriginalFilename)},
    {"ProductName", offsetof(TEmbeddedVersionRecord, ProductName)},
    {"ProductVersion", offsetof(TEmbeddedVersionRecord, ProductVersion)},
};
constexpr size_t kStringSize = sizeof(TEmbeddedVersionRecord::CompanyName);

bool SameText(const std::string& a, const std::string& b)
{
    const auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::string StringTablePrefix(uint32_t translation)
{
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%08X\\", translation);
    return prefix;
}

bool IsSharedLibraryName(const std::string& path)
{
    const std::string name = path.substr(path.rfind('/') + 1);
    return (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0) ||
           name.find(".so.") != std::string::npos;
}

} // namespace

bool get_version_info_file(version_record* record, const char* path)
{
    std::memset(record, 0, sizeof(*record));
    if (!path || !*path)
        return false;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Regular files only: a folder has nothing to read and a pipe would block.
    struct stat st {};
    TEmbeddedVersionRecord r;
    const bool found = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && FindRecord(fd, r);
    ::close(fd);
    if (!found)
        return false;

    record->ProductVersionMS = static_cast<uint32_t>(r.Major) << 16 | r.Minor;
    record->ProductVersionLS = static_cast<uint32_t>(r.Release) << 16 | r.Build;
    record->FileVersionMS = record->ProductVersionMS;
    record->FileVersionLS = record->ProductVersionLS;
    record->FileFlagsMask = 0x3F;
    record->FileOS = 0x40004;
    record->FileType = IsSharedLibraryName(path) ? 2 : 1;
    std::snprintf(record->FileVersion, sizeof(record->FileVersion), "%d.%d.%d.%d", r.Major, r.Minor,
                  r.Release, r.Build);
    // The one translation every record carries names its string table.
    const std::string prefix = StringTablePrefix(VERSION_TRANSLATION);
    struct TField { const char* Name; char* Field; };
    const TField fields[] = {
        {"Comments", record->Comments},
        {"CompanyName", record->CompanyName},
        {"FileDescription", record->FileDescription},
        {"InternalName", record->InternalName},
        {"LegalCopyright", record->LegalCopyright},
        {"LegalTrademarks", record->LegalTrademarks},
        {"OriginalFilename", record->OriginalFilename},
        {"PrivateBuild", record->PrivateBuild},
        {"ProductName", record->ProductName},
        {"ProductVersion", record->ProductVersion},
        {"SpecialBuild", record->SpecialBuild},
    };
    for (const TField& f : fields)
        version_string(&r, prefix.c_str(), f.Name, f.Field);
    return true;
}

void version_string(const void* block, const char* prefix, const char* name, char* field)
{
    field[0] = '\0';
    if (!block || !prefix || !name || !SameText(prefix, StringTablePrefix(VERSION_TRANSLATION)))
        return;
    for (const TVersionString& s : VersionStrings) {
        if (!SameText(name, s.Name))
            continue;
        const char* text = static_cast<const char*>(block) + s.Offset;
        const size_t n = strnlen(text, kStringSize);
        // The version record's fields are 128 bytes; a field of 256 holds any.
        std::memcpy(field, text, n);
        field[n] = '\0';
        return;
    }
}

bool get_version_info(version_record* record, const void* module)
{
    std::string path;
    if (module) {
        Dl_info info{};
        struct link_map* map = nullptr;
        if (::dladdr1(module, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || !map) {
            std::memset(record, 0, sizeof(*record));
            return false;
        }
        // The program itself has an empty name in the loader's list.
        if (map->l_name && *map->l_name)
            path = map->l_name;
    }
    if (path.empty())
        path = ExecutablePath();
    return get_version_info_file(record, path.c_str());
}

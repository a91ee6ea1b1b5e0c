// Message boxes, paths, the embedded version record and the text helpers.
// Boxes go through the platform sink so that tests can answer them; nothing
// here touches Qt Widgets.
#include "core/kvxutils.h"

#include <QStandardPaths>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/msgbox.h"
#include "platform/savefile.h"
#include "platform/versionrec.h"

namespace {

std::mutex g_titleMutex;
std::string g_applicationTitle = "Korvex";
std::atomic<void*> g_messageBoxOwner{nullptr};

// Format for box texts. A pattern that does not fit its arguments is a
// programming fault, but throwing from inside an error report would lose the
// report itself: show the raw pattern instead.
std::string FormatBoxText(std::string_view pattern, std::initializer_list<TVarRec> args)
{
    try {
        return Format(pattern, args, UserFormatSettings());
    } catch (const EConvertError&) {
        return std::string(pattern);
    }
}

std::string StripTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

// ---- Message boxes --------------------------------------------------------

std::string GetApplicationTitle()
{
    std::lock_guard lock(g_titleMutex);
    return g_applicationTitle;
}

void SetApplicationTitle(const std::string& Title)
{
    std::lock_guard lock(g_titleMutex);
    g_applicationTitle = Title;
}

void SetMessageBoxOwner(void* Window) { g_messageBoxOwner.store(Window); }
void* GetMessageBoxOwner() { return g_messageBoxOwner.load(); }

int ShowMessageBox(const std::string& Text, const std::string& Caption, unsigned Flags)
{
    return PlatformMessageBox(GetMessageBoxOwner(), Text, Caption.empty() ? GetApplicationTitle() : Caption,
                              Flags);
}

void ShowOsErrorBox(const std::string& Text, int ErrorCode)
{
    const std::string text = Text + "\r" + Format("Error Code %d", {ErrorCode}) + "\r(" +
                             SysErrorMessage(ErrorCode) + ")";
    ShowMessageBox(text, {}, MB_OK | MB_ICONERROR);
}

void ShowErrorBoxFmt(std::string_view Pattern, std::initializer_list<TVarRec> Args)
{
    ShowMessageBox(FormatBoxText(Pattern, Args), {}, MB_OK | MB_ICONERROR);
}

int AskQuestion(const std::string& Text, bool AllowCancel)
{
    return ShowMessageBox(Text, {}, (AllowCancel ? MB_YESNOCANCEL : MB_YESNO) | MB_ICONQUESTION);
}

int AskQuestionFmt(std::string_view Pattern, std::initializer_list<TVarRec> Args, bool AllowCancel)
{
    return AskQuestion(FormatBoxText(Pattern, Args), AllowCancel);
}

// ---- System and paths -----------------------------------------------------

std::string GetSpecialFolder(int Kind)
{
    if (Kind != SPECIAL_FOLDER_APPDATA)
        return {};
    std::string folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString();
    if (folder.empty()) {
        const char* home = std::getenv("HOME");
        folder = std::string(home && *home ? home : "/tmp") + "/.local/share";
    }
    folder = StripTrailingSlashes(folder);
    ForceDirectories(folder);
    return folder;
}

std::string GetKvxDataFolder() { return AppendBackslash(GetDataFolder()); }

std::string AppendBackslash(const std::string& Path)
{
    if (Path.empty() || Path.back() == '/')
        return Path;
    return Path + '/';
}

bool IsWindows2000OrLater() { return true; }

char GetDecimalSeparatorChar()
{
    const char sep = UserFormatSettings().DecimalSeparator;
    return sep ? sep : '.';
}

std::string InsertThousandSeparators(const std::string& Digits)
{
    const char sep = UserFormatSettings().ThousandSeparator;
    return InsertThousandSeparators(Digits, sep ? sep : ',');
}

std::string InsertThousandSeparators(const std::string& Digits, char Separator)
{
    // A sign is not a digit: "-123456" groups as "-123,456", not "-,123,456".
    const size_t start = !Digits.empty() && (Digits[0] == '-' || Digits[0] == '+') ? 1 : 0;
    const size_t count = Digits.size() - start;
    std::string out = Digits.substr(0, start);
    out.reserve(Digits.size() + count / 3);
    for (size_t i = 0; i < count; ++i) {
        if (i > 0 && (count - i) % 3 == 0)
            out += Separator;
        out += Digits[start + i];
    }
    return out;
}

std::string NormalizeFolderPath(const std::string& Path) { return StripTrailingSlashes(Path); }

// ---- Version information --------------------------------------------------

namespace {

constexpr size_t kMarkSize = sizeof(TEmbeddedVersionRecord::Mark);

// The record's mark, kept here shifted up by one and undone at run time: were
// the plain mark a constant of this library, the scanner would find that copy
// in every binary it is linked into. The volatile shift keeps the compiler
// from folding the plain mark back into a constant.
const char kShiftedMark[kMarkSize + 1] = "LWY.WFSTJPO.SFD2";
volatile unsigned char g_markShift = 1;

std::string VersionRecordMark()
{
    std::string mark(kMarkSize, '\0');
    for (size_t i = 0; i < kMarkSize; ++i)
        mark[i] = static_cast<char>(static_cast<unsigned char>(kShiftedMark[i]) - g_markShift);
    return mark;
}

// Every text field must end within its 128 bytes; a mark followed by anything
// else is a chance match in other data.
bool IsCompleteRecord(const TEmbeddedVersionRecord& r)
{
    const char* fields[] = {r.CompanyName, r.FileDescription, r.InternalName, r.LegalCopyright,
                            r.OriginalFilename, r.ProductName, r.ProductVersion};
    for (const char* f : fields) {
        if (!std::memchr(f, '\0', sizeof(r.CompanyName)))
            return false;
    }
    return true;
}

// Reads up to size bytes; returns the count (short only at the end) or -1.
long ReadSome(int fd, char* buf, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buf + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long>(done);
}

// Scans the file in chunks for the first complete record. A record cut off
// by the end of the file does not count.
bool FindVersionRecord(int fd, TEmbeddedVersionRecord& record)
{
    constexpr size_t kRecordSize = sizeof(TEmbeddedVersionRecord);
    constexpr size_t kChunk = 1 << 20;
    const std::string mark = VersionRecordMark();
    std::string buf;
    size_t from = 0;  // first position of buf not yet tried as a mark
    for (;;) {
        const size_t old = buf.size();
        buf.resize(old + kChunk);
        const long got = ReadSome(fd, buf.data() + old, kChunk);
        if (got < 0)
            return false;
        buf.resize(old + static_cast<size_t>(got));
        const bool atEnd = static_cast<size_t>(got) < kChunk;

        for (;;) {
            const size_t p = buf.find(mark, from);
            if (p == std::string::npos) {
                // The end of buf may hold the start of a mark split by the chunking.
                from = buf.size() >= kMarkSize ? buf.size() - (kMarkSize - 1) : 0;
                break;
            }
            if (p + kRecordSize > buf.size()) {
                from = p;  // wait for the rest of the record
                break;
            }
            std::memcpy(&record, buf.data() + p, kRecordSize);
            if (IsCompleteRecord(record))
                return true;
            from = p + 1;
        }
        if (atEnd)
            return false;
        buf.erase(0, from);
        from = 0;
    }
}

template <size_t N>
void CopyField(char (&dest)[N], const char* src, size_t srcSize)
{
    const size_t n = strnlen(src, std::min(srcSize, N - 1));
    std::memcpy(dest, src, n);
    dest[n] = '\0';
}

void CopyText(char (&dest)[256], const std::string& text)
{
    CopyField(dest, text.c_str(), text.size());
}

bool IsSharedLibraryName(const std::string& path)
{
    const std::string name = path.substr(path.find_last_of('/') + 1);
    return (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0) ||
           name.find(".so.") != std::string::npos;
}

} // namespace

namespace {

bool ReadFileVersionInfo(TFileVersionInfo& Info, const std::string& path)
{
    std::memset(&Info, 0, sizeof(Info));
    if (path.empty())
        return false;

    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Only regular files: a folder gives nothing and a pipe would block.
    struct stat st;
    TEmbeddedVersionRecord r;
    const bool found = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && FindVersionRecord(fd, r);
    ::close(fd);
    if (!found)
        return false;

    Info.ProductVersionHigh = static_cast<uint32_t>(r.Major) << 16 | r.Minor;
    Info.ProductVersionLow = static_cast<uint32_t>(r.Release) << 16 | r.Build;
    Info.FileVersionHigh = Info.ProductVersionHigh;
    Info.FileVersionLow = Info.ProductVersionLow;
    Info.FileFlagsMask = VS_FFI_FILEFLAGSMASK;
    Info.FileFlags = 0;
    Info.FileOS = VOS_NT_WINDOWS32;
    Info.FileType = IsSharedLibraryName(path) ? VFT_DLL : VFT_APP;
    Info.FileSubtype = 0;

    CopyField(Info.CompanyName, r.CompanyName, sizeof(r.CompanyName));
    CopyField(Info.FileDescription, r.FileDescription, sizeof(r.FileDescription));
    CopyText(Info.FileVersion, Format("%d.%d.%d.%d", {r.Major, r.Minor, r.Release, r.Build}));
    CopyField(Info.InternalName, r.InternalName, sizeof(r.InternalName));
    CopyField(Info.LegalCopyright, r.LegalCopyright, sizeof(r.LegalCopyright));
    CopyField(Info.OriginalFilename, r.OriginalFilename, sizeof(r.OriginalFilename));
    CopyField(Info.ProductName, r.ProductName, sizeof(r.ProductName));
    CopyField(Info.ProductVersion, r.ProductVersion, sizeof(r.ProductVersion));
    return true;
}

} // namespace

bool ReadVersionInfo(TFileVersionInfo& Info, const std::string& FileName)
{
    if (!FileName.empty())
        return ReadFileVersionInfo(Info, FileName);
    // The running program's record is searched for once: the splash, the
    // main window and the version check all ask for it at start, and each
    // search reads the executable up to the record.
    struct TOwn {
        bool Found = false;
        TFileVersionInfo Info;
    };
    static const TOwn own = [] {
        TOwn o;
        o.Found = ReadFileVersionInfo(o.Info, GetExecutablePath());
        return o;
    }();
    Info = own.Info;
    return own.Found;
}

// ---- Text helpers ---------------------------------------------------------

namespace {

// Membership table of a character set; the terminator is never a member.
struct TCharSet {
    bool Has[256] = {};
    explicit TCharSet(const std::string& set)
    {
        for (unsigned char c : set)
            Has[c] = true;
        Has[0] = false;
    }
    bool operator()(char c) const { return Has[static_cast<unsigned char>(c)]; }
};

bool IsTitleBreak(char c)
{
    switch (c) {
    case ' ': case '!': case '"': case '\'': case ',': case '.': case ':': case ';': case '?':
        return true;
    default:
        return false;
    }
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

std::string GetToken(const std::string& Text, const std::string& Delimiters, int N)
{
    if (N < 1)
        return {};
    const TCharSet delim(Delimiters);
    size_t start = 0;
    int field = 1;
    for (size_t i = 0; i <= Text.size(); ++i) {
        if (i == Text.size() || delim(Text[i])) {
            if (field == N)
                return Text.substr(start, i - start);
            ++field;
            start = i + 1;
        }
    }
    return {};
}

std::string RemoveCharSet(const std::string& Text, const std::string& Set)
{
    const TCharSet set(Set);
    std::string out;
    out.reserve(Text.size());
    for (char c : Text) {
        if (!set(c))
            out += c;
    }
    return out;
}

std::string ReplaceChar(const std::string& Text, char From, char To)
{
    std::string out = Text;
    for (char& c : out) {
        if (c == From)
            c = To;
    }
    return out;
}

std::string RemoveChar(const std::string& Text, char Ch)
{
    std::string out;
    out.reserve(Text.size());
    for (char c : Text) {
        if (c != Ch)
            out += c;
    }
    return out;
}

std::string PadRight(const std::string& Text, int Width, char Fill)
{
    if (Width < 1)
        return {};
    const size_t w = static_cast<size_t>(Width);
    if (Text.size() >= w)
        return Text.substr(0, w);
    return Text + std::string(w - Text.size(), Fill);
}

std::string PadLeft(const std::string& Text, int Width, char Fill)
{
    if (Width < 1)
        return {};
    const size_t w = static_cast<size_t>(Width);
    if (Text.size() >= w)
        return Text.substr(0, w);
    return std::string(w - Text.size(), Fill) + Text;
}

std::string TrimText(std::string_view Text)
{
    size_t b = 0, e = Text.size();
    while (b < e && static_cast<unsigned char>(Text[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(Text[e - 1]) <= ' ')
        --e;
    return std::string(Text.substr(b, e - b));
}

std::string FirstUtf8Chars(const std::string& Text, size_t Count)
{
    size_t chars = 0;
    for (size_t i = 0; i < Text.size(); ++i) {
        if ((static_cast<unsigned char>(Text[i]) & 0xC0) != 0x80) {
            if (chars == Count)
                return Text.substr(0, i);
            ++chars;
        }
    }
    return Text;
}

char* StrPadCopy(char* Dest, const char* Src, int Width, char Fill)
{
    if (!Dest)
        return nullptr;
    const size_t w = Width > 0 ? static_cast<size_t>(Width) : 0;
    const size_t n = Src ? strnlen(Src, w) : 0;
    if (n)
        std::memmove(Dest, Src, n);
    std::memset(Dest + n, Fill, w - n);
    Dest[w] = '\0';
    return Dest + w;
}

std::string ToTitleCase(const std::string& Text)
{
    std::string out = Text;
    bool upper = true;
    for (char& c : out) {
        c = upper ? AsciiUpper(c) : AsciiLower(c);
        upper = IsTitleBreak(c);
    }
    return out;
}

char* TrimTrailingBlanks(char* Text) { return StrTrimRightInPlace(Text); }

char* StrTrimLeftInPlace(char* Text)
{
    if (!Text)
        return nullptr;
    size_t skip = 0;
    while (Text[skip] != '\0' && static_cast<unsigned char>(Text[skip]) <= 32)
        ++skip;
    if (skip)
        std::memmove(Text, Text + skip, std::strlen(Text + skip) + 1);
    return Text;
}

char* StrTrimRightInPlace(char* Text)
{
    if (!Text)
        return nullptr;
    size_t len = std::strlen(Text);
    while (len > 0 && static_cast<unsigned char>(Text[len - 1]) < 33)
        --len;
    Text[len] = '\0';
    return Text;
}

char* DeleteCharsInPlace(char* Text, const std::string& Set)
{
    if (!Text)
        return nullptr;
    const TCharSet set(Set);
    char* out = Text;
    for (const char* in = Text; *in; ++in) {
        if (!set(*in))
            *out++ = *in;
    }
    *out = '\0';
    return Text;
}

std::optional<size_t> FindSubText(const std::string& Text, const std::string& Sub)
{
    const size_t p = Text.find(Sub);
    if (p == std::string::npos)
        return std::nullopt;
    return p;
}

int StrLCompare(const char* A, const char* B, size_t MaxLen)
{
    const auto* a = reinterpret_cast<const unsigned char*>(A ? A : "");
    const auto* b = reinterpret_cast<const unsigned char*>(B ? B : "");
    for (size_t i = 0; i < MaxLen; ++i) {
        if (a[i] != b[i])
            return static_cast<int>(a[i]) - static_cast<int>(b[i]);
        if (a[i] == '\0')
            break;
    }
    return 0;
}

bool WildcardMatch(const std::string& Text, const std::string& Pattern)
{
    // The pattern as tokens, escapes resolved and runs of "*" folded into one.
    enum class K { Any, One, Lit };
    struct Tok { K kind; char ch; };
    std::vector<Tok> toks;
    toks.reserve(Pattern.size());
    for (size_t i = 0; i < Pattern.size(); ++i) {
        const char c = Pattern[i];
        if (c == '\\' && i + 1 < Pattern.size() && (Pattern[i + 1] == '*' || Pattern[i + 1] == '?'))
            toks.push_back({K::Lit, Pattern[++i]});
        else if (c == '*') {
            if (toks.empty() || toks.back().kind != K::Any)
                toks.push_back({K::Any, 0});
        } else if (c == '?')
            toks.push_back({K::One, 0});
        else
            toks.push_back({K::Lit, c});
    }

    // Greedy with a return to the last "*": on a mismatch that "*" takes one
    // more character. Linear in practice, at worst text length x pattern length.
    size_t t = 0, p = 0;
    size_t starTok = std::string::npos, starText = 0;
    while (t < Text.size()) {
        if (p < toks.size() && toks[p].kind == K::Any) {
            starTok = p++;
            starText = t;
        } else if (p < toks.size() && (toks[p].kind == K::One || toks[p].ch == Text[t])) {
            ++p;
            ++t;
        } else if (starTok != std::string::npos) {
            p = starTok + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < toks.size() && toks[p].kind == K::Any)
        ++p;
    return p == toks.size();
}

void AssignText(const std::string& Text, std::string& Dest) { Dest = Text; }

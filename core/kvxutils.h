// Small shared services: message boxes through the platform sink, the data
// folder and other paths, the version record of a binary, and the text helpers
// the rest of the program leans on. Free functions for the user-interface thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/numbers.h"

// ---- Message boxes --------------------------------------------------------
// Line breaks inside box texts are "\r"; the sink shows them as line breaks.

// The caption of every box whose caller passes none ("Korvex" until set).
std::string GetApplicationTitle();
void SetApplicationTitle(const std::string& Title);

// The window that owns every later box; nullptr (the start value) lets the
// application's own window own them.
void SetMessageBoxOwner(void* Window);
void* GetMessageBoxOwner();

// Shows a box with the Windows flags (MB_*); returns the id of the button pressed.
// An empty caption gives the application title.
int ShowMessageBox(const std::string& Text, const std::string& Caption = {}, unsigned Flags = 0);

// Text, "Error Code n" and the system's text for the code in parentheses,
// on three lines, with the OK button and the error icon.
void ShowOsErrorBox(const std::string& Text, int ErrorCode);

// The formatted text (Format's rules, the user's separators) with the OK
// button and the error icon. A pattern that does not fit its arguments shows
// the pattern itself rather than failing while an error is being reported.
void ShowErrorBoxFmt(std::string_view Pattern, std::initializer_list<TVarRec> Args);

// A question with Yes and No, plus Cancel when AllowCancel; returns IDYES,
// IDNO or IDCANCEL.
int AskQuestion(const std::string& Text, bool AllowCancel);
int AskQuestionFmt(std::string_view Pattern, std::initializer_list<TVarRec> Args, bool AllowCancel);

// ---- System and paths -----------------------------------------------------

// Kinds of GetSpecialFolder.
enum : int { SPECIAL_FOLDER_APPDATA = 0 };

// The path of a special folder, created with its parents when missing, without
// a trailing "/". Kind 0 is the per-user application-data folder (the generic
// data location, usually ~/.local/share), the parent of the program's own data
// folder in a normal set-up. Other kinds give an empty text.
std::string GetSpecialFolder(int Kind);

// The program's per-user data folder (GetDataFolder: kvx40 under the
// application-data folder, or KVX_DATA_DIR) with a trailing "/", created.
std::string GetKvxDataFolder();

// Path with "/" added when it is not empty and does not end with one.
std::string AppendBackslash(const std::string& Path);

// The operating-system check of the start-up; every system we run on passes.
bool IsWindows2000OrLater();

// The user locale's decimal separator ("." when the locale gives none).
char GetDecimalSeparatorChar();

// Digits with a separator every three characters from the right
// ("1234567" -> "1,234,567"). A leading sign stays in front of the groups.
// The one-argument form uses the user locale's thousands separator.
std::string InsertThousandSeparators(const std::string& Digits);
std::string InsertThousandSeparators(const std::string& Digits, char Separator);

// The folder text the folder picker starts from: trailing "/" removed, except
// that the root stays "/". An empty text stays empty.
std::string NormalizeFolderPath(const std::string& Path);

// ---- Version information --------------------------------------------------

#pragma pack(push, 1)
struct TFileVersionInfo {
    uint32_t ProductVersionHigh;  // major << 16 | minor
    uint32_t ProductVersionLow;   // release << 16 | build
    uint32_t FileVersionHigh;
    uint32_t FileVersionLow;
    uint32_t FileFlagsMask;
    uint32_t FileFlags;
    uint32_t FileOS;
    uint32_t FileType;
    uint32_t FileSubtype;
    // Zero-terminated; a missing value leaves its field empty.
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
static_assert(sizeof(TFileVersionInfo) == 9 * 4 + 12 * 256);
static_assert(offsetof(TFileVersionInfo, FileSubtype) == 32);
static_assert(offsetof(TFileVersionInfo, Comments) == 36);
static_assert(offsetof(TFileVersionInfo, FileVersion) == 36 + 3 * 256);
static_assert(offsetof(TFileVersionInfo, SpecialBuild) == 36 + 11 * 256);

// Values of the fixed part.
enum : uint32_t {
    VS_FFI_FILEFLAGSMASK = 0x3F,
    VOS_NT_WINDOWS32 = 0x40004,
    VFT_APP = 1,
    VFT_DLL = 2,
};

// Fills Info from the version record embedded in a binary (FileName empty:
// the running program). False, with Info cleared, when the file cannot be
// read or carries no complete record.
bool ReadVersionInfo(TFileVersionInfo& Info, const std::string& FileName = {});

// ---- Text helpers ---------------------------------------------------------
// Widths and positions count bytes. The in-place helpers take zero-terminated
// texts, accept nullptr (and do nothing) and never write past the terminator.

// The N-th field (N from 1) of Text split at every character of Delimiters;
// empty fields count. Empty when N < 1 or there are fewer fields.
std::string GetToken(const std::string& Text, const std::string& Delimiters, int N);

std::string RemoveCharSet(const std::string& Text, const std::string& Set);
std::string ReplaceChar(const std::string& Text, char From, char To);
std::string RemoveChar(const std::string& Text, char Ch);

// Text padded with Fill to Width, or cut to its first Width characters;
// empty when Width < 1.
std::string PadRight(const std::string& Text, int Width, char Fill = ' ');
std::string PadLeft(const std::string& Text, int Width, char Fill = ' ');
// Text without the blanks and control characters (bytes up to 32) at
// either end.
std::string TrimText(std::string_view Text);
// The first Count characters of UTF-8 text: a cut never splits a character.
std::string FirstUtf8Chars(const std::string& Text, size_t Count);

// PadRight into Dest, which must hold Width + 1 bytes (a Width below 0 counts
// as 0). Src is read no further than Width bytes. Returns the terminator's position.
char* StrPadCopy(char* Dest, const char* Src, int Width, char Fill = ' ');

// The first character and every character after a blank or one of
// ! " ' , . : ; ? in upper case, the others in lower case; only ASCII letters change.
std::string ToTitleCase(const std::string& Text);

// In place: remove trailing characters below 33.
char* TrimTrailingBlanks(char* Text);
// In place: remove leading characters 1 to 32.
char* StrTrimLeftInPlace(char* Text);
// In place: remove trailing characters below 33.
char* StrTrimRightInPlace(char* Text);
// In place: remove every character of Set.
char* DeleteCharsInPlace(char* Text, const std::string& Set);

// Position of the first occurrence of Sub in Text (exact); an empty Sub is
// found at 0.
std::optional<size_t> FindSubText(const std::string& Text, const std::string& Sub);

// Compares at most MaxLen bytes as unsigned, stopping after a terminator:
// the difference of the first differing bytes, 0 when equal. nullptr counts as "".
int StrLCompare(const char* A, const char* B, size_t MaxLen);

// True when Pattern matches the whole of Text: "*" any run, "?" any one
// character, "\*" and "\?" those characters themselves; any other character,
// a backslash before one included, matches itself exactly.
bool WildcardMatch(const std::string& Text, const std::string& Pattern);

void AssignText(const std::string& Text, std::string& Dest);

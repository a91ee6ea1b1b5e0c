// Fuzzes the key/value lists (alternates.txt, countries.txt) and the writer
// that edits alternates.txt in place. Each input is the file: every entry
// read must be what the reader promises (keys sorted, unique, trimmed, upper
// case, free of the field and comment marks); written back unchanged the
// file must stay byte for byte; and after the program changes, adds and
// drops entries, what is written must read back as exactly the changed list
// and keep every comment line of the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/kvlists.h"
#include "fuzzutil.h"
#include "platform/cp1252.h"
#include "platform/folders.h"
#include "platform/savefile.h"

namespace {

using TEntries = std::vector<std::pair<std::string, std::string>>;

void Check(bool ok, const char* what) { FuzzCheck(ok, "kvlist_fuzz", what); }

TEntries Entries(const TKeyValueList& list)
{
    TEntries out;
    for (int i = 0; i < list.Count(); ++i)
        out.emplace_back(list.Key(i), list.Value(i));
    return out;
}

bool IsTrimmed(std::string_view s)
{
    auto blank = [](unsigned char c) { return c <= 0x20 || c == 0x7F; };
    return s.empty() || (!blank(static_cast<unsigned char>(s.front())) && !blank(static_cast<unsigned char>(s.back())));
}

// The lines of a text without their ends (CR LF, LF or CR), worked out
// here on their own so that the writer is not checked against itself.
std::vector<std::string> Lines(const std::string& bytes)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = bytes.size();
        out.push_back(bytes.substr(pos, end - pos));
        pos = end;
        if (pos < bytes.size() && bytes[pos] == '\r')
            ++pos;
        if (pos < bytes.size() && bytes[pos] == '\n')
            ++pos;
    }
    return out;
}

// The comment lines, in order.
std::vector<std::string> CommentLines(const std::string& bytes)
{
    std::vector<std::string> out;
    for (const std::string& line : Lines(bytes))
        if (!line.empty() && (line[0] == ';' || line[0] == '#'))
            out.push_back(line);
    return out;
}

// The text with every line ended by CR LF.
std::string WithCrLf(const std::string& bytes)
{
    std::string out;
    for (const std::string& line : Lines(bytes))
        out += line + "\r\n";
    return out;
}

// What an empty list writes where there is no file.
std::string HeaderText(const std::string& path)
{
    std::remove(path.c_str());
    TKeyValueList empty;
    SaveAlternatesList(empty);
    std::string bytes;
    ReadWholeFile(path, bytes, 1u << 24);
    return bytes;
}

// Whether every line of want comes in got, in order.
bool InOrder(const std::vector<std::string>& want, const std::vector<std::string>& got)
{
    size_t at = 0;
    for (const std::string& line : got)
        if (at < want.size() && line == want[at])
            ++at;
    return at == want.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = DataFilePath("alternates.txt");
    static const std::string header = HeaderText(path);
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (!WriteWhole(path, data, size))
        return 0;

    TKeyValueList list = LoadKeyValueList(path);
    Check(!list.Modified(), "a list just read is modified");
    for (int i = 0; i < list.Count(); ++i) {
        const std::string& key = list.Key(i);
        Check(!key.empty(), "an empty key");
        Check(key.find_first_of(",\t;#\r\n") == std::string::npos, "a key holding a field or comment mark");
        Check(IsTrimmed(key) && IsTrimmed(list.Value(i)), "an untrimmed key or value");
        Check(AnsiUpperCaseUtf8(key) == key, "a key not in upper case");
        Check(list.Value(i).find_first_of(",\t;#\r\n") == std::string::npos, "a value holding a mark");
        if (i > 0)
            Check(AnsiUpperCaseUtf8(list.Key(i - 1)) < AnsiUpperCaseUtf8(key), "keys out of order or repeated");
    }
    const TEntries read = Entries(list);

    // Written back unchanged: the same bytes, or (from an empty file) the
    // header and the entries.
    SaveAlternatesList(list);
    std::string written;
    Check(ReadWholeFile(path, written, 1u << 24) == 0, "the written file cannot be read");
    Check(written == (input.empty() ? header : WithCrLf(input)), "an unchanged list changed the file");
    Check(Entries(LoadKeyValueList(path)) == read, "the list written back reads differently");

    // The program changes the list: a value replaced, an entry dropped, two added.
    if (list.Count() > 0)
        list.Put(list.Key(0), "KFUZ");
    if (list.Count() > 1)
        list.Delete(list.Count() - 1);
    list.Put("ZZZZ", "KSEA");
    list.Put("EDDF", "");
    const TEntries changed = Entries(list);
    SaveAlternatesList(list);
    Check(!list.Modified(), "a saved list is still modified");
    std::string edited;
    Check(ReadWholeFile(path, edited, 1u << 24) == 0, "the edited file cannot be read");
    Check(Entries(LoadKeyValueList(path)) == changed, "the edited file reads back differently");
    Check(InOrder(CommentLines(input), CommentLines(edited)), "a comment line was lost");
    return 0;
}

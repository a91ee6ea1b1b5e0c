// Reading and writing the key/value lists of the data folder.
#include "core/kvlists.h"

#include <algorithm>
#include <stdexcept>

#include "core/packres.h"
#include "platform/cp1252.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/savefile.h"
#include "platform/streams.h"

namespace {

const char* const AlternatesFileName = "alternates.txt";
// The lists run to some tens of kilobytes.
constexpr uint64_t kMaxKeyValueListBytes = 16u << 20;
const char* const CountriesFileName = "countries.txt";

const char* const AlternatesHeader =
    "; KVX Automatic Selection of Alternate Airport based on Destination Airport.\r\n"
    "; Column1 is the Arrival Airport, Column2 is the default alternate\r\n"
    "; columns may be delimited by commas or tabs\r\n";

int CompareKeys(std::string_view a, std::string_view b)
{
    return AnsiUpperCaseUtf8(a).compare(AnsiUpperCaseUtf8(b));
}

bool IsBlankOrControl(unsigned char c) { return c <= 0x20 || c == 0x7F; }

bool IsFieldEnd(char c) { return c == ',' || c == '\t'; }

// Where an entry sits in its line (byte offsets into the line), so the writer
// can replace a value and leave the rest of the line alone.
struct TEntrySpan {
    std::string Key;    // trimmed and upper-cased
    std::string Value;  // trimmed and upper-cased
    size_t KeyEnd = 0;      // end of the key's trimmed text
    size_t ValueBegin = 0;  // the value's trimmed text, [ValueBegin, ValueEnd)
    size_t ValueEnd = 0;
    size_t CommentBegin = 0;     // where a trailing comment starts (the line's size when none)
    bool HasValueField = false;  // a comma or tab follows the key
};

// The trimmed part [begin, end) of line[from, to).
void TrimSpan(std::string_view line, size_t from, size_t to, size_t& begin, size_t& end)
{
    begin = from;
    end = to;
    while (begin < end && IsBlankOrControl(static_cast<unsigned char>(line[begin])))
        ++begin;
    while (end > begin && IsBlankOrControl(static_cast<unsigned char>(line[end - 1])))
        --end;
}

// One line without its line end: true when it is an entry (not a comment,
// not empty, a non-empty key).
bool ParseEntry(std::string_view line, TEntrySpan& entry)
{
    if (line.empty() || line.front() == ';' || line.front() == '#')
        return false;
    const size_t content = std::min(line.size(), line.find_first_of(";#"));
    entry.CommentBegin = content;
    size_t i = 0;
    while (i < content && !IsFieldEnd(line[i]))
        ++i;
    size_t keyBegin = 0;
    TrimSpan(line, 0, i, keyBegin, entry.KeyEnd);
    entry.Key = AnsiUpperCaseUtf8(line.substr(keyBegin, entry.KeyEnd - keyBegin));
    if (entry.Key.empty())
        return false;
    entry.HasValueField = i < content;
    while (i < content && IsFieldEnd(line[i]))
        ++i;
    const size_t start = i;
    while (i < content && !IsFieldEnd(line[i]))
        ++i;
    TrimSpan(line, start, i, entry.ValueBegin, entry.ValueEnd);
    entry.Value = AnsiUpperCaseUtf8(line.substr(entry.ValueBegin, entry.ValueEnd - entry.ValueBegin));
    return true;
}

// The lines of a text, without their ends (CR LF, LF or a lone CR: inside a
// field a lone CR would otherwise glue two lines into one value). The last
// line needs no line end.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = end;
        if (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
    }
    return lines;
}

EStreamError FileError(const char* what, const std::string& path, int rc)
{
    return EStreamError(std::string(what) + " " + path + "\rWindows error code: " + std::to_string(rc) + ")\r(" +
                            SysErrorMessage(rc) + ")",
                        rc);
}

TKeyValueList LoadDataFolderList(const char* name, int resourceId)
{
    const std::string path = DataFilePath(name);
    if (!FileExists(path)) {
        // A default that cannot be recreated simply stays missing.
        try {
            ExtractPackedResource(path, nullptr, resourceId);
        } catch (const EStreamError&) {
        }
    }
    return LoadKeyValueList(path);
}

} // namespace

std::string AnsiUpperCaseUtf8(std::string_view Utf8)
{
    std::string out(Utf8);
    for (size_t i = 0; i < out.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'a' && c <= 'z') {
            out[i] = static_cast<char>(c - 0x20);
        } else if (i + 1 < out.size()) {
            const unsigned char d = static_cast<unsigned char>(out[i + 1]);
            if (c == 0xC3 && d >= 0xA0 && d <= 0xBE && d != 0xB7) {
                out[i + 1] = static_cast<char>(d - 0x20);  // U+00E0..U+00FE -> U+00C0..U+00DE
                ++i;
            } else if (c == 0xC3 && d == 0xBF) {
                out[i] = static_cast<char>(0xC5);  // ÿ U+00FF -> Ÿ U+0178
                out[i + 1] = static_cast<char>(0xB8);
                ++i;
            } else if (c == 0xC5 && (d == 0xA1 || d == 0x93 || d == 0xBE)) {
                out[i + 1] = static_cast<char>(d - 1);  // š œ ž -> Š Œ Ž
                ++i;
            }
        }
    }
    return out;
}

// ---- TKeyValueList -----------------------------------------------------------

bool TKeyValueList::Find(std::string_view Key, int& Index) const
{
    const std::string upper = AnsiUpperCaseUtf8(Key);
    const auto it = std::lower_bound(items_.begin(), items_.end(), upper, [](const auto& item, const std::string& k) {
        return AnsiUpperCaseUtf8(item.first).compare(k) < 0;
    });
    Index = static_cast<int>(it - items_.begin());
    return it != items_.end() && CompareKeys(it->first, Key) == 0;
}

int TKeyValueList::IndexOf(std::string_view Key) const
{
    int index = 0;
    return Find(Key, index) ? index : -1;
}

const TPcharObject* TKeyValueList::ValueOf(std::string_view Key) const
{
    const int i = IndexOf(Key);
    return i < 0 ? nullptr : Object(i);
}

int TKeyValueList::Add(std::string Key, std::string Value)
{
    int index = 0;
    if (Find(Key, index))
        return index;
    items_.emplace(items_.begin() + index, std::move(Key), std::make_unique<TPcharObject>(std::move(Value)));
    modified_ = true;
    return index;
}

int TKeyValueList::Put(std::string Key, std::string Value)
{
    int index = 0;
    if (Find(Key, index)) {
        auto& value = items_[static_cast<size_t>(index)].second;
        if (value->Text != Value) {
            value = std::make_unique<TPcharObject>(std::move(Value));
            modified_ = true;
        }
        return index;
    }
    items_.emplace(items_.begin() + index, std::move(Key), std::make_unique<TPcharObject>(std::move(Value)));
    modified_ = true;
    return index;
}

void TKeyValueList::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
    items_.erase(items_.begin() + Index);
    modified_ = true;
}

void TKeyValueList::Clear()
{
    if (!items_.empty())
        modified_ = true;
    items_.clear();
}

// ---- Files -------------------------------------------------------------------

TKeyValueList LoadKeyValueList(const std::string& FileName)
{
    TKeyValueList list;
    std::string bytes;
    if (!FileExists(FileName) || ReadWholeFile(FileName, bytes, kMaxKeyValueListBytes) != 0 || bytes.empty())
        return list;
    const std::string text = Cp1252ToUtf8(bytes);
    TEntrySpan entry;
    for (std::string_view line : SplitLines(text))
        if (ParseEntry(line, entry))
            list.Add(entry.Key, entry.Value);  // a later line of the same key is ignored
    list.SetModified(false);
    return list;
}

TKeyValueList LoadAlternatesList() { return LoadDataFolderList(AlternatesFileName, AlternatesResourceId); }

TKeyValueList LoadCountriesList() { return LoadDataFolderList(CountriesFileName, CountriesResourceId); }

void SaveAlternatesList(TKeyValueList& List)
{
    const std::string path = DataFilePath(AlternatesFileName);
    std::string bytes;
    if (const int rc = ReadWholeFile(path, bytes, kMaxKeyValueListBytes);
        rc != 0 && rc != ERROR_FILE_NOT_FOUND && rc != ERROR_PATH_NOT_FOUND)
        throw FileError("Can't read from file", path, rc);

    // Windows-1252 maps every byte to a character and back, so lines kept
    // as they are come out byte for byte.
    const std::string old = Cp1252ToUtf8(bytes);
    std::string text = old.empty() ? std::string(AlternatesHeader) : std::string();
    std::vector<bool> written(static_cast<size_t>(List.Count()), false);
    TEntrySpan entry;
    for (std::string_view line : SplitLines(old)) {
        if (!ParseEntry(line, entry)) {
            text.append(line).append("\r\n");
            continue;
        }
        const int index = List.IndexOf(entry.Key);
        if (index < 0)
            continue;  // the program dropped the key: every line of it goes
        if (written[static_cast<size_t>(index)] || List.Value(index) == entry.Value) {
            // Unchanged, or a later line of a key the reader ignores anyway.
            text.append(line).append("\r\n");
        } else if (List.Value(index).empty()) {
            // No value: a third field would be read as the value, so the
            // line ends after the key's comma (its comment kept).
            text.append(line.substr(0, entry.KeyEnd)).append(",");
            if (entry.CommentBegin < line.size())
                text.append(" ").append(line.substr(entry.CommentBegin));
            text.append("\r\n");
        } else if (entry.HasValueField) {
            text.append(line.substr(0, entry.ValueBegin))
                .append(List.Value(index))
                .append(line.substr(entry.ValueEnd))
                .append("\r\n");
        } else {
            text.append(line.substr(0, entry.KeyEnd))
                .append(",")
                .append(List.Value(index))
                .append(line.substr(entry.KeyEnd))
                .append("\r\n");
        }
        written[static_cast<size_t>(index)] = true;
    }
    for (int i = 0; i < List.Count(); ++i)
        if (!written[static_cast<size_t>(i)])
            text += List.Key(i) + "," + List.Value(i) + "\r\n";

    if (const int rc = WriteFileAtomic(path, Utf8ToCp1252(text)))
        throw FileError("Can't create file", path, rc);
    List.SetModified(false);
}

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

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlankOrControl(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && IsBlankOrControl(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

bool IsFieldEnd(char c) { return c == ',' || c == '\t'; }

// One line without its line end: adds its key and value to the list.
void ParseLine(std::string_view line, TKeyValueList& list)
{
    if (line.empty() || line.front() == ';' || line.front() == '#')
        return;
    line = line.substr(0, line.find_first_of(";#"));
    size_t i = 0;
    while (i < line.size() && !IsFieldEnd(line[i]))
        ++i;
    const std::string key = AnsiUpperCaseUtf8(Trim(line.substr(0, i)));
    if (key.empty())
        return;
    while (i < line.size() && IsFieldEnd(line[i]))
        ++i;
    const size_t start = i;
    while (i < line.size() && !IsFieldEnd(line[i]))
        ++i;
    list.Add(key, AnsiUpperCaseUtf8(Trim(line.substr(start, i - start))));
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
    return index;
}

int TKeyValueList::Put(std::string Key, std::string Value)
{
    int index = 0;
    if (Find(Key, index)) {
        items_[static_cast<size_t>(index)].second = std::make_unique<TPcharObject>(std::move(Value));
        return index;
    }
    items_.emplace(items_.begin() + index, std::move(Key), std::make_unique<TPcharObject>(std::move(Value)));
    return index;
}

void TKeyValueList::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
    items_.erase(items_.begin() + Index);
}

// ---- Files -------------------------------------------------------------------

TKeyValueList LoadKeyValueList(const std::string& FileName)
{
    TKeyValueList list;
    // The lists run to some tens of kilobytes.
    constexpr uint64_t kMaxKeyValueListBytes = 16u << 20;
    std::string bytes;
    if (!FileExists(FileName) || ReadWholeFile(FileName, bytes, kMaxKeyValueListBytes) != 0 || bytes.empty())
        return list;
    const std::string text = Cp1252ToUtf8(bytes);
    // A lone CR also ends a line: inside a field it would otherwise glue two
    // lines into one value. The last line needs no line end.
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        ParseLine(std::string_view(text).substr(pos, end - pos), list);
        pos = end;
        if (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
    }
    return list;
}

TKeyValueList LoadAlternatesList() { return LoadDataFolderList(AlternatesFileName, AlternatesResourceId); }

TKeyValueList LoadCountriesList() { return LoadDataFolderList(CountriesFileName, CountriesResourceId); }

void SaveAlternatesList(const TKeyValueList& List)
{
    std::string text = AlternatesHeader;
    for (int i = 0; i < List.Count(); ++i)
        text += List.Key(i) + "," + List.Value(i) + "\r\n";
    const std::string path = DataFilePath(AlternatesFileName);
    if (const int rc = WriteFileAtomic(path, Utf8ToCp1252(text)))
        throw EStreamError("Can't create file " + path + "\rWindows error code: " + std::to_string(rc) + ")\r(" +
                               SysErrorMessage(rc) + ")",
                           rc);
}

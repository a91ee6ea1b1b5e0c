// The two key/value lists of the data folder: the default alternate of each
// arrival airport (alternates.txt) and the names of the ICAO regions
// (countries.txt). Both files are Windows-1252 text on disk, UTF-8 in memory.
//
// File format, line by line (lines end with CR LF, LF or a lone CR):
//   a line beginning with ";" or "#" is a comment, empty lines are skipped;
//   otherwise the line runs to its end or to the first ";" or "#";
//   the key runs to the first comma or tab; after any further commas and
//   tabs the value runs to the next comma or tab; the rest is ignored;
//   both are trimmed of blanks and control characters and upper-cased;
//   a line with an empty key is skipped, a later line with a key already
//   read is ignored.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/pcharobj.h"

// Upper case as the Western code page knows it, on UTF-8 text: ASCII
// letters, the Latin-1 letters (à-þ except ÷; ÿ becomes Ÿ) and š, œ, ž.
// Everything else is left as it is (ß and µ have no single upper-case
// letter in the code page).
std::string AnsiUpperCaseUtf8(std::string_view Utf8);

// Keys kept sorted and unique without regard to letter case (ordered by their
// upper-case UTF-8 bytes), each with its value in a TPcharObject that the
// list owns. The caller owns the list.
class TKeyValueList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    const std::string& Key(int Index) const { return items_.at(static_cast<size_t>(Index)).first; }
    const std::string& Value(int Index) const { return items_.at(static_cast<size_t>(Index)).second->Text; }
    TPcharObject* Object(int Index) const { return items_.at(static_cast<size_t>(Index)).second.get(); }

    // True when the key is in the list; Index is its place, or the place it
    // would be inserted at.
    bool Find(std::string_view Key, int& Index) const;
    // The key's place, or -1.
    int IndexOf(std::string_view Key) const;
    // The value of the key, or nullptr.
    const TPcharObject* ValueOf(std::string_view Key) const;

    // Adds the key with a new value object; a key already there keeps its
    // value (duplicates are ignored). Returns the key's place.
    int Add(std::string Key, std::string Value);
    // Adds the key or replaces its value. Returns the key's place.
    int Put(std::string Key, std::string Value);
    void Delete(int Index);
    void Clear();

    // Whether an Add, Put, Delete or Clear changed the list since it was
    // read or last saved: a list nobody changed is never written back.
    bool Modified() const { return modified_; }
    void SetModified(bool Value) { modified_ = Value; }

private:
    std::vector<std::pair<std::string, std::unique_ptr<TPcharObject>>> items_;
    bool modified_ = false;
};

// The list read from the file; empty when the file is missing, empty or
// cannot be read. Not Modified.
TKeyValueList LoadKeyValueList(const std::string& FileName);

// The lists of the data folder. A missing file is first recreated from the
// program's packed copy; when that fails the file stays missing and the list
// is empty (nothing is reported).
TKeyValueList LoadAlternatesList();
TKeyValueList LoadCountriesList();

// Writes the list back to alternates.txt in the data folder (safe save), as
// an edit of the file that is there, so the user's own lines survive:
//   - comment lines, empty lines and lines the reader does not take are kept
//     as they are, and so are the entry lines whose key and value the list
//     still holds (a trailing comment or a third field included);
//   - an entry whose value changed keeps its line with only the value
//     replaced; every line of a key the list no longer holds goes;
//   - keys the file lacks are appended as "KEY,VALUE", in the list's order.
// A missing or empty file is written from scratch: the three comment lines
// of the default file, then one line per entry. Every line ends in CR LF; the
// text is Windows-1252. Clears Modified. A file that exists but cannot be
// read is not written over; that and a failed write raise EStreamError, and
// the old file stays as it was.
void SaveAlternatesList(TKeyValueList& List);

// Resource ids of the packed default lists.
inline constexpr int AlternatesResourceId = 18857;
inline constexpr int CountriesResourceId = 18858;

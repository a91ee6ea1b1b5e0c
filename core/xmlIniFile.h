// TXmlIniFile: the INI-file operations (sections, keys, typed values) over an
// XML document held in memory and written back as a whole. The document is
// <Sections><Section><Key value="..."/></Section></Sections>; section and key
// names are element names, compared exactly.
#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/inifiles.h"

namespace pugi {
class xml_document;
class xml_node;
}

// Raised when a section or key name to be created is not a valid XML element
// name (the store cannot write it into the document).
class EXmlIniNameError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// True for an XML element name: a letter, "_", ":" or a non-ASCII byte first,
// then those, digits, "-" or ".". Non-ASCII bytes (UTF-8) are taken as they come.
bool IsValidXmlName(const std::string& name);

class TXmlIniFile : public TCustomIniFile {
public:
    // Loads the file when it exists. A file that does not hold a settings
    // document (not well-formed, or its only top-level element is not
    // "Sections") is set aside as "<file>.bad", replacing an older one, and an
    // empty document takes its place; nothing is written until a change is
    // saved. A missing file gives an empty document and is not created. A file
    // that exists but cannot be read raises EIniFileException.
    // Encoding: "" or "UTF-8" (UTF-8, no byte-order mark) or "UTF-16"
    // (little-endian with a byte-order mark); anything else raises std::invalid_argument.
    TXmlIniFile(std::string fileName, std::string encoding);
    // Saves a changed document. A failed save cannot be thrown from here: it
    // is reported through the message-box sink; call UpdateFile first to get
    // the error as an exception instead.
    ~TXmlIniFile() override;
    TXmlIniFile(const TXmlIniFile&) = delete;
    TXmlIniFile& operator=(const TXmlIniFile&) = delete;

    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& def) override;
    // Creates the section and key when missing (appended after the existing
    // ones); raises EXmlIniNameError for a name that is not an XML name.
    void WriteString(const std::string& section, const std::string& ident,
                     const std::string& value) override;
    // Appends the decoded bytes at the stream's position and returns their
    // number; 0 when the value is missing, empty or not an even run of hex digits.
    int ReadBinaryStream(const std::string& section, const std::string& ident, TStream& value) override;
    // The bytes from the stream's position to its end, as upper-case hex pairs.
    void WriteBinaryStream(const std::string& section, const std::string& ident, TStream& value) override;
    // "%e" with the user's decimal separator: 1.5 gives "1.50000000000000E+000".
    void WriteFloat(const std::string& section, const std::string& ident, double value) override;

    // Names and "name=value" lines from the last element to the first; the
    // list is cleared first and stays empty when there is nothing.
    void ReadSection(const std::string& section, std::vector<std::string>& keys) override;
    void ReadSections(std::vector<std::string>& sections) override;
    void ReadSectionValues(const std::string& section, std::vector<std::string>& lines) override;
    // Remove the first matching element; set Modified only when something went.
    void EraseSection(const std::string& section) override;
    void DeleteKey(const std::string& section, const std::string& ident) override;
    // Saves the document when changed (temporary file renamed over the old
    // one) and clears Modified. A failed save raises EIniFileException with the
    // Windows error code, keeps Modified set and leaves the old file as it was.
    void UpdateFile() override;

    // A fixed-size record as a binary value.
    void WriteBuffer(const std::string& section, const std::string& ident, int size, const void* buffer);
    // Copies the stored bytes into buffer only when exactly size bytes are
    // stored; returns the stored length either way (0 when missing or not hex).
    int ReadBuffer(const std::string& section, const std::string& ident, int size, void* buffer);
    // A string list as one value: each line followed by CR LF.
    void WriteStrings(const std::string& section, const std::string& ident, const std::vector<std::string>& list);
    // Replaces list by the lines of the value (empty when missing).
    void ReadStrings(const std::string& section, const std::string& ident, std::vector<std::string>& list);

    bool Modified() const { return modified_; }
    const std::string& Encoding() const { return encoding_; }

protected:
    // A store that must not fail when its file exists but cannot be read (a
    // folder of that name, no read permission): it starts from an empty
    // document instead of raising, and it never writes over the file it could
    // not read (UpdateFile then does nothing). ReadError tells it happened.
    struct TTolerateUnreadable {};
    TXmlIniFile(std::string fileName, std::string encoding, TTolerateUnreadable);

    // The Windows error code of a file that could not be read; 0 when it was
    // read or missing.
    int ReadError() const { return readError_; }
    // Where a damaged file was set aside in this store's creation ("" when
    // nothing was).
    const std::string& SetAsideAs() const { return setAsideAs_; }

private:
    void Load(bool tolerateUnreadable);

    pugi::xml_node Root() const;
    pugi::xml_node FindSection(const std::string& section) const;
    pugi::xml_node FindKey(const std::string& section, const std::string& ident) const;
    // The stored binary value decoded; false when missing or not valid hex.
    bool ReadBytes(const std::string& section, const std::string& ident, std::vector<uint8_t>& bytes);
    void WriteBytes(const std::string& section, const std::string& ident, const uint8_t* data, size_t size);
    void NewDocument();

    std::unique_ptr<pugi::xml_document> doc_;
    std::string encoding_;
    bool modified_ = false;
    int readError_ = 0;
    std::string setAsideAs_;
};

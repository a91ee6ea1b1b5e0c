// TXmlIniFile: sections and keys over a pugixml document. Every store holds
// its own copy of the whole document from its creation and writes all of it
// back when changed, so the last store saved wins.
#include "core/xmlIniFile.h"

#include <algorithm>
#include <cstdio>
#include <pugixml.hpp>

#include "core/kvxutils.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/numbers.h"
#include "platform/savefile.h"
#include "platform/streams.h"

namespace {

const char* const kRootName = "Sections";
const char* const kValueAttr = "value";
const char* const kIndent = "  ";

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsNameStart(unsigned char c) { return IsAsciiLetter(c) || c == '_' || c == ':' || c >= 0x80; }

bool IsNameChar(unsigned char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool IsElement(const pugi::xml_node& n) { return n.type() == pugi::node_element; }

// The first element child with exactly this name. pugixml's child(name) would
// also match a processing instruction of the same name.
pugi::xml_node FirstElement(const pugi::xml_node& parent, const std::string& name)
{
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        if (IsElement(n) && name == n.name())
            return n;
    return {};
}

pugi::xml_node AppendElement(pugi::xml_node& parent, const std::string& name)
{
    if (!IsValidXmlName(name))
        throw EXmlIniNameError("Invalid XML element name: \"" + name + "\"");
    return parent.append_child(name.c_str());
}

// A settings document has exactly one top-level element, "Sections". A file
// whose document element is anything else is not ours to edit in place.
bool IsSettingsDocument(const pugi::xml_document& doc)
{
    int elements = 0;
    bool root = false;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        if (!IsElement(n))
            continue;
        ++elements;
        root = std::string(n.name()) == kRootName;
    }
    return elements == 1 && root;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

class StringWriter : public pugi::xml_writer {
public:
    explicit StringWriter(std::string& out) : out_(out) {}
    void write(const void* data, size_t size) override { out_.append(static_cast<const char*>(data), size); }

private:
    std::string& out_;
};

bool EqualsNoCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return i == a.size() && !b[i];
}

bool IsUtf16(const std::string& encoding) { return EqualsNoCase(encoding, "UTF-16"); }

} // namespace

bool IsValidXmlName(const std::string& name)
{
    if (name.empty() || !IsNameStart(static_cast<unsigned char>(name[0])))
        return false;
    for (char c : name)
        if (!IsNameChar(static_cast<unsigned char>(c)))
            return false;
    return true;
}

TXmlIniFile::TXmlIniFile(std::string fileName, std::string encoding)
    : TCustomIniFile(std::move(fileName)), doc_(std::make_unique<pugi::xml_document>()),
      encoding_(std::move(encoding))
{
    Load(false);
}

TXmlIniFile::TXmlIniFile(std::string fileName, std::string encoding, TTolerateUnreadable)
    : TCustomIniFile(std::move(fileName)), doc_(std::make_unique<pugi::xml_document>()),
      encoding_(std::move(encoding))
{
    Load(true);
}

void TXmlIniFile::Load(bool tolerateUnreadable)
{
    if (!encoding_.empty() && !EqualsNoCase(encoding_, "UTF-8") && !IsUtf16(encoding_))
        throw std::invalid_argument("Unsupported settings file encoding: \"" + encoding_ + "\"");

    // Settings with every dialog's values run to some hundreds of kilobytes.
    constexpr uint64_t kMaxSettingsFileBytes = 64u << 20;
    std::string data;
    uint64_t size = 0;
    const int rc = ReadWholeFile(FileName(), data, kMaxSettingsFileBytes, &size);
    // A missing file (or folder) is an empty store; the file appears at the first save.
    if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND) {
        NewDocument();
        return;
    }
    if (rc != 0) {
        if (!tolerateUnreadable) {
            if (rc == ERROR_FILE_TOO_LARGE)
                throw EIniFileException(FileTooLargeText(FileName(), size), rc);
            throw EIniFileException("Can't read from file: " + FileName() + "\r" + SysErrorMessage(rc), rc);
        }
        readError_ = rc;
        NewDocument();
        return;
    }

    const pugi::xml_parse_result parsed =
        doc_->load_buffer(data.data(), data.size(), pugi::parse_default, pugi::encoding_auto);
    if (!parsed || !IsSettingsDocument(*doc_)) {
        // Keep the damaged file for the user to look at or recover instead of
        // deleting it; rename replaces an older ".bad" in one step. When even
        // that fails the file stays where it is, and the first save reports
        // the same folder problem.
        const std::string aside = FileName() + ".bad";
        if (std::rename(FileName().c_str(), aside.c_str()) == 0)
            setAsideAs_ = aside;
        NewDocument();
    }
}

TXmlIniFile::~TXmlIniFile()
{
    // A destructor must not throw: a failed save is shown instead (caption the
    // application title), and the old file stays as it was.
    try {
        try {
            UpdateFile();
        } catch (const EIniFileException& e) {
            ShowMessageBox(e.what(), {}, MB_OK | MB_ICONERROR);
        } catch (const std::exception& e) {
            ShowMessageBox("Can't write to file: " + FileName() + "\r" + e.what(), {}, MB_OK | MB_ICONERROR);
        }
    } catch (...) {
    }
}

void TXmlIniFile::NewDocument()
{
    doc_->reset();
    doc_->append_child(kRootName);
}

pugi::xml_node TXmlIniFile::Root() const { return doc_->document_element(); }

pugi::xml_node TXmlIniFile::FindSection(const std::string& section) const
{
    return FirstElement(Root(), section);
}

pugi::xml_node TXmlIniFile::FindKey(const std::string& section, const std::string& ident) const
{
    const pugi::xml_node s = FindSection(section);
    return s ? FirstElement(s, ident) : pugi::xml_node();
}

std::string TXmlIniFile::ReadString(const std::string& section, const std::string& ident, const std::string& def)
{
    const pugi::xml_attribute a = FindKey(section, ident).attribute(kValueAttr);
    return a ? std::string(a.value()) : def;
}

void TXmlIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value)
{
    pugi::xml_node root = Root();
    pugi::xml_node s = FirstElement(root, section);
    if (!s) {
        // Check both names before adding anything, so a bad key name leaves
        // no empty section behind.
        if (!IsValidXmlName(ident))
            throw EXmlIniNameError("Invalid XML element name: \"" + ident + "\"");
        s = AppendElement(root, section);
    }
    pugi::xml_node k = FirstElement(s, ident);
    if (!k)
        k = AppendElement(s, ident);
    pugi::xml_attribute a = k.attribute(kValueAttr);
    if (!a)
        a = k.append_attribute(kValueAttr);
    // XML cannot hold a NUL character: the value ends at the first one.
    a.set_value(value.c_str());
    modified_ = true;
}

void TXmlIniFile::WriteFloat(const std::string& section, const std::string& ident, double value)
{
    WriteString(section, ident, Format("%e", {value}, UserFormatSettings()));
}

bool TXmlIniFile::ReadBytes(const std::string& section, const std::string& ident, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    const pugi::xml_attribute a = FindKey(section, ident).attribute(kValueAttr);
    if (!a)
        return false;
    const std::string hex = a.value();
    // Half a byte or a stray character means the value was not written as a
    // binary block: it reads as nothing rather than as a guess.
    if (hex.size() % 2 != 0)
        return false;
    bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = HexDigit(hex[i]);
        const int lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) {
            bytes.clear();
            return false;
        }
        bytes.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    return true;
}

void TXmlIniFile::WriteBytes(const std::string& section, const std::string& ident, const uint8_t* data, size_t size)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        hex.push_back(digits[data[i] >> 4]);
        hex.push_back(digits[data[i] & 0x0F]);
    }
    WriteString(section, ident, hex);
}

int TXmlIniFile::ReadBinaryStream(const std::string& section, const std::string& ident, TStream& value)
{
    std::vector<uint8_t> bytes;
    if (!ReadBytes(section, ident, bytes) || bytes.empty())
        return 0;
    value.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    return static_cast<int>(bytes.size());
}

void TXmlIniFile::WriteBinaryStream(const std::string& section, const std::string& ident, TStream& value)
{
    const int64_t left = value.Size() - value.Position();
    std::vector<uint8_t> bytes(left > 0 ? static_cast<size_t>(left) : 0);
    const int64_t got = bytes.empty() ? 0 : value.Read(bytes.data(), static_cast<int64_t>(bytes.size()));
    bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    WriteBytes(section, ident, bytes.data(), bytes.size());
}

void TXmlIniFile::WriteBuffer(const std::string& section, const std::string& ident, int size, const void* buffer)
{
    WriteBytes(section, ident, static_cast<const uint8_t*>(buffer), size > 0 ? static_cast<size_t>(size) : 0);
}

int TXmlIniFile::ReadBuffer(const std::string& section, const std::string& ident, int size, void* buffer)
{
    std::vector<uint8_t> bytes;
    ReadBytes(section, ident, bytes);
    if (size >= 0 && bytes.size() == static_cast<size_t>(size) && !bytes.empty())
        std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(buffer));
    return static_cast<int>(bytes.size());
}

void TXmlIniFile::WriteStrings(const std::string& section, const std::string& ident,
                               const std::vector<std::string>& list)
{
    std::string text;
    for (const std::string& line : list) {
        text += line;
        text += "\r\n";
    }
    WriteString(section, ident, text);
}

void TXmlIniFile::ReadStrings(const std::string& section, const std::string& ident, std::vector<std::string>& list)
{
    const std::string text = ReadString(section, ident, {});
    list.clear();
    // Lines end at CR LF, CR or LF; a final line end adds no empty line.
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            list.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty())
        list.push_back(line);
}

void TXmlIniFile::ReadSection(const std::string& section, std::vector<std::string>& keys)
{
    keys.clear();
    const pugi::xml_node s = FindSection(section);
    for (pugi::xml_node k = s.last_child(); k; k = k.previous_sibling())
        if (IsElement(k))
            keys.emplace_back(k.name());
}

void TXmlIniFile::ReadSections(std::vector<std::string>& sections)
{
    sections.clear();
    for (pugi::xml_node s = Root().last_child(); s; s = s.previous_sibling())
        if (IsElement(s))
            sections.emplace_back(s.name());
}

void TXmlIniFile::ReadSectionValues(const std::string& section, std::vector<std::string>& lines)
{
    lines.clear();
    const pugi::xml_node s = FindSection(section);
    for (pugi::xml_node k = s.last_child(); k; k = k.previous_sibling())
        if (IsElement(k))
            lines.push_back(std::string(k.name()) + "=" + k.attribute(kValueAttr).value());
}

void TXmlIniFile::EraseSection(const std::string& section)
{
    const pugi::xml_node s = FindSection(section);
    if (s && Root().remove_child(s))
        modified_ = true;
}

void TXmlIniFile::DeleteKey(const std::string& section, const std::string& ident)
{
    pugi::xml_node s = FindSection(section);
    const pugi::xml_node k = s ? FirstElement(s, ident) : pugi::xml_node();
    if (k && s.remove_child(k))
        modified_ = true;
}

void TXmlIniFile::UpdateFile()
{
    // What could not be read is never written over: the user may still
    // recover it, and a later start may read it again.
    if (!modified_ || readError_ != 0)
        return;
    // The declaration is rebuilt at every save: version 1.0, the store's
    // encoding when one was given (none means UTF-8), standalone.
    for (pugi::xml_node n = doc_->first_child(); n;) {
        const pugi::xml_node next = n.next_sibling();
        if (n.type() == pugi::node_declaration)
            doc_->remove_child(n);
        n = next;
    }
    pugi::xml_node decl = doc_->prepend_child(pugi::node_declaration);
    decl.append_attribute("version").set_value("1.0");
    if (!encoding_.empty())
        decl.append_attribute("encoding").set_value(encoding_.c_str());
    decl.append_attribute("standalone").set_value("yes");

    std::string out;
    StringWriter writer(out);
    const bool utf16 = IsUtf16(encoding_);
    doc_->save(writer, kIndent, pugi::format_indent | (utf16 ? pugi::format_write_bom : 0u),
               utf16 ? pugi::encoding_utf16_le : pugi::encoding_utf8);
    const int rc = WriteFileAtomic(FileName(), out);
    if (rc != 0)
        throw EIniFileException("Can't write to file: " + FileName() + "\r" + SysErrorMessage(rc), rc);
    modified_ = false;
}

// Procedure files: the element bindings over pugixml, loading and saving, the
// plain-value reading of points and the lookup of an airport's file.
#include "plan/sidstar.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "plan/xmlstringwriter.h"
#include "platform/cp1252.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/numbers.h"
#include "platform/savefile.h"

namespace {

std::string LowerAscii(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool SameTextAscii(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && LowerAscii(a) == LowerAscii(b);
}

std::string Quoted(const std::string& fileName)
{
    return fileName.empty() ? std::string("procedure file") : "\"" + fileName + "\"";
}

// 1-based line of a byte offset, for parse messages.
int LineOfOffset(const std::string& text, ptrdiff_t offset)
{
    if (offset < 0)
        offset = 0;
    const size_t end = std::min(text.size(), static_cast<size_t>(offset));
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(end), '\n'));
}

// The encoding the XML declaration names, when the text starts with one in
// single-byte characters (UTF-16 text is recognised by pugixml from its mark).
std::string DeclaredEncoding(const std::string& text)
{
    if (text.compare(0, 5, "<?xml") != 0)
        return {};
    const size_t close = text.find("?>");
    if (close == std::string::npos)
        return {};
    const std::string decl = text.substr(0, close);
    const size_t at = decl.find("encoding");
    if (at == std::string::npos)
        return {};
    size_t p = at + 8;
    while (p < decl.size() && (decl[p] == ' ' || decl[p] == '\t' || decl[p] == '\r' || decl[p] == '\n'))
        ++p;
    if (p >= decl.size() || decl[p] != '=')
        return {};
    ++p;
    while (p < decl.size() && (decl[p] == ' ' || decl[p] == '\t' || decl[p] == '\r' || decl[p] == '\n'))
        ++p;
    if (p >= decl.size() || (decl[p] != '"' && decl[p] != '\''))
        return {};
    const char quote = decl[p++];
    const size_t q = decl.find(quote, p);
    if (q == std::string::npos)
        return {};
    return decl.substr(p, q - p);
}

bool IsSingleByteWesternEncoding(const std::string& encoding)
{
    const std::string e = LowerAscii(encoding);
    return e == "iso-8859-1" || e == "windows-1252" || e == "cp1252" || e == "latin1";
}

// True when the file starts as UTF-16 or UTF-32 text: a byte-order mark of
// either, or a zero byte among the first four (an XML file starts with '<'
// or a blank, so in those encodings a zero byte comes before or after it).
bool StartsAsWideText(const std::string& bytes)
{
    const std::string head = bytes.substr(0, 4);
    if (head.rfind("\xFE\xFF", 0) == 0 || head.rfind("\xFF\xFE", 0) == 0)
        return true;
    return head.find('\0') != std::string::npos;
}

// Whether the file is read as Windows-1252: it says so, or it is 8-bit text
// (neither UTF-16 nor UTF-32) that is not UTF-8, whatever its declaration
// claims. Held as it came, such text would not survive a save. Zero bytes
// later in 8-bit text (padding after the document) do not make it wide.
bool ReadAsCp1252(const std::string& bytes)
{
    if (IsSingleByteWesternEncoding(DeclaredEncoding(bytes)))
        return true;
    return !StartsAsWideText(bytes) && !IsWellFormedUtf8(bytes);
}

} // namespace

// ---- TDpStarDocument --------------------------------------------------------

std::string TDpStarDocument::SaveToText()
{
    // The declaration always reflects the options: the one read from the file
    // is replaced, so a writer's "UTF-8"/"yes" is what the file says.
    for (pugi::xml_node n = xml_.first_child(); n;) {
        pugi::xml_node next = n.next_sibling();
        if (n.type() == pugi::node_declaration)
            xml_.remove_child(n);
        n = next;
    }
    pugi::xml_node decl = xml_.prepend_child(pugi::node_declaration);
    decl.append_attribute("version").set_value(version_.empty() ? "1.0" : version_.c_str());
    if (!encoding_.empty())
        decl.append_attribute("encoding").set_value(encoding_.c_str());
    if (!standalone_.empty())
        decl.append_attribute("standalone").set_value(standalone_.c_str());

    const bool utf16 = SameTextAscii(encoding_, "UTF-16");
    unsigned flags = pugi::format_no_declaration;
    flags |= indented_ ? pugi::format_indent : pugi::format_raw;
    if (utf16)
        flags |= pugi::format_write_bom;
    TStringWriter writer;
    xml_.save(writer, "  ", flags, utf16 ? pugi::encoding_utf16_le : pugi::encoding_utf8);
    return writer.out;
}

void TDpStarDocument::SaveToFile(const std::string& fileName)
{
    const std::string text = SaveToText();
    const int code = WriteFileAtomic(fileName, text);
    if (code != 0)
        throw EDpStarError("Can't save " + Quoted(fileName) + ": " + SysErrorMessage(code), code);
    fileName_ = fileName;
}

// ---- TXMLNode -----------------------------------------------------------------

std::string TXMLNode::Text(const char* name) const { return node_.attribute(name).value(); }

void TXMLNode::SetText(const char* name, const std::string& value)
{
    pugi::xml_attribute a = node_.attribute(name);
    if (!a)
        a = node_.append_attribute(name);
    a.set_value(value.c_str());
}

int32_t TXMLNode::Integer(const char* name) const
{
    const pugi::xml_attribute a = node_.attribute(name);
    int32_t v = 0;
    if (!a || !TryStrToInt(a.value(), v))
        throw EDpStarError(std::string("Attribute \"") + name + "\" of " + node_.name() +
                               (a ? " is not an integer" : " is missing"),
                           ERROR_INVALID_DATA);
    return v;
}

void TXMLNode::SetInteger(const char* name, int32_t value) { SetText(name, std::to_string(value)); }

// ---- TXMLNodeCollection ---------------------------------------------------------

int TXMLNodeCollection::Count() const
{
    int n = 0;
    for (pugi::xml_node c = node_.child(itemName_); c; c = c.next_sibling(itemName_))
        ++n;
    return n;
}

pugi::xml_node TXMLNodeCollection::ItemNode(int index) const
{
    if (index >= 0) {
        int i = 0;
        for (pugi::xml_node c = node_.child(itemName_); c; c = c.next_sibling(itemName_), ++i)
            if (i == index)
                return c;
    }
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

pugi::xml_node TXMLNodeCollection::AddNode()
{
    pugi::xml_node last;
    for (pugi::xml_node c = node_.child(itemName_); c; c = c.next_sibling(itemName_))
        last = c;
    return last ? node_.insert_child_after(itemName_, last) : node_.append_child(itemName_);
}

pugi::xml_node TXMLNodeCollection::InsertNode(int index)
{
    if (index == Count())
        return AddNode();
    return node_.insert_child_before(itemName_, ItemNode(index));
}

void TXMLNodeCollection::Delete(int index) { node_.remove_child(ItemNode(index)); }

void TXMLNodeCollection::Clear()
{
    while (pugi::xml_node c = node_.child(itemName_))
        node_.remove_child(c);
}

// ---- TXMLDPSTARType ---------------------------------------------------------------

TXMLProcedureTypeList TXMLDPSTARType::Procedures(int kind) const
{
    switch (kind) {
    case pkDP:
        return TXMLProcedureTypeList(doc_, node_, TXMLDPType::ElementName);
    case pkSTAR:
        return TXMLProcedureTypeList(doc_, node_, TXMLSTARType::ElementName);
    case pkAPPROACH:
        return TXMLProcedureTypeList(doc_, node_, TXMLAPPROACHType::ElementName);
    default:
        throw std::out_of_range("Procedure kind " + std::to_string(kind));
    }
}

// ---- Loading ---------------------------------------------------------------------------

TXMLDPSTARType LoadDPSTARFromText(const std::string& bytes, const std::string& fileName)
{
    // Everything is parsed into a fresh document; it reaches the caller only
    // once the whole file has been accepted.
    auto doc = std::make_shared<TDpStarDocument>();
    const std::string converted = ReadAsCp1252(bytes) ? Cp1252ToUtf8(bytes) : std::string();
    const std::string& text = converted.empty() ? bytes : converted;
    // As a fragment, so that text outside the document element is kept and refused below.
    // Comments and processing instructions are kept: a file rewritten by a
    // conversion must still carry its notices.
    const unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_fragment |
                             pugi::parse_comments | pugi::parse_pi;
    const pugi::xml_encoding encoding = converted.empty() ? pugi::encoding_auto : pugi::encoding_utf8;
    const pugi::xml_parse_result r = doc->Xml().load_buffer(text.data(), text.size(), options, encoding);
    if (!r) {
        // The line is counted in the bytes as read (approximate for UTF-16 files).
        const std::string where = " (line " + std::to_string(LineOfOffset(text, r.offset)) + ")";
        throw EDpStarError("Can't read " + Quoted(fileName) + ": " + r.description() + where, ERROR_INVALID_DATA);
    }
    // pugixml takes fragments too; a document has one element and no text around it.
    int elements = 0;
    bool textOutside = false;
    for (pugi::xml_node n = doc->Xml().first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element)
            ++elements;
        else if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            textOutside = true;
    }
    if (elements > 1 || textOutside)
        throw EDpStarError("Can't read " + Quoted(fileName) + ": content outside the document element",
                           ERROR_INVALID_DATA);
    const pugi::xml_node root = doc->Xml().document_element();
    if (!root || std::string(root.name()) != TXMLDPSTARType::ElementName)
        throw EDpStarError("Can't read " + Quoted(fileName) + ": the document element is not DPSTAR",
                           ERROR_INVALID_DATA);

    if (const pugi::xml_node decl = doc->Xml().first_child(); decl.type() == pugi::node_declaration) {
        if (const char* v = decl.attribute("version").value(); *v)
            doc->SetVersion(v);
        // The text is held as UTF-8 now, whatever the file used.
        doc->SetEncoding(converted.empty() ? decl.attribute("encoding").value() : "UTF-8");
        doc->SetStandAlone(decl.attribute("standalone").value());
    }
    doc->SetFileName(fileName);
    return TXMLDPSTARType(doc, root);
}

TXMLDPSTARType LoadDPSTAR(const std::string& fileName)
{
    // The procedures of the busiest airports take a few hundred kilobytes.
    constexpr uint64_t kMaxProcedureFileBytes = 16u << 20;
    std::string bytes;
    uint64_t size = 0;
    if (const int code = ReadWholeFile(fileName, bytes, kMaxProcedureFileBytes, &size); code != 0) {
        if (code == ERROR_FILE_TOO_LARGE)
            throw EDpStarError(FileTooLargeText(fileName, size), code);
        throw EDpStarError("Can't open " + Quoted(fileName) + ": " + SysErrorMessage(code), code);
    }
    return LoadDPSTARFromText(bytes, fileName);
}

TXMLDPSTARType NewDPSTAR()
{
    auto doc = std::make_shared<TDpStarDocument>();
    const pugi::xml_node root = doc->Xml().append_child(TXMLDPSTARType::ElementName);
    return TXMLDPSTARType(doc, root);
}

// ---- Plain values ------------------------------------------------------------------------

bool ReadProcedurePoint(const TXMLWAYPOINTType& waypoint, TProcedurePoint& point)
{
    const std::string kind = waypoint.kind();
    if (kind.empty())
        return false;
    TProcedurePoint p;
    switch (std::toupper(static_cast<unsigned char>(kind[0]))) {
    case 'V':
        p.Kind = TProcedurePointKind::ppVor;
        break;
    case 'N':
        p.Kind = TProcedurePointKind::ppNdb;
        break;
    case 'I':
        p.Kind = TProcedurePointKind::ppOther;
        break;
    default:
        return false;
    }
    // A hand-edited file may lack a number or hold text in it: such a point
    // is skipped like one of an unknown kind rather than read as 0 (a point
    // on the equator at Greenwich).
    try {
        p.Lat = waypoint.lat();
        p.Lon = waypoint.lon();
        p.Alt = waypoint.alt();
        p.Speed = waypoint.speed();
        p.Freq = waypoint.freq();
    } catch (const EDpStarError&) {
        return false;
    }
    if (p.Lat < -kMaxGlobeLat || p.Lat > kMaxGlobeLat || p.Lon < -kMaxGlobeLon || p.Lon > kMaxGlobeLon)
        return false;
    p.Id = waypoint.id();
    p.Name = waypoint.name();
    point = std::move(p);
    return true;
}

void WriteProcedurePoint(TXMLWAYPOINTType& waypoint, const TProcedurePoint& point)
{
    switch (point.Kind) {
    case TProcedurePointKind::ppVor:
        waypoint.Set_kind("V");
        break;
    case TProcedurePointKind::ppNdb:
        waypoint.Set_kind("N");
        break;
    case TProcedurePointKind::ppOther:
        waypoint.Set_kind("I");
        break;
    }
    waypoint.Set_freq(point.Kind == TProcedurePointKind::ppOther ? 0 : point.Freq);
    waypoint.Set_id(point.Id);
    waypoint.Set_name(point.Name);
    waypoint.Set_lat(point.Lat);
    waypoint.Set_lon(point.Lon);
    waypoint.Set_alt(point.Alt);
    waypoint.Set_speed(point.Speed);
}

// ---- Files ---------------------------------------------------------------------------------

std::string DpStarFolder() { return ProgramFilePath("dpstar"); }

int ForceDpStarFolder() { return ForceDirectories(DpStarFolder()); }

bool IsValidDpStarIdent(const std::string& ident)
{
    return IsSafePathComponent(ident) && IsSafePathComponent(ident + ".xml");
}

bool FindDpStarFile(const std::string& ident, std::string& path)
{
    if (!IsValidDpStarIdent(ident))
        return false;
    const std::string folder = DpStarFolder();
    const std::string wanted = ident + ".xml";
    const std::string exact = folder + "/" + wanted;
    std::error_code ec;
    if (std::filesystem::is_regular_file(exact, ec)) {
        path = exact;
        return true;
    }
    // Files written on other systems or by other writers may differ in case
    // ("kjfk.xml" for "KJFK"); several such files give the first by name.
    std::vector<std::string> matches;
    std::filesystem::directory_iterator it(folder, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (SameTextAscii(name, wanted) && it->is_regular_file(ec))
            matches.push_back(name);
    }
    if (matches.empty())
        return false;
    path = folder + "/" + *std::min_element(matches.begin(), matches.end());
    return true;
}

bool DpStarFileName(const std::string& ident, std::string& path)
{
    if (!IsValidDpStarIdent(ident))
        return false;
    if (!FindDpStarFile(ident, path))
        path = DpStarFolder() + "/" + ident + ".xml";
    return true;
}

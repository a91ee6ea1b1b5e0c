// The aircraft list document: element handles, the text form, and the
// conversions between Aircraft elements and aircraft blocks.
#include "plan/acf_xml.h"

#include <cstring>
#include <limits>

#include "core/kvxmath.h"
#include "core/kvxutils.h"
#include "plan/xmlchildren.h"
#include "plan/xmlstringwriter.h"
#include "platform/cp1252.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/numbers.h"
#include "platform/records.h"
#include "platform/savefile.h"

namespace {

// Longest value text quoted in a message: a list may hold anything.
constexpr size_t kShownTextLength = 40;

// Only the four XML whitespace characters count as blank, so a non-breaking space or other Unicode
// space in a value is kept and makes the number fail to convert.
bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimXmlBlanks(std::string_view Text)
{
    while (!Text.empty() && IsXmlBlank(Text.front()))
        Text.remove_prefix(1);
    while (!Text.empty() && IsXmlBlank(Text.back()))
        Text.remove_suffix(1);
    return Text;
}

// Used as the conversion failure of every getter. ReadAircraftListElement catches the
// EConvertError and names the element itself, so the message text here is not what the user sees
// from a list import.
[[noreturn]] void RaiseBadValue(const char* Name, const std::string& Text, const char* Kind)
{
    throw EConvertError(std::string(Name) + ": '" + Text + "' is not a valid " + Kind);
}

// Only A is folded to lower case, so B must already be lower case. EqualsNoCase("TRUE", "true") is
// true, but EqualsNoCase("true", "TRUE") is false.
bool EqualsNoCase(std::string_view A, std::string_view B)
{
    if (A.size() != B.size())
        return false;
    for (size_t i = 0; i < A.size(); ++i) {
        const char a = (A[i] >= 'A' && A[i] <= 'Z') ? static_cast<char>(A[i] + 32) : A[i];
        if (a != B[i])
            return false;
    }
    return true;
}

// Line and column (from 1) of a byte offset into Text.
std::string Position(std::string_view Text, ptrdiff_t Offset)
{
    // A negative offset counts as the start of the text and one past its end counts as the end, so
    // a parser offset outside the text still gives a position.
    size_t end = Offset < 0 ? 0 : static_cast<size_t>(Offset);
    if (end > Text.size())
        end = Text.size();
    int line = 1, column = 1;
    for (size_t i = 0; i < end; ++i) {
        if (Text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string Shown(const std::string& Text)
{
    // The length is measured in bytes, so a short name of multibyte characters may still be cut by
    // FirstUtf8Chars and marked with "...".
    if (Text.size() <= kShownTextLength)
        return Text;
    return FirstUtf8Chars(Text, kShownTextLength) + "...";
}

int32_t ClampToInt32(int64_t Value)
{
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    // Negative ranges become 0 and ranges above 2147483647 become 2147483647. For example,
    // 3000000000 is written as 2147483647.
    return static_cast<int32_t>(Value > hi ? hi : Value < 0 ? 0 : Value);
}

} // namespace

namespace acf_xml {

// ---- Aircraft -------------------------------------------------------------------

std::string TXMLAircraftType::ChildText(const char* Name) const { return node_.child(Name).text().get(); }

std::string TXMLAircraftType::Get_Name() const { return ChildText("Name"); }

void TXMLAircraftType::Set_Name(std::string_view Utf8) { Child("Name").text().set(std::string(Utf8).c_str()); }

// Only the first child of a name is reused. A missing one is appended at the end of the element,
// so the order of the first Set_ calls fixes the element order of a new Aircraft.
pugi::xml_node TXMLAircraftType::Child(const char* Name)
{
    pugi::xml_node n = node_.child(Name);
    return n ? n : node_.append_child(Name);
}

int32_t TXMLAircraftType::GetInt(const char* Name) const
{
    // The text is kept untrimmed so the fault shows what the file holds. A missing child and an
    // empty or all-blank one both raise, because neither reads as 0.
    const std::string text = ChildText(Name);
    int32_t value = 0;
    const std::string_view trimmed = TrimXmlBlanks(text);
    if (!HasChild(Name) || trimmed.empty() || !TryStrToInt(trimmed, value))
        RaiseBadValue(Name, text, "integer value");
    return value;
}

void TXMLAircraftType::SetInt(const char* Name, int32_t Value) { Child(Name).text().set(Value); }

bool TXMLAircraftType::GetBool(const char* Name) const
{
    const std::string text = ChildText(Name);
    const std::string_view trimmed = TrimXmlBlanks(text);
    // "TRUE" and "False" are accepted. "1" and "-5" read as true and "0" as false. A missing
    // child, an empty one or any other word falls through to the raise.
    if (HasChild(Name)) {
        if (EqualsNoCase(trimmed, "true"))
            return true;
        if (EqualsNoCase(trimmed, "false"))
            return false;
        int32_t number = 0;
        if (!trimmed.empty() && TryStrToInt(trimmed, number))
            return number != 0;
    }
    RaiseBadValue(Name, text, "boolean value");
}

void TXMLAircraftType::SetBool(const char* Name, bool Value) { Child(Name).text().set(Value ? "true" : "false"); }

// ---- Aircrafts ------------------------------------------------------------------

int TXMLAircraftsType::Count() const { return CountXmlChildren(node_, "Aircraft"); }

// The handle comes from XmlChildAt, which enforces the range.
TXMLAircraftType TXMLAircraftsType::Get_Aircraft(int Index) const
{
    return TXMLAircraftType(XmlChildAt(node_, "Aircraft", Index));
}

std::vector<TXMLAircraftType> TXMLAircraftsType::Items() const
{
    std::vector<TXMLAircraftType> items;
    // A handle is collected for each Aircraft child in one walk. Readers use this so they do not
    // look up each index on its own.
    for (pugi::xml_node a : XmlChildren(node_, "Aircraft"))
        items.emplace_back(a);
    return items;
}

// The new element has no children. Its values appear only as its setters are called.
TXMLAircraftType TXMLAircraftsType::Add() { return TXMLAircraftType(node_.append_child("Aircraft")); }

TXMLAircraftType TXMLAircraftsType::Insert(int Index)
{
    return TXMLAircraftType(InsertXmlChild(node_, "Aircraft", Index));
}

// ---- The document ---------------------------------------------------------------

bool TAircraftsDocument::IsAircraftList() const
{
    // The name must match exactly, so a root spelled "aircrafts" is refused as no list.
    const pugi::xml_node root = doc_.document_element();
    return root && std::strcmp(root.name(), "Aircrafts") == 0;
}

void TAircraftsDocument::SetStandalone()
{
    // Only the first child is checked. A document without a declaration gets one with version
    // "1.0" in front of everything else.
    pugi::xml_node decl = doc_.first_child();
    if (!decl || decl.type() != pugi::node_declaration) {
        decl = doc_.prepend_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
    }
    // An existing standalone attribute is reused, so calling this twice still leaves one
    // attribute.
    pugi::xml_attribute standalone = decl.attribute("standalone");
    if (!standalone)
        standalone = decl.append_attribute("standalone");
    standalone = "yes";
}

std::string TAircraftsDocument::SaveToText() const
{
    TStringWriter writer;
    // The document is saved through TStringWriter into memory and not straight to a file. The
    // caller decides where the text goes.
    doc_.save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
    return writer.out;
}

std::unique_ptr<TAircraftsDocument> NewAircraftsDocument()
{
    auto doc = std::make_unique<TAircraftsDocument>();
    // The declaration goes in before the root, so the root stays the document element that
    // Aircrafts() binds.
    pugi::xml_node decl = doc->Xml().append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    doc->Xml().append_child("Aircrafts");
    return doc;
}

std::unique_ptr<TAircraftsDocument> LoadAircraftsDocument(std::string_view Text)
{
    auto doc = std::make_unique<TAircraftsDocument>();
    // Line ends are left as they are: the writer puts a carriage return in a
    // name out as it is, and it must read back as itself.
    const pugi::xml_parse_result parsed = doc->Xml().load_buffer(
        Text.data(), Text.size(), pugi::parse_default & ~pugi::parse_eol, pugi::encoding_auto);
    // The parser's byte offset is turned into a line and column, so the user can find the fault in
    // an editor.
    if (!parsed)
        throw EAircraftsParseError(std::string(parsed.description()) + " (" + Position(Text, parsed.offset) + ")");
    return doc;
}

} // namespace acf_xml

// ---- Blocks ---------------------------------------------------------------------

void WriteAircraftListElement(const TAircraftBlock& Block, acf_xml::TXMLAircraftType Element)
{
    // Unsigned fields go out as their 32-bit pattern, which reads back unchanged.
    Element.Set_Name(Cp1252ToUtf8(FixedString(Block.Name)));
    Element.Set_MaxFuel(static_cast<int32_t>(Block.MaxFuel));
    Element.Set_Cost(Block.Cost);
    // Each flag bit becomes its own element. Bits other than afIsHeavy and afWantsCopilot are not
    // exported.
    Element.Set_IsHeavy((Block.Flags & afIsHeavy) != 0);
    Element.Set_WantsCopilot((Block.Flags & afWantsCopilot) != 0);
    Element.Set_ClimbRate(Block.ClimbRate);
    // The cast keeps the bit pattern: a ClimbFuel of 4294967295 is written as -1, and u32 in
    // ReadAircraftListElement turns it back into 4294967295.
    Element.Set_ClimbFuel(static_cast<int32_t>(Block.ClimbFuel));
    Element.Set_ClimbSpeed(Block.ClimbSpeed);
    Element.Set_CruiseAlt(static_cast<int32_t>(Block.CruiseAlt));
    Element.Set_CruiseFuel(static_cast<int32_t>(Block.CruiseFuel));
    Element.Set_CruiseSpeed(static_cast<int32_t>(Block.CruiseSpeed));
    Element.Set_DescentSpeed(Block.DescentSpeed);
    Element.Set_DescentFuel(static_cast<int32_t>(Block.DescentFuel));
    Element.Set_DescentRate(Block.DescentRate);
    Element.Set_Reliability(Block.Reliability);
    Element.Set_CraftType(Block.CraftType);
    Element.Set_V1Speed(Block.V1Speed);
    Element.Set_V2Speed(Block.V2Speed);
    Element.Set_VRSpeed(Block.VRSpeed);
    // The range, not the stored field: the receiving side sees what the
    // aircraft can fly. Ranges past the 32-bit integers are written as their end.
    Element.Set_TotalNm(ClampToInt32(AircraftRange(Block)));
}

bool ReadAircraftListElement(const acf_xml::TXMLAircraftType& Element, int Number, TAircraftBlock& Block,
                             TAircraftListFault& Fault)
{
    const std::string name = Element.Get_Name();
    const std::string_view trimmed = TrimXmlBlanks(name);
    // The label only names the aircraft in a fault. An unnamed third element is called "#3".
    const std::string label = trimmed.empty() ? "#" + std::to_string(Number) : Shown(std::string(trimmed));
    // This fills every field of Fault and returns false, so each failing path can end with `return
    // fail(...)`.
    auto fail = [&](const char* Child) {
        Fault.Element = Child;
        Fault.Missing = !Element.HasChild(Child);
        Fault.Text = Element.ChildText(Child);
        Fault.Aircraft = label;
        return false;
    };

    // The block starts zeroed, so TotalNm and any field not read stay 0. Block itself is assigned
    // only after every element converts, so a failure leaves the caller's block as it was.
    TAircraftBlock b {};
    b.RecordMark = AircraftRecordMark;
    // At most 63 characters, so the field always ends in a zero.
    SetFixedString(b.Name, Utf8ToCp1252(name), true);
    // current always names the element whose getter is running, so the catch below can report
    // which one failed to convert.
    const char* current = "Name";
    try {
        // A name of blanks alone would give an entry nobody can tell apart;
        // what counts is the name as stored, not the text before it is cut.
        if (TrimText(FixedString(b.Name)).empty())
            return fail("Name");
        // The 16-bit fields keep the low 16 bits of what the file says.
        auto u16 = [](int32_t v) { return static_cast<uint16_t>(static_cast<uint32_t>(v)); };
        // A negative integer keeps its bits, so -1 becomes 4294967295. This matches what
        // WriteAircraftListElement writes for such values.
        auto u32 = [](int32_t v) { return static_cast<uint32_t>(v); };
        current = "MaxFuel";
        b.MaxFuel = u32(Element.Get_MaxFuel());
        current = "Cost";
        b.Cost = Element.Get_Cost();
        current = "IsHeavy";
        if (Element.Get_IsHeavy())
            b.Flags |= afIsHeavy;
        current = "WantsCopilot";
        if (Element.Get_WantsCopilot())
            b.Flags |= afWantsCopilot;
        current = "ClimbRate";
        // u16 cuts larger values: a ClimbRate of 70000 is stored as 4464, which is 70000 − 65536,
        // with no fault.
        b.ClimbRate = u16(Element.Get_ClimbRate());
        current = "ClimbFuel";
        b.ClimbFuel = u32(Element.Get_ClimbFuel());
        current = "ClimbSpeed";
        b.ClimbSpeed = u16(Element.Get_ClimbSpeed());
        current = "CruiseAlt";
        b.CruiseAlt = u32(Element.Get_CruiseAlt());
        current = "CruiseFuel";
        b.CruiseFuel = u32(Element.Get_CruiseFuel());
        current = "CruiseSpeed";
        b.CruiseSpeed = u32(Element.Get_CruiseSpeed());
        current = "DescentSpeed";
        b.DescentSpeed = u16(Element.Get_DescentSpeed());
        current = "DescentFuel";
        b.DescentFuel = u32(Element.Get_DescentFuel());
        current = "DescentRate";
        b.DescentRate = u16(Element.Get_DescentRate());
        current = "Reliability";
        b.Reliability = u16(Element.Get_Reliability());
        current = "CraftType";
        b.CraftType = u16(Element.Get_CraftType());
        current = "V1Speed";
        b.V1Speed = u16(Element.Get_V1Speed());
        current = "V2Speed";
        b.V2Speed = u16(Element.Get_V2Speed());
        current = "VRSpeed";
        b.VRSpeed = u16(Element.Get_VRSpeed());
    } catch (const EConvertError&) {
        // Only conversion failures are turned into a fault here. Any other exception leaves this
        // function.
        return fail(current);
    }
    Block = b;
    return true;
}

TAircraftListResult ReadAircraftList(std::string_view Text)
{
    TAircraftListResult result;
    std::unique_ptr<acf_xml::TAircraftsDocument> doc;
    try {
        // Only the parse error is caught. A document that parses but has another root is told
        // apart just below.
        doc = acf_xml::LoadAircraftsDocument(Text);
    } catch (const acf_xml::EAircraftsParseError& e) {
        result.Status = TAircraftListStatus::ParseError;
        result.Detail = e.what();
        return result;
    }
    if (!doc->IsAircraftList()) {
        result.Status = TAircraftListStatus::NotAList;
        return result;
    }
    std::vector<TAircraftBlock> blocks;
    // The count is bumped before each call, so elements are numbered from 1 in document order.
    int number = 0;
    for (const acf_xml::TXMLAircraftType& element : doc->Aircrafts().Items()) {
        TAircraftBlock block;
        // Reading stops at the first bad element. Blocks read before it are dropped, because
        // result.Aircraft is assigned only after the loop.
        if (!ReadAircraftListElement(element, ++number, block, result.Fault)) {
            result.Status = TAircraftListStatus::BadValue;
            return result;
        }
        blocks.push_back(block);
    }
    result.Aircraft = std::move(blocks);
    return result;
}

std::string AircraftListErrorText(const TAircraftListResult& Result, const std::string& FileName)
{
    switch (Result.Status) {
    case TAircraftListStatus::Ok:
        return {};
    case TAircraftListStatus::ParseError:
        // The carriage return splits the message box text into the file line and the parser's
        // message.
        return Format("Parse error in %s\r%s", {FileName, Result.Detail});
    case TAircraftListStatus::NotAList:
        return Format("%s is not an aircraft list.", {FileName});
    case TAircraftListStatus::BadValue: {
        const TAircraftListFault& f = Result.Fault;
        // A missing element reads as `Cost (missing)` and a bad one as `Cost="abc"`, with long
        // text cut by Shown.
        const std::string value = f.Missing ? f.Element + " (missing)" : f.Element + "=\"" + Shown(f.Text) + "\"";
        return Format("%s: bad value %s in aircraft %s.", {FileName, value, f.Aircraft});
    }
    }
    // This is reached only by a status value outside the enumerators, which yields no text.
    return {};
}

std::string AircraftListText(const std::vector<TAircraftBlock>& Blocks)
{
    auto doc = acf_xml::NewAircraftsDocument();
    // standalone is set before any Aircraft is added, so the declaration leads the saved text.
    doc->SetStandalone();
    acf_xml::TXMLAircraftsType list = doc->Aircrafts();
    for (const TAircraftBlock& block : Blocks)
        WriteAircraftListElement(block, list.Add());
    return doc->SaveToText();
}

int ReadAircraftListFile(const std::string& FileName, std::vector<TAircraftBlock>& Aircraft)
{
    // An aircraft takes under a kilobyte of the list.
    constexpr uint64_t kMaxAircraftListBytes = 16u << 20;
    std::string text;
    uint64_t size = 0;
    // A nonzero code means nothing was parsed. size is used only to tell the user how large a
    // refused file is.
    if (int rc = ReadWholeFile(FileName, text, kMaxAircraftListBytes, &size)) {
        if (rc == ERROR_FILE_TOO_LARGE)
            ShowMessageBox(FileTooLargeText(FileName, size), {}, MB_OK | MB_ICONERROR);
        else
            ShowOsErrorBox("Can't read from file: " + FileName, rc);
        return rc;
    }
    TAircraftListResult result = ReadAircraftList(text);
    if (result.Status != TAircraftListStatus::Ok) {
        ShowMessageBox(AircraftListErrorText(result, FileName), {}, MB_OK | MB_ICONERROR);
        // Parse errors, a foreign root and bad values all become -3 after their own message box.
        return -3;
    }
    // The caller's vector is replaced only here. On every failure it keeps what it held.
    Aircraft = std::move(result.Aircraft);
    return 0;
}

int WriteAircraftListFile(const std::string& FileName, const std::vector<TAircraftBlock>& Aircraft)
{
    // The whole text is built in memory first, so a conversion can never leave a half-written
    // file. Only the write itself can fail.
    const int rc = WriteFileAtomic(FileName, AircraftListText(Aircraft));
    if (rc != 0)
        ShowOsErrorBox("Can't write to file: " + FileName, rc);
    return rc;
}

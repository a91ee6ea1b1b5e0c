// The aircraft list document: an XML file that carries aircraft from one
// installation to another (the manager's export and import). The root
// Aircrafts holds one Aircraft element per aircraft, each with twenty child
// elements: the numbers of a TAircraftBlock, its two flags and the name.
//
//   <?xml version="1.0" standalone="yes"?>
//   <Aircrafts>
//     <Aircraft>
//       <Name>Cessna 172</Name>
//       <MaxFuel>56</MaxFuel>
//       ...
//       <TotalNm>672</TotalNm>
//     </Aircraft>
//   </Aircrafts>
//
// Numbers are 32-bit signed decimal integers (unsigned fields are written as
// their 32-bit pattern), flags are "true" or "false". TotalNm is written as
// the aircraft's range computed from its fuel and cruise figures and never
// read back. The file is UTF-8; the blocks hold Windows-1252 names.
//
// The element classes live in the namespace acf_xml: the plan document has an
// Aircraft element of its own with another element list.
#pragma once
#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/acftblock.h"

namespace acf_xml {

// Raised for text that is no well-formed XML document: the parser's message,
// with the line and column of the fault.
class EAircraftsParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One Aircraft element. Getters read the first child of their name and raise
// EConvertError (platform/numbers.h) when it is missing or its text is not a
// number (integers, blanks around allowed) or a truth value ("true", "false"
// in any case, or an integer: 0 false, any other true). Setters write the
// text of the first child of their name, appending it when missing, so that
// calling them in the order below writes the document's element order.
class TXMLAircraftType {
public:
    explicit TXMLAircraftType(pugi::xml_node Node = {}) : node_(Node) {}
    pugi::xml_node Node() const { return node_; }

#define KVX_ACF_INT(Name)                                           \
    int32_t Get_##Name() const { return GetInt(#Name); }            \
    void Set_##Name(int32_t Value) { SetInt(#Name, Value); }
#define KVX_ACF_BOOL(Name)                                          \
    bool Get_##Name() const { return GetBool(#Name); }              \
    void Set_##Name(bool Value) { SetBool(#Name, Value); }
    KVX_ACF_INT(MaxFuel)
    KVX_ACF_INT(Cost)
    KVX_ACF_BOOL(IsHeavy)
    KVX_ACF_BOOL(WantsCopilot)
    KVX_ACF_INT(ClimbRate)
    KVX_ACF_INT(ClimbFuel)
    KVX_ACF_INT(ClimbSpeed)
    KVX_ACF_INT(CruiseAlt)
    KVX_ACF_INT(CruiseFuel)
    KVX_ACF_INT(CruiseSpeed)
    KVX_ACF_INT(DescentSpeed)
    KVX_ACF_INT(DescentFuel)
    KVX_ACF_INT(DescentRate)
    KVX_ACF_INT(Reliability)
    KVX_ACF_INT(CraftType)
    KVX_ACF_INT(V1Speed)
    KVX_ACF_INT(V2Speed)
    KVX_ACF_INT(VRSpeed)
    KVX_ACF_INT(TotalNm)
#undef KVX_ACF_INT
#undef KVX_ACF_BOOL
    // The name as UTF-8; a missing child reads "".
    std::string Get_Name() const;
    void Set_Name(std::string_view Utf8);

    // True when a child of that name exists.
    bool HasChild(const char* Name) const { return static_cast<bool>(node_.child(Name)); }
    // The raw text of the first child of that name ("" when missing).
    std::string ChildText(const char* Name) const;

private:
    pugi::xml_node Child(const char* Name);
    int32_t GetInt(const char* Name) const;
    void SetInt(const char* Name, int32_t Value);
    bool GetBool(const char* Name) const;
    void SetBool(const char* Name, bool Value);

    pugi::xml_node node_;
};

// The root Aircrafts: its Aircraft children in document order (other
// children are ignored).
class TXMLAircraftsType {
public:
    explicit TXMLAircraftsType(pugi::xml_node Node = {}) : node_(Node) {}
    pugi::xml_node Node() const { return node_; }

    int Count() const;
    // Raises std::out_of_range outside 0..Count-1.
    TXMLAircraftType Get_Aircraft(int Index) const;
    // Every Aircraft in document order (one pass, for readers).
    std::vector<TXMLAircraftType> Items() const;
    // A new, empty Aircraft at the end.
    TXMLAircraftType Add();
    // A new Aircraft before the Index-th (Count appends); raises
    // std::out_of_range outside 0..Count.
    TXMLAircraftType Insert(int Index);

private:
    pugi::xml_node node_;
};

class TAircraftsDocument {
public:
    TAircraftsDocument() = default;
    TAircraftsDocument(const TAircraftsDocument&) = delete;
    TAircraftsDocument& operator=(const TAircraftsDocument&) = delete;

    // The document element bound as the list (an empty handle when the
    // document has none).
    TXMLAircraftsType Aircrafts() const { return TXMLAircraftsType(doc_.document_element()); }
    // True when the document element is Aircrafts.
    bool IsAircraftList() const;

    // Adds standalone="yes" to the declaration.
    void SetStandalone();
    // The file's text: the declaration, one element a line, nested elements
    // indented by two blanks, UTF-8 without a byte-order mark.
    std::string SaveToText() const;

    pugi::xml_document& Xml() { return doc_; }

private:
    pugi::xml_document doc_;
};

// A new document: the declaration with version "1.0" and the empty root.
std::unique_ptr<TAircraftsDocument> NewAircraftsDocument();
// Parses the text (UTF-8, or what its byte-order mark or declaration names);
// raises EAircraftsParseError for text that is not well-formed. The root is
// not checked here: see IsAircraftList.
std::unique_ptr<TAircraftsDocument> LoadAircraftsDocument(std::string_view Text);

} // namespace acf_xml

// ---- Blocks to and from the document ------------------------------------------

// Appends one Aircraft element holding the block, children in file order.
void WriteAircraftListElement(const TAircraftBlock& Block, acf_xml::TXMLAircraftType Element);

// A fault in an aircraft of a list: the element and its text, the aircraft
// by name (or by its number from 1 when it has none).
struct TAircraftListFault {
    std::string Element;
    std::string Text;  // as found; "" when the element is missing
    bool Missing = false;
    std::string Aircraft;
};

// The block an Aircraft element describes: all zero, record mark 2, the
// flags, the numbers (16-bit fields keep the low 16 bits of the integer),
// TotalNm 0, the name's first 63 characters in Windows-1252. False, with
// Fault filled, when an element is missing or does not convert, or the name
// is blank (aircraft are told apart by name).
bool ReadAircraftListElement(const acf_xml::TXMLAircraftType& Element, int Number, TAircraftBlock& Block,
                             TAircraftListFault& Fault);

enum class TAircraftListStatus {
    Ok,
    ParseError,  // not well-formed XML; Detail holds the parser's message
    NotAList,    // the root is not Aircrafts
    BadValue,    // Fault says where
};

struct TAircraftListResult {
    TAircraftListStatus Status = TAircraftListStatus::Ok;
    std::string Detail;
    TAircraftListFault Fault;
    std::vector<TAircraftBlock> Aircraft;  // every aircraft, in document order, only when Ok
};

// Reads a whole list. Any refusal leaves Aircraft empty: a list is taken
// whole or not at all.
TAircraftListResult ReadAircraftList(std::string_view Text);

// The user's text for a refusal of FileName; "" for Ok.
std::string AircraftListErrorText(const TAircraftListResult& Result, const std::string& FileName);

// The document text of an export of the blocks, in the order given.
std::string AircraftListText(const std::vector<TAircraftBlock>& Blocks);

// ---- Files ----------------------------------------------------------------------
// Both report their failures in a box and return 0, -3 (the file is not an
// aircraft list: ill-formed, another root, or a value that does not convert)
// or the Windows code of a failed read or write.

// Aircraft receives every aircraft of the file only on 0.
int ReadAircraftListFile(const std::string& FileName, std::vector<TAircraftBlock>& Aircraft);
// Written through a temporary file: a failed export leaves an old file whole.
int WriteAircraftListFile(const std::string& FileName, const std::vector<TAircraftBlock>& Aircraft);

// The plan document: element handles, the document's text form and the
// conversions between elements and the binary records.
#include "plan/kvx4_plan_model.h"

#include <cstddef>
#include <cstring>
#include <limits>

#include "core/kvxconst.h"
#include "plan/xmlchildren.h"
#include "plan/xmlstringwriter.h"
#include "platform/cp1252.h"
#include "platform/numbers.h"
#include "platform/records.h"

namespace {

constexpr double kTwoTo32 = 4294967296.0;

[[noreturn]] void RaiseNotAnInteger(const char* Name, const std::string& Text)
{
    throw EConvertError(std::string(Name) + ": '" + Text + "' is not a valid integer value");
}

// How a double field of the leg record is written.
enum class TScale { Position, Thousand, Million, Angle };

// Field is the byte offset of the double: the record is packed, so a
// member pointer would load a double from an address that need not be
// aligned for one; memcpy through the offset is always sound.
struct TLegValue {
    const char* Element;
    size_t Field;
    TScale Scale;
};

double GetField(const TLegRecord& Record, size_t Offset)
{
    double v;
    std::memcpy(&v, reinterpret_cast<const char*>(&Record) + Offset, sizeof v);
    return v;
}

void SetField(TLegRecord& Record, size_t Offset, double Value)
{
    std::memcpy(reinterpret_cast<char*>(&Record) + Offset, &Value, sizeof Value);
}

// The double fields in document order; wType comes before them and szId,
// szName sit between nFreq and wMagDev.
constexpr TLegValue kHeadValues[] = {
    {"nLatY", offsetof(TLegRecord, nLatY), TScale::Position},
    {"nLonX", offsetof(TLegRecord, nLonX), TScale::Position},
    {"nAlt", offsetof(TLegRecord, nAlt), TScale::Thousand},
    {"nFreq", offsetof(TLegRecord, nFreq), TScale::Million},
};
constexpr TLegValue kTailValues[] = {
    {"wMagDev", offsetof(TLegRecord, wMagDev), TScale::Angle},
    {"wApproach", offsetof(TLegRecord, wApproach), TScale::Angle},
    {"wRange", offsetof(TLegRecord, wRange), TScale::Thousand},
    {"wWindVel", offsetof(TLegRecord, wWindVel), TScale::Thousand},
    {"wWindHdg", offsetof(TLegRecord, wWindHdg), TScale::Angle},
    {"wHeading", offsetof(TLegRecord, wHeading), TScale::Angle},
    {"nDist", offsetof(TLegRecord, nDist), TScale::Thousand},
    {"nTdist", offsetof(TLegRecord, nTdist), TScale::Thousand},
    {"nEte", offsetof(TLegRecord, nEte), TScale::Thousand},
    {"nTete", offsetof(TLegRecord, nTete), TScale::Thousand},
    {"nFuel", offsetof(TLegRecord, nFuel), TScale::Thousand},
    {"nTFuel", offsetof(TLegRecord, nTFuel), TScale::Thousand},
    {"nCorrectedSpeed", offsetof(TLegRecord, nCorrectedSpeed), TScale::Thousand},
    {"wCorrectedHdg", offsetof(TLegRecord, wCorrectedHdg), TScale::Angle},
    {"nManualSpeed", offsetof(TLegRecord, nManualSpeed), TScale::Thousand},
    {"nOriginalAlt", offsetof(TLegRecord, nOriginalAlt), TScale::Thousand},
    {"nManualAlt", offsetof(TLegRecord, nManualAlt), TScale::Thousand},
    {"nEndLatY", offsetof(TLegRecord, nEndLatY), TScale::Position},
    {"nEndLonX", offsetof(TLegRecord, nEndLonX), TScale::Position},
};

int32_t Encode(double Value, TScale Scale)
{
    switch (Scale) {
    case TScale::Position: return DegreesToGlobeUnits(Value);
    case TScale::Thousand: return EncodeDocScaled(Value, 1000.0);
    case TScale::Million: return EncodeDocScaled(Value, 1'000'000.0);
    case TScale::Angle: break;
    }
    return EncodeDocAngle(Value);
}

double Decode(int32_t Value, TScale Scale)
{
    switch (Scale) {
    case TScale::Position: return static_cast<double>(GlobeUnitsToDegrees(Value));
    case TScale::Thousand: return Value / 1000.0;
    case TScale::Million: return Value / 1'000'000.0;
    case TScale::Angle: break;
    }
    return DecodeDocAngle(Value);
}

// The shared body of the Leg and airport readers and writers; Element is
// either kind (the children are the same).
class TLegFields : public TXMLLegFieldsType {
public:
    explicit TLegFields(const TXMLLegFieldsType& e) : TXMLLegFieldsType(e.Node()) {}

    TLegRecord Read() const
    {
        TLegRecord rec = MakeLegRecord(static_cast<uint16_t>(Get_wType()));
        for (const TLegValue& v : kHeadValues)
            SetField(rec, v.Field, Decode(GetInt(v.Element), v.Scale));
        SetFixedString(rec.szId, Utf8ToCp1252(Get_szId()), false);
        SetFixedString(rec.szName, Utf8ToCp1252(Get_szName()), false);
        for (const TLegValue& v : kTailValues)
            SetField(rec, v.Field, Decode(GetInt(v.Element), v.Scale));
        return rec;
    }

    void Write(const TLegRecord& Record, bool Airport)
    {
        Set_wType(Airport ? int32_t{kcAirport} : int32_t{Record.wType});
        for (const TLegValue& v : kHeadValues)
            SetInt(v.Element, Encode(GetField(Record, v.Field), v.Scale));
        Set_szId(Cp1252ToUtf8(LegIdent(Record)));
        Set_szName(Cp1252ToUtf8(LegName(Record)));
        for (const TLegValue& v : kTailValues) {
            const bool secondPosition =
                v.Field == offsetof(TLegRecord, nEndLatY) || v.Field == offsetof(TLegRecord, nEndLonX);
            SetInt(v.Element, Airport && secondPosition ? 0 : Encode(GetField(Record, v.Field), v.Scale));
        }
    }
};

} // namespace

// ---- Element handles --------------------------------------------------------

bool TXMLPlanNode::HasChildNodes() const
{
    for (pugi::xml_node n = node_.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element)
            return true;
    return false;
}

bool TXMLPlanNode::HasChild(const char* Name) const { return static_cast<bool>(node_.child(Name)); }

pugi::xml_node TXMLPlanNode::Child(const char* Name)
{
    pugi::xml_node n = node_.child(Name);
    return n ? n : node_.append_child(Name);
}

int32_t TXMLPlanNode::GetInt(const char* Name) const
{
    const std::string text = node_.child(Name).text().get();
    int32_t value = 0;
    if (text.empty() || !TryStrToInt(text, value))
        RaiseNotAnInteger(Name, text);
    return value;
}

void TXMLPlanNode::SetInt(const char* Name, int32_t Value) { Child(Name).text().set(Value); }

std::string TXMLPlanNode::GetText(const char* Name) const { return node_.child(Name).text().get(); }

void TXMLPlanNode::SetText(const char* Name, std::string_view Utf8)
{
    Child(Name).text().set(std::string(Utf8).c_str());
}

int32_t TXMLPlanType::Get_Value() const
{
    const std::string text = node_.attribute("value").value();
    int32_t value = 0;
    if (text.empty() || !TryStrToInt(text, value))
        RaiseNotAnInteger("PlanType", text);
    return value;
}

void TXMLPlanType::Set_Value(int32_t Value)
{
    pugi::xml_attribute a = node_.attribute("value");
    if (!a)
        a = node_.append_attribute("value");
    a.set_value(Value);
}

int TXMLLegsType::Count() const { return CountXmlChildren(node_, "Leg"); }

TXMLLegType TXMLLegsType::Get_Leg(int Index) const { return TXMLLegType(XmlChildAt(node_, "Leg", Index)); }

std::vector<TXMLLegType> TXMLLegsType::Items() const
{
    std::vector<TXMLLegType> items;
    for (pugi::xml_node leg : XmlChildren(node_, "Leg"))
        items.emplace_back(leg);
    return items;
}

TXMLLegType TXMLLegsType::Add() { return TXMLLegType(node_.append_child("Leg")); }

TXMLLegType TXMLLegsType::Insert(int Index) { return TXMLLegType(InsertXmlChild(node_, "Leg", Index)); }

// ---- The document -------------------------------------------------------------

std::string TKvxFlightPlanDocument::SaveToText() const
{
    TStringWriter writer;
    doc_.save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
    return Utf8ToCp1252(writer.out);
}

std::unique_ptr<TKvxFlightPlanDocument> NewKvxFlightPlan()
{
    auto doc = std::make_unique<TKvxFlightPlanDocument>();
    doc->Xml().append_child("KvxFlightPlan");
    return doc;
}

std::unique_ptr<TKvxFlightPlanDocument> LoadKvxFlightPlan(std::string_view Text)
{
    auto doc = std::make_unique<TKvxFlightPlanDocument>();
    const std::string utf8 = Cp1252ToUtf8(Text);
    // Whitespace is kept inside text elements (a name may be blanks, or end
    // in a carriage return) so that every text reads back as written; line
    // ends are not rewritten for the same reason.
    const unsigned options = (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single;
    const pugi::xml_parse_result parsed = doc->Xml().load_buffer(utf8.data(), utf8.size(), options, pugi::encoding_utf8);
    if (!parsed)
        throw EPlanDocumentError(std::string("XML error at offset ") + std::to_string(parsed.offset) + ": " +
                                 parsed.description());
    const pugi::xml_node root = doc->Xml().document_element();
    if (!root || std::strcmp(root.name(), "KvxFlightPlan") != 0)
        throw EPlanDocumentError("The document element is not KvxFlightPlan");
    return doc;
}

// ---- Conversions ----------------------------------------------------------------

int32_t EncodeDocAngle(double Degrees)
{
    // The low 32 bits of the rounded value: 270 degrees is 3/4 of 2^32, read
    // as a signed number -1/4 of it.
    const double product = Degrees / 360.0 * kTwoTo32;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(Round(product))));
}

double DecodeDocAngle(int32_t Value) { return Value * 360.0 / kTwoTo32; }

int32_t EncodeDocScaled(double Value, double Factor)
{
    const double product = Value * Factor;
    const int64_t n = Round(product);
    constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(n < lo ? lo : n > hi ? hi : n);
}

void WriteAirportElement(const TLegRecord& Record, TXMLAirportType Element)
{
    TLegFields(Element).Write(Record, true);
}

void WriteLegElement(const TLegRecord& Record, TXMLLegType Element) { TLegFields(Element).Write(Record, false); }

void WriteAircraftElement(const TAircraftBlock& Block, TXMLAircraftType Element)
{
    // Unsigned fields are written as their 32-bit pattern, so a value past
    // 2^31 comes back unchanged.
    Element.Set_MaxFuel(static_cast<int32_t>(Block.MaxFuel));
    Element.Set_Cost(Block.Cost);
    Element.Set_ClimbRate(Block.ClimbRate);
    Element.Set_ClimbFuel(static_cast<int32_t>(Block.ClimbFuel));
    Element.Set_ClimbSpeed(Block.ClimbSpeed);
    Element.Set_CruiseAlt(static_cast<int32_t>(Block.CruiseAlt));
    Element.Set_CruiseFuel(static_cast<int32_t>(Block.CruiseFuel));
    Element.Set_CruiseSpeed(static_cast<int32_t>(Block.CruiseSpeed));
    Element.Set_DescentSpeed(Block.DescentSpeed);
    Element.Set_DescentFuel(static_cast<int32_t>(Block.DescentFuel));
    Element.Set_DescentRate(Block.DescentRate);
    Element.Set_Reliability(Block.Reliability);
    Element.Set_Name(Cp1252ToUtf8(FixedString(Block.Name)));
    Element.Set_CraftType(Block.CraftType);
    Element.Set_V1Speed(Block.V1Speed);
    Element.Set_V2Speed(Block.V2Speed);
    Element.Set_VRSpeed(Block.VRSpeed);
    Element.Set_TotalNm(Block.TotalNm);
}

TLegRecord LegElementToRecord(const TXMLLegType& Element) { return TLegFields(Element).Read(); }

TLegRecord AirportElementToRecord(const TXMLAirportType& Element) { return TLegFields(Element).Read(); }

TAircraftBlock AircraftElementToBlock(const TXMLAircraftType& Element)
{
    TAircraftBlock b;
    std::memset(&b, 0, sizeof b);
    b.RecordMark = AircraftRecordMark;
    b.MaxFuel = static_cast<uint32_t>(Element.Get_MaxFuel());
    b.Cost = Element.Get_Cost();
    b.ClimbRate = static_cast<uint16_t>(Element.Get_ClimbRate());
    b.ClimbFuel = static_cast<uint32_t>(Element.Get_ClimbFuel());
    b.ClimbSpeed = static_cast<uint16_t>(Element.Get_ClimbSpeed());
    b.CruiseAlt = static_cast<uint32_t>(Element.Get_CruiseAlt());
    b.CruiseFuel = static_cast<uint32_t>(Element.Get_CruiseFuel());
    b.CruiseSpeed = static_cast<uint32_t>(Element.Get_CruiseSpeed());
    b.DescentSpeed = static_cast<uint16_t>(Element.Get_DescentSpeed());
    b.DescentFuel = static_cast<uint32_t>(Element.Get_DescentFuel());
    b.DescentRate = static_cast<uint16_t>(Element.Get_DescentRate());
    b.Reliability = static_cast<uint16_t>(Element.Get_Reliability());
    SetFixedString(b.Name, Utf8ToCp1252(Element.Get_Name()), false);
    b.CraftType = static_cast<uint16_t>(Element.Get_CraftType());
    b.V1Speed = static_cast<uint16_t>(Element.Get_V1Speed());
    b.V2Speed = static_cast<uint16_t>(Element.Get_V2Speed());
    b.VRSpeed = static_cast<uint16_t>(Element.Get_VRSpeed());
    b.TotalNm = static_cast<uint16_t>(Element.Get_TotalNm());
    return b;
}

// Own plan and track files: the plan document in a compressed container,
// read into a fresh copy and handed over whole, written safely.
#include "plan/planfile.h"

#include <cstring>
#include <memory>

#include "core/container.h"
#include "core/kvxconst.h"
#include "core/kvxutils.h"
#include "plan/kvx4_plan_model.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/streams.h"

namespace {

// The Windows code a stream error carries, or Fallback when it has none.
int StreamErrorCode(const EStreamError& Error, int Fallback)
{
    return Error.Code() != 0 ? Error.Code() : Fallback;
}

TPlanFileResult ReadPayload(const std::string& FileName, TContainerKind Kind, std::string& Text)
{
    TMemoryStream payload;
    try {
        if (int rc = ReadContainerFile(FileName, payload, Kind))
            return {rc, {}};
    } catch (const EStreamError& e) {
        return {StreamErrorCode(e, ERROR_READ_FAULT), e.what()};
    }
    Text.assign(payload.Data().begin(), payload.Data().end());
    return {};
}

TPlanFileResult WritePayload(const std::string& FileName, const std::string& Text, TContainerKind Kind)
{
    TMemoryStream payload(std::vector<uint8_t>(Text.begin(), Text.end()));
    try {
        return {WriteContainerFile(FileName, payload, Kind), {}};
    } catch (const EStreamError& e) {
        return {StreamErrorCode(e, ERROR_WRITE_FAULT), e.what()};
    }
}

// An optional airport element: its record when present with children, of
// kind 4 and readable; false otherwise (errors are the file's, not ours).
bool ReadOptionalAirport(TXMLKvxFlightPlanType& Root, const char* Name, TLegRecord& Record)
{
    if (!Root.HasChild(Name))
        return false;
    const TXMLAirportType element(Root.Node().child(Name));
    if (!element.HasChildNodes())
        return false;
    try {
        if (element.Get_wType() != kcAirport)
            return false;
        Record = AirportElementToRecord(element);
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

// Every Leg of Legs, in order; raises EConvertError on the first bad value.
void ReadLegs(TXMLKvxFlightPlanType& Root, std::vector<TLegRecord>& Legs)
{
    if (!Root.HasChild("Legs"))
        return;
    for (const TXMLLegType& leg : Root.Get_Legs().Items())
        Legs.push_back(LegElementToRecord(leg));
}

void ReadPlanDocument(TXMLKvxFlightPlanType Root, TPlanFileData& Data)
{
    // A number that is no altitude mode (a later version's, or a hand edit)
    // costs the file nothing but its mode.
    const int32_t mode = Root.Get_PlanType().Get_Value();
    Data.HasAltitudeMode = IsAltitudeMode(mode);
    Data.AltitudeMode = Data.HasAltitudeMode ? static_cast<TAltitudeMode>(mode) : amAircraft;

    if (Root.HasChild("Aircraft")) {
        try {
            Data.Aircraft = AircraftElementToBlock(Root.Get_Aircraft());
            Data.HasAircraft = true;
        } catch (const EConvertError&) {
            Data.HasAircraft = false;
        }
    }

    TLegRecord airport;
    if (ReadOptionalAirport(Root, "DepartureAirport", airport))
        Data.Legs.push_back(airport);
    ReadLegs(Root, Data.Legs);
    if (ReadOptionalAirport(Root, "DestinationAirport", airport))
        Data.Legs.push_back(airport);

    // A bad value in the alternate gives no alternate, with the record zeroed.
    if (ReadOptionalAirport(Root, "AlternateAirport", airport)) {
        Data.Alternate = airport;
        Data.HasAlternate = true;
    } else {
        std::memset(&Data.Alternate, 0, sizeof Data.Alternate);
        Data.HasAlternate = false;
    }
}

// Runs a document reader over the text; any fault of the document becomes
// pfInvalidFormat with its description.
template <typename Reader>
TPlanFileResult ParseWith(std::string_view Text, Reader&& Read)
{
    try {
        const std::unique_ptr<TKvxFlightPlanDocument> doc = LoadKvxFlightPlan(Text);
        Read(doc->KvxFlightPlan());
    } catch (const EPlanDocumentError& e) {
        return {pfInvalidFormat, e.what()};
    } catch (const EConvertError& e) {
        return {pfInvalidFormat, e.what()};
    }
    return {};
}

} // namespace

// ---- The document text ---------------------------------------------------------

std::string PlanDocumentText(const TPlanFileData& Data)
{
    const auto doc = NewKvxFlightPlan();
    TXMLKvxFlightPlanType root = doc->KvxFlightPlan();
    root.Get_PlanType().Set_Value(Data.AltitudeMode);
    WriteAircraftElement(Data.Aircraft, root.Get_Aircraft());
    if (Data.HasAlternate)
        WriteAirportElement(Data.Alternate, root.Get_AlternateAirport());

    // The first leg goes out as the departure and the last as the destination
    // when they are airports; every other leg goes into Legs.
    const size_t count = Data.Legs.size();
    size_t first = 0, end = count;
    if (count >= 1 && Data.Legs.front().wType == kcAirport) {
        WriteAirportElement(Data.Legs.front(), root.Get_DepartureAirport());
        first = 1;
    }
    if (count >= 2 && Data.Legs.back().wType == kcAirport) {
        WriteAirportElement(Data.Legs.back(), root.Get_DestinationAirport());
        end = count - 1;
    }
    if (first < end) {
        TXMLLegsType legs = root.Get_Legs();
        for (size_t i = first; i < end; ++i)
            WriteLegElement(Data.Legs[i], legs.Add());
    }
    return doc->SaveToText();
}

std::string TrackDocumentText(const std::vector<TLegRecord>& Legs)
{
    const auto doc = NewKvxFlightPlan();
    TXMLKvxFlightPlanType root = doc->KvxFlightPlan();
    root.Get_PlanType().Set_Value(0);
    TXMLLegsType legs = root.Get_Legs();
    for (const TLegRecord& leg : Legs)
        WriteLegElement(leg, legs.Add());
    return doc->SaveToText();
}

TPlanFileResult ParsePlanDocumentText(std::string_view Text, TPlanFileData& Data)
{
    TPlanFileData fresh;
    TPlanFileResult result = ParseWith(Text, [&](TXMLKvxFlightPlanType root) { ReadPlanDocument(root, fresh); });
    if (result.Ok())
        Data = std::move(fresh);
    return result;
}

TPlanFileResult ParseTrackDocumentText(std::string_view Text, std::vector<TLegRecord>& Legs)
{
    std::vector<TLegRecord> fresh;
    TPlanFileResult result = ParseWith(Text, [&](TXMLKvxFlightPlanType root) { ReadLegs(root, fresh); });
    if (result.Ok())
        Legs = std::move(fresh);
    return result;
}

// ---- Files ----------------------------------------------------------------------

TPlanFileResult ReadPlanFile(const std::string& FileName, TPlanFileData& Data)
{
    std::string text;
    if (TPlanFileResult r = ReadPayload(FileName, ckPlan, text); !r.Ok())
        return r;
    return ParsePlanDocumentText(text, Data);
}

TPlanFileResult ReadPlanFileText(const std::string& FileName, std::string& Text)
{
    return ReadPayload(FileName, ckPlan, Text);
}

TPlanFileResult WritePlanFile(const std::string& FileName, const TPlanFileData& Data)
{
    if (Data.Legs.empty())
        return {pfNoLegs, {}};
    return WritePayload(FileName, PlanDocumentText(Data), ckPlan);
}

TPlanFileResult ReadTrackFile(const std::string& FileName, std::vector<TLegRecord>& Legs)
{
    std::string text;
    if (TPlanFileResult r = ReadPayload(FileName, ckTrack, text); !r.Ok())
        return r;
    return ParseTrackDocumentText(text, Legs);
}

TPlanFileResult WriteTrackFile(const std::string& FileName, const std::vector<TLegRecord>& Legs)
{
    if (Legs.empty())
        return {pfNoLegs, {}};
    return WritePayload(FileName, TrackDocumentText(Legs), ckTrack);
}

// ---- Reporting ------------------------------------------------------------------

void ShowPlanFileOpenError(const std::string& FileName, const TPlanFileResult& Result)
{
    switch (Result.Code) {
    case 0:
        return;
    case pfDigestMismatch:
        ShowErrorBoxFmt("Can't open file: %s\rMD5 Hashsums don't match", {FileName});
        return;
    case pfInvalidFormat:
        ShowErrorBoxFmt("Can't open file: %s\rInvalid flight plan format", {FileName});
        return;
    case pfSeekPastEnd:
        ShowErrorBoxFmt("Can't open file: %s\rSeek past end of file", {FileName});
        return;
    default:
        ShowOsErrorBox(Format("Can't open file: %s", {FileName}), Result.Code);
        return;
    }
}

// ---- Which format a file is saved in -------------------------------------------

TPlanSaveKind SaveKindForOpenedFile(int OpenKind, TSimPlanFormat SimFormat)
{
    switch (OpenKind) {
    case pokOwnPlan:
        return pskOwnPlan;
    case pokSimPlan:
        switch (SimFormat) {
        case TSimPlanFormat::Fsx: return pskFsxPlan;
        case TSimPlanFormat::Fs2004: return pskFs2004Plan;
        case TSimPlanFormat::Unknown: break;
        }
        return pskNone;
    default:
        // Older binary plans are read only; "all files" opened nothing.
        return pskNone;
    }
}

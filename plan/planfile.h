// The planner's own plan files (.kvx4: a compressed container of kind ckPlan
// holding the plan document) and track files (kind ckTrack, legs only), read
// and written over a plain copy of what the plan object keeps, so the object
// plugs them in without the files knowing about it.
//
// Readers fill a fresh TPlanFileData and hand it over only when the whole
// file has checked out: a file that fails leaves the caller's data as it was.
// Writers save through the container's temporary file: a failed save leaves
// the old file and returns its error code, never 0.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/acftblock.h"
#include "plan/planrecs.h"

// What a plan file carries.
struct TPlanFileData {
    TAltitudeMode AltitudeMode = amAircraft;  // PlanType
    // Reading: false when PlanType holds a number that is no altitude mode
    // (AltitudeMode then stays aircraft): the legs still load, and the plan
    // keeps the mode it has. Writing: not looked at.
    bool HasAltitudeMode = true;
    // Reading: true when the file held a readable Aircraft element (the plan
    // keeps its own aircraft otherwise). Writing: the block is always written.
    bool HasAircraft = false;
    TAircraftBlock Aircraft{};
    // The alternate airport. Writing: written when HasAlternate. Reading: set
    // only for an AlternateAirport of kind 4 whose values all convert;
    // otherwise the record is all zero.
    bool HasAlternate = false;
    TLegRecord Alternate = MakeLegRecord(0);
    // Every leg in plan order (departure and destination airports included).
    std::vector<TLegRecord> Legs;
};

// Result codes besides 0 and the Windows codes of failed reads and writes.
enum : int {
    pfSeekPastEnd = -1,       // "Seek past end of file"
    pfInvalidFormat = -2,     // not a plan of this kind: head, stream, XML, root or values
    pfDigestMismatch = -3,    // "MD5 Hashsums don't match"
    pfNoLegs = -6,            // nothing to save; no file written
};

// Code 0 is success and nothing else is. Detail says what failed: the
// stream's own text for a file that could not be opened or written, the
// XML or conversion error for a document that does not read.
struct TPlanFileResult {
    int Code = 0;
    std::string Detail;

    bool Ok() const { return Code == 0; }
};

// ---- Plan files ---------------------------------------------------------------

// Reads an own plan file into Data. Codes: 0; those of ReadContainerFile
// (-2, -3, read errors); pfInvalidFormat when the payload is no XML, its
// root is not KvxFlightPlan, PlanType is missing or not a number, or a Leg
// holds a value that does not convert; the Windows code of a file that
// cannot be opened. On any failure Data is left as it was.
//
// Optional parts follow the file as far as they read: an Aircraft element
// with a bad value sets HasAircraft false; a departure or destination
// airport that is not of kind 4 or holds a bad value is left out; an
// alternate holding a bad value gives no alternate.
TPlanFileResult ReadPlanFile(const std::string& FileName, TPlanFileData& Data);

// The document text (Windows-1252) of an own plan file, for readers that
// want only part of the plan. Codes as ReadPlanFile's before the text is
// parsed; Text is written only on success.
TPlanFileResult ReadPlanFileText(const std::string& FileName, std::string& Text);

// Writes an own plan file (the save kinds 1 and 4). pfNoLegs when Data has
// no legs (nothing written); otherwise the code of the container write, with
// the old file left as it was on failure.
TPlanFileResult WritePlanFile(const std::string& FileName, const TPlanFileData& Data);

// ---- Track files ----------------------------------------------------------------

// Reads the legs of an own track file into Legs (replacing its content) for
// the caller to append. Codes as ReadPlanFile; PlanType and everything but
// Legs is not looked at. Legs is left as it was on failure.
TPlanFileResult ReadTrackFile(const std::string& FileName, std::vector<TLegRecord>& Legs);

// Writes a track file: PlanType 0 and every leg in Legs. pfNoLegs when there
// are none.
TPlanFileResult WriteTrackFile(const std::string& FileName, const std::vector<TLegRecord>& Legs);

// ---- The document text ---------------------------------------------------------
// The single-byte text the containers hold, for the file functions above
// and for tests.

// PlanType, Aircraft, AlternateAirport (when present), DepartureAirport
// (the first leg, when it is an airport), DestinationAirport (the last of
// two or more legs, when it is an airport), then Legs with every other leg
// in order (left out when there is none).
std::string PlanDocumentText(const TPlanFileData& Data);
std::string TrackDocumentText(const std::vector<TLegRecord>& Legs);
TPlanFileResult ParsePlanDocumentText(std::string_view Text, TPlanFileData& Data);
TPlanFileResult ParseTrackDocumentText(std::string_view Text, std::vector<TLegRecord>& Legs);

// ---- Reporting ------------------------------------------------------------------

// The boxes shown when an own plan file does not open: "Can't open file: %s"
// with the file name, then on the next line "MD5 Hashsums don't match"
// (-3), "Invalid flight plan format" (-2) or "Seek past end of file" (-1),
// as an error box; any other code in the system error box with the code.
void ShowPlanFileOpenError(const std::string& FileName, const TPlanFileResult& Result);

// ---- Which format a file is saved in -------------------------------------------
// The open and the save dialogs number their filters differently, so the
// index one gave means another format to the other: an index kept from the
// open dialog and repeated by the plain save command would write, say, an
// FS2004 plan over the FSX plan the user opened.

// Filter indexes of the open dialog (LoadFromFile kinds).
enum TPlanOpenKind : int { pokOwnPlan = 1, pokLegacyPlan = 2, pokSimPlan = 3, pokAllFiles = 4 };
// Filter indexes of the save dialog (SaveToFile kinds).
enum TPlanSaveKind : int { pskNone = 0, pskOwnPlan = 1, pskFsxPlan = 2, pskFs2004Plan = 3, pskAllFiles = 4 };
// Which simulator format a simulator plan was read as.
enum class TSimPlanFormat { Unknown, Fsx, Fs2004 };

// The save kind that writes a file back in the format it was opened in, for
// the plain save command; pskNone when this program does not write that
// format (older binary plans) or the format is not known (all files, a
// simulator plan of unknown format): the plain save must then ask for a name
// and a format as the save-as command does.
TPlanSaveKind SaveKindForOpenedFile(int OpenKind, TSimPlanFormat SimFormat = TSimPlanFormat::Unknown);

// The navigation-database loader and writer: a .kvx4 file into the navaid
// layers, the navaid index and the region list, and the loaded navaids
// back into a file (a chosen one or the start-up database).
//
// The loader checks the whole file before it creates anything: every
// section's offset and count, every record's kind and every sub-record
// count against the bytes actually there. A file that fails adds nothing,
// so layers, index and region list stay exactly as they were and several
// files can be loaded one after the other into the same layers.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

class TNavIndex;
class TGpsPresenter;
class TNdbPresenter;
class TVorPresenter;
class TAirportPresenter;
class TIlsPresenter;
class TFixPresenter;
class TMarkerPresenter;
class TApronPresenter;
class TTaxiPresenter;
class TCenterPresenter;

// The presenters of the navaid layers: each kind's objects live in its
// presenter's layer, one layer per kind. A kind without a presenter is
// neither loaded nor written.
struct TNavaidPresenters {
    TGpsPresenter* Gps = nullptr;
    TNdbPresenter* Ndb = nullptr;
    TVorPresenter* Vor = nullptr;
    TAirportPresenter* Airport = nullptr;
    TIlsPresenter* Ils = nullptr;
    TFixPresenter* Fix = nullptr;
    TMarkerPresenter* Marker = nullptr;
    TApronPresenter* Apron = nullptr;
    TTaxiPresenter* Taxi = nullptr;
    TCenterPresenter* Center = nullptr;
};

// Region texts of the loaded navaids, sorted, each once.
using TRegionList = std::set<std::string>;

// The loader's result for a file that is not a navigation database.
inline constexpr int NavDbInvalidFormat = -3;

// Runs every check of the loader on the file without creating anything:
// 0 when LoadNavDatabase would read it, else the loader's code after its
// message. Lets a caller keep what is loaded when no new file would load.
int CheckNavDatabase(const std::string& FileName);

// Starts mapping and checking the file on a thread of its own, so that the
// next LoadNavDatabase or CheckNavDatabase of the same file finds that work
// done; nothing is shown from the thread, the load shows its messages as
// always. The read ahead is used only while the file is unchanged (same
// file, size and times), else the load reads the file again. One file at a
// time: a new call drops the earlier read ahead, and so does the next load
// or check of any file.
void PrefetchNavDatabase(const std::string& FileName);
// Waits until a read ahead under way is done; its result stays for the load.
void WaitForNavDatabasePrefetch();
// Waits for a read ahead still under way and frees it unused.
void DropNavDatabasePrefetch();

// Reads the database into the presenters' layers inside one update bracket
// of the map and returns 0. Each layer gets its kind's objects; airports,
// NDB, VOR, ILS and GPS waypoints are then sorted (airports and ILS by
// ident, the others by ident followed by the decimal region code) and
// indexed, user waypoints indexed in file order; the region codes of NDB,
// VOR and GPS waypoints join Regions. Objects already in a layer take part
// in its sort, and index entries already there follow their objects.
//
// Failures add nothing:
//  - the file cannot be opened or mapped: the reader's Windows code, no message;
//  - an empty file, a section or record that runs past the end, a sub-record
//    count that does not fit: "Can't read from file: %s" with code 38 (end of
//    file), result 38;
//  - a header that is not a navigation database, a section that starts
//    inside the header or holds records of another kind: "Can't read from
//    file: %s" + "\r" + "Invalid database format", result NavDbInvalidFormat;
//  - no memory for the objects: code 8, with the same first message.
int LoadNavDatabase(const std::string& FileName, const TNavaidPresenters& Presenters, TNavIndex& NavIndex,
                    TRegionList& Regions);
int LoadNavDatabase(const std::string& FileName, TGpsPresenter* GpsPresenter, TNdbPresenter* NdbPresenter,
                    TVorPresenter* VorPresenter, TAirportPresenter* AirportPresenter, TIlsPresenter* IlsPresenter,
                    TFixPresenter* FixPresenter, TMarkerPresenter* MarkerPresenter, TApronPresenter* ApronPresenter,
                    TTaxiPresenter* TaxiPresenter, TCenterPresenter* CenterPresenter, TNavIndex& NavIndex,
                    TRegionList& Regions);

// The database file of the layers' navaids, minor version 1, sections in
// the order NDB, VOR, ILS, user waypoints, airports, markers, GPS
// waypoints, aprons, taxiways, control centres; each layer's objects of its
// kind in layer order. Every count in a record is set from what follows it.
std::vector<uint8_t> BuildNavDatabase(const TNavaidPresenters& Presenters);

// Writes BuildNavDatabase to a temporary file beside FileName and renames it
// over FileName when complete. Returns 0 or the Windows code after showing
// "Can't create file: %s" (the file cannot be made) or "Can't write to
// file: %s" with the system's text; a failed save leaves any old file as it was.
int SaveNavDatabase(const std::string& FileName, const TNavaidPresenters& Presenters);

// startup.kvx4 in the data folder.
std::string GetStartupDatabaseFileName();
// Saves the navaids as the start-up database: without a question when the
// file does not exist yet, otherwise only when the user answers Yes to
// "Save this database as startup?" / "(KVX) will automatical reload it on
// next run)". True when the file was written.
bool SaveStartupDatabase(const TNavaidPresenters& Presenters);

// The search for the ILS that serve the two ends of a runway, over a layer
// of ILS objects. The main window's runway read-outs, the current-navaid
// panel and the database window share it.
#pragma once
#include <cstdint>
#include <vector>

class TGlobeLayer;

// The ILS serving the ends of a runway: Latitude, Longitude (degrees) the
// runway's point, RangeFt how far from it an ILS may lie (feet), Heading
// the runway's true heading (degrees, 0..360).
//
// Every TIlsObject of the layer, in order, is tried (other objects are
// skipped): it must lie within half a degree of the point in latitude and
// in longitude (bounds included) and closer than RangeFt (great circle).
// Bearing is the course from the point towards the ILS. An ILS whose
// bearing and localizer course both lie less than 5 degrees from Heading
// serves this end; else one whose bearing and course both lie less than
// 0.85 degrees from the reciprocal heading serves the opposite end (an ILS
// is tried for the end whose heading is nearer its bearing). The index goes
// to HighIndex when the end's heading (Heading, or the reciprocal for the
// opposite end), taken in 0 up to 360, is 180 or more, else to LowIndex:
// the ends of a runway at 180 degrees go to HighIndex (180) and LowIndex
// (360, which is 0). A later match overwrites an earlier one. Both indexes
// are -1 when nothing is found. The result is the number of indexes found,
// 0 to 2.
int FindRunwayIls(const TGlobeLayer& Layer, int32_t& LowIndex, int32_t& HighIndex, long double Latitude,
                  long double Longitude, long double RangeFt, long double Heading);
// The same search over the ILS at Positions of the layer only, in the
// order given (ascending, so that the layer's order decides as above).
// Callers that search many runways pass the ILS near each one.
int FindRunwayIlsAmong(const TGlobeLayer& Layer, const std::vector<int32_t>& Positions, int32_t& LowIndex,
                       int32_t& HighIndex, long double Latitude, long double Longitude, long double RangeFt,
                       long double Heading);
// The same search by end instead of by heading: ThisEnd receives the ILS
// serving the end whose heading is Heading, OppositeEnd the one serving
// the other end. For callers that write each end with its own ILS.
int FindRunwayEndIlsAmong(const TGlobeLayer& Layer, const std::vector<int32_t>& Positions, int32_t& ThisEnd,
                          int32_t& OppositeEnd, long double Latitude, long double Longitude, long double RangeFt,
                          long double Heading);

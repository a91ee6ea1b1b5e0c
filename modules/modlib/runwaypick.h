// The runway picker of the modules whose formats start and end at a runway:
// a drop-down list of the runway ends of the airport at a position, each
// item carrying a copy of its runway record, and the dialog in which the
// user picks the departure and the arrival runway.
//
// A runway record describes the runway from its primary end; the picker
// offers both ends, the opposite one as a copy with the opposite number,
// heading and side (L and R exchanged). Both ends keep the record's
// position, the runway's centre.
#pragma once
#include <cstdint>

#include "core/navdbrec.h"
#include "platform/winmsg.h"

class QComboBox;

// Where the picker looks and what it offers; the two modules differ.
struct TRunwayPickRules {
    // The airport's distance by the haversine formula (gc_distance_course)
    // rather than by the law of cosines (gc_distance).
    bool Haversine = true;
    // Water runways (designator 4, "H") are offered too.
    bool OfferWater = false;
};

// The opposite end's number: number - 18 above 18, else number + 18.
int runway_opposite_number(int number);
// The opposite end's heading, a 16-bit fraction of a full turn: half a turn
// on, through degrees, cut to a whole fraction.
uint16_t runway_opposite_heading(uint16_t heading);

// Fills the list with the runway ends of the first airport of the host's
// list that lies within 0.3 degree of latitude and of longitude of the
// position and nearer than 5,000 m: for every runway the end as stored and
// its opposite end, as "9L" and "27R", and selects the first item. The list
// stays empty when no airport is that near.
void fill_runway_combo(HWND window, QComboBox* combo, double latitude, double longitude,
                       const TRunwayPickRules& rules);
// The record of the selected item; false when nothing is selected or the
// item carries no record.
bool selected_runway(QComboBox* combo, _tag_rwy_rec* runway);
// Drops the records the items carry.
void free_runway_combo(QComboBox* combo);

// The runway dialog: a "Setup runways" group with the departure list
// (filled for the plan's first leg) and the arrival list (for the last),
// captioned CaptionPrefix + first ident + " to " + last ident. OK insists on
// a runway in each list, saying "Could not get departure runway info" or
// "Could not get arrival runway info" otherwise and staying open. False when
// the user cancels.
struct TRunwayDialogSetup {
    int DialogId;
    int DepartureComboId;
    int ArrivalComboId;
    const char* CaptionPrefix;
    TRunwayPickRules Rules;
};
bool choose_runways(HWND window, const TRunwayDialogSetup& setup, _tag_rwy_rec* departure, _tag_rwy_rec* arrival);

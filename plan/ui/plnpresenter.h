// The flight plan on the map: TFlightPlanLayer (the layer the plan object
// lives in) and TFlightPlanPresenter, which draws the route as great-circle
// legs, the direct line from departure to destination, a dash-dot line to
// the alternate, and either waypoint squares with leg labels or, in
// plan-only mode, each waypoint's navaid symbol borrowed from the map's
// navaid presenters.
//
// Scales are metres of ground per inch of canvas (PlanMapScale).
#pragma once
#include <cstdint>
#include <string>

#include "map/maplayer.h"
#include "map/presenters.h"
#include "plan/planrecs.h"

class TFlightPlanObject;
class TGlobe3;
class TVorPresenter;
class TNdbPresenter;
class TFixPresenter;
class TGpsPresenter;
struct TScreenPoint;

// The plan's map layer; nothing of its own.
class TFlightPlanLayer : public TGlobeLayer {
public:
    using TGlobeLayer::TGlobeLayer;
};

// Metres of ground per inch of canvas from the map's globe units per inch
// (90,000 globe units a nautical mile of 1,852 m), rounded.
int32_t PlanMapScale(int32_t UnitsPerInch);

// The label of the leg from From to To, as drawn under From: both idents,
// then To's length (NM) and heading to fly (degrees) without decimals and
// a "*" for the degree sign: "KAAA/AAV - 90/45*"; the heading is
// NoFigureText when the plan's figures are not valid. UTF-8.
std::string PlanLegLabel(const TLegRecord& From, const TLegRecord& To, bool FiguresValid = true);
// The label drawn under waypoint Index of the plan (Index + 1 must be a leg).
std::string PlanLegLabel(const TFlightPlanObject& Plan, int Index);

class TFlightPlanPresenter : public TPolylinePresenter {
public:
    explicit TFlightPlanPresenter(TGlobeLayer* layer);
    const char* ClassName() const override { return "TFlightPlanPresenter"; }

    bool FlightPlanOnly() const { return flightPlanOnly_; }
    // Stores the switch and redraws the map when it changes.
    void SetFlightPlanOnly(bool Value);

    // The window's ident switch (its "Icao ID" view command), kept with the
    // other presenters' title switches. The route drawing does not read it:
    // leg labels follow the plan-only switch and the symbols' labels their
    // own presenters' title fonts, so changing it draws nothing new.
    bool ShowIdents() const { return showIdents_; }
    void SetShowIdents(bool Value) { showIdents_ = Value; }

    // The navaid presenters whose pens, fonts and sizes the waypoint symbols
    // borrow (not owned; the map frees them with their layers). A kind whose
    // presenter is missing draws no symbol.
    void SetVorPresenter(TVorPresenter* Presenter) { vor_ = Presenter; }
    void SetNdbPresenter(TNdbPresenter* Presenter) { ndb_ = Presenter; }
    void SetFixPresenter(TFixPresenter* Presenter) { fix_ = Presenter; }
    void SetGpsPresenter(TGpsPresenter* Presenter) { gps_ = Presenter; }

    // A TFlightPlanObject on a TGlobe3: the route, then waypoint squares and
    // leg labels, or the waypoint symbols in plan-only mode. Any other
    // object or map draws nothing.
    void Render(TGlobeObject& object) override;

private:
    void DrawSymbol(TGlobe3& Globe, const TLegRecord& Leg, const TScreenPoint& P, int32_t Scale);
    // The identifier (and frequency) under a symbol whose label reaches
    // Offset pixels below P, in the presenter's point-font colour, when its
    // title font is large enough to show.
    void DrawSymbolLabel(TGlobe3& Globe, const TPointPresenter& Owner, const TScreenPoint& P, int Offset,
                         int32_t Scale, const std::string& Ident, const std::string& Freq);

    bool flightPlanOnly_ = false;
    bool showIdents_ = true;
    TVorPresenter* vor_ = nullptr;
    TNdbPresenter* ndb_ = nullptr;
    TFixPresenter* fix_ = nullptr;
    TGpsPresenter* gps_ = nullptr;
};

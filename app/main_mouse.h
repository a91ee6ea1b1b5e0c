// TMainMapHost: what the map's mouse handling (app/mapmouse.h) asks of the
// main window, answered from the window's state. The window owns one.
#pragma once
#include <QMenu>

#include "app/main.h"
#include "app/mapmouse.h"

// What the mouse handling asks of the window. The window cannot be the host
// itself: its member Map and its MagVar() of another type clash with the
// interface's.
class TMainMapHost : public IMapMouseHost {
public:
    explicit TMainMapHost(TfrmKvxMain& Window) : w_(Window) {}

    TGlobe3& Map() override { return *w_.Map; }
    const TNavIndex& NavIndex() override { return *w_.FNavIndex; }
    TNavLayer* NavLayer(int Kind) override { return w_.NavLayer(Kind); }
    TGeoDataObject* MeasureLine() override { return w_.FMeasureLine; }
    int LatLonMode() override { return w_.FCoordinateFormat; }
    const TMagVar* MagVar() override { return w_.FMagVar.get(); }
    std::string GetCountryName(const std::string& Region) override { return w_.GetCountryName(Region); }
    void ShowMapCenter(int32_t Longitude, int32_t Latitude) override { w_.ShowMapCenter(Longitude, Latitude); }
    void RecordView() override { w_.RecordView(); }
    void ShowCurrentNavaid(TGlobeObject* Object) override { w_.ShowCurrentNavaid(Object); }
    void FillDpStarTree(TAirportObject* Airport) override { w_.FillDpStarTree(Airport); }
    void SetStatusPanel(int Index, const std::string& Text) override { w_.SetStatusPanel(Index, Text); }
    void PopupMapMenu(const QPoint& Global) override
    {
        if (w_.popMap)
            w_.popMap->popup(Global);
    }
    void ZoomInStep() override { w_.ZoomInStep(); }
    void ZoomOutStep() override { w_.ZoomOutStep(); }
    void StartDragToPlan(TGlobeObject* Object) override { w_.StartDragToPlan(Object); }
    bool ZoomWindowMode() override { return w_.FZoomWindowMode; }
    void SetZoomWindowMode(bool Value) override { w_.FZoomWindowMode = Value; }

private:
    TfrmKvxMain& w_;
};

// TPlanPrinter: the flight plan on paper as a pilot's log. Each page starts
// with the departure, the arrival and the aircraft, then the legs header with
// the plan's fuel and time; one ruled row per leg carries the computed values
// and leaves empty cells for the actual ones written in flight; a footer says
// when the log was made. Optional pages list the navaids closest to the
// departure, the destination and the alternate airport.
//
// Coordinates are printer pixels; fonts are sized in points, so the layout
// keeps its proportions at any printer resolution.
#pragma once
#include <QRect>
#include <QString>

#include <array>

#include "platform/winmsg.h"

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class TFlightPlanObject;
class TGlobeLayer;
class TMagVar;
struct TAircraftBlock;
struct TLegRecord;

class TPlanPrinter {
public:
    // The document title of every print.
    static constexpr const char* DocumentTitle = "KVX Flight Plan";
    // Nav layer slots of SetNavLayer.
    enum : int { NavLayerNdb = 1, NavLayerIls = 2, NavLayerVor = 3 };

    TPlanPrinter(const TFlightPlanObject& Plan, bool PrintNavs, bool PrintNumbers, const TMagVar* MagVar);
    virtual ~TPlanPrinter();

    // The layers searched for the closest navaids (not owned): 1 NDB, 2 ILS, 3 VOR.
    void SetNavLayer(TGlobeLayer* Layer, int Index);
    // The window asked for the aircraft block (WM_KVX_GET_AIRCRAFT).
    void SetOwnerWindow(HWND Window) { ownerWindow_ = Window; }
    // The whole plan on the printer as one document titled DocumentTitle.
    // False when the printer could not start the document (a PDF file that
    // cannot be written).
    bool Print(QPrinter& Printer);
    // The pages on Canvas, begun on Device; every page after the first is
    // started with Device.newPage(). Right and Bottom are the last usable
    // pixels.
    void PrintPages(QPainter& Canvas, QPagedPaintDevice& Device, int Left, int Bottom, int Right, int Top);
    // Pages the last print made.
    int PageCount() const { return pageNumber_; }

    // "hh:mm" of a time in minutes, both parts cut toward zero.
    static QString TimeText(double Minutes);

protected:
    // "Page n" centred at the page's foot; the height it takes + 10.
    virtual int DrawPageNumber(QPainter& Canvas, int Left, int Bottom, int Right);
    virtual void DrawPageHeader(QPainter& Canvas, const QString& DepartureName, const QString& ArrivalName, int Left,
                                int Top, int Right);
    virtual void DrawLegsHeader(QPainter& Canvas, int Left, int Right);
    // Where a text starts to sit centred between X1 and X2: negative when
    // it is wider than the cell.
    virtual int CenterOffset(int X1, int X2, QPainter& Canvas, const QString& Text);
    // The height of one leg row (Arial 12 bold).
    virtual int HeaderHeight(QPainter& Canvas);
    virtual void DrawLegRow(int Index, int Left, QPainter& Canvas, const QString& TimeText, const TLegRecord& Leg,
                            long double Remaining, int Bottom, int Right, int Top);

    const TFlightPlanObject& plan_;
    bool printNavs_;
    bool printNumbers_;
    const TMagVar* magVar_;
    int cursorY_ = 0;

private:
    enum TFontStyle { fsRegular, fsBold, fsBoldItalic };
    void SetCanvasFont(QPainter& Canvas, const char* Face, int Size, TFontStyle Style);
    void SetBrush(bool Solid, Qt::GlobalColor Color = Qt::white);
    int TextWidth(QPainter& Canvas, const QString& Text) const;
    int TextHeight(QPainter& Canvas, const QString& Text) const;
    // The text with its top left at (X, Y), on the brush when it is solid;
    // clipped to Clip when given.
    void TextOut(QPainter& Canvas, int X, int Y, const QString& Text, const QRect& Clip = QRect());
    void Line(QPainter& Canvas, int X1, int Y1, int X2, int Y2, Qt::PenStyle Style = Qt::SolidLine,
              Qt::GlobalColor Color = Qt::black);
    // Text, or NoFigureText when the plan's headings, times and fuel are not valid.
    QString Figure(const QString& Text) const;
    // The aircraft block the owner window answers with, or nullptr.
    const TAircraftBlock* OwnerAircraft() const;
    // The block whose craft type weighs the fuel: the owner's, else the plan's own.
    const TAircraftBlock& FuelAircraft() const;

    // The next page: its top is the cursor, its start pending.
    void NewPage();
    // With the legs header unless told otherwise; nothing when no start is pending.
    void PageStart(QPainter& Canvas, bool LegsHeader);
    void DrawNavaidHeader(QPainter& Canvas, const QString& Title);
    void DrawNavaidRows(QPainter& Canvas, const TLegRecord& Leg, const QString& Title);

    std::array<TGlobeLayer*, 4> navLayers_{};
    HWND ownerWindow_ = nullptr;
    QPagedPaintDevice* device_ = nullptr;
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    int limit_ = 0;
    int pageNumber_ = 0;
    bool pageStartPending_ = false;
    int navRowH_ = 0;
    QString departure_, arrival_;
    bool brushSolid_ = false;
    Qt::GlobalColor brushColor_ = Qt::white;
};

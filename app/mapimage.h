// The map view on paper and in pictures: printing the map page (and its
// preview page) with the window's printing flag held, exporting the map's
// off-screen picture as a BMP, JPEG, placeable WMF or PNG file, and copying
// it to the clipboard. The main window's commands call these; choosing the
// file, the printer and remembering folders stay with the window.
#pragma once
#include <cstdint>
#include <string>

#include <QImage>

class QPainter;
class QPrinter;
class QRect;
class TGlobe3;

// The export dialog's file types, numbered as its filter entries (1-based).
enum TMapImageType : int {
    mitBitmap = 1,
    mitJpeg = 2,
    mitMetafile = 3,
    mitPng = 4,
    mitAllFiles = 5,  // nothing is written
};

inline constexpr const char* MapImageFilter =
    "Bitmaps (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg|Metafiles (*.wmf)|*.wmf|"
    "Portable Network Graphics (*.png)|*.png|All files (*.*)|*.*";
inline constexpr const char* MapImageDefaultExt = "bmp";
// The job title of every map print.
inline constexpr const char* MapPrintTitle = "Korvex Map";
// JPEG files are written with this quality (baseline, 24-bit colour).
inline constexpr int MapJpegQuality = 90;

// ---- encoders: the whole file in memory; false when the picture cannot be
// encoded (an empty picture, or one too large for the format)
bool EncodeBitmapFile(const QImage& Image, std::string& Out);
bool EncodePngFile(const QImage& Image, std::string& Out);
// Baseline JPEG, 3 components (YCbCr), the given quality.
bool EncodeJpegFile(const QImage& Image, int Quality, std::string& Out);
// A placeable metafile whose picture is the image at (0, 0) in its own size,
// one logical unit a pixel, UnitsPerInch of them to the inch. Sides are
// limited to 32,767 pixels by the 16-bit coordinates of the format.
bool EncodePlaceableMetafile(const QImage& Image, std::string& Out, uint16_t UnitsPerInch = 96);

// Writes the picture as the file type (TMapImageType) to FileName, through a
// temporary file renamed over the target when complete, so a failed write
// leaves any existing file as it was. mitAllFiles writes nothing and
// succeeds. Returns a Windows error code (0 on success; ERROR_INVALID_PARAMETER
// for an unknown type, ERROR_INVALID_DATA for a picture the format cannot hold).
int SaveImageFile(const QImage& Image, const std::string& FileName, int FileType);

// Exports the map view: the map's canvas bitmap as last drawn, at its size.
// The caller stores the chosen folder only when this returns 0.
int SaveMapImage(TGlobe3& Map, const std::string& FileName, int FileType);

// Prints the map over a whole page: the job titled MapPrintTitle, Printing
// true while the map redraws and prints (and false again afterwards, also
// when printing throws).
void PrintMapPage(TGlobe3& Map, QPrinter& Printer, bool& Printing);

// Renders the map onto a preview page's canvas within Rect, holding Printing
// the same way; the map's result (false when rendering was aborted).
// PixelsPerInch is the resolution of the page the canvas stands for (the
// printer's, so texts keep their size on the page); 0 takes the canvas's own.
bool RenderMapPreviewPage(TGlobe3& Map, QPainter& Canvas, const QRect& Rect, bool& Printing, int PixelsPerInch = 0);

// Repaints the map and, when it has a picture, puts it on the clipboard as
// an image. Returns whether something was copied.
bool CopyMapToClipboard(TGlobe3& Map);

// The map view exported as a picture file, printed, or copied to the
// clipboard. BMP and PNG come from Qt's image writers, JPEG from libjpeg
// directly (so the quality and the baseline encoding are ours to set), and
// the placeable metafile from the small writer below. Every file goes
// through the safe writer: a failed export never harms an existing file.
#include "app/mapimage.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QRect>

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "map/ui/Globe3.h"
#include "platform/errors.h"
#include "platform/savefile.h"

namespace {

bool EncodeWithQt(const QImage& image, const char* format, std::string& out)
{
    if (image.isNull())
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        return false;
    out.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}

// ---------------------------------------------------------------------------
// JPEG

// libjpeg reports a fatal error by calling error_exit, whose default ends
// the process; ours jumps back to the encoder instead.
struct TJpegError {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
};

[[noreturn]] void JpegErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<TJpegError*>(info->err)->Jump, 1);
}

void JpegNoMessage(j_common_ptr) {}

// Compresses rows of 8-bit R, G, B samples. Only plain C objects live in
// this frame, so the long jump of an error skips no destructor. *Buffer is
// malloc'ed by libjpeg (also after a failure) and freed by the caller.
bool CompressRgbRows(const uint8_t* rows, size_t stride, int width, int height, int quality, unsigned char** buffer,
                     unsigned long* size)
{
    jpeg_compress_struct info;
    TJpegError error;
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = JpegErrorExit;
    error.Manager.output_message = JpegNoMessage;
    if (setjmp(error.Jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);  // baseline, YCbCr, Huffman tables of the standard
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rows + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// ---------------------------------------------------------------------------
// Placeable metafile
//
// All values little-endian. The file is:
//
//   placeable header, 22 bytes
//     uint32 Key         0x9AC6CDD7
//     uint16 Handle      0
//     int16  Left, Top, Right, Bottom   the picture's box in logical units
//     uint16 Inch        logical units to the inch
//     uint32 Reserved    0
//     uint16 Checksum    XOR of the ten 16-bit words before it
//   metafile header, 9 words
//     uint16 Type        1 (in memory; players do not care)
//     uint16 HeaderSize  9 (words)
//     uint16 Version     0x0300
//     uint32 Size        words of the metafile, this header included
//     uint16 Objects     0 (no pens, brushes or fonts are created)
//     uint32 MaxRecord   words of the largest record
//     uint16 Members     0
//   records, each: uint32 size in words (these 6 bytes included),
//   uint16 function, parameters in reverse order of the call's arguments
//     SETWINDOWORG  0x020B  int16 y, x                   (0, 0)
//     SETWINDOWEXT  0x020C  int16 height, width          the picture's size
//     STRETCHDIB    0x0F43  uint32 raster operation      SRCCOPY 0x00CC0020
//                           uint16 colour usage          DIB_RGB_COLORS 0
//                           int16  source height, width, y, x
//                           int16  destination height, width, y, x
//                           a packed DIB: BITMAPINFOHEADER (40 bytes),
//                           no colour table for 24 bits, then the rows
//                           bottom-up, B G R, each padded to 4 bytes
//     EOF           0x0000  (no parameters)

constexpr uint32_t PlaceableKey = 0x9AC6CDD7;
constexpr uint16_t META_SETWINDOWORG = 0x020B;
constexpr uint16_t META_SETWINDOWEXT = 0x020C;
constexpr uint16_t META_STRETCHDIB = 0x0F43;
constexpr uint16_t META_EOF = 0x0000;
constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr uint32_t BitmapInfoHeaderSize = 40;
constexpr int MaxMetafileSide = 32767;

void Put16(std::string& out, uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void Put32(std::string& out, uint32_t v)
{
    Put16(out, static_cast<uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

} // namespace

bool EncodeBitmapFile(const QImage& Image, std::string& Out)
{
    return EncodeWithQt(Image, "BMP", Out);
}

bool EncodePngFile(const QImage& Image, std::string& Out)
{
    return EncodeWithQt(Image, "PNG", Out);
}

bool EncodeJpegFile(const QImage& Image, int Quality, std::string& Out)
{
    if (Image.isNull())
        return false;
    const QImage rgb = Image.convertToFormat(QImage::Format_RGB888);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool done = CompressRgbRows(rgb.constBits(), static_cast<size_t>(rgb.bytesPerLine()), rgb.width(),
                                      rgb.height(), Quality, &buffer, &size);
    if (done)
        Out.assign(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return done;
}

bool EncodePlaceableMetafile(const QImage& Image, std::string& Out, uint16_t UnitsPerInch)
{
    const int width = Image.width();
    const int height = Image.height();
    if (Image.isNull() || width > MaxMetafileSide || height > MaxMetafileSide || UnitsPerInch == 0)
        return false;
    const QImage bgr = Image.convertToFormat(QImage::Format_BGR888);
    const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    const size_t bitsBytes = rowBytes * static_cast<size_t>(height);
    const size_t dibBytes = BitmapInfoHeaderSize + bitsBytes;  // even: rows are whole dwords
    const size_t stretchWords = 14 + dibBytes / 2;
    const size_t totalWords = 9 + 5 + 5 + stretchWords + 3;

    std::string out;
    out.reserve(22 + totalWords * 2);

    // Placeable header with its checksum over the first ten words.
    Put32(out, PlaceableKey);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint16_t>(width));
    Put16(out, static_cast<uint16_t>(height));
    Put16(out, UnitsPerInch);
    Put32(out, 0);
    uint16_t checksum = 0;
    for (size_t i = 0; i < 20; i += 2)
        checksum ^= static_cast<uint16_t>(static_cast<uint8_t>(out[i]) | static_cast<uint8_t>(out[i + 1]) << 8);
    Put16(out, checksum);

    Put16(out, 1);
    Put16(out, 9);
    Put16(out, 0x0300);
    Put32(out, static_cast<uint32_t>(totalWords));
    Put16(out, 0);
    Put32(out, static_cast<uint32_t>(stretchWords));
    Put16(out, 0);

    Put32(out, 5);
    Put16(out, META_SETWINDOWORG);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, 5);
    Put16(out, META_SETWINDOWEXT);
    Put16(out, static_cast<uint16_t>(height));
    Put16(out, static_cast<uint16_t>(width));

    Put32(out, static_cast<uint32_t>(stretchWords));
    Put16(out, META_STRETCHDIB);
    Put32(out, SRCCOPY);
    Put16(out, 0);
    for (int i = 0; i < 2; ++i) {  // source, then destination: height, width, y, x
        Put16(out, static_cast<uint16_t>(height));
        Put16(out, static_cast<uint16_t>(width));
        Put16(out, 0);
        Put16(out, 0);
    }
    // BITMAPINFOHEADER: a positive height makes the rows bottom-up.
    Put32(out, BitmapInfoHeaderSize);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);   // planes
    Put16(out, 24);  // bits per pixel
    Put32(out, 0);   // BI_RGB
    Put32(out, static_cast<uint32_t>(bitsBytes));
    const uint32_t pixelsPerMeter = static_cast<uint32_t>(UnitsPerInch / 0.0254 + 0.5);
    Put32(out, pixelsPerMeter);
    Put32(out, pixelsPerMeter);
    Put32(out, 0);  // colours used
    Put32(out, 0);  // colours important
    const size_t pixelBytes = static_cast<size_t>(width) * 3;
    for (int y = height - 1; y >= 0; --y) {
        out.append(reinterpret_cast<const char*>(bgr.constScanLine(y)), pixelBytes);
        out.append(rowBytes - pixelBytes, '\0');
    }

    Put32(out, 3);
    Put16(out, META_EOF);

    Out = std::move(out);
    return true;
}

int SaveImageFile(const QImage& Image, const std::string& FileName, int FileType)
{
    std::string bytes;
    bool encoded = false;
    switch (FileType) {
    case mitBitmap:
        encoded = EncodeBitmapFile(Image, bytes);
        break;
    case mitJpeg:
        encoded = EncodeJpegFile(Image, MapJpegQuality, bytes);
        break;
    case mitMetafile:
        encoded = EncodePlaceableMetafile(Image, bytes);
        break;
    case mitPng:
        encoded = EncodePngFile(Image, bytes);
        break;
    case mitAllFiles:
        return ERROR_SUCCESS;
    default:
        return ERROR_INVALID_PARAMETER;
    }
    if (!encoded)
        return ERROR_INVALID_DATA;
    return WriteFileAtomic(FileName, bytes);
}

int SaveMapImage(TGlobe3& Map, const std::string& FileName, int FileType)
{
    return SaveImageFile(Map.GetCanvasBitmap(), FileName, FileType);
}

namespace {

// Holds the window's printing flag for one rendering, whatever way it ends.
// A rendering asked for while another runs (pending paints are let through)
// leaves the flag as the outer one needs it.
class TPrintingScope {
public:
    explicit TPrintingScope(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~TPrintingScope() { flag_ = previous_; }
    TPrintingScope(const TPrintingScope&) = delete;
    TPrintingScope& operator=(const TPrintingScope&) = delete;

private:
    bool& flag_;
    bool previous_;
};

} // namespace

void PrintMapPage(TGlobe3& Map, QPrinter& Printer, bool& Printing)
{
    TPrintingScope scope(Printing);
    Printer.setDocName(QString::fromLatin1(MapPrintTitle));
    Map.Redraw();
    Map.PrintPage(Printer);
}

bool RenderMapPreviewPage(TGlobe3& Map, QPainter& Canvas, const QRect& Rect, bool& Printing, int PixelsPerInch)
{
    TPrintingScope scope(Printing);
    // The map draws at the painter's origin; the page puts it at Rect.
    Canvas.save();
    Canvas.translate(Rect.topLeft());
    bool done = false;
    try {
        done = Map.RenderToCanvasAt(Canvas, Rect.width(), Rect.height(), PixelsPerInch);
    } catch (...) {
        Canvas.restore();
        throw;
    }
    Canvas.restore();
    return done;
}

bool CopyMapToClipboard(TGlobe3& Map)
{
    Map.repaint();
    const QImage& bitmap = Map.GetCanvasBitmap();
    if (bitmap.isNull())
        return false;
    QGuiApplication::clipboard()->setImage(bitmap);
    return true;
}

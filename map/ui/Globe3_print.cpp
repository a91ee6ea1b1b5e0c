// TGlobe3: rendering onto other paint devices (print preview, printers).
//
// The canvas draws into a QPicture at the target's resolution; the picture
// is then played onto the target's painter, which places it (a printer
// context's viewport origin becomes the painter's translation). The view
// and the cached bitmap are the same afterwards.
#include "map/ui/Globe3.h"

#include <QPainter>
#include <QPicture>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <exception>

#include "platform/dialogs.h"

bool TGlobe3::RenderOnto(QPaintDevice& device, int width, int height, int pixelsPerInch)
{
    TGlobeCanvas& canvas = GetCanvas();
    TPrjModel* model = GetProjectionModel();
    const long double scale = model->ScaleFactor();
    const int32_t xOrigin = model->XOrigin, yOrigin = model->YOrigin;
    const int screenWidth = canvas.Width(), screenHeight = canvas.Height(), screenPpi = canvas.PixelsPerInch();

    std::exception_ptr failure;
    printing_ = true;
    printAborted_ = false;
    BeginBusy();
    try {
        // The same part of the world fills the target: origin and scale grow
        // with the size; texts sized in pixels grow with the resolution.
        canvas.SetSize(width, height, pixelsPerInch);
        canvas.SetDevice(&device);
        rendering_ = true;
        RenderLayers();
        if (!printAborted_)
            RenderAnimated();
    } catch (...) {
        failure = std::current_exception();
    }
    rendering_ = false;
    canvas.SetDevice(nullptr);
    // Back to the window: exactly the view it had, not one rescaled twice.
    canvas.SetSize(screenWidth, screenHeight, screenPpi);
    model->XOrigin = xOrigin;
    model->YOrigin = yOrigin;
    if (model->ScaleFactor() != scale)
        model->SetScaleFactor(scale);
    SetScaleChanged();
    SetViewExtentSize(RoundToInt32(screenWidth / scale), RoundToInt32(screenHeight / scale));
    printing_ = false;
    EndBusy();
    UpdateScrollBars();
    if (failure)
        std::rethrow_exception(failure);
    return !printAborted_;
}

bool TGlobe3::RenderToCanvas(QPainter& painter, int, int, int width, int height)
{
    return RenderToCanvasAt(painter, width, height, 0);
}

bool TGlobe3::RenderToCanvasAt(QPainter& painter, int width, int height, int pixelsPerInch)
{
    QPaintDevice* target = painter.device();
    if (!target || width <= 0 || height <= 0)
        return false;
    // A page is rendered while pending paints run (ProcessPendingMessages):
    // a paint that asks for another page meanwhile gets none, as the
    // canvas is lent to the first.
    if (printing_)
        return false;
    QPicture picture;
    const bool done = RenderOnto(picture, width, height, pixelsPerInch > 0 ? pixelsPerInch : target->logicalDpiX());
    // A picture played onto a device scales itself from its own resolution
    // to the device's; the canvas already drew at the device's.
    painter.save();
    painter.scale(static_cast<qreal>(picture.logicalDpiX()) / target->logicalDpiX(),
                  static_cast<qreal>(picture.logicalDpiY()) / target->logicalDpiY());
    painter.drawPicture(0, 0, picture);
    painter.restore();
    return done;
}

void TGlobe3::PrintTo(QPrinter& printer, int x, int y, int width, int height)
{
    QPainter painter;
    // Beginning a painter on the printer starts the job; ending it ends the job.
    if (!painter.begin(&printer))
        return;
    painter.translate(x, y);
    std::exception_ptr failure;
    try {
        RenderToCanvas(painter, 0, 0, width, height);
    } catch (...) {
        failure = std::current_exception();
    }
    if (printAborted_)
        printer.abort();
    painter.end();
    if (failure)
        std::rethrow_exception(failure);
}

void TGlobe3::PrintPage(QPrinter& printer)
{
    PrintTo(printer, 0, 0, printer.width(), printer.height());
}

void TGlobe3::PrintRect(QPrinter& printer, const QRect& rect)
{
    printer.setDocName("TGlobe3 Print");
    PrintTo(printer, rect.left(), rect.top(), rect.width(), rect.height());
}

int TGlobe3::PrintPreview(QPrinter& printer)
{
    QPrintPreviewDialog dialog(&printer, this);
    // The same page for the preview and, from the dialog's print button, the printer.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) {
        QPainter painter(target);
        RenderToCanvas(painter, 0, 0, target->width(), target->height());
    });
    return RunModal(dialog);
}

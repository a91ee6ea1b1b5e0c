// The print preview window.
#include "plan/ui/prevfrm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>
#include <string>

#include "core/kvxutils.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "platform/numbers.h"

namespace {

constexpr double ZoomFactors[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2, 3, 4, 6, 8};
const char* const ZoomItems[] = {"25%", "50%", "75%", "100%", "125%", "150%", "200%", "300%", "400%", "600%", "800%"};

// Screen pixels for a length of printer pixels at the zoom; none without a
// printer resolution.
int ScreenPixels(int ScreenDpi, double Zoom, int PrinterPixels, int PrinterDpi)
{
    if (PrinterDpi <= 0)
        return 0;
    return static_cast<int>(std::trunc(ScreenDpi * Zoom * PrinterPixels / PrinterDpi));
}

} // namespace

TPreviewPaintBox::TPreviewPaintBox(TfrmPrintPreview& Form, QWidget* parent)
    : QWidget(parent), form_(Form)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void TPreviewPaintBox::paintEvent(QPaintEvent*)
{
    // Until a page of the new size is drawn, the old one stands in, scaled.
    const QImage& page = form_.pageImage_;
    if (page.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), page);
}

TfrmPrintPreview::TfrmPrintPreview(QPrinter& Printer, QWidget* parent)
    : QDialog(parent), printer_(Printer)
{
    setObjectName(QStringLiteral("frmPrintPreview"));
    setWindowTitle(QStringLiteral("Print Preview"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(800, 600);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PrintToolbar = new QToolBar(QStringLiteral("Print Toolbar"), this);
    PrintToolbar->setObjectName(QStringLiteral("PrintToolbar"));
    PrintToolbar->setMovable(false);
    PrintToolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto addAction = [this](const char* Name, const char* Caption, const char* Hint) {
        QAction* a = PrintToolbar->addAction(QString::fromUtf8(Caption));
        a->setObjectName(QString::fromLatin1(Name));
        a->setToolTip(QString::fromUtf8(Hint));
        a->setStatusTip(QString::fromUtf8(Hint));
        return a;
    };
    mPrint = addAction("mPrint", "&Print", "Print document");
    mPrintSetup = addAction("mPrintSetup", "Print &Setup", "Setup Printer");
    auto* zoomLabel = new QLabel(QStringLiteral(" Zoom "), PrintToolbar);
    PrintToolbar->addWidget(zoomLabel);
    ZoomBox = new QComboBox(PrintToolbar);
    ZoomBox->setObjectName(QStringLiteral("ZoomBox"));
    ZoomBox->setFixedWidth(142);
    for (const char* item : ZoomItems)
        ZoomBox->addItem(QString::fromLatin1(item));
    ZoomBox->setCurrentIndex(-1);
    PrintToolbar->addWidget(ZoomBox);
    mExit = addAction("mExit", "Close", "Close");
    layout->addWidget(PrintToolbar);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(false);
    ContainPanel = new QWidget;
    ContainPanel->setObjectName(QStringLiteral("ContainPanel"));
    ContainPanel->setBackgroundRole(QPalette::Base);
    ContainPanel->setAutoFillBackground(true);
    PagePanel = new QFrame(ContainPanel);
    PagePanel->setObjectName(QStringLiteral("PagePanel"));
    PagePanel->setFrameShape(QFrame::Box);
    PagePanel->setLineWidth(1);
    PagePanel->setBackgroundRole(QPalette::Base);
    PagePanel->setAutoFillBackground(true);
    PB1 = new TPreviewPaintBox(*this, PagePanel);
    PB1->setObjectName(QStringLiteral("PB1"));
    ScrollBox1->setWidget(ContainPanel);
    ScrollBox1->viewport()->installEventFilter(this);
    layout->addWidget(ScrollBox1, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(StatusBar);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusBar->addWidget(StatusPanels[i], i == 2 ? 1 : 0);
    }
    layout->addWidget(StatusBar);

    connect(mPrint, &QAction::triggered, this, &TfrmPrintPreview::btnPrintClick);
    connect(mPrintSetup, &QAction::triggered, this, &TfrmPrintPreview::PrintSetupButtonClick);
    connect(mExit, &QAction::triggered, this, &TfrmPrintPreview::CloseButClick);
    connect(ZoomBox, &QComboBox::currentIndexChanged, this, &TfrmPrintPreview::ScrollBox1Resize);

    // FormCreate.
    setWindowState(Qt::WindowMaximized);
    ReadPrinterMetrics();
}

TfrmPrintPreview::~TfrmPrintPreview() = default;

double TfrmPrintPreview::ZoomFactor(int Index)
{
    if (Index < 0 || Index >= static_cast<int>(std::size(ZoomFactors)))
        return 1.0;
    return ZoomFactors[Index];
}

void TfrmPrintPreview::ReadPrinterMetrics()
{
    const int resolution = printer_.resolution();
    PrinterWidth = printer_.width();
    PrinterHeight = printer_.height();
    PrinterDpiX = printer_.logicalDpiX();
    PrinterDpiY = printer_.logicalDpiY();
    const QPageLayout page = printer_.pageLayout();
    const QRect paper = page.fullRectPixels(resolution);
    const QRect printable = page.paintRectPixels(resolution);
    PhysicalWidth = paper.width();
    PhysicalHeight = paper.height();
    PhysicalOffsetX = printable.left() - paper.left();
    PhysicalOffsetY = printable.top() - paper.top();
}

void TfrmPrintPreview::ScrollBox1Resize()
{
    if (ZoomBox->currentIndex() < 0) {
        // Selecting runs this handler again, with the index set.
        ZoomBox->setCurrentIndex(0);
        return;
    }
    Zoom = ZoomFactor(ZoomBox->currentIndex());
    // The panel shows the whole paper, as PBPaint maps it, so the page keeps
    // the paper's proportions and the printable area sits where it prints.
    const int screenDpi = logicalDpiX();
    const int pageH = ScreenPixels(screenDpi, Zoom, PhysicalHeight, PrinterDpiY);
    const int pageW = ScreenPixels(screenDpi, Zoom, PhysicalWidth, PrinterDpiX);
    const QSize client = ScrollBox1->viewport()->size();
    const int containH = std::max(pageH + 20, client.height() - 1);
    const int containW = std::max(pageW + 20, client.width() - 1);
    ContainPanel->resize(containW, containH);
    const int top = pageH + 20 < containH ? containH / 2 - pageH / 2 : 10;
    const int left = pageW + 20 < containW ? containW / 2 - pageW / 2 : 10;
    PagePanel->setGeometry(left, top, pageW, pageH);
    PB1->setGeometry(PagePanel->contentsRect());
    StatusPanels[0]->setText(QString::fromStdString(Format("%1.0n", {Zoom * 100})) + QStringLiteral("%"));
    InvalidatePage();
}

void TfrmPrintPreview::PBPaint(QPainter& Canvas)
{
    const QPaintDevice* device = Canvas.device();
    if (PhysicalWidth <= 0 || PhysicalHeight <= 0 || !device || device->width() <= 0 || device->height() <= 0)
        return;
    // Printer pixels of the whole paper onto the device. A world transform,
    // not the window and viewport: pictures the owner plays onto the canvas
    // may set those of their own, but combine their transforms with this one.
    Canvas.scale(static_cast<qreal>(device->width()) / PhysicalWidth,
                 static_cast<qreal>(device->height()) / PhysicalHeight);
    if (!OnDrawPage)
        return;
    // No exception may leave the drawing: the owner's fault is shown once
    // it is over.
    std::string fault;
    ownerBusy_ = true;
    try {
        OnDrawPage(*this, Canvas, QRect(PhysicalOffsetX, PhysicalOffsetY, PrinterWidth, PrinterHeight));
    } catch (const std::exception& e) {
        fault = e.what();
    }
    ownerBusy_ = false;
    if (!fault.empty())
        QTimer::singleShot(0, this, [fault] { ShowMessageBox(fault, {}, MB_OK | MB_ICONERROR); });
}

void TfrmPrintPreview::InvalidatePage()
{
    if (renderPosted_)
        return;
    renderPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            renderPosted_ = false;
            RenderPage();
        },
        Qt::QueuedConnection);
}

void TfrmPrintPreview::RenderPage()
{
    // The owner may let pending events run while it draws or prints; a
    // page asked for then would find it busy (a map draws for one device at
    // a time), so it waits for the drawing under way.
    if (ownerBusy_) {
        renderPending_ = true;
        return;
    }
    renderPending_ = false;
    QImage page(PB1->size(), QImage::Format_RGB32);
    if (!page.isNull()) {
        // The paint box's resolution, so a picture played onto the page
        // scales as it would onto the box itself.
        page.setDotsPerMeterX(qRound(PB1->logicalDpiX() / 0.0254));
        page.setDotsPerMeterY(qRound(PB1->logicalDpiY() / 0.0254));
        page.fill(Qt::white);
        QPainter painter(&page);
        PBPaint(painter);
    }
    pageImage_ = std::move(page);
    PB1->update();
    // The layout or the page changed while the owner drew: draw it again.
    if (renderPending_)
        InvalidatePage();
}

void TfrmPrintPreview::ShowPage(int Index)
{
    PageIndex = Index;
    StatusPanels[1]->setText(QStringLiteral("Page %1 of %2").arg(Index + 1).arg(1));
    InvalidatePage();
}

void TfrmPrintPreview::PrintSetupButtonClick()
{
    QPageSetupDialog dialog(&printer_, this);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    ReadPrinterMetrics();
    ScrollBox1Resize();
}

void TfrmPrintPreview::btnPrintClick()
{
    if (!OnPrint)
        return;
    QPrintDialog dialog(&printer_, this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    repaint();
    ReadPrinterMetrics();
    ownerBusy_ = true;
    try {
        OnPrint(*this);
    } catch (...) {
        ownerBusy_ = false;
        throw;
    }
    ownerBusy_ = false;
    // A page asked for while the owner printed is drawn now.
    if (renderPending_)
        InvalidatePage();
}

void TfrmPrintPreview::CloseButClick()
{
    reject();
}

void TfrmPrintPreview::GridButClick()
{
    InvalidatePage();
}

void TfrmPrintPreview::FormShow()
{
    ScrollBox1Resize();
    ShowPage(0);
}

void TfrmPrintPreview::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

bool TfrmPrintPreview::event(QEvent* Event)
{
    // The hints of the tool bar while the window is shown.
    if (Event->type() == QEvent::StatusTip) {
        StatusPanels[2]->setText(static_cast<QStatusTipEvent*>(Event)->tip());
        return true;
    }
    return QDialog::event(Event);
}

bool TfrmPrintPreview::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == ScrollBox1->viewport() && Event->type() == QEvent::Resize)
        ScrollBox1Resize();
    return QDialog::eventFilter(Watched, Event);
}

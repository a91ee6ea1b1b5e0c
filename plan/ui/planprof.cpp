// The vertical profile window.
#include "plan/ui/planprof.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "core/kvxconst.h"
#include "plan/plnobj.h"
#include "plan/ui/XGraph.h"
#include "plan/ui/colorpicker.h"
#include "platform/cp1252.h"
#include "platform/dialogs.h"
#include "platform/inifiles.h"
#include "platform/numbers.h"
#include "platform/streams.h"

namespace {

// Left, Top, Width, Height (int32 each) and the window state (0 normal,
// 1 minimised, 2 maximised).
constexpr int PlacementSize = 17;

QString Ident(const TLegRecord& Leg) { return QString::fromStdString(Cp1252ToUtf8(LegIdent(Leg))); }

} // namespace

QString ProfilePointLabel(const TLegRecord& Leg)
{
    const int64_t feet = Round(Leg.nAlt);
    if (Leg.nAlt >= 18000)
        return Ident(Leg) + QStringLiteral(" @ FL") + QString::number(feet / 100);
    return Ident(Leg) + QStringLiteral(" @ ") + QString::number(feet);
}

QString ProfileHeader(const TLegRecord& First, const TLegRecord& Last)
{
    return (Ident(First) + QStringLiteral(" to ") + Ident(Last)).left(16);
}

TfrmProfile::TfrmProfile(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QString::fromLatin1(Section));
    setWindowTitle(QStringLiteral("Flight Plan Profile"));
    resize(829, 568);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    BarManager = new QToolBar(this);
    BarManager->setObjectName(QStringLiteral("BarManager"));
    BarManager->setMovable(false);
    BarManager->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnOk = BarManager->addAction(QStringLiteral("Close"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setToolTip(QStringLiteral("Close"));
    btnPrint = BarManager->addAction(QStringLiteral("Print"));
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setToolTip(QStringLiteral("Print graph"));
    mnuColor = new TColorPicker(BarManager);
    mnuColor->setObjectName(QStringLiteral("mnuColor"));
    mnuColor->setToolTip(QStringLiteral("Color"));
    BarManager->addWidget(mnuColor);
    cmbGraphKind = new QComboBox(BarManager);
    cmbGraphKind->setObjectName(QStringLiteral("cmbGraphKind"));
    cmbGraphKind->setEditable(false);
    cmbGraphKind->setFixedWidth(100);
    cmbGraphKind->addItems({QStringLiteral("Lines"), QStringLiteral("Bars"), QStringLiteral("Stacked Bars"),
                            QStringLiteral("Marks"), QStringLiteral("Lines w. Marks"),
                            QStringLiteral("Bars w. Average")});
    cmbGraphKind->setCurrentIndex(0);
    BarManager->addWidget(cmbGraphKind);
    layout->addWidget(BarManager);

    Chart = new TXGraph(this);
    Chart->setObjectName(QStringLiteral("Chart"));
    Chart->ShowLegend = false;
    Chart->LegendWidth = 6;
    Chart->ThickLineWidth = 2;
    // 21, 12 and 9 pixels high on a 96-dpi screen.
    Chart->HeaderFont = {QStringLiteral("Arial"), 16, clNavy};
    Chart->AxisFont = {QStringLiteral("Arial"), 9, clNavy};
    Chart->LegendFont = {QStringLiteral("Arial"), 7, clNavy};
    layout->addWidget(Chart, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    StatusPanel = new QLabel(StatusBar);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel0"));
    StatusBar->addWidget(StatusPanel, 1);
    layout->addWidget(StatusBar);

    connect(btnOk, &QAction::triggered, this, &TfrmProfile::btnOkClick);
    connect(btnPrint, &QAction::triggered, this, &TfrmProfile::btnPrintClick);
    connect(mnuColor, &TColorPicker::ColorChanged, this, &TfrmProfile::mnuColorClick);
    // A choice by the user; setting the index from the settings runs no handler.
    connect(cmbGraphKind, &QComboBox::activated, this, &TfrmProfile::cmbGraphKindChange);
}

TfrmProfile::~TfrmProfile()
{
    FormDestroy();
}

void TfrmProfile::LoadPlan(const TFlightPlanObject& Plan, TCustomIniFile& Store, QColorDialog*)
{
    store_ = &Store;

    TMemoryStream placement;
    if (Store.ReadBinaryStream(Section, KeyPlacement, placement) == PlacementSize) {
        int32_t rect[4];
        std::memcpy(rect, placement.Memory(), sizeof rect);
        const uint8_t state = placement.Memory()[16];
        setGeometry(rect[0], rect[1], std::max(rect[2], 1), std::max(rect[3], 1));
        // A window that was closed minimised opens as it was before.
        setWindowState(state == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
    }
    mnuColor->SetColor(static_cast<TColor>(Store.ReadInteger(Section, KeyChartColor, static_cast<int32_t>(clBlue))));
    cmbGraphKind->setCurrentIndex(std::clamp(Store.ReadInteger(Section, KeyGraphKind, 0), 0, cmbGraphKind->count() - 1));

    Chart->SetSchemeColor(1, 1, mnuColor->Color());
    Chart->ClearData();
    Chart->ThickLineWidth = 1;
    Chart->ResizeGraph();
    const int count = Plan.LegCount();
    if (count > 0)
        Chart->SetHeader(ProfileHeader(*Plan.GetLeg(0), *Plan.GetLeg(count - 1)));
    // The graph holds 500 points; a longer plan shows its first 500.
    for (int i = 0; i < count && i < XGraphMaxPoints; ++i) {
        const TLegRecord& leg = *Plan.GetLeg(i);
        Chart->SetValue(1, i + 1, leg.nAlt);
        Chart->SetXLegend(i + 1, ProfilePointLabel(leg));
    }
    StatusPanel->setText(QStringLiteral("Legs count: %1").arg(count));
    Chart->AutoScale();
    // The scaling ends the graph at the last point above 0 ft; a destination
    // at sea level is a point of the profile all the same.
    if (Chart->Data().PointCount < std::min(count, XGraphMaxPoints))
        Chart->SetPointCount(count);
    cmbGraphKindChange();
}

void TfrmProfile::FormDestroy()
{
    if (!store_)
        return;
    store_->EraseSection(Section);
    const QRect r = geometry();
    const int32_t rect[4] = {r.x(), r.y(), r.width(), r.height()};
    const uint8_t state = isMaximized() ? 2 : isMinimized() ? 1 : 0;
    TMemoryStream placement;
    placement.WriteBuffer(rect, sizeof rect);
    placement.WriteBuffer(&state, 1);
    placement.SetPosition(0);
    store_->WriteBinaryStream(Section, KeyPlacement, placement);
    store_->WriteInteger(Section, KeyChartColor, static_cast<int32_t>(mnuColor->Color()));
    store_->WriteInteger(Section, KeyGraphKind, cmbGraphKind->currentIndex());
}

void TfrmProfile::FormResize()
{
    Chart->ResizeGraph();
}

void TfrmProfile::mnuColorClick()
{
    Chart->SetSchemeColor(1, 1, mnuColor->Color());
    Chart->ResizeGraph();
}

void TfrmProfile::btnPrintClick()
{
    if (!printDialog_ || !printDialog_->printer())
        return;
    if (RunModal(*printDialog_) == QDialog::Accepted)
        Chart->PrintGraph(*printDialog_->printer());
}

void TfrmProfile::btnOkClick()
{
    reject();
}

void TfrmProfile::cmbGraphKindChange()
{
    switch (cmbGraphKind->currentIndex()) {
    case 1:
        Chart->ShowBars();
        break;
    case 2:
        Chart->ShowStackedBars();
        break;
    case 3:
        Chart->ShowMarks();
        break;
    case 4:
        Chart->ShowLinesWithMarks();
        break;
    case 5:
        Chart->ShowBarsWithAverage();
        break;
    default:
        Chart->ShowLines();
        break;
    }
}

void TfrmProfile::resizeEvent(QResizeEvent* Event)
{
    QDialog::resizeEvent(Event);
    FormResize();
}

void TfrmProfile::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_F1 && Event->modifiers() == Qt::NoModifier && OnHelp) {
        OnHelp(HelpContext);
        return;
    }
    QDialog::keyPressEvent(Event);
}

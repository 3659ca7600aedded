// The Facior tab's construction, its live display (ZuvKey, face, chart) and
// its ZuvKey key fields.

#include "controlpanel/suites/facior/FaciorSuiteWidget.h"

#include "controlpanel/ZuvionControlPanel.h"
#include "controlpanel/suites/charts/EnhancedRealTimeChart.h"
#include "controlpanel/suites/facior/FaciorStaticAnimation.h"
#include "controlpanel/suites/zuvkey/ZuvAction.h"
#include "controlpanel/suites/zuvkey/ZuvMappingModel.h"
#include "foundation/MillisecondClock.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>

// The resources live in a static library: register them before first use.
static void initFaciorResources() {
    Q_INIT_RESOURCE(facior);
}

namespace Zuvion {

namespace {

using Form = Ui::ZuvionControlPanelClass;

// Trace levels: the base of each trace and how far a detection moves it.
constexpr double BLINK_BASE = 70, BLINK_ON = 73;
constexpr double WINK_BASE = 60, WINK_LEFT = 57, WINK_RIGHT = 63;
constexpr double GAZE_BASE = 50, GAZE_LEFT = 47, GAZE_RIGHT = 53;
constexpr double SMILE_BASE = 29, CLENCH_BASE = 22, BROW_BASE = 43, FURROW_BASE = 36;
constexpr double SMIRK_BASE = 11, LAUGH_BASE = 1;
constexpr double TRACE_MAX = 75;

// A power 0..1 as the 0..4 a trace moves by.
double traceStep(float power) {
    return static_cast<double>(power) * 100.0 / 25.0;
}

// The "Non-Vital" marks: each lies on its expression's sensitivity slider,
// centred on the slider's row, so the mark names the row it sits on. It sits
// over the right-hand part of the groove, or over the left-hand part while
// the slider's handle is in the right half, so that it never hides the
// handle.
struct OverlayPlace {
    int expression;
    QSlider* Form::*slider;
};
constexpr int OVERLAY_WIDTH = 60, OVERLAY_HEIGHT = 20;
// From the mark's left edge to the slider's right end, and from the
// slider's left end to the mark's left edge on the other side.
constexpr int OVERLAY_FROM_SLIDER_END = 78;
constexpr int OVERLAY_FROM_SLIDER_START = 18;

void placeOverlay(QLabel* mark, const QSlider* slider) {
    const QRect row = slider->geometry();
    const bool handleRight =
        slider->value() - slider->minimum() > (slider->maximum() - slider->minimum()) / 2;
    const int left =
        handleRight ? row.x() + OVERLAY_FROM_SLIDER_START : row.x() + row.width() - OVERLAY_FROM_SLIDER_END;
    mark->setGeometry(left, row.y() + (row.height() - OVERLAY_HEIGHT) / 2, OVERLAY_WIDTH, OVERLAY_HEIGHT);
}
constexpr OverlayPlace OVERLAY_PLACES[] = {
    {ZE_FACIOR_BLINK, &Form::facior_blink_sensitivity_slider},
    {ZE_FACIOR_WINK_LEFT, &Form::facior_wink_left_sensitivity_slider},
    {ZE_FACIOR_WINK_RIGHT, &Form::facior_wink_right_sensitivity_slider},
    {ZE_FACIOR_HORIEYE, &Form::facior_horiEye_sensitivity_slider},
    {ZE_FACIOR_EYEBROW, &Form::facior_eyebrow_sensitivity_slider},
    {ZE_FACIOR_FURROW, &Form::facior_furrow_sensitivity_slider},
    {ZE_FACIOR_SMILE, &Form::facior_smile_sensitivity_slider},
    {ZE_FACIOR_CLENCH, &Form::facior_clench_sensitivity_slider},
    {ZE_FACIOR_SMIRK_LEFT, &Form::facior_lsmirk_sensitivity_slider},
    {ZE_FACIOR_SMIRK_RIGHT, &Form::facior_rsmirk_sensitivity_slider},
    {ZE_FACIOR_LAUGH, &Form::facior_laugh_sensitivity_slider},
};
const char* const NON_VITAL_TIP =
    "This detection has been marked as Non-Vital in Control Panel's Optimization settings (available from "
    "the Tool menu).  Results from this detection are undefined and should be ignored.";

// The key field of each ZuvKey action type that has one.
struct KeyField {
    int actionType;
    QLineEdit* Form::*field;
};
constexpr KeyField KEY_FIELDS[] = {
    {ZuvKey::ZuvAction::Blink, &Form::BlinkLineEdit},
    {ZuvKey::ZuvAction::WinkLeft, &Form::LeftWinkLineEdit},
    {ZuvKey::ZuvAction::WinkRight, &Form::RightWinkLineEdit},
    {ZuvKey::ZuvAction::Eyebrows, &Form::RaiseBrowLineEdit},
    {ZuvKey::ZuvAction::LookLeft, &Form::HoriEyeLineEdit},
    {ZuvKey::ZuvAction::LookRight, &Form::HoriEyeLineEdit},
    {ZuvKey::ZuvAction::Smile, &Form::SmileLineEdit},
    {ZuvKey::ZuvAction::Clench, &Form::ClenchLineEdit},
};
// The order in which a new state whitens the fields.
constexpr QLineEdit* Form::*FIELDS_IN_RESET_ORDER[] = {
    &Form::BlinkLineEdit,  &Form::SmileLineEdit,   &Form::LeftWinkLineEdit,  &Form::RightWinkLineEdit,
    &Form::ClenchLineEdit, &Form::HoriEyeLineEdit, &Form::RaiseBrowLineEdit,
};
// The fields whose joined texts switch the live face's upper part.
constexpr QLineEdit* Form::*HIDDEN_WORD_FIELDS[] = {
    &Form::HoriEyeLineEdit,   &Form::BlinkLineEdit,     &Form::LeftWinkLineEdit,
    &Form::RightWinkLineEdit, &Form::RaiseBrowLineEdit,
};
const char* const HIDDEN_WORD = "qorax";

void setStyleIfOther(QLineEdit* field, const QString& style) {
    // A style sheet is costly to apply; a state comes 32 times a second.
    if (field->styleSheet() != style)
        field->setStyleSheet(style);
}

} // namespace

const QColor FaciorSuiteWidget::TRACE_COLOUR(116, 111, 71);
const char* const FaciorSuiteWidget::KEY_FIELD_FIRED = "QLineEdit{background-color:#ff6600;}";
const char* const FaciorSuiteWidget::KEY_FIELD_NORMAL = "QLineEdit{background-color:#ffffff;}";

FaciorSuiteWidget::FaciorSuiteWidget(Ui::ZuvionControlPanelClass* form, ZuvionControlPanel* mainWindow,
                                     QObject* parent)
    : QObject(parent), ui(form), mainWindow(mainWindow), clock(mainWindow->clock()) {
    initFaciorResources();
    chart = new EnhancedRealTimeChart(this, ui->faciorPlot, QStringLiteral("Facior Chart"), false,
                                      TRACE_COUNT, 0, CHART_SPAN_SECONDS);
    animation = std::make_unique<FaciorStaticAnimation>(ui);
    lastState.reset(ZS_Create());
    setupChart();
    initTrainingPage();
    connectControls();

    plotTimer = new QTimer(this);
    connect(plotTimer, &QTimer::timeout, this, &FaciorSuiteWidget::repaintFaciorPlot);
    plotTimer->start(PLOT_INTERVAL_MS);
    plotClock = clock.nowMs();

    createNonVitalOverlays();
    ui->faciorPlot->hide();
    ui->facior_trianingTab->hide();
}

FaciorSuiteWidget::~FaciorSuiteWidget() {
    for (const QPointer<QLabel>& overlay : qAsConst(nonVitalOverlays))
        delete overlay.data();
}

void FaciorSuiteWidget::setupChart() {
    QwtPlot* plot = ui->faciorPlot;
    plot->setAxisScale(QwtPlot::yLeft, 0, TRACE_MAX);
    plot->enableAxis(QwtPlot::yLeft, false);
    plot->enableAxis(QwtPlot::xBottom, false);
    plot->setCanvasBackground(Qt::white);
    // The tab widget's style sheet makes the page's widgets transparent, the
    // canvas too; a sheet of its own keeps the chart on white.
    plot->canvas()->setStyleSheet(QStringLiteral("background-color: white;"));
    plot->replot();
    for (int i = 0; i < TRACE_COUNT; ++i) {
        chart->setPenColor(i, TRACE_COLOUR, TRACE_WIDTH);
        chart->setCurveStyle(i, QwtPlotCurve::Steps);
    }
}

void FaciorSuiteWidget::connectControls() {
    connect(mainWindow, &ZuvionControlPanel::faciorSensitivitySliderToggled, this,
            &FaciorSuiteWidget::onFacorSliderActivated);
    connect(ui->faciorTrainingSelect_comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FaciorSuiteWidget::onCurrentIndexChanged);
    connect(ui->faciorStartTrainingButton, &QPushButton::clicked, this,
            &FaciorSuiteWidget::onStartTrainingButtonClicked);
    connect(ui->faciorClearTrainingButton, &QPushButton::clicked, this,
            &FaciorSuiteWidget::onClearTrainingButtonClicked);
    connect(ui->faciorAbortTrainingButton, &QPushButton::clicked, this,
            &FaciorSuiteWidget::onAbortTrainingButtonClicked);
    connect(ui->universalSigRadioBtn, &QRadioButton::toggled, this,
            &FaciorSuiteWidget::onUniversalSigRadioBtnToggled);
    connect(ui->trainedSigRadioBtn, &QRadioButton::toggled, this,
            &FaciorSuiteWidget::onTrainedSigRadioBtnToggled);
}

void FaciorSuiteWidget::createNonVitalOverlays() {
    for (const OverlayPlace& place : OVERLAY_PLACES) {
        // Beside its slider, so that it shows and hides with the slider's page.
        QSlider* slider = ui->*place.slider;
        auto* label = new QLabel(slider->parentWidget());
        placeOverlay(label, slider);
        connect(slider, &QSlider::valueChanged, label, [label, slider] { placeOverlay(label, slider); });
        label->setText(tr("Non-Vital"));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        label->setAutoFillBackground(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, QColor("white"));
        label->setPalette(palette);
        // The application's style sheet leaves the palette's fill unpainted;
        // a sheet of the label's own paints it.
        label->setStyleSheet(QStringLiteral("QLabel { background-color: white; }"));
        label->setFrameStyle(QFrame::Panel | QFrame::Plain);
        label->setToolTip(tr(NON_VITAL_TIP));
        label->hide();
        nonVitalOverlays.insert(place.expression, label);
    }
}

QLabel* FaciorSuiteWidget::nonVitalOverlay(int expression) const {
    return nonVitalOverlays.value(expression);
}

void FaciorSuiteWidget::placeNonVitalMark(int expression) {
    for (const OverlayPlace& place : OVERLAY_PLACES) {
        if (place.expression == expression && nonVitalOverlays.value(expression))
            placeOverlay(nonVitalOverlays.value(expression), ui->*place.slider);
    }
}

int FaciorSuiteWidget::selectedUser() const {
    return mainWindow->selectedHeadset();
}

int64_t FaciorSuiteWidget::elapsedMs(int64_t mark) const {
    return clock.nowMs() - mark;
}

void FaciorSuiteWidget::resetLastZuvState() {
    ZS_Init(lastState.get());
}

// ---- live display ----

QVector<double> FaciorSuiteWidget::traceValues(const ZuvState& state) {
    const int upper = ZS_FaciorGetUpperFaceAction(&state);
    const int lower = ZS_FaciorGetLowerFaceAction(&state);
    const double p = traceStep(ZS_FaciorGetUpperFaceActionPower(&state));
    const double q = traceStep(ZS_FaciorGetLowerFaceActionPower(&state));
    const auto moved = [](double base, bool on, double step) { return on ? base + step : base; };
    double wink = WINK_BASE;
    if (ZS_FaciorIsLeftWink(&state))
        wink = WINK_LEFT;
    else if (ZS_FaciorIsRightWink(&state))
        wink = WINK_RIGHT;
    double gaze = GAZE_BASE;
    if (ZS_FaciorIsLookingLeft(&state))
        gaze = GAZE_LEFT;
    else if (ZS_FaciorIsLookingRight(&state))
        gaze = GAZE_RIGHT;
    double smirk = SMIRK_BASE;
    if (lower == ZE_FACIOR_SMIRK_LEFT)
        smirk -= q;
    else if (lower == ZE_FACIOR_SMIRK_RIGHT)
        smirk += q;
    return {ZS_FaciorIsBlink(&state) ? BLINK_ON : BLINK_BASE,
            wink,
            gaze,
            moved(SMILE_BASE, lower == ZE_FACIOR_SMILE, q),
            moved(CLENCH_BASE, lower == ZE_FACIOR_CLENCH, q),
            moved(BROW_BASE, upper == ZE_FACIOR_EYEBROW, p),
            moved(FURROW_BASE, upper == ZE_FACIOR_FURROW, p),
            smirk,
            moved(LAUGH_BASE, lower == ZE_FACIOR_LAUGH, q)};
}

void FaciorSuiteWidget::onFaciorZuvStateChanged(int headsetID, ZuvStateHandle eState) {
    if (!eState || headsetID != selectedUser())
        return;
    ZS_Copy(lastState.get(), eState);
    for (QLineEdit* Form::*field : FIELDS_IN_RESET_ORDER)
        setStyleIfOther(ui->*field, QLatin1String(KEY_FIELD_NORMAL));
    if (mainWindow->processMappings(headsetID, eState)) {
        for (int actionType : mainWindow->triggeredActions(headsetID, eState))
            highlightKeyEdit(actionType, true);
    }
    if (!trainingActive) {
        animation->animate(eState);
        repaintFaciorPlot();
    }
}

void FaciorSuiteWidget::repaintFaciorPlot() {
    if (!lastState || trainingActive)
        return;
    chart->append(static_cast<double>(elapsedMs(plotClock)) / 1000.0, traceValues(*lastState));
    chart->replot();
}

void FaciorSuiteWidget::onFacorSliderActivated(int index) {
    for (int i = 0; i < TRACE_COUNT; ++i)
        chart->setPenColor(i, TRACE_COLOUR, TRACE_WIDTH);
    if (index >= 0 && index < TRACE_COUNT)
        chart->setPenColor(index, Qt::blue, TRACE_WIDTH);
    chart->replot();
}

// ---- ZuvKey key fields ----

QLineEdit* FaciorSuiteWidget::keyField(int actionType) const {
    for (const KeyField& row : KEY_FIELDS) {
        if (row.actionType == actionType)
            return ui->*row.field;
    }
    return nullptr;
}

ZuvKey::ZuvMapping* FaciorSuiteWidget::configureExpressionKeys(int actionType) {
    // Looking left and right share one field and one mapping.
    if (actionType == ZuvKey::ZuvAction::LookRight)
        actionType = ZuvKey::ZuvAction::LookLeft;
    QLineEdit* field = keyField(actionType);
    if (!field)
        return nullptr;
    ZuvKey::ZuvMapping* mapping = mainWindow->findOrCreateMapping(selectedUser(), actionType);
    if (!mapping)
        return nullptr;
    if (keyDialog.open(*mapping) == QDialog::Accepted)
        field->setText(mapping->keys);
    return mapping;
}

void FaciorSuiteWidget::loadMappingModel(ZuvKey::ZuvMappingModel* model) {
    onMappingCleared();
    if (!model)
        return;
    for (int i = 0; i < model->count(); ++i) {
        const ZuvKey::ZuvMapping* mapping = model->mapping(i);
        const ZuvKey::ZuvStateCondition* first = mapping->condition(0);
        if (!first)
            continue;
        if (QLineEdit* field = keyField(first->action()->actionType()))
            field->setText(mapping->keys);
    }
}

void FaciorSuiteWidget::onMappingCleared() {
    QString joined;
    for (QLineEdit* Form::*field : HIDDEN_WORD_FIELDS)
        joined += (ui->*field)->text();
    if (joined == QLatin1String(HIDDEN_WORD))
        animation->setAlternateUpperFace(true);
    for (QLineEdit* Form::*field : FIELDS_IN_RESET_ORDER)
        (ui->*field)->clear();
}

void FaciorSuiteWidget::highlightKeyEdit(int actionType, bool fired) {
    if (QLineEdit* field = keyField(actionType))
        setStyleIfOther(field, QLatin1String(fired ? KEY_FIELD_FIRED : KEY_FIELD_NORMAL));
}

} // namespace Zuvion

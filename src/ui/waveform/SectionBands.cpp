/*
 * Paints the song's sections as bands and turns a left click on one into a selection in the model.
 * Painting and hit testing share bandRect(), so a click always matches what is drawn at the
 * current zoom and scroll. The widget stores no selection of its own: the model's change signals
 * lead back to refresh(), which also decides whether the strip is visible.
 */
#include "ui/waveform/SectionBands.h"

#include "engine/TempoModel.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeFonts.h"
#include "ui/waveform/WaveformBands.h"
#include "ui/waveform/WaveformViewport.h"

#include <QMouseEvent>
#include <QPainter>

SectionBands::SectionBands(TempoModel& model, WaveformViewport& viewport, QWidget* parent)
    : QWidget(parent), m_model(model), m_viewport(viewport) {
    setObjectName(QStringLiteral("sectionBands"));
    setFixedHeight(stripHeight);
    setMinimumWidth(1);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Click a section to loop it"));
    for (const auto changed : {&TempoModel::sectionsChanged, &TempoModel::selectedSectionChanged,
                               &TempoModel::durationChanged})
        connect(&model, changed, this, &SectionBands::refresh);
    connect(&viewport, &WaveformViewport::zoomChanged, this, qOverload<>(&QWidget::update));
    connect(&viewport, &WaveformViewport::scrollChanged, this, qOverload<>(&QWidget::update));
    refresh();
}

void SectionBands::refresh() {
    setVisible(!m_model.sections().isEmpty() && m_model.duration() > 0);
    update();
}

// The index is not checked, so callers must pass one within the model's current list.
QRectF SectionBands::bandRect(int index) const {
    const PracticeSection& section = m_model.sections()[index];
    return WaveformBands::bandRect(section.start, section.end, m_model.duration(), m_viewport.leftEdge(),
                                   m_viewport.zoom(), width(), stripHeight);
}

int SectionBands::sectionAt(double x) const {
    if (!(m_model.duration() > 0))
        return -1;
    // Painting runs from first to last, so searching backwards finds the band on top. If sections
    // 0 and 1 both cover x, the answer is 1.
    for (int index = int(m_model.sections().size()) - 1; index >= 0; --index) {
        const QRectF band = bandRect(index);
        // Both edges count as inside, so a point exactly on the border of two touching bands
        // belongs to the later one.
        if (!band.isEmpty() && x >= band.left() && x <= band.right())
            return index;
    }
    return -1;
}

void SectionBands::paintEvent(QPaintEvent*) {
    if (!(m_model.duration() > 0))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(Fonts::caption2(QFont::DemiBold));
    const QColor colour = Theme::cyan();
    for (int index = 0; index < m_model.sections().size(); ++index) {
        const QRectF band = bandRect(index);
        if (band.isEmpty())
            continue;
        // With no matching selected index, every band is drawn in the fainter style.
        const bool chosen = index == m_model.selectedSection();
        QColor fill = colour;
        fill.setAlphaF(chosen ? 0.55f : 0.22f);
        WaveformBands::paintBand(
            painter, band, {fill, chosen ? colour : fill, chosen ? QColor(Qt::white) : Theme::primaryText()},
            m_model.sections()[index].name);
    }
}

void SectionBands::mousePressEvent(QMouseEvent* event) {
    const int index = sectionAt(event->position().x());
    if (event->button() == Qt::LeftButton && index >= 0) {
        m_model.selectSection(index);
        event->accept();
        return;
    }
    // Other buttons and clicks beside the bands get the default handling, which ignores the event
    // so that the parent widget can receive it.
    QWidget::mousePressEvent(event);
}

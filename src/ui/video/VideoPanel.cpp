/*
 * Stacks the video picture, its zoom buttons, a spinner, an audio-only note and a border in one
 * cell, and shows the ones that fit the current state. VideoSync holds the zoom: the buttons and
 * the picture's gestures change it there, its signals call refresh(), and refresh() copies the
 * result back into the picture view. The busy flag is the panel's own state and goes through
 * refresh() too. The VideoSync is held by reference, so it must outlive the panel.
 */
#include "ui/video/VideoPanel.h"

#include "media/VideoSync.h"
#include "ui/theme/ButtonStyles.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeFonts.h"
#include "ui/video/PlayerLayerView.h"
#include "ui/widgets/ActivitySpinner.h"
#include "ui/widgets/AppCommand.h"
#include "ui/widgets/SymbolLabel.h"
#include "ui/widgets/Symbols.h"
#include "ui/widgets/TextLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shared by the black background, the picture's clipping and the border; they must agree or the
// picture would show outside the border's corners.
constexpr double kCornerRadius = 12;
constexpr int kButtonPadding = 10;
constexpr int kButtonSpacing = 6;
constexpr int kLargeSpinner = 32;
constexpr qreal kStepSymbolSize = 15;
constexpr qreal kWholePictureFontSize = 13;
// The factors are reciprocals, 1.5 × 2/3 = 1, so a step in and a step out cancel each other.
constexpr double kZoomInFactor = 1.5;
constexpr double kZoomOutFactor = 2.0 / 3.0;

// The panel's 1-point border, drawn over the picture and everything else in the panel.
class PanelBorder : public QWidget {
public:
    explicit PanelBorder(QWidget* parent) : QWidget(parent) {
        // The border covers the whole panel from on top; without this it would take the clicks
        // meant for the picture and the buttons.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::panelStroke(), 1));
        painter.setBrush(Qt::NoBrush);
        // Half the line width in from the edge, so the whole line lies inside.
        const QRectF inside = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Moving the line in by 0.5 takes the same off the radius, 11.5 instead of 12, so its
        // outer edge follows the panel's own corners.
        painter.drawRoundedRect(inside, kCornerRadius - 0.5, kCornerRadius - 0.5);
    }
};

// A button over the picture showing a symbol drawn like a glyph of `fontSize`, reached with Tab.
QPushButton* makeButton(const QString& symbol, qreal fontSize, const QString& name, const QString& help,
                        QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setIcon(Symbols::icon(symbol, Qt::white));
    const int side = Symbols::boxSize(fontSize);
    button->setIconSize(QSize(side, side));
    button->setAccessibleName(name);
    button->setToolTip(help);
    // Clicking a button leaves the keyboard focus where it was; only Tab moves it here.
    button->setFocusPolicy(Qt::TabFocus);
    ButtonStyles::setStyle(button, ButtonStyle::ProminentDark);
    ButtonStyles::setControlSize(button, ControlSize::Regular);
    return button;
}

} // namespace

VideoPanel::VideoPanel(VideoSync& video, std::function<void()> onClick, QWidget* parent)
    : QWidget(parent), m_video(video), m_surface(new PlayerLayerView(this)),
      m_spinner(new ActivitySpinner(kLargeSpinner, this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A click on the picture takes the keyboard from the target-BPM field, so the space bar plays.
    setFocusPolicy(Qt::ClickFocus);
    setToolTip(readableToolTip(
        tr("Click the video to play or pause (Space). Drag a box over part of the picture to zoom in on it. "
           "Zoomed in: drag or two-finger scroll to move around, Shift-drag for a new box, pinch to zoom.")));

    m_surface->setPlayer(m_video.player());
    m_surface->setCornerRadius(kCornerRadius);
    m_surface->setOnClick(std::move(onClick));
    // The view has already applied its own pan or pinch when it reports. The zoom still goes to
    // VideoSync, whose change signal leads back to setPicture(), which does nothing if the values
    // are the same.
    m_surface->setOnZoom([this](const std::optional<QRectF>& zoom) { m_video.setZoom(zoom); });
    m_surface->setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested position is in the picture view's coordinates, while the menu opens at a
    // global one.
    connect(m_surface, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showContextMenu(m_surface->mapToGlobal(at)); });

    // These pieces must exist before the refresh() at the end of the constructor, which shows,
    // hides and enables them.
    m_zoomButtons = makeZoomButtons();
    m_audioOnly = makeAudioOnlyPlaceholder();
    m_border = new PanelBorder(this);

    // Every piece lies in the same cell, one over the other, the border on top.
    auto* layers = new QGridLayout(this);
    layers->setContentsMargins(0, 0, 0, 0);
    // Without an alignment the picture and the border fill the cell; the aligned pieces keep their
    // own size and leave the rest of the picture open to the mouse.
    layers->addWidget(m_surface, 0, 0);
    layers->addWidget(m_spinner, 0, 0, Qt::AlignCenter);
    layers->addWidget(m_audioOnly, 0, 0, Qt::AlignCenter);
    layers->addWidget(m_zoomButtons, 0, 0, Qt::AlignTop | Qt::AlignRight);
    layers->addWidget(m_border, 0, 0);
    m_border->raise();

    // One slot serves all three signals, as refresh() reads the whole state afresh and doesn't
    // care which part changed or in what order.
    connect(&m_video, &VideoSync::hasVideoChanged, this, &VideoPanel::refresh);
    connect(&m_video, &VideoSync::aspectChanged, this, &VideoPanel::refresh);
    connect(&m_video, &VideoSync::zoomChanged, this, &VideoPanel::refresh);
    // The signals tell only of later changes, so the first state is set by hand.
    refresh();
}

QWidget* VideoPanel::makeZoomButtons() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(kButtonPadding, kButtonPadding, kButtonPadding, kButtonPadding);
    layout->setSpacing(kButtonSpacing);

    m_zoomOut = makeButton(QStringLiteral("minus.magnifyingglass"), kStepSymbolSize, tr("Zoom picture out"),
                           tr("Zoom out a step"), row);
    m_zoomIn = makeButton(QStringLiteral("plus.magnifyingglass"), kStepSymbolSize, tr("Zoom picture in"),
                          tr("Zoom in a step on the middle of what you see"), row);
    // The step buttons' symbols sit in a 22 × 20 frame, with a narrow margin around it.
    for (QPushButton* step : {m_zoomOut, m_zoomIn})
        step->setStyleSheet(
            QStringLiteral("padding: 4px 5px; min-width: 22px; max-width: 22px; min-height: 20px;"));
    m_wholePicture = makeButton(QStringLiteral("arrow.up.left.and.arrow.down.right"), kWholePictureFontSize,
                                tr("Whole Picture"), tr("Zoom back out to the whole picture"), row);
    m_wholePicture->setText(tr("Whole Picture"));
    m_wholePicture->setFont(Fonts::system(kWholePictureFontSize, QFont::DemiBold));
    // As tall as the step buttons beside it.
    m_wholePicture->setStyleSheet(QStringLiteral("min-height: 20px;"));

    connect(m_zoomOut, &QPushButton::clicked, this,
            [this] { m_video.zoomBy(kZoomOutFactor); });
    connect(m_zoomIn, &QPushButton::clicked, this,
            [this] { m_video.zoomBy(kZoomInFactor); });
    // No zoom at all stands for the whole picture, which also disables zooming out and hides this
    // button in refresh().
    connect(m_wholePicture, &QPushButton::clicked, this, [this] { m_video.setZoom(std::nullopt); });

    layout->addWidget(m_zoomOut);
    layout->addWidget(m_zoomIn);
    layout->addWidget(m_wholePicture);
    return row;
}

QWidget* VideoPanel::makeAudioOnlyPlaceholder() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    // The labels are made without a parent; adding them to the layout hands them to the column,
    // which then deletes them.
    layout->addWidget(new SymbolLabel(QStringLiteral("music.note"), 36, Theme::tertiaryText()), 0,
                      Qt::AlignHCenter);
    layout->addWidget(textLabel(tr("Audio only"), Fonts::callout(), Theme::secondaryText()), 0,
                      Qt::AlignHCenter);
    return column;
}

void VideoPanel::showContextMenu(const QPoint& globalPosition) {
    // popup() returns at once, so the menu has to live on the heap and delete itself when it
    // closes.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const AppCommand savePicture(AppCommand::savePicture);
    QAction* save = menu->addAction(tr("Save Picture…"));
    save->setShortcut(savePicture.shortcut());
    // The command is captured by value because the local one is gone by the time the entry is
    // chosen. The panel saves nothing itself; it only sends the command.
    connect(save, &QAction::triggered, this, [savePicture] { savePicture.send(); });
    menu->popup(globalPosition);
}

void VideoPanel::setBusy(bool busy) {
    if (m_busy == busy)
        return;
    m_busy = busy;
    refresh();
}

// Exactly one of three states shows: the picture with its buttons when there is a video, otherwise
// the spinner while busy, otherwise the audio-only note. Busy therefore has no visible effect
// while a video is there. It is harmless to call at any time after construction, since it only
// copies state into the widgets.
void VideoPanel::refresh() {
    const bool hasVideo = m_video.hasVideo();
    const bool zoomed = m_video.zoom().has_value();
    m_surface->setPicture(m_video.aspect(), m_video.zoom());
    m_surface->setVisible(hasVideo);
    m_zoomButtons->setVisible(hasVideo);
    m_zoomOut->setEnabled(zoomed);
    m_zoomIn->setEnabled(m_video.canZoomIn());
    // Hidden, the button takes no room in the row, so the two step buttons move up to the right
    // edge.
    m_wholePicture->setVisible(zoomed);
    m_spinner->setVisible(!hasVideo && m_busy);
    m_audioOnly->setVisible(!hasVideo && !m_busy);
}

// Gives the panel its black ground while the picture view is hidden, behind the spinner or the
// note. The corners stay unpainted, so what lies behind the panel shows there.
void VideoPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
}

/*
 * Shows the model's open song in one row and keeps it current. Four of the model's signals lead to
 * the same refresh(), which reads all the shown values again, so the order in which the signals
 * arrive does not matter. The bar holds only a reference to the model, which must outlive it.
 */
#include "ui/shell/SongBar.h"

#include "engine/TempoModel.h"
#include "media/MediaKind.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeFonts.h"
#include "ui/widgets/ActivitySpinner.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/SymbolLabel.h"
#include "ui/widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QPainter>

SongBar::SongBar(TempoModel& model, QWidget* parent)
    : QWidget(parent), m_model(model),
      m_kind(
          new SymbolLabel(QStringLiteral("film"), Fonts::subheadline().pixelSize(), Theme::secondaryText())),
      m_fileName(new ElidedLabel(Qt::ElideMiddle)), m_spinner(new ActivitySpinner(14)),
      m_status(new ElidedLabel(Qt::ElideRight)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 7, 20, 7);
    row->setSpacing(8);
    row->addWidget(m_kind);
    m_fileName->setFont(Fonts::subheadline(QFont::Medium));
    row->addWidget(m_fileName);
    row->addStretch(1);
    // The status is as wide as its text, so the spinner stands right beside it; the two texts
    // share the room when both are long.
    row->addWidget(m_spinner);
    m_status->setFont(Fonts::caption());
    setTextColour(m_status, Theme::secondaryText());
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_status);

    // Fills the row with what the model holds now. It comes after the spinner has joined the
    // layout, as showing a widget without a parent would open it as a window.
    refresh();
    for (const auto changed : {&TempoModel::openedURLChanged, &TempoModel::fileNameChanged,
                               &TempoModel::busyChanged, &TempoModel::statusChanged})
        connect(&model, changed, this, &SongBar::refresh);
}

void SongBar::refresh() {
    const QString& opened = m_model.openedURL();
    // An empty address counts as video, so the film symbol stands until an audio file is opened.
    const bool audioOnly = !opened.isEmpty() && !MediaKind::isVideo(opened);
    m_kind->setSymbol(audioOnly ? QStringLiteral("music.note") : QStringLiteral("film"));
    m_fileName->setFullText(m_model.fileName());
    m_spinner->setVisible(m_model.busy());
    m_status->setFullText(m_model.status());
}

void SongBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(1, 1, 1, 0.03f));
}

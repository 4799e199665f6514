/*
 * Lays out one remembered song as a button that paints its own panel behind its labels. The
 * constructor fills the row once from the entry, so a changed entry or a fresh age needs a new
 * row. A click on the row gives the ordinary clicked() of QAbstractButton, while the small button
 * sends removeRequested() with the row's own copy of the entry.
 */
#include "ui/shell/RecentRow.h"

#include "ui/theme/ButtonStyles.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeFonts.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/SymbolLabel.h"
#include "ui/widgets/Symbols.h"
#include "ui/widgets/TextLabel.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

RecentRow::RecentRow(const RecentSession& entry, QWidget* parent)
    : QAbstractButton(parent), m_entry(entry), m_remove(new QToolButton) {
    const bool openable = entry.canOpen();
    setToolTip(readableToolTip(entry.songPath.value_or(QString())));
    setAccessibleName(entry.title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Repaints on hover, to light the row under the pointer.
    setAttribute(Qt::WA_Hover);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);

    auto* kind = new SymbolLabel(entry.isVideo() ? QStringLiteral("film") : QStringLiteral("music.note"), 16,
                                 openable ? Theme::accent() : Theme::tertiaryText());
    kind->setFixedWidth(22);
    row->addWidget(kind);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto* title = new ElidedLabel(Qt::ElideMiddle);
    title->setFont(Fonts::system(13, QFont::DemiBold));
    title->setFullText(entry.title);
    lines->addWidget(title);
    auto* summary = new ElidedLabel(Qt::ElideRight);
    summary->setFont(Fonts::caption());
    setTextColour(summary, Theme::secondaryText());
    summary->setFullText(entry.summary());
    lines->addWidget(summary);
    row->addLayout(lines, 1);

    row->addSpacing(8);
    row->addWidget(textLabel(entry.when(), Fonts::caption(), Theme::secondaryText()));

    m_remove->setIcon(Symbols::icon(QStringLiteral("xmark"), Theme::tertiaryText()));
    m_remove->setIconSize(QSize(Symbols::boxSize(9), Symbols::boxSize(9)));
    m_remove->setToolTip(QStringLiteral("Remove from this list (the file is kept)"));
    m_remove->setAccessibleName(QStringLiteral("Remove from this list"));
    m_remove->setCursor(Qt::ArrowCursor);
    m_remove->setFocusPolicy(Qt::TabFocus);
    ButtonStyles::setStyle(m_remove, ButtonStyle::Borderless);
    // The layout hands the button, made without a parent, to this row, which then owns it.
    row->addWidget(m_remove);
    connect(m_remove, &QToolButton::clicked, this, [this] { Q_EMIT removeRequested(m_entry); });

    // The effect covers the child widgets as well as the panel; disabling the row instead would
    // stop its clicks.
    if (!openable) {
        auto* faded = new QGraphicsOpacityEffect(this);
        faded->setOpacity(0.6);
        setGraphicsEffect(faded);
    }
}

QSize RecentRow::sizeHint() const {
    return layout()->sizeHint();
}

// The width may shrink as far as the labels allow, but the height stays at the full hint so that
// the lines are not squeezed.
QSize RecentRow::minimumSizeHint() const {
    return {layout()->minimumSize().width(), sizeHint().height()};
}

void RecentRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::panelFill();
    // Pressed comes first, since a pressed row is usually under the pointer too. A fill alpha of
    // 0.05 would become 0.12 when pressed and 0.08 when hovered.
    if (isDown())
        fill.setAlphaF(fill.alphaF() * 2.4f);
    else if (underMouse())
        fill.setAlphaF(fill.alphaF() * 1.6f);
    painter.setBrush(fill);
    painter.setPen(QPen(Theme::panelStroke(), 1));
    // Half a pixel in on each side, the 1-pixel outline falls on whole pixels and is not cut off:
    // a 300 × 50 row gives a 299 × 49 rectangle.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
}

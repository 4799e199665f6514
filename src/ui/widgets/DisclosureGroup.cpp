/*
 * Uses the title button's checked state as the only record of being expanded. A click and
 * setExpanded() both change that state; the button's toggled signal then updates the chevron and
 * the content before expandedChanged goes out, so listeners find the content already switched.
 */
#include "ui/widgets/DisclosureGroup.h"

#include "ui/theme/ButtonStyles.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeFonts.h"
#include "ui/widgets/Symbols.h"

#include <QToolButton>
#include <QVBoxLayout>

DisclosureGroup::DisclosureGroup(const QString& title, QWidget* content, QWidget* parent)
    : QWidget(parent), m_title(new QToolButton), m_content(content) {
    m_title->setText(title);
    m_title->setFont(Fonts::caption());
    m_title->setCheckable(true);
    m_title->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_title->setIconSize(QSize(10, 10));
    m_title->setCursor(Qt::PointingHandCursor);
    ButtonStyles::setStyle(m_title, ButtonStyle::Borderless);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    column->addWidget(m_title, 0, Qt::AlignLeft);
    column->addWidget(content);

    connect(m_title, &QToolButton::toggled, this, [this](bool expanded) {
        showState(expanded);
        Q_EMIT expandedChanged(expanded);
    });
    // The button starts unchecked and sends no toggled signal for it, so the collapsed look is
    // applied directly, without expandedChanged.
    showState(false);
}

bool DisclosureGroup::isExpanded() const {
    return m_title->isChecked();
}

void DisclosureGroup::setExpanded(bool expanded) {
    // Setting the state it already has emits nothing.
    m_title->setChecked(expanded);
}

void DisclosureGroup::showState(bool expanded) {
    m_title->setIcon(Symbols::icon(
        expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), Theme::secondaryText()));
    m_content->setVisible(expanded);
}

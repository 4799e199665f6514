/*
 * Builds bare layouts, headings and buttons for callers to put together. Apart from column(),
 * which installs its layout on the owner, the results have no parent yet, so the caller must place
 * them where a widget takes ownership.
 */
#include "ui/widgets/ControlRows.h"

#include "ui/theme/ButtonStyles.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeFonts.h"
#include "ui/widgets/SymbolLabel.h"
#include "ui/widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace ControlRows {

QVBoxLayout* column(QWidget* owner, int spacing) {
    // A widget holds one layout, so the owner must not have one already.
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QHBoxLayout* row(int spacing) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QWidget* heading(const QString& title, const QString& symbol) {
    auto* label = new QWidget;
    auto* layout = new QHBoxLayout(label);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const QFont font = Fonts::subheadline(QFont::DemiBold);
    // Needs a font sized in pixels: pixelSize() is −1 for one sized in points.
    layout->addWidget(new SymbolLabel(symbol, font.pixelSize(), Theme::accent()));
    layout->addWidget(textLabel(title, font, Theme::primaryText()));
    return label;
}

QHBoxLayout* headingRow(const QString& title, const QString& symbol, QWidget* value, QWidget* stepper) {
    QHBoxLayout* layout = row(8);
    layout->addWidget(heading(title, symbol));
    layout->addStretch(1);
    layout->addWidget(value);
    layout->addWidget(stepper);
    return layout;
}

QPushButton* smallButton(const QString& title, const QString& accessibleName) {
    auto* button = new QPushButton(title);
    ButtonStyles::setControlSize(button, ControlSize::Small);
    // Tab reaches the button, but clicking it leaves the focus where it was.
    button->setFocusPolicy(Qt::TabFocus);
    if (!accessibleName.isEmpty())
        button->setAccessibleName(accessibleName);
    return button;
}

} // namespace ControlRows

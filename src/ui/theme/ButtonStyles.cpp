/*
 * Turns the two enums into the string properties that the application's style sheet selects on,
 * then has the widget styled again so a change shows at once. The properties are independent, so
 * they can be set in either order. The strings must match the sheet's selectors letter for letter;
 * one that matches nothing gives the plain look without an error.
 */
#include "ui/theme/ButtonStyles.h"

#include <QStyle>
#include <QWidget>

namespace {

// The style sheet reads dynamic properties only when it polishes a widget.
void setStyleProperty(QWidget* widget, const char* name, const char* value) {
    widget->setProperty(name, QString::fromLatin1(value));
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

namespace ButtonStyles {

void setStyle(QWidget* button, ButtonStyle style) {
    // Push buttons look bordered even without the property, but tool buttons get that look only
    // through this value.
    const char* name = "bordered";
    switch (style) {
    case ButtonStyle::Bordered:
        break;
    case ButtonStyle::Prominent:
        name = "prominent";
        break;
    case ButtonStyle::ProminentDark:
        name = "prominentDark";
        break;
    case ButtonStyle::Borderless:
        name = "borderless";
        break;
    }
    setStyleProperty(button, "buttonStyle", name);
}

void setControlSize(QWidget* button, ControlSize size) {
    // No size rule names "regular", so the base padding applies. Writing it still matters: it
    // replaces an earlier "small" or "large".
    const char* name = "regular";
    switch (size) {
    case ControlSize::Small:
        name = "small";
        break;
    case ControlSize::Regular:
        break;
    case ControlSize::Large:
        name = "large";
        break;
    }
    setStyleProperty(button, "controlSize", name);
}

} // namespace ButtonStyles

/*
 * Keeps what assistive tools should learn about a widget in dynamic properties on the widget
 * itself, where an accessibility factory reads them back. setValue() and hide() write the
 * properties; when Qt asks for a widget's element, the factory makes a hidden one or one with a
 * value, or declines. Qt keeps an element once it is made, so hide() and the first setValue() also
 * drop an existing one of another kind.
 */
#include "ui/widgets/AccessibleElement.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

constexpr const char* valueProperty = "lorvaneAccessibleValue";
constexpr const char* roleProperty = "lorvaneAccessibleRole";
constexpr const char* hiddenProperty = "lorvaneAccessibleHidden";

// One element whose value is the widget's value text; the widget's children stay out of it.
class ValueWidgetAccessible : public QAccessibleWidget {
public:
    ValueWidgetAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value)
            return widget()->property(valueProperty).toString();
        return QAccessibleWidget::text(kind);
    }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
};

// An element assistive tools pass over: invisible, without a name or children.
class HiddenWidgetAccessible : public QAccessibleWidget {
public:
    explicit HiddenWidgetAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}

    QAccessible::State state() const override {
        QAccessible::State hidden = QAccessibleWidget::state();
        hidden.invisible = true;
        hidden.focusable = false;
        return hidden;
    }
    QString text(QAccessible::Text) const override { return QString(); }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
};

QAccessibleInterface* elementFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    // Tested before the value, so a widget that has both stays hidden.
    if (widget->property(hiddenProperty).toBool())
        return new HiddenWidgetAccessible(widget);
    // An empty text is still a valid property, so a widget whose value is "" gets this element
    // too.
    if (widget->property(valueProperty).isValid())
        return new ValueWidgetAccessible(widget, QAccessible::Role(widget->property(roleProperty).toInt()));
    // Null declines the widget, leaving it to Qt's other factories.
    return nullptr;
}

void installFactory() {
    // A static is initialised once, so repeated calls install the factory a single time; the comma
    // expression supplies the bool.
    [[maybe_unused]] static const bool installed = (QAccessible::installFactory(elementFactory), true);
}

// An element made for the widget before it was given its value or hidden (by setAccessibleName(),
// say) would not know; it is replaced by one that does.
template <typename Element> void replaceEarlierElement(QWidget* widget) {
    // The property must be set before this runs: the query makes an element if there is none, and
    // the factory goes by the property.
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(widget);
    if (element && !dynamic_cast<Element*>(element))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(element));
}

} // namespace

namespace AccessibleElement {

void setValue(QWidget* widget, const QString& value, QAccessible::Role role) {
    installFactory();
    // Repeating the same text and role announces nothing.
    if (widget->property(valueProperty).toString() == value && widget->property(roleProperty).toInt() == role)
        return;
    // Read before the property is written, since it is valid from then on.
    const bool first = !widget->property(valueProperty).isValid();
    widget->setProperty(valueProperty, value);
    widget->setProperty(roleProperty, int(role));
    if (first)
        replaceEarlierElement<ValueWidgetAccessible>(widget);
    // Sent last, so a tool that reads the value in response gets the new one.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(widget, value);
        QAccessible::updateAccessibility(&event);
    }
}

QString value(QWidget* widget) {
    // Asks the element rather than the property, so the result is what a tool would get: a hidden
    // widget gives an empty text even if it has a value.
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(widget);
    return element ? element->text(QAccessible::Value) : QString();
}

void hide(QWidget* widget) {
    installFactory();
    widget->setProperty(hiddenProperty, true);
    replaceEarlierElement<HiddenWidgetAccessible>(widget);
}

} // namespace AccessibleElement

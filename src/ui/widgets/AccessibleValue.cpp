#include "ui/widgets/AccessibleValue.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

constexpr const char* valueProperty = "lorvaneAccessibleValue";

// One element whose value is the widget's value text; the widget's children stay out of it.
class ValueWidgetAccessible : public QAccessibleWidget {
public:
    explicit ValueWidgetAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Indicator) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value)
            return widget()->property(valueProperty).toString();
        return QAccessibleWidget::text(kind);
    }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
};

QAccessibleInterface* valueWidgetFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->property(valueProperty).isValid())
        return new ValueWidgetAccessible(widget);
    return nullptr;
}

} // namespace

namespace AccessibleValue {

void set(QWidget* widget, const QString& value) {
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(valueWidgetFactory);
        return true;
    }();
    if (widget->property(valueProperty).toString() == value)
        return;
    const bool first = !widget->property(valueProperty).isValid();
    widget->setProperty(valueProperty, value);
    // An element made for the widget before it had a value (by setAccessibleName(), say) would
    // report none; it is replaced by one that does.
    if (first) {
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(widget);
        if (element && !dynamic_cast<ValueWidgetAccessible*>(element))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(element));
    }
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(widget, value);
        QAccessible::updateAccessibility(&event);
    }
}

QString of(QWidget* widget) {
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(widget);
    return element ? element->text(QAccessible::Value) : QString();
}

} // namespace AccessibleValue

#pragma once

#include <QAccessible>
#include <QAccessibleWidget>

// The element assistive tools see for a control that steps a value (a slider, a stepper): it
// announces the value as the text shown for it, gives the value and its range as numbers (so the
// value can also be set), and offers to step it up and down.
//
// `Control` has valueText(), value(), minimum(), maximum(), step(), choose(value) and
// stepBy(direction).
template <typename Control>
class SteppingAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    SteppingAccessible(Control* control, QAccessible::Role role) : QAccessibleWidget(control, role) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value)
            return control()->valueText();
        return QAccessibleWidget::text(kind);
    }

    QVariant currentValue() const override { return control()->value(); }
    void setCurrentValue(const QVariant& value) override {
        if (control()->isEnabled())
            control()->choose(value.toDouble());
    }
    QVariant maximumValue() const override { return control()->maximum(); }
    QVariant minimumValue() const override { return control()->minimum(); }
    QVariant minimumStepSize() const override { return control()->step(); }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (control()->isEnabled())
            names << increaseAction() << decreaseAction();
        return names;
    }

    void doAction(const QString& action) override {
        if (!control()->isEnabled())
            return;
        if (action == increaseAction())
            control()->stepBy(1);
        else if (action == decreaseAction())
            control()->stepBy(-1);
        else
            QAccessibleWidget::doAction(action);
    }

    // Tells assistive tools that the control's value changed.
    static void announceValue(Control* control) {
        if (QAccessible::isActive()) {
            QAccessibleValueChangeEvent event(control, control->value());
            QAccessible::updateAccessibility(&event);
        }
    }

private:
    Control* control() const { return static_cast<Control*>(widget()); }
};

// Gives every `Control` a SteppingAccessible of `role`. The control's constructor calls it before
// anything asks for the control's element, as the first element made for a widget is kept.
template <typename Control, QAccessible::Role role> void installSteppingAccessible() {
    [[maybe_unused]] static const bool installed =
        (QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
             if (auto* control = qobject_cast<Control*>(object))
                 return new SteppingAccessible<Control>(control, role);
             return nullptr;
         }),
         true);
}

#include "ui/waveform/WaveformAccessibility.h"

#include "engine/TempoModel.h"
#include "engine/TempoTime.h"
#include "ui/waveform/WaveformPanel.h"
#include "ui/waveform/WaveformSlider.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

constexpr double playheadStepSeconds = 5;

class PlayheadAccessible : public QAccessibleWidget {
public:
    explicit PlayheadAccessible(WaveformPanel* panel) : QAccessibleWidget(panel, QAccessible::Slider) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value)
            return tempoTime(panel()->shownTime(), true);
        return QAccessibleWidget::text(kind);
    }

    // The mouse layer and the busy row are parts of this one element.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }

    QStringList actionNames() const override {
        if (!(panel()->model().duration() > 0))
            return {};
        return {increaseAction(), decreaseAction()};
    }

    void doAction(const QString& action) override {
        TempoModel& model = panel()->model();
        const double duration = model.duration();
        if (!(duration > 0))
            return;
        if (action == increaseAction())
            model.seek((panel()->shownTime() + playheadStepSeconds) / duration);
        else if (action == decreaseAction())
            model.seek((panel()->shownTime() - playheadStepSeconds) / duration);
    }

private:
    WaveformPanel* panel() const { return static_cast<WaveformPanel*>(widget()); }
};

// A slider that reads out the text shown beside it. It keeps the slider's value interface, so
// assistive tools can still set it.
class ValueTextSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ValueTextSliderAccessible(WaveformSlider* slider)
        : QAccessibleWidget(slider, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value)
            return slider()->valueText();
        return QAccessibleWidget::text(kind);
    }

    QVariant currentValue() const override { return slider()->value(); }
    void setCurrentValue(const QVariant& value) override { slider()->setValue(value.toInt()); }
    QVariant maximumValue() const override { return slider()->maximum(); }
    QVariant minimumValue() const override { return slider()->minimum(); }
    QVariant minimumStepSize() const override { return slider()->singleStep(); }

private:
    WaveformSlider* slider() const { return static_cast<WaveformSlider*>(widget()); }
};

QAccessibleInterface* editorElement(const QString&, QObject* object) {
    if (auto* panel = qobject_cast<WaveformPanel*>(object))
        return new PlayheadAccessible(panel);
    if (auto* slider = qobject_cast<WaveformSlider*>(object))
        return new ValueTextSliderAccessible(slider);
    return nullptr;
}

} // namespace

namespace WaveformAccessibility {

void install() {
    [[maybe_unused]] static const bool installed = (QAccessible::installFactory(editorElement), true);
}

} // namespace WaveformAccessibility

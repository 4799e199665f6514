/*
 * Presents the waveform panel to assistive tools as a slider that speaks the shown time and can be
 * stepped. install() registers a factory; when the framework asks it about a panel, it answers
 * with an interface that reads and steps that panel directly and keeps no state of its own.
 */
#include "ui/waveform/WaveformAccessibility.h"

#include "engine/TempoModel.h"
#include "engine/TempoTime.h"
#include "ui/waveform/WaveformPanel.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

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

    // Without a song there is nothing to step through, so the two step actions are offered only
    // when the duration is above 0.
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (panel()->model().duration() > 0)
            names << increaseAction() << decreaseAction();
        return names;
    }

    void doAction(const QString& action) override {
        if (action == increaseAction())
            panel()->stepPlayhead(1);
        else if (action == decreaseAction())
            panel()->stepPlayhead(-1);
        else
            QAccessibleWidget::doAction(action);
    }

private:
    // The cast holds because the constructor accepts nothing but a WaveformPanel.
    WaveformPanel* panel() const { return static_cast<WaveformPanel*>(widget()); }
};

// Null for other objects lets the framework go on to its remaining factories.
QAccessibleInterface* editorElement(const QString&, QObject* object) {
    if (auto* panel = qobject_cast<WaveformPanel*>(object))
        return new PlayheadAccessible(panel);
    return nullptr;
}

} // namespace

namespace WaveformAccessibility {

void install() {
    // A static local is initialised once, which keeps repeated calls from registering the factory
    // twice.
    [[maybe_unused]] static const bool installed = (QAccessible::installFactory(editorElement), true);
}

} // namespace WaveformAccessibility

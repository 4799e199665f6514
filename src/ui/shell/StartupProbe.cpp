#include "ui/shell/StartupProbe.h"

#include "ui/shell/AfterFirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>

namespace {

void reportFirstPaint() {
    std::fputs("first-paint\n", stdout);
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

class FirstPaintWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Reported once this paint has been delivered and the frame flushed.
            QMetaObject::invokeMethod(this, [] { reportFirstPaint(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

namespace StartupProbe {

void watch(QWidget& window) {
    const QByteArray mode = qgetenv("LORVANE_STARTUP_PROBE");
    if (mode.isEmpty())
        return;
    if (mode != "settled") {
        window.installEventFilter(new FirstPaintWatcher(&window));
        return;
    }
    // Posted from the turn that runs the waiting work, so it comes after all of it.
    AfterFirstPaint::run(window, window, [] {
        QMetaObject::invokeMethod(qApp, [] { reportFirstPaint(); }, Qt::QueuedConnection);
    });
}

} // namespace StartupProbe

#include "ui/shell/AfterFirstPaint.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <utility>

namespace {

class FirstPaintWaiter : public QObject {
public:
    FirstPaintWaiter(QWidget& window, QObject& owner, std::function<void()> work)
        : QObject(&owner), m_window(&window), m_work(std::move(work)) {
        // Watched across the application: a window whose content paints all of it gets no paint
        // event of its own, only its content does.
        qApp->installEventFilter(this);
        connect(&window, &QObject::destroyed, this, [this] { qApp->removeEventFilter(this); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType() ||
            static_cast<QWidget*>(watched)->window() != m_window)
            return false;
        qApp->removeEventFilter(this);
        // The frame is put on the screen once this paint is over; posted from there, the work
        // also lets the events posted meanwhile go first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        m_work();
                        deleteLater();
                    },
                    Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    const QWidget* m_window;
    std::function<void()> m_work;
};

} // namespace

namespace AfterFirstPaint {

void run(QWidget& window, QObject& owner, std::function<void()> work) {
    new FirstPaintWaiter(window, owner, std::move(work));
}

} // namespace AfterFirstPaint

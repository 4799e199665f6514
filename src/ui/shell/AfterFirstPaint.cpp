#include "ui/shell/AfterFirstPaint.h"

#include <QEvent>
#include <QWidget>

#include <utility>

namespace {

class FirstPaintWaiter : public QObject {
public:
    FirstPaintWaiter(QWidget& window, QObject& owner, std::function<void()> work)
        : QObject(&owner), m_work(std::move(work)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        watched->removeEventFilter(this);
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
    std::function<void()> m_work;
};

} // namespace

namespace AfterFirstPaint {

void run(QWidget& window, QObject& owner, std::function<void()> work) {
    new FirstPaintWaiter(window, owner, std::move(work));
}

} // namespace AfterFirstPaint

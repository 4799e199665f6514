#pragma once

#include <QCoreApplication>
#include <QPointer>

#include <utility>

// Hands `apply` to the main thread, where it runs with the object unless the object is gone by
// then. Background work posts its results this way and never touches the object itself.
template <typename Object, typename Apply> void onMainThread(const QPointer<Object>& object, Apply apply) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [object, apply = std::move(apply)] {
            if (object)
                apply(*object);
        },
        Qt::QueuedConnection);
}

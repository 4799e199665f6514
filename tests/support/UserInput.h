#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <utility>

// What a person does and sees in a window test, beyond what QTest offers.
namespace UserInput {

// Turns a mouse wheel by `notches` (positive away from the user) with the pointer at `at` in
// `widget`. The event comes as from the window system, so it goes on to the widgets around
// `widget` when `widget` leaves it.
inline void turnWheel(QWidget* widget, QPoint at, int notches) {
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // Not sendEvent(), which would take the event for one made by the program.
    QApplication::instance()->notify(widget, &wheel);
}

// Where the widget's painting leaves ink (pixels that are not transparent), in its coordinates.
inline QRect inkedArea(QWidget* widget) {
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, {}, {}, QWidget::DrawChildren);
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 40)
                area |= QRect(x, y, 1, 1);
    return area;
}

// The controls inside `root` that Tab should reach (shown, enabled, taking the focus from Tab), in
// reading order: row by row (rows `rowHeight` apart), then from the left.
inline QList<QWidget*> tabStops(QWidget* root, int rowHeight = 12) {
    QList<QWidget*> stops;
    for (QWidget* widget : root->findChildren<QWidget*>())
        if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus))
            stops.append(widget);
    const auto place = [&](QWidget* widget) {
        const QPoint centre = widget->mapTo(root, widget->rect().center());
        return std::pair(centre.y() / rowHeight, centre.x());
    };
    std::stable_sort(stops.begin(), stops.end(), [&](QWidget* a, QWidget* b) { return place(a) < place(b); });
    return stops;
}

// Gives `first` the focus as Tab would, then presses Tab until `count` controls had the focus.
inline QList<QWidget*> tabFrom(QWidget* first, int count) {
    first->setFocus(Qt::TabFocusReason);
    QList<QWidget*> visited{QApplication::focusWidget()};
    while (visited.size() < count) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget());
    }
    return visited;
}

// What a screen reader calls each control: a button's text, else its accessible name.
inline QStringList controlNames(const QList<QWidget*>& controls) {
    QStringList names;
    for (QWidget* control : controls) {
        const auto* button = qobject_cast<QAbstractButton*>(control);
        names << (button && !button->text().isEmpty() ? button->text() : control->accessibleName());
    }
    return names;
}

} // namespace UserInput

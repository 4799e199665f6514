/*
 * Lets the space bar play and pause from anywhere in the window by filtering the application's
 * events before the focused widget gets them. eventFilter() asks letsThrough() whether the key
 * belongs elsewhere, then toggles playback and swallows the key if the model can play or stop.
 * SectionKeys shares keyIsForWindow(), so both follow one rule for typed text, menus and dialogs.
 */
#include "ui/shell/SpacebarMonitor.h"

#include "engine/TempoModel.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Checked by name so that the web view's library is not needed here.
bool isWebView(const QWidget* widget) {
    // Walks up the base classes, so that a subclass of a web view with a name of its own is found
    // too.
    for (const QMetaObject* type = widget->metaObject(); type; type = type->superClass())
        if (QLatin1String(type->className()).startsWith(QLatin1String("QWebEngine")))
            return true;
    return false;
}

} // namespace

SpacebarMonitor::SpacebarMonitor(QWidget& view, TempoModel& model, std::function<bool()> sheetShown,
                                 std::function<void()> togglePlayback)
    : QObject(&view), m_view(view), m_model(model), m_sheetShown(std::move(sheetShown)),
      m_togglePlayback(std::move(togglePlayback)) {
    qApp->installEventFilter(this);
}

bool SpacebarMonitor::takesTypedText(const QWidget* widget) {
    // The focus may sit on an inner child of the field, so the parents are searched too. Without a
    // focused widget the answer is false.
    for (; widget; widget = widget->parentWidget()) {
        if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
            qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
            isWebView(widget))
            return true;
        if (const auto* combo = qobject_cast<const QComboBox*>(widget); combo && combo->isEditable())
            return true;
    }
    return false;
}

bool SpacebarMonitor::letsThrough(const QEvent* event) const {
    if (m_sheetShown())
        return true;
    // The cast needs a key event, so eventFilter() checks the type first.
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() != Qt::Key_Space ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return true;
    return !keyIsForWindow(m_view);
}

bool SpacebarMonitor::keyIsForWindow(const QWidget& view) {
    // Another window (a dialog) or an open menu has the keyboard.
    if (QApplication::activeWindow() != view.window() || QApplication::activePopupWidget())
        return false;
    return !takesTypedText(QApplication::focusWidget());
}

bool SpacebarMonitor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || letsThrough(event))
        return QObject::eventFilter(watched, event);
    // A playing song can be stopped even while the model is busy; starting needs it idle with a
    // detected tempo above 0. Otherwise the key goes on to the focused widget.
    if (m_model.playing() || (!m_model.busy() && m_model.detectedBPM() > 0)) {
        m_togglePlayback();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

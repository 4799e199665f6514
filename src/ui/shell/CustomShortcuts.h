#pragma once

#include "control/PracticeAction.h"

#include <QKeySequence>
#include <QObject>
#include <QString>

#include <map>

class QSettings;
class QShortcut;
class QWidget;

// One extra key per practice action, chosen by the user (most USB foot pedals send a key), working
// anywhere in the window. A key the menus, the space bar or the section keys already answer, or
// that another action has, is refused with a one-line reason.
class CustomShortcuts : public QObject {
    Q_OBJECT

public:
    // The keys work in `window`'s window, which owns them.
    explicit CustomShortcuts(QWidget& window);

    QKeySequence key(PracticeAction action) const;
    // Why `key` cannot start `action`, e.g. "Ctrl+L is already “Loop On / Off”."; empty when it can.
    QString clash(PracticeAction action, const QKeySequence& key) const;
    // Gives `action` the key (an empty one takes its key away); returns the clash text when refused.
    QString assign(PracticeAction action, const QKeySequence& key);

    // Keys under the settings group "shortcuts"; unreadable or clashing entries are left out.
    void load(QSettings& settings);
    void save(QSettings& settings) const;

Q_SIGNALS:
    void triggered(PracticeAction action);
    void changed();

private:
    void install(PracticeAction action, const QKeySequence& key);

    QWidget& m_window;
    std::map<PracticeAction, QShortcut*> m_shortcuts;
};

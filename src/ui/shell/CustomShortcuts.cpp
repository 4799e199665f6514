/*
 * Holds the chosen keys as live QShortcut objects in a map, so the map is at once the record of
 * what is assigned and what makes the keys work. A key passes through clash before install puts it
 * in the map, whether it comes from the user or from the settings, and a press comes out as
 * triggered with its action. An accepted assignment or a whole load ends in changed, emitted once
 * the map is up to date.
 */
#include "ui/shell/CustomShortcuts.h"

#include "ui/shell/LorvaneCommands.h"

#include <QSettings>
#include <QShortcut>
#include <QWidget>

namespace {

const QString group = QStringLiteral("shortcuts");

QString quoted(const QString& text) {
    return QStringLiteral("“") + text + QStringLiteral("”");
}

} // namespace

CustomShortcuts::CustomShortcuts(QWidget& window) : m_window(window) {}

QKeySequence CustomShortcuts::key(PracticeAction action) const {
    const auto found = m_shortcuts.find(action);
    return found == m_shortcuts.end() ? QKeySequence() : found->second->key();
}

QString CustomShortcuts::clash(PracticeAction action, const QKeySequence& key) const {
    if (key.isEmpty())
        return {};
    const QString name = key.toString(QKeySequence::NativeText);
    // A sequence may hold several presses in a row: "Ctrl+K, Ctrl+C" counts 2 and is refused,
    // while "Ctrl+K" counts 1.
    if (key.count() > 1)
        return QStringLiteral("%1 is more than one key; choose a single key.").arg(name);
    for (const LorvaneCommands::FixedKey& fixed : LorvaneCommands::fixedKeys())
        if (fixed.key.matches(key) == QKeySequence::ExactMatch)
            return QStringLiteral("%1 is already %2.").arg(name, quoted(fixed.meaning));
    // The action's own shortcut is skipped, so giving it the key it already has is no clash.
    for (const auto& [other, shortcut] : m_shortcuts)
        if (other != action && shortcut->key().matches(key) == QKeySequence::ExactMatch)
            return QStringLiteral("%1 is already %2.").arg(name, quoted(PracticeActions::title(other)));
    return {};
}

QString CustomShortcuts::assign(PracticeAction action, const QKeySequence& key) {
    const QString refusal = clash(action, key);
    if (!refusal.isEmpty())
        return refusal;
    install(action, key);
    Q_EMIT changed();
    return {};
}

// The key must have passed clash: Qt treats one key on two shortcuts of a window as ambiguous and
// emits activated for neither.
void CustomShortcuts::install(PracticeAction action, const QKeySequence& key) {
    if (const auto found = m_shortcuts.find(action); found != m_shortcuts.end()) {
        // The window owns the shortcut, so erasing the map entry alone would leave the old key
        // working.
        delete found->second;
        m_shortcuts.erase(found);
    }
    if (key.isEmpty())
        return;
    auto* shortcut = new QShortcut(key, &m_window);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, action] { Q_EMIT triggered(action); });
    m_shortcuts[action] = shortcut;
}

void CustomShortcuts::load(QSettings& settings) {
    settings.beginGroup(group);
    for (const PracticeAction action : PracticeActions::all) {
        // Starts each action without a key, so one with no usable entry ends up with none.
        install(action, QKeySequence());
        const QString saved = settings.value(PracticeActions::settingsName(action)).toString();
        const QKeySequence key = QKeySequence::fromString(saved, QKeySequence::PortableText);
        // Text that names no key reads as an empty or unknown sequence, and is dropped.
        if (!key.isEmpty() && key[0].key() != Qt::Key_unknown && clash(action, key).isEmpty())
            install(action, key);
    }
    settings.endGroup();
    Q_EMIT changed();
}

void CustomShortcuts::save(QSettings& settings) const {
    settings.beginGroup(group);
    // Empties the group first, or a key taken away would come back at the next load.
    settings.remove(QString());
    for (const auto& [action, shortcut] : m_shortcuts)
        settings.setValue(PracticeActions::settingsName(action),
                          shortcut->key().toString(QKeySequence::PortableText));
    settings.endGroup();
}

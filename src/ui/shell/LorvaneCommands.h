#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

class QMenuBar;

// The application's menus: File ("Open Video…", "Search YouTube…", "Export Practice Audio…",
// "Save Picture…", "Quit") and Playback. Each item posts its command; whether it does anything is decided by
// the window that receives it, so the items are always enabled.
namespace LorvaneCommands {

void addTo(QMenuBar& menuBar);

// A key the window answers whatever the user chooses, and what it does, e.g. Ctrl+L, "Loop On / Off".
struct FixedKey {
    QKeySequence key;
    QString meaning;
};
// The menus' shortcuts, the space bar and the section keys 1 to 9.
QList<FixedKey> fixedKeys();

} // namespace LorvaneCommands

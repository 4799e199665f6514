#pragma once

class QMenuBar;

// The application's menus: File ("Open Video…", "Search YouTube…", "Export Practice Audio…",
// "Save Picture…", "Quit") and Playback. Each item posts its command; whether it does anything is decided by
// the window that receives it, so the items are always enabled.
namespace LorvaneCommands {

void addTo(QMenuBar& menuBar);

} // namespace LorvaneCommands

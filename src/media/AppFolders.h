#pragma once

#include <QString>

// The per-user folders of the application. Neither accessor creates anything.
namespace AppFolders {

// $XDG_DATA_HOME/Lorvane (default ~/.local/share/Lorvane): recent.json and the yt-dlp tools folder.
QString support();

// $XDG_CACHE_HOME/Lorvane/Audio (default ~/.cache/Lorvane/Audio): the extracted WAV files.
QString audioCache();

} // namespace AppFolders

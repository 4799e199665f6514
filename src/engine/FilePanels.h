#pragma once

#include <QString>

#include <functional>
#include <optional>

// What an export of a song with a loop holds: the whole song, or only the loop, `repeats` times.
struct ExportPassage {
    bool loopOnly = false;
    int repeats = 1;
};

// The file choosers the practice model asks for a location. The window installs dialogs; the
// core itself shows no UI, and without an installed chooser the request simply gets no answer.
struct FilePanels {
    // One movie or audio file to open (other types allowed too).
    std::function<std::optional<QString>()> openSong;
    // Where to export, proposing a file name; WAV, AIFF and MP3 offered.
    std::function<std::optional<QString>(const QString& proposedName)> saveExport;
    // Asked before saveExport when the song has a loop; nothing cancels the export. Without it the
    // whole song is exported.
    std::function<std::optional<ExportPassage>()> chooseExportPassage;
};

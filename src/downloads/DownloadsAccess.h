#pragma once

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// The folder downloaded videos are saved in, remembered under "LorvaneDownloadFolderPath".
// All on the main thread.
namespace DownloadsAccess {

// What the folder chooser tells the user, and the title of its confirm button.
inline constexpr QStringView chooserMessage =
    u"Choose the folder to save downloaded videos in (Downloads is a good choice).";
inline constexpr QStringView chooserConfirmTitle = u"Save Videos Here";

// Shows a modal folder chooser opened at startFolder; gives the chosen folder, or nothing when
// the user cancels. The UI installs one; the core has no windows of its own.
using FolderChooser = std::function<std::optional<QString>(const QString& startFolder)>;
void setFolderChooser(FolderChooser chooser);

// The remembered folder when it still is an existing directory; a stale value is kept as it is.
std::optional<QString> folder();

// The remembered folder, or else the user's choice.
std::optional<QString> requestFolder();

// Asks the user for a folder, starting in the remembered one or ~/Downloads. A folder that
// cannot be written to is refused: nothing is remembered and nothing is returned. Without an
// installed chooser the result is nothing.
std::optional<QString> chooseFolder();

} // namespace DownloadsAccess

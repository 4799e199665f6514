#pragma once

#include <QString>

#include <optional>

class QWidget;
class TempoModel;
class VideoDownloadModel;

// What the download sheet needs of the window it opens over: the window keeps the models and
// whether the sheet is asked for, and the sheet opens the songs it finds there.
class DownloadSheetHost {
public:
    virtual ~DownloadSheetHost() = default;

    virtual TempoModel& model() = 0;
    virtual VideoDownloadModel& downloader() = 0;
    // The sheet is asked for; closing the sheet clears it.
    virtual bool showYouTube() const = 0;
    virtual void setShowYouTube(bool shown) = 0;
    // Saves the settings of the song being left.
    virtual void captureSession() = 0;
    // Asks, over `parent`, for a video or audio file; nothing when the user cancels.
    virtual std::optional<QString> chooseSong(QWidget* parent) = 0;
    // The top-level window the sheet opens over.
    virtual QWidget* sheetParent() = 0;
};

#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What yt-dlp reports while it downloads, and how the downloader reads it. Printing the final
// path (--print) makes yt-dlp quiet, which leaves out its log ("[download] Destination: …",
// "[Merger] …"), so it is asked for lines of the downloader's own making instead:
//   "lorvane-progress STATUS DOWNLOADED TOTAL ESTIMATE VCODEC" at each progress step of a stream,
//   where VCODEC is "none" for a sound stream and a missing number is "NA";
//   "lorvane-stage post_process" once every stream is in, before they are joined.
// One reader per download: what a line means depends on the lines before it.
class YTDLPReport {
public:
    // What one line changes for the user.
    struct Update {
        QString message;
        // The fraction 0…1 of the stream being downloaded; nothing leaves the progress as it is.
        std::optional<double> progress;
    };

    // The arguments that ask yt-dlp for the lines read here.
    static QStringList arguments();

    // The update a line of yt-dlp's output brings, if any.
    std::optional<Update> read(const QString& line);

private:
    bool m_pictureStream = false;
    bool m_soundStream = false;
};

#pragma once

#include "downloads/YTDLPReport.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QProcess;

// One entry of the quality choice the download sheet offers.
struct VideoQuality {
    QString label;
    int maxHeight = 0;
};

// Downloads one video at a time with yt-dlp into a folder and reports progress as one line of
// text and a fraction. The process runs asynchronously; every property changes on the main thread.
class VideoDownloadModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)

public:
    // Gives the path of a program by name ("yt-dlp", "ffmpeg"), or nothing.
    using ProgramFinder = std::function<std::optional<QString>(const QString& name)>;
    using FinishedAction = std::function<void(const QString& readableVideo)>;

    // Finds yt-dlp as the newest updated copy, else with executable(); ffmpeg with executable().
    explicit VideoDownloadModel(QObject* parent = nullptr);
    VideoDownloadModel(ProgramFinder findProgram, QObject* parent = nullptr);
    ~VideoDownloadModel() override;

    static const QList<VideoQuality>& qualities();

    // The first executable of: the resource folder's Tools/NAME, /usr/local/bin,
    // /home/linuxbrew/.linuxbrew/bin, ~/.local/bin, /usr/bin.
    static std::optional<QString> executable(const QString& name);

    bool working() const { return m_working; }
    const QString& message() const { return m_message; }
    void setMessage(const QString& message);
    // Fraction 0…1 of the stream being downloaded.
    double progress() const { return m_progress; }
    // The running yt-dlp; null when idle.
    QProcess* process() const { return m_process; }

    // Starts downloading the linked video into the folder and returns at once; onFinished gets
    // a readable path of the saved video. Ignored while a download runs; a bad link or missing
    // tools only set the message.
    void download(const QString& video, int maxHeight, const QString& downloads, FinishedAction onFinished);
    // Stops the running download, together with any program yt-dlp started.
    void cancel();

Q_SIGNALS:
    void workingChanged(bool working);
    void messageChanged(const QString& message);
    void progressChanged(double progress);

private:
    struct Result;

    void setWorking(bool working);
    void setProgress(double progress);
    void launch(const QSet<QString>& earlierNames);
    void readOutput();
    void takeLines(const QByteArray& bytes);
    void takeText(const QString& text);
    void parseLine(const QString& line);
    void processFinished();
    void finish(const Result& result);
    void endRun();

    ProgramFinder m_findProgram;
    bool m_working = false;
    QString m_message;
    double m_progress = 0;
    QProcess* m_process = nullptr;

    // The running download.
    QString m_folder;
    FinishedAction m_onFinished;
    QSet<QString> m_earlierNames;
    QByteArray m_unfinishedLine;
    QString m_output;
    YTDLPReport m_report;
    bool m_stopRequested = false;
};

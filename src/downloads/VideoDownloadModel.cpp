/*
 * Runs yt-dlp as a child process for one download at a time and turns its merged output into a
 * message, a fraction and finally a file path. download() checks tools and link, prepares the
 * process and lists the folder in the background; only then does launch() start it. Output flows
 * through takeLines() and takeText() to the report reader, and is also kept whole for finding the
 * saved file or the error. processFinished() looks for the file off the main thread and finish()
 * announces the outcome. m_working stays true from download() to endRun(), so the per-download
 * members belong to a single run.
 */
#include "downloads/VideoDownloadModel.h"

#include "downloads/VideoSite.h"
#include "downloads/YTDLPUpdates.h"
#include "media/MediaKind.h"
#include "platform/BackgroundWork.h"
#include "platform/ResourceFolder.h"
#include "sessions/SongName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <csignal>
#include <unistd.h>
#include <utility>

namespace {

const QString toolsMissingText =
    QStringLiteral("Download tools are missing from this app. Please use the updated installer.");
const QString invalidLinkText = QStringLiteral("Paste a valid YouTube video URL first.");
constexpr qsizetype failureDetailLength = 320;

// Runs work on the thread pool and hands its result to deliver on the main thread, unless the
// model is gone by then.
template <typename Work, typename Deliver>
void inBackground(VideoDownloadModel* model, Work work, Deliver deliver) {
    // The result is posted to the application object because the model may be deleted while the
    // work runs. The pointer is tested on the main thread, where the model lives, so it can't
    // vanish between the test and the call. The work itself must capture copies and never touch
    // the model.
    backgroundWork().start([model = QPointer(model), work = std::move(work), deliver = std::move(deliver)] {
        auto result = work();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [model, deliver, result = std::move(result)] {
                if (model)
                    deliver(*model, result);
            },
            Qt::QueuedConnection);
    });
}

std::optional<QString> findProgram(const QString& name) {
    if (name == QLatin1String("yt-dlp")) {
        if (auto updated = YTDLPUpdates::installed())
            return updated;
    }
    return VideoDownloadModel::executable(name);
}

// A link needs its scheme: "youtu.be/abc" parses as a bare path with an empty host and is turned
// down.
bool isVideoSiteLink(const QString& link) {
    const QUrl url(link);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const VideoSite site = VideoSite::current();
    return site.isShortLinkHost(url.host()) || site.isMainDomainHost(url.host());
}

// "\r\n" splits into an empty part between the two characters, which is skipped, so it counts as
// one break.
QStringList lines(const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
    return text.split(lineBreak, Qt::SkipEmptyParts);
}

// yt-dlp reads the whole output path as a template, so a "%" of the folder must not start a field.
QString outputTemplate(const QString& folder) {
    // "/home/a/50% speed/" becomes "/home/a/50%% speed/%(title).180B.%(ext)s". cleanPath drops a
    // trailing slash except for the root "/", hence the test before adding one.
    QString path = QDir::cleanPath(folder);
    path.replace(QLatin1Char('%'), QStringLiteral("%%"));
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + QStringLiteral("%(title).180B.%(ext)s");
}

// An H.264 picture no taller than maxHeight with M4A sound, falling back step by step to
// whatever the site has.
QString formatSelector(int maxHeight) {
    // yt-dlp tries the alternatives between slashes from left to right. Only the first two carry
    // the height limit; the later ones give it up, so a video without a matching H.264 stream can
    // come out taller than maxHeight.
    const QString height = QString::number(maxHeight);
    return QStringLiteral("bv*[vcodec^=avc1][height<=%1]+ba[ext=m4a]/b[ext=mp4][vcodec^=avc1][height<=%1]")
               .arg(height) +
           QStringLiteral("/bv*[vcodec^=avc1]+ba/b[ext=mp4]/bv*+ba/b");
}

QStringList ytdlpArguments(const QString& link, int maxHeight, const QString& folder, const QString& ffmpeg) {
    QStringList arguments{QStringLiteral("--no-playlist"),
                          QStringLiteral("--no-overwrites"),
                          QStringLiteral("--newline"),
                          QStringLiteral("-f"),
                          formatSelector(maxHeight),
                          QStringLiteral("--merge-output-format"),
                          QStringLiteral("mp4"),
                          QStringLiteral("--ffmpeg-location"),
                          QFileInfo(ffmpeg).path(),
                          QStringLiteral("--output"),
                          outputTemplate(folder),
                          QStringLiteral("--print"),
                          QStringLiteral("after_move:filepath")};
    // "--" ends the options, so a link that starts with a dash is still taken as a link.
    arguments << YTDLPReport::arguments() << QStringLiteral("--") << link;
    return arguments;
}

// Hidden and system entries count too, so that a name present before the download is never
// mistaken for a new one.
QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Unsorted);
}

// Videos that appeared during the download, leaving out yt-dlp's partial and per-stream files.
QStringList newVideos(const QString& folder, const QSet<QString>& earlierNames) {
    QStringList found;
    for (const QString& name : folderEntries(folder)) {
        // Names such as "Song.mp4.part" and "Song.f137.mp4" are passed over here.
        if (!earlierNames.contains(name) && MediaKind::isVideo(name) &&
            !name.contains(QLatin1String(".part")) && !name.contains(QLatin1String(".f")))
            found << name;
    }
    return found;
}

// The saved file: the last final path yt-dlp printed, or else the one new video in the folder.
std::optional<QString> savedFile(const QString& folder, const QSet<QString>& earlierNames,
                                 const QString& output) {
    QString printed;
    for (const QString& line : lines(output)) {
        // The output mixes progress, warnings and paths; only a line that is an absolute path of
        // an existing file qualifies, and a later one replaces an earlier one.
        if (line.startsWith(QLatin1Char('/')) && QFileInfo::exists(line))
            printed = line;
    }
    if (!printed.isEmpty())
        return printed;
    const QStringList fresh = newVideos(folder, earlierNames);
    // With two or more new videos nothing tells which one belongs to this download, so none is
    // chosen.
    if (fresh.size() == 1)
        return QDir(folder).filePath(fresh.first());
    return std::nullopt;
}

// The last line that mentions an error, or the output's tail.
QString failureDetail(const QString& output) {
    QString detail = output;
    for (const QString& line : lines(output)) {
        if (line.contains(QLatin1String("ERROR")))
            detail = line;
    }
    return detail.right(failureDetailLength);
}

// A negative id signals the whole process group, whose id equals the child's own because of
// setpgid(0, 0) in download(). The id must be above zero: kill(0, …) would reach this program's
// own group.
void terminateGroup(const QProcess& process) {
    if (process.state() == QProcess::Running && process.processId() > 0)
        ::kill(-static_cast<pid_t>(process.processId()), SIGTERM);
}

} // namespace

// The default value, without a readable path, stands for "no file"; finish() then tells a stop
// from a failure.
struct VideoDownloadModel::Result {
    QString fileName;
    std::optional<QString> readable;
};

VideoDownloadModel::VideoDownloadModel(QObject* parent) : VideoDownloadModel(findProgram, parent) {}

VideoDownloadModel::VideoDownloadModel(ProgramFinder findProgram, QObject* parent)
    : QObject(parent), m_findProgram(std::move(findProgram)),
      m_message(QStringLiteral("Select a YouTube video to download it.")) {}

// Signals are cut first, since deleting a running QProcess ends it and could call back into a
// model being destroyed. It is deleted here rather than left to QObject's child cleanup, which
// runs after this class's members are gone.
VideoDownloadModel::~VideoDownloadModel() {
    if (!m_process)
        return;
    // Leave no ffmpeg behind; the process object then ends yt-dlp itself.
    m_process->disconnect(this);
    terminateGroup(*m_process);
    delete m_process;
}

const QList<VideoQuality>& VideoDownloadModel::qualities() {
    static const QList<VideoQuality> list{
        {QStringLiteral("1080p"), 1080}, {QStringLiteral("720p"), 720}, {QStringLiteral("480p"), 480}};
    return list;
}

std::optional<QString> VideoDownloadModel::executable(const QString& name) {
    const auto resources = resourceFolder();
    const QStringList candidates{
        resources ? *resources + QStringLiteral("/Tools/") + name : QLatin1Char('/') + name,
        QStringLiteral("/usr/local/bin/") + name, QStringLiteral("/home/linuxbrew/.linuxbrew/bin/") + name,
        QDir::homePath() + QStringLiteral("/.local/bin/") + name, QStringLiteral("/usr/bin/") + name};
    for (const QString& candidate : candidates) {
        const QFileInfo file(candidate);
        if (file.isFile() && file.isExecutable())
            return candidate;
    }
    return std::nullopt;
}

void VideoDownloadModel::setMessage(const QString& message) {
    if (m_message == message)
        return;
    m_message = message;
    Q_EMIT messageChanged(m_message);
}

void VideoDownloadModel::setWorking(bool working) {
    if (m_working == working)
        return;
    m_working = working;
    Q_EMIT workingChanged(m_working);
}

void VideoDownloadModel::setProgress(double progress) {
    if (m_progress == progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged(m_progress);
}

void VideoDownloadModel::download(const QString& video, int maxHeight, const QString& downloads,
                                  FinishedAction onFinished) {
    if (m_working)
        return;
    const auto ytdlp = m_findProgram(QStringLiteral("yt-dlp"));
    // Up to the link check nothing of the run has been set, so an early return only changes the
    // message and drops onFinished uncalled.
    const auto ffmpeg = ytdlp ? m_findProgram(QStringLiteral("ffmpeg")) : std::nullopt;
    if (!ytdlp || !ffmpeg) {
        setMessage(toolsMissingText);
        return;
    }
    const QString link = video.trimmed();
    if (!isVideoSiteLink(link)) {
        setMessage(invalidLinkText);
        return;
    }

    m_folder = downloads;
    m_onFinished = std::move(onFinished);
    m_earlierNames.clear();
    m_unfinishedLine.clear();
    m_output.clear();
    m_report = {};
    m_stopRequested = false;
    setWorking(true);
    setProgress(0);
    setMessage(QStringLiteral("Starting download…"));

    // Created before the folder is listed, though started after, so that cancel() finds a process
    // during the listing.
    m_process = new QProcess(this);
    m_process->setProgram(*ytdlp);
    m_process->setArguments(ytdlpArguments(link, maxHeight, downloads, *ffmpeg));
    // Error lines thus land in m_output, where failureDetail() looks for them.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // Its own process group, so that stopping reaches the ffmpeg it starts as well.
    m_process->setChildProcessModifier([] { ::setpgid(0, 0); });
    // A cancel() while the process was still starting couldn't signal it, as terminateGroup()
    // wants the running state; the request is honoured here.
    connect(m_process, &QProcess::started, this, [this] {
        if (m_stopRequested)
            terminateGroup(*m_process);
    });
    connect(m_process, &QProcess::readyReadStandardOutput, this, &VideoDownloadModel::readOutput);
    connect(m_process, &QProcess::finished, this, &VideoDownloadModel::processFinished);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Other errors, such as a crash, are followed by finished(), which ends the run; a failed
        // start is not.
        if (error != QProcess::FailedToStart)
            return;
        // Read before endRun(), which sets m_process to null.
        const QString reason = m_process->errorString();
        endRun();
        setMessage(QStringLiteral("Could not launch downloader: ") + reason);
    });

    // The folder may be huge or slow; its listing stays off the main thread.
    inBackground(
        this, [downloads] { return folderEntries(downloads); },
        [](VideoDownloadModel& model, const QStringList& names) {
            model.launch(QSet<QString>(names.cbegin(), names.cend()));
        });
}

void VideoDownloadModel::launch(const QSet<QString>& earlierNames) {
    m_earlierNames = earlierNames;
    // Stopped during the listing: the process never started, so no finished() will come and the
    // run is ended by hand.
    if (m_stopRequested) {
        finish({});
        return;
    }
    m_process->start();
}

// Only asks for the end; the model stays working until the process has finished.
void VideoDownloadModel::cancel() {
    if (!m_process)
        return;
    m_stopRequested = true;
    terminateGroup(*m_process);
}

void VideoDownloadModel::readOutput() {
    takeLines(m_process->readAllStandardOutput());
}

// Whole lines only: a chunk may end inside a line or inside a multi-byte character.
void VideoDownloadModel::takeLines(const QByteArray& bytes) {
    m_unfinishedLine += bytes;
    // With "ab\ncd" waiting, "ab\n" is passed on and "cd" kept for the next chunk. Line break
    // bytes never occur inside a multi-byte UTF-8 character, so the cut is clean.
    const qsizetype end = std::max(m_unfinishedLine.lastIndexOf('\n'), m_unfinishedLine.lastIndexOf('\r'));
    if (end < 0)
        return;
    const QString text = QString::fromUtf8(m_unfinishedLine.left(end + 1));
    m_unfinishedLine.remove(0, end + 1);
    takeText(text);
}

void VideoDownloadModel::takeText(const QString& text) {
    m_output += text;
    for (const QString& line : lines(text))
        parseLine(line);
}

void VideoDownloadModel::parseLine(const QString& line) {
    const std::optional<YTDLPReport::Update> update = m_report.read(line);
    if (!update)
        return;
    if (update->progress)
        setProgress(*update->progress);
    setMessage(update->message);
}

void VideoDownloadModel::processFinished() {
    // Takes what is still buffered, then the last line even if it has no line break, before the
    // output is judged.
    takeLines(m_process->readAllStandardOutput());
    takeText(QString::fromUtf8(std::exchange(m_unfinishedLine, {})));
    const bool succeeded = m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
    if (!succeeded) {
        finish({});
        return;
    }
    inBackground(
        this,
        [folder = m_folder, earlierNames = m_earlierNames, output = m_output] {
            const auto file = savedFile(folder, earlierNames, output);
            return file ? Result{QFileInfo(*file).fileName(), SongName::openable(*file)} : Result{};
        },
        [](VideoDownloadModel& model, const Result& result) { model.finish(result); });
}

void VideoDownloadModel::finish(const Result& result) {
    endRun();
    const FinishedAction onFinished = std::exchange(m_onFinished, {});
    // A file that was saved wins over a stop request that came too late.
    if (result.readable) {
        setProgress(1);
        // cleanPath matters here: the file name of "/home/a/Videos/" would be empty, that of
        // "/home/a/Videos" is "Videos".
        setMessage(QStringLiteral("Saved to ") + QFileInfo(QDir::cleanPath(m_folder)).fileName() +
                   QStringLiteral(": ") + result.fileName);
        // The run is already over and the action moved out of the member, so the callback may
        // start the next download.
        if (onFinished)
            onFinished(*result.readable);
    } else if (m_stopRequested) {
        setMessage(QStringLiteral("Download stopped."));
    } else {
        setMessage(QStringLiteral("Download failed: ") + failureDetail(m_output));
    }
}

void VideoDownloadModel::endRun() {
    setWorking(false);
    if (m_process) {
        m_process->disconnect(this);
        // Deleted later, not at once, because this can run inside one of the process's own
        // signals.
        m_process->deleteLater();
        m_process = nullptr;
    }
}

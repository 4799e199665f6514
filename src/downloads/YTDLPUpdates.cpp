/*
 * Finds the newest updated yt-dlp copy in the app's support folder and runs a shell script to
 * check for another. checkNow() starts the script asynchronously and finishCheck() closes the
 * check, whether the script ended, failed to start or wasn't found. The script's standard output
 * becomes the status text when checkResult() accepts it. m_checking keeps two checks from
 * overlapping.
 */
#include "downloads/YTDLPUpdates.h"

#include "downloads/VideoDownloadModel.h"
#include "media/AppFolders.h"
#include "platform/ResourceFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

const QString checkFailedText =
    QStringLiteral("Couldn’t check for a yt-dlp update. Check your internet connection and try again.");

// QChar's own digit test also accepts digits of other scripts, which the comparison by length and
// text could not order as numbers.
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The name must match in full, so partial downloads with an added ending are left out, as are
// symbolic links.
bool isInstalledCopy(const QFileInfo& entry) {
    static const QRegularExpression name(
        QStringLiteral("^yt-dlp-[0-9]{4}\\.[0-9]{2}\\.[0-9]{2}(\\.[0-9]+)?$"));
    return name.match(entry.fileName()).hasMatch() && !entry.isSymLink() && entry.isFile() &&
           entry.isExecutable();
}

std::optional<QString> updateScript() {
    const auto resources = resourceFolder();
    if (!resources)
        return std::nullopt;
    const QFileInfo script(*resources + QStringLiteral("/Tools/update-ytdlp.sh"));
    if (!script.isFile())
        return std::nullopt;
    return script.filePath();
}

} // namespace

// Digit runs compare as numbers and other characters one by one. "1.9" comes before "1.10",
// because 9 has fewer digits than 10, and "1.02" equals "1.2". The sign of the result is what
// counts.
int YTDLPUpdates::compareVersions(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const qsizetype runA = i;
            const qsizetype runB = j;
            while (i < a.size() && isDigit(a[i]))
                ++i;
            while (j < b.size() && isDigit(b[j]))
                ++j;
            // Without leading zeros, a longer run is the larger number; equal lengths compare as text.
            QStringView digitsA = QStringView(a).sliced(runA, i - runA);
            QStringView digitsB = QStringView(b).sliced(runB, j - runB);
            while (digitsA.size() > 1 && digitsA.front() == QLatin1Char('0'))
                digitsA = digitsA.sliced(1);
            while (digitsB.size() > 1 && digitsB.front() == QLatin1Char('0'))
                digitsB = digitsB.sliced(1);
            if (digitsA.size() != digitsB.size())
                return digitsA.size() < digitsB.size() ? -1 : 1;
            if (const int order = digitsA.compare(digitsB))
                return order;
            // Both indexes already stand behind their digit runs, so the shared step at the end of
            // the loop must be skipped.
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // When one text is the beginning of the other, the longer one is the higher version: "1.2.1"
    // comes after "1.2".
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

QString YTDLPUpdates::checkResult(bool scriptSucceeded, const QByteArray& output) {
    if (!scriptSucceeded)
        return checkFailedText;
    // The decoding happens when the result is converted to a QString, so hasError() has to be
    // asked after that.
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Blank output says as little as none: it would leave the status empty.
    const QString text = QString(decoder.decode(output)).trimmed();
    if (decoder.hasError() || text.isEmpty())
        return checkFailedText;
    return text;
}

// The application object is the parent and deletes this one, so it must exist before shared() is
// first called.
YTDLPUpdates::YTDLPUpdates() : QObject(QCoreApplication::instance()), m_status(installedStatus()) {}

YTDLPUpdates& YTDLPUpdates::shared() {
    // The static holds a pointer, not the object itself, which would otherwise be destroyed a
    // second time at exit.
    static YTDLPUpdates* const instance = new YTDLPUpdates();
    return *instance;
}

QString YTDLPUpdates::directory() {
    return AppFolders::support() + QStringLiteral("/YouTubeTools");
}

std::optional<QString> YTDLPUpdates::installed() {
    const QFileInfoList entries =
        QDir(directory())
            .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Unsorted);
    // A missing folder lists no entries, so the result is nothing. Among copies that compare as
    // equal, the first one listed stays.
    std::optional<QFileInfo> best;
    for (const QFileInfo& entry : entries) {
        if (!isInstalledCopy(entry))
            continue;
        if (!best || compareVersions(best->fileName(), entry.fileName()) < 0)
            best = entry;
    }
    if (!best)
        return std::nullopt;
    return best->filePath();
}

QString YTDLPUpdates::installedStatus() {
    const auto copy = installed();
    if (!copy)
        return QStringLiteral("Using the yt-dlp that came with the app.");
    return QFileInfo(*copy).fileName().replace(QStringLiteral("yt-dlp-"), QStringLiteral("yt-dlp ")) +
           QStringLiteral(" installed.");
}

void YTDLPUpdates::checkNow() {
    if (m_checking)
        return;
    // The flag is set before the signals go out, so a slot that calls checkNow() again returns at
    // once.
    m_checking = true;
    Q_EMIT checkingChanged(true);
    m_status = QStringLiteral("Checking for a yt-dlp update…");
    Q_EMIT statusChanged(m_status);

    const auto script = updateScript();
    if (!script) {
        finishCheck(QStringLiteral("yt-dlp update check unavailable."));
        return;
    }
    // The script is told which copy is in use: the newest updated one, or else the one
    // executable() finds. With neither, an empty argument keeps its place.
    auto current = installed();
    if (!current)
        current = VideoDownloadModel::executable(QStringLiteral("yt-dlp"));
    m_script = new QProcess(this);
    m_script->setProgram(QStringLiteral("/bin/bash"));
    m_script->setArguments({*script, directory(), current.value_or(QString())});
    // Standard error is discarded, so warnings can't slip into the status text.
    m_script->setStandardErrorFile(QProcess::nullDevice());
    connect(m_script, &QProcess::finished, this, [this] {
        finishCheck(checkResult(m_script->exitStatus() == QProcess::NormalExit && m_script->exitCode() == 0,
                                m_script->readAllStandardOutput()));
    });
    // A failed start brings no finished signal and is handled here. A crash does bring one, and
    // checkResult() then gets false.
    connect(m_script, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finishCheck(checkFailedText);
    });
    m_script->start();
}

// The process may be the sender of the current signal, hence deleteLater(). The status is set
// before checkingChanged(false), so its listeners find the result already in place.
void YTDLPUpdates::finishCheck(const QString& result) {
    if (m_script) {
        m_script->disconnect(this);
        m_script->deleteLater();
        m_script = nullptr;
    }
    m_status = result;
    Q_EMIT statusChanged(m_status);
    m_checking = false;
    Q_EMIT checkingChanged(false);
}

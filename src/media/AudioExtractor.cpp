#include "media/AudioExtractor.h"

#include "media/AppFolders.h"
#include "media/CacheEntryLock.h"
#include "platform/ChildProcess.h"
#include "platform/ResourceFolder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <QUuid>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

namespace {

constexpr qint64 cacheLimitBytes = 4'000'000'000;
constexpr int errorOutputCharacters = 200;

// "." and ".." removed, links not resolved.
QString standardizedPath(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

std::filesystem::path nativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

Error systemError(const QString& what, const std::error_code& code) {
    return Error{QStringLiteral("POSIX"), code.value(),
                 QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(code.message()))};
}

// The shortest decimal text that reads back to the same double, never with an exponent, and with
// ".0" when the value is integral: "1712345678.25", "1712345678.0".
QString secondsText(double seconds) {
    char text[64]; // milliseconds over 1000 need at most 17 significant digits and three leading zeros
    const auto written = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed);
    QString result = QString::fromLatin1(text, written.ptr - text);
    if (!result.contains(QLatin1Char('.')))
        result += QStringLiteral(".0");
    return result;
}

// Path, size and modification time: a file that changes gets a new entry. The last part names the
// timeline the WAV is cut to; entries made before the sound started at the file's earliest stream
// start (the file's own time 0 then) have no such part and are never reused.
QString cacheKeyText(const QString& source) {
    const QString path = standardizedPath(source);
    const QFileInfo file(path);
    const bool known = file.exists();
    const qint64 size = known ? file.size() : 0;
    const double modified =
        known ? static_cast<double>(file.lastModified().toMSecsSinceEpoch()) / 1000.0 : 0.0;
    return path + QLatin1Char('|') + QString::number(size) + QLatin1Char('|') + secondsText(modified) +
           QStringLiteral("|from the earliest stream start");
}

// A finished entry is reused as it is; its modification time records the last use, which the
// cleaning goes by.
std::optional<QString> reuse(const QString& entry) {
    QFile file(entry);
    if (!file.exists())
        return std::nullopt;
    if (file.open(QIODevice::ReadOnly))
        file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
    return entry;
}

Result<void> makeFolder(const QString& folder) {
    std::error_code code;
    std::filesystem::create_directories(nativePath(folder), code);
    if (code)
        return systemError(QStringLiteral("Couldn’t create the sound cache folder “%1”").arg(folder), code);
    return {};
}

// Each run writes its own "<key>.<unique>.partial.wav", so that two runs never write into or
// delete each other's output.
QString newPartialPath(const QString& entry) {
    return entry.chopped(4) + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128) +
           QStringLiteral(".partial.wav");
}

// The finished entry a partial file of the cache folder is being written for, or nothing when the
// file is no partial.
std::optional<QString> entryOfPartial(const QFileInfo& file) {
    static const QRegularExpression partialName(QStringLiteral("^([0-9a-f]{24})\\..+\\.partial\\.wav$"));
    const auto match = partialName.match(file.fileName());
    if (!match.hasMatch())
        return std::nullopt;
    return AppFolders::audioCache() + QLatin1Char('/') + match.captured(1) + QStringLiteral(".wav");
}

// The finished entry a side file of the cache folder (cachedSideFile) belongs to, or nothing when
// the file is a WAV, a partial file, a lock file or no cache file at all.
std::optional<QString> wavOfSideFile(const QFileInfo& file) {
    static const QRegularExpression sideName(QStringLiteral("^([0-9a-f]{24})\\.(?!wav$|lock$|rmlock$).+$"));
    const auto match = sideName.match(file.fileName());
    if (!match.hasMatch() || entryOfPartial(file))
        return std::nullopt;
    return file.absolutePath() + QLatin1Char('/') + match.captured(1) + QStringLiteral(".wav");
}

QFileInfoList cacheFiles() {
    return QDir(AppFolders::audioCache())
        .entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
}

// Call while holding the entry's lock: any partial file of it is then left over from a crash.
void removeLeftoverPartials(const QString& entry) {
    for (const QFileInfo& file : cacheFiles()) {
        if (entryOfPartial(file) == entry)
            QFile::remove(file.absoluteFilePath());
    }
}

// Lock files and the partial files of running extractions (whose entry is locked) stay out of
// the cleaning; everything else in the folder takes part, leftovers of crashed runs included.
bool takesPartInCleaning(const QFileInfo& file) {
    if (CacheEntryLock::isLockFileName(file.fileName()))
        return false;
    const auto entry = entryOfPartial(file);
    return !entry || CacheEntryLock::tryAcquire(*entry).has_value();
}

// At most `count` characters as the user sees them, so that no letter or emoji is cut in half.
QString leadingCharacters(const QString& text, int count) {
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    for (int i = 0; i < count; ++i) {
        if (boundaries.toNextBoundary() < 0)
            return text;
    }
    return text.left(boundaries.position());
}

Error readFailure(const QByteArray& errorOutput) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(errorOutput);
    if (utf8.hasError())
        text.clear();
    // What ffmpeg says when "0:a:0" finds no audio stream.
    if (text.contains(QLatin1String("matches no streams")))
        return Error::lorvane(2, QStringLiteral("This file has no sound."));
    return Error::lorvane(2, QStringLiteral("Couldn’t read its sound. ") +
                                 leadingCharacters(text, errorOutputCharacters));
}

Result<void> runFfmpeg(const QString& program, const QStringList& arguments, const std::stop_token& cancel) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(-1)) {
        return Error{QStringLiteral("QProcess"), static_cast<int>(process.error()),
                     QStringLiteral("Couldn’t start ffmpeg: %1").arg(process.errorString())};
    }
    if (!waitUntilEnded(process, cancel))
        return Error::cancelled();
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return {};
    return readFailure(process.readAllStandardError());
}

Result<void> moveIntoPlace(const QString& partial, const QString& entry) {
    std::error_code code;
    std::filesystem::rename(nativePath(partial), nativePath(entry), code);
    if (code)
        return systemError(QStringLiteral("Couldn’t move the extracted sound to “%1”").arg(entry), code);
    return {};
}

} // namespace

namespace AudioExtractor {

std::optional<QString> ffmpeg() {
    return bundledExecutable(QStringLiteral("Tools/ffmpeg"));
}

QString cachedWAV(const QString& source) {
    const QByteArray digest =
        QCryptographicHash::hash(cacheKeyText(source).toUtf8(), QCryptographicHash::Sha256);
    return AppFolders::audioCache() + QLatin1Char('/') + QString::fromLatin1(digest.left(12).toHex()) +
           QStringLiteral(".wav");
}

QString cachedSideFile(const QString& source, const QString& extension) {
    return cachedWAV(source).chopped(4) + extension;
}

Result<QString> extract(const QString& source, std::stop_token cancel) {
    const QString entry = cachedWAV(source);
    if (const auto reused = reuse(entry))
        return *reused;
    const auto program = ffmpeg();
    if (!program)
        return Error::lorvane(1, QStringLiteral("The bundled ffmpeg is missing."));
    if (const auto made = makeFolder(AppFolders::audioCache()); !made)
        return made.error();

    const auto lock = CacheEntryLock::acquire(entry);
    if (!lock)
        return lock.error();
    // Another thread or process may have made the entry while this one waited for the lock.
    if (const auto reused = reuse(entry))
        return *reused;
    removeLeftoverPartials(entry);
    detail::cleanCache(entry);

    const QString partial = newPartialPath(entry);
    // An absolute path, so that a file named "-x.mp4" cannot pass for an option.
    const auto ran = runFfmpeg(*program, detail::extractionArguments(standardizedPath(source), partial), cancel);
    const auto moved = ran ? moveIntoPlace(partial, entry) : ran;
    if (!moved) {
        QFile::remove(partial);
        return moved.error();
    }
    return entry;
}

namespace detail {

// The input's timestamps are kept, moved so that its earliest stream start is 0 (-start_at_zero,
// the start the video player drops as well); the resampler fills gaps and pads a sound that starts
// later than that with silence, so sound and picture keep their distance. For MPEG-TS input ffmpeg
// moves that start to the earliest stream it uses: a second output that copies every stream to
// nowhere keeps them all in use.
QStringList extractionArguments(const QString& source, const QString& output) {
    return {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
            QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-copyts"),
            QStringLiteral("-start_at_zero"), QStringLiteral("-i"), source, QStringLiteral("-map"),
            QStringLiteral("0:a:0"), QStringLiteral("-vn"), QStringLiteral("-sn"), QStringLiteral("-dn"),
            QStringLiteral("-af"), QStringLiteral("aresample=async=1:first_pts=0"), QStringLiteral("-c:a"),
            QStringLiteral("pcm_s24le"), QStringLiteral("-f"), QStringLiteral("wav"),
            // A plain WAV file's sizes stop at 4 GB (90 minutes of 48 kHz 5.1): past that ffmpeg
            // turns the header it reserved room for into RF64's.
            QStringLiteral("-rf64"), QStringLiteral("auto"), output, QStringLiteral("-map"),
            QStringLiteral("0"), QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-f"),
            QStringLiteral("null"), QStringLiteral("-")};
}

// Every entry from the first one that crosses the limit onward goes, except the one to keep.
void cleanCache(const QString& keeping) {
    QFileInfoList entries;
    QHash<QString, QFileInfoList> sideFiles; // by the WAV they belong to
    const QFileInfoList files = cacheFiles();
    for (const QFileInfo& file : files) {
        if (!takesPartInCleaning(file))
            continue;
        if (const auto wav = wavOfSideFile(file); wav && QFileInfo::exists(*wav))
            sideFiles[*wav].append(file);
        else
            entries.append(file);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() > b.lastModified();
    });
    const QString kept = QDir::cleanPath(keeping);
    qint64 total = 0;
    for (const QFileInfo& entry : entries) {
        const QFileInfoList& companions = sideFiles.value(entry.absoluteFilePath());
        total += entry.size();
        for (const QFileInfo& side : companions)
            total += side.size();
        if (total > cacheLimitBytes && entry.absoluteFilePath() != kept) {
            QFile::remove(entry.absoluteFilePath());
            for (const QFileInfo& side : companions)
                QFile::remove(side.absoluteFilePath());
        }
    }
}

} // namespace detail

} // namespace AudioExtractor

/*
 * Sorts a path into video, audio or neither by its extension alone, without opening the file. A
 * fixed table answers first, and Qt's MIME database is asked only about extensions the table
 * lacks. The patterns for file dialogs come from the table alone, so a type known only to the MIME
 * database passes the tests yet has no pattern.
 */
#include "media/MediaKind.h"

#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QStringList>

namespace {

enum class Kind { None, Audio, Video };

// The usual extensions, decided here rather than by the system's MIME database, which for
// example maps ".ts" to a text type.
const QHash<QString, Kind>& knownExtensions() {
    static const QHash<QString, Kind> table = [] {
        QHash<QString, Kind> kinds;
        for (const char* extension : {"mp4", "m4v", "mov", "qt", "mkv", "webm", "avi", "ts", "mts", "m2ts", "mpg",
                                      "mpeg", "wmv", "flv", "3gp", "ogv", "mxf", "dv"})
            kinds.insert(QLatin1String(extension), Kind::Video);
        for (const char* extension : {"mp3", "wav", "wave", "aif", "aiff", "aifc", "flac", "m4a", "aac", "ogg", "oga",
                                      "opus", "wma", "caf", "alac", "mka", "ac3", "w64", "au", "snd"})
            kinds.insert(QLatin1String(extension), Kind::Audio);
        return kinds;
    }();
    return table;
}

Kind kindOf(const QString& path) {
    // Only the part after the last dot counts, in lower case like the table's keys: "Take.1.MP4"
    // gives "mp4".
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension.isEmpty())
        return Kind::None;
    const auto known = knownExtensions().constFind(extension);
    if (known != knownExtensions().constEnd())
        return *known;
    // Several types may claim one extension; the first that is video or audio decides, and the
    // others are skipped.
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("file.") + extension);
    for (const QMimeType& type : types) {
        if (type.name().startsWith(QLatin1String("video/")) || type.inherits(QStringLiteral("video/mp4")))
            return Kind::Video;
        if (type.name().startsWith(QLatin1String("audio/")))
            return Kind::Audio;
    }
    return Kind::None;
}

} // namespace

namespace MediaKind {

bool isVideo(const QString& path) { return kindOf(path) == Kind::Video; }

QStringList fileNamePatterns() {
    QStringList patterns;
    for (const QString& extension : knownExtensions().keys())
        patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
    // A hash yields its keys in no fixed order; sorting keeps the list the same from run to run.
    patterns.sort();
    return patterns;
}

bool isMedia(const QUrl& location) {
    if (!location.isLocalFile())
        return false;
    return kindOf(location.toLocalFile()) != Kind::None;
}

} // namespace MediaKind

#include "media/MediaKind.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace {

QStringList desktopMimeTypes() {
    QFile entry(QStringLiteral(LORVANE_DESKTOP_ENTRY));
    EXPECT_TRUE(entry.open(QIODevice::ReadOnly)) << entry.fileName();
    const QRegularExpression line(QStringLiteral("^MimeType=(.*)$"), QRegularExpression::MultilineOption);
    const QString value = line.match(QString::fromUtf8(entry.readAll())).captured(1);
    return value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

bool opens(const QString& suffix) {
    return MediaKind::isMedia(QUrl::fromLocalFile(QStringLiteral("/music/song.") + suffix));
}

} // namespace

// A file manager offers "Open With Lorvane" for exactly the files Lorvane opens.
TEST(DesktopEntry, OffersTheFileTypesLorvaneOpens) {
    const QStringList offered = desktopMimeTypes();
    ASSERT_FALSE(offered.isEmpty());
    const QMimeDatabase types;

    // The extensions Lorvane classifies itself, ahead of the system's MIME database.
    for (const char* extension :
         {"mp4", "m4v", "mov", "qt",   "mkv", "webm", "avi",  "ts",   "mts", "m2ts", "mpg",  "mpeg", "wmv",
          "flv", "3gp", "ogv", "mxf",  "dv",  "mp3",  "wav",  "wave", "aif", "aiff", "aifc", "flac", "m4a",
          "aac", "ogg", "oga", "opus", "wma", "caf",  "alac", "mka",  "ac3", "w64",  "au",   "snd"}) {
        EXPECT_TRUE(opens(extension)) << extension;
        const QList<QMimeType> candidates = types.mimeTypesForFileName(QStringLiteral("song.") + extension);
        if (candidates.isEmpty())
            continue; // no name the system knows it by; it opens from the open panel
        const bool listed = std::any_of(candidates.begin(), candidates.end(),
                                        [&](const QMimeType& type) { return offered.contains(type.name()); });
        EXPECT_TRUE(listed) << extension;
    }

    for (const QString& name : offered) {
        const QMimeType type = types.mimeTypeForName(name);
        ASSERT_TRUE(type.isValid()) << name;
        EXPECT_EQ(type.name(), name) << "an alias: file managers look up the canonical name";
        EXPECT_TRUE(opens(type.preferredSuffix())) << name;
    }
}

// The newest release in the AppStream description is the version being built.
TEST(Metainfo, NamesTheCurrentReleaseFirst) {
    QFile metainfo(QStringLiteral(LORVANE_METAINFO));
    ASSERT_TRUE(metainfo.open(QIODevice::ReadOnly));
    const QRegularExpression release(QStringLiteral("<release version=\"([^\"]+)\""));
    EXPECT_EQ(release.match(QString::fromUtf8(metainfo.readAll())).captured(1),
              QStringLiteral(LORVANE_VERSION));
}

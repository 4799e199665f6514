#include "sessions/RecentSessionsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringList>
#include <QUuid>

#include <cmath>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::optional<QJsonObject> entryJson(const RecentSession& entry) {
    if (!std::isfinite(entry.songVolume))
        return std::nullopt;
    QJsonObject object{
        {QStringLiteral("id"), entry.id.toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("title"), entry.title},
        {QStringLiteral("lastUsed"), entry.lastUsed.toUTC().toString(Qt::ISODate)},
        {QStringLiteral("songVolume"), entry.songVolume},
    };
    if (entry.songPath)
        object.insert(QStringLiteral("songPath"), *entry.songPath);
    if (entry.song) {
        const auto song = entry.song->toJson();
        if (!song)
            return std::nullopt;
        object.insert(QStringLiteral("song"), *song);
    }
    return object;
}

// The whole file; nothing when a number is not finite, which JSON cannot carry.
std::optional<QByteArray> fileText(const QList<RecentSession>& items) {
    QJsonArray array;
    for (const RecentSession& item : items) {
        const auto entry = entryJson(item);
        if (!entry)
            return std::nullopt;
        array.append(*entry);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

// Missing or null reads as absent (nullopt inside); anything but a string fails (nullopt outside).
std::optional<std::optional<QString>> optionalString(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::optional<QString>();
    if (!value.isString())
        return std::nullopt;
    return std::optional<QString>(value.toString());
}

std::optional<QUuid> uuidFrom(const QJsonValue& value) {
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    const QUuid id = QUuid::fromString(text);
    // fromString gives the nil UUID for bad text, yet the nil UUID's own text is a valid id.
    if (id.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

// A date with a zone designator, as written ("2024-05-01T18:22:05Z"); a zone-less time is ambiguous.
std::optional<QDateTime> utcDateFrom(const QJsonValue& value) {
    if (!value.isString())
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(value.toString(), Qt::ISODate);
    if (!date.isValid() || date.timeSpec() == Qt::LocalTime)
        return std::nullopt;
    return date.toUTC();
}

std::optional<RecentSession> decodeEntry(const QJsonValue& json) {
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const auto id = uuidFrom(object.value(QLatin1String("id")));
    const QJsonValue title = object.value(QLatin1String("title"));
    const auto songPath = optionalString(object, QStringLiteral("songPath"));
    const auto lastUsed = utcDateFrom(object.value(QLatin1String("lastUsed")));
    const QJsonValue volume = object.value(QLatin1String("songVolume"));
    if (!id || !title.isString() || !songPath || !lastUsed || !volume.isDouble() ||
        !std::isfinite(volume.toDouble()))
        return std::nullopt;

    RecentSession entry{*id, title.toString(), *songPath, *lastUsed, std::nullopt, volume.toDouble()};
    const QJsonValue song = object.value(QLatin1String("song"));
    if (!song.isUndefined() && !song.isNull()) {
        const auto state = PracticeState::fromJson(song);
        if (!state)
            return std::nullopt;
        entry.song = *state;
    }
    return entry;
}

// Keeps the file that could not be used beside it. A hard link (to the file itself, should the
// name be a symbolic link) costs nothing even for a huge file, and the next write replaces the
// file's name, not its contents, so the link keeps them.
void keepDamagedCopy(const QString& path) {
    const QString copy = path + QStringLiteral(".bad");
    QFile::remove(copy);
    if (::linkat(AT_FDCWD, QFile::encodeName(path).constData(), AT_FDCWD, QFile::encodeName(copy).constData(),
                 AT_SYMLINK_FOLLOW) != 0)
        QFile::copy(path, copy);
}

} // namespace

namespace RecentSessionsFile {

QList<RecentSession> read(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    QFile file(path);
    // Only a regular file is read: a pipe or device by that name could block start-up for good.
    if (!info.isFile() || info.size() > maximumSize || !file.open(QIODevice::ReadOnly)) {
        keepDamagedCopy(path);
        return {};
    }
    const QByteArray bytes = file.read(maximumSize + 1);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (bytes.size() > maximumSize || error.error != QJsonParseError::NoError || !document.isArray()) {
        keepDamagedCopy(path);
        return {};
    }

    const QJsonArray array = document.array();
    QList<RecentSession> items;
    items.reserve(array.size());
    for (const QJsonValue& json : array) {
        if (auto entry = decodeEntry(json))
            items.append(std::move(*entry));
    }
    if (items.size() < array.size())
        keepDamagedCopy(path);
    return items;
}

void write(const QString& path, const QList<RecentSession>& items) {
    const auto text = fileText(items);
    if (!text)
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(*text) == text->size())
        file.commit();
}

} // namespace RecentSessionsFile

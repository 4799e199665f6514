#pragma once

#include "sessions/PracticeState.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// One remembered song: where it is, when it was last practised, and its practice settings.
struct RecentSession {
    QUuid id = QUuid::createUuid();
    // The name shown for the song.
    QString title;
    // Absolute path of the song's media file.
    std::optional<QString> songPath;
    QDateTime lastUsed = QDateTime::currentDateTimeUtc();
    std::optional<PracticeState> song;
    double songVolume = 0.8;

    bool operator==(const RecentSession&) const = default;

    // A file (or anything else) exists at songPath.
    bool songExists() const;
    bool canOpen() const { return songExists(); }
    // songPath names a video by its extension.
    bool isVideo() const;
    // songPath and the given path name the same file once "." and ".." are resolved; the
    // comparison is case-sensitive and does not follow symbolic links.
    bool matches(const QString& song) const;
    // How long ago the entry was used, such as "5 min ago", "yesterday" or a weekday name.
    QString when(const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
    // One line describing the practice settings, parts joined by "  ·  ".
    QString summary() const;
};

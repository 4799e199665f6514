#pragma once

#include "sessions/RecentSession.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The recent-sessions file: a pretty-printed JSON array of entries, newest first.
namespace RecentSessionsFile {

// The real file holds at most a few kilobytes; anything larger than this is not ours.
constexpr qint64 maximumSize = 8 * 1024 * 1024;

// The entries of the file at path, in file order, skipping entries that fail to decode. A missing
// file gives no entries. A file that cannot be read or parsed, is larger than maximumSize, or held
// entries that had to be skipped, is kept as "<path>.bad" so that the next write loses nothing.
QList<RecentSession> read(const QString& path);

// Replaces the file at path as a whole, so a reader sees either the old or the new complete file,
// also when the process dies while writing. Missing folders are made first. Nothing is written
// when a number is not finite, which JSON cannot carry; failures are silent.
void write(const QString& path, const QList<RecentSession>& items);

} // namespace RecentSessionsFile

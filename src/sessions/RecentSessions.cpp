/*
 * Holds the recent list in memory and writes it out after each change. upsert() and remove() edit
 * a copy and hand it to publish(), which swaps it in, signals and then saves, so directly
 * connected listeners run before the file is written.
 */
#include "sessions/RecentSessions.h"

#include "media/AppFolders.h"
#include "sessions/RecentSessionsFile.h"

#include <algorithm>

RecentSessions& RecentSessions::shared() {
    static RecentSessions store(AppFolders::support() + QStringLiteral("/recent.json"));
    return store;
}

RecentSessions::RecentSessions(const QString& filePath, QObject* parent)
    : QObject(parent), m_filePath(filePath), m_items(RecentSessionsFile::read(filePath)) {}

void RecentSessions::upsert(const QString& song, const std::function<void(RecentSession&)>& update) {
    QList<RecentSession> items = m_items;
    RecentSession entry;
    const auto found =
        std::find_if(items.begin(), items.end(), [&](const RecentSession& e) { return e.matches(song); });
    // A known song keeps its id and whatever update leaves alone; taking it out here stops the
    // later prepend from duplicating it.
    if (found != items.end()) {
        entry = *found;
        items.erase(found);
    } else {
        entry.songPath = song;
    }
    update(entry);
    // Stamped after update, so the callback cannot set another time.
    entry.lastUsed = QDateTime::currentDateTimeUtc();
    items.prepend(std::move(entry));
    // New entries go in front, so trimming the end drops the oldest.
    if (items.size() > maximumCount)
        items.resize(maximumCount);
    publish(std::move(items));
}

void RecentSessions::remove(const RecentSession& entry) {
    QList<RecentSession> items = m_items;
    items.removeIf([id = entry.id](const RecentSession& e) { return e.id == id; });
    publish(std::move(items));
}

void RecentSessions::publish(QList<RecentSession> items) {
    m_items = std::move(items);
    Q_EMIT itemsChanged();
    save();
}

void RecentSessions::save() {
    RecentSessionsFile::write(m_filePath, m_items);
}

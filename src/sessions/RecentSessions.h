#pragma once

#include "sessions/RecentSession.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// The songs the user practised, newest first, at most 15 after every insertion, kept in
// recent.json. Used on the main thread only; saving is synchronous and failures are silent.
class RecentSessions : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<RecentSession> items READ items NOTIFY itemsChanged)

public:
    static constexpr qsizetype maximumCount = 15;

    // The process-wide store over the support folder's recent.json, read on first use.
    static RecentSessions& shared();

    // A store over the given file, read at once; a missing or unusable file gives an empty list.
    explicit RecentSessions(const QString& filePath, QObject* parent = nullptr);

    const QList<RecentSession>& items() const { return m_items; }
    const QString& filePath() const { return m_filePath; }

    // Finds the song's entry (or makes one with songPath exactly as given), lets update change
    // it, stamps it as used now, moves it to the top, trims the list and saves.
    void upsert(const QString& song, const std::function<void(RecentSession&)>& update);
    // Drops every entry with the entry's id and saves, even when there was none. Files stay.
    void remove(const RecentSession& entry);

Q_SIGNALS:
    void itemsChanged();

private:
    void publish(QList<RecentSession> items);
    void save();

    QString m_filePath;
    QList<RecentSession> m_items;
};

#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

class QProcess;

// Newer yt-dlp copies installed per user by the shipped update script, and the check that
// fetches them. One process-wide instance; its properties change on the main thread only.
class YTDLPUpdates : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)

public:
    static YTDLPUpdates& shared();

    // The tools folder the update script installs into.
    static QString directory();
    // The newest installed copy ("yt-dlp-YYYY.MM.DD" or "yt-dlp-YYYY.MM.DD.N", an executable
    // regular file directly in the tools folder), or nothing.
    static std::optional<QString> installed();
    // "yt-dlp 2025.01.15 installed." or that the yt-dlp shipped with the app is in use.
    static QString installedStatus();

    // Orders installed copies' names: digit runs by value ("2025.01.05.1" after "2025.01.05", "10"
    // after "9"), every other character by its code. Negative, zero or positive, as a comparison.
    static int compareVersions(const QString& a, const QString& b);
    // The status a finished update script leaves: its output trimmed, or the failure text when it
    // failed or printed nothing usable (nothing, only white space, or what is not UTF-8).
    static QString checkResult(bool scriptSucceeded, const QByteArray& output);

    const QString& status() const { return m_status; }
    bool checking() const { return m_checking; }

    // Runs the update script in the background; ignored while a check runs.
    void checkNow();

Q_SIGNALS:
    void statusChanged(const QString& status);
    void checkingChanged(bool checking);

private:
    YTDLPUpdates();

    void finishCheck(const QString& result);

    QString m_status;
    bool m_checking = false;
    QProcess* m_script = nullptr;
};

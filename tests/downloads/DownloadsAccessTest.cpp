/*
 * Checks how DownloadsAccess remembers a download folder and when it asks for one. The tests read
 * and write the stored setting directly, so they can tell what is saved from what folder() is
 * willing to report. Both the setting and the installed chooser outlast a single test, so the
 * fixture resets them before and after each one.
 */
#include "downloads/DownloadsAccess.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>

namespace {

const QString folderKey = QStringLiteral("LorvaneDownloadFolderPath");

// Every call makes a new QSettings object. Objects for the same organisation and application share
// their values within a process, so a value set through one temporary is seen by the next.
QSettings settings() {
    return QSettings(QStringLiteral("Lorvane"), QStringLiteral("Lorvane"));
}

// A folder chooser that records where it was opened and answers as told.
struct ScriptedChooser {
    std::optional<QString> answer;
    QStringList startFolders;

    // The installed callback keeps a pointer to this object, so it must be replaced before the
    // object goes away. TearDown does that while m_chooser still exists.
    void install() {
        DownloadsAccess::setFolderChooser([this](const QString& start) {
            startFolders << start;
            return answer;
        });
    }
};

class DownloadsAccessTest : public testing::Test {
protected:
    void SetUp() override {
        settings().remove(folderKey);
        m_chooser.install();
    }
    void TearDown() override {
        DownloadsAccess::setFolderChooser({});
        settings().remove(folderKey);
    }

    ScriptedChooser m_chooser;
};

TEST_F(DownloadsAccessTest, TheRememberedFolderCountsOnlyWhileItIsAFolder) {
    EXPECT_EQ(DownloadsAccess::folder(), std::nullopt);

    const QString folder = TestEnvironment::home() + "/Saved Videos";
    QDir().mkpath(folder);
    settings().setValue(folderKey, folder);
    EXPECT_EQ(DownloadsAccess::folder(), folder);

    QDir(folder).removeRecursively();
    EXPECT_EQ(DownloadsAccess::folder(), std::nullopt);
    EXPECT_EQ(settings().value(folderKey).toString(), folder) << "a stale value is left as it is";
}

TEST_F(DownloadsAccessTest, AChosenWritableFolderIsRememberedAndReused) {
    const QString chosen = TestEnvironment::home() + "/Lessons";
    QDir().mkpath(chosen);
    m_chooser.answer = chosen;

    EXPECT_EQ(DownloadsAccess::requestFolder(), chosen);
    EXPECT_EQ(settings().value(folderKey).toString(), chosen);
    EXPECT_EQ(DownloadsAccess::requestFolder(), chosen);
    EXPECT_EQ(m_chooser.startFolders, QStringList{QDir::homePath() + "/Downloads"})
        << "asked once, in ~/Downloads";

    m_chooser.answer = std::nullopt;
    // Unlike requestFolder, chooseFolder asks even when a folder is remembered, and a cancelled
    // choice leaves the remembered one in place.
    EXPECT_EQ(DownloadsAccess::chooseFolder(), std::nullopt) << "cancelled";
    EXPECT_EQ(m_chooser.startFolders.last(), chosen) << "opens in the remembered folder";
    EXPECT_EQ(DownloadsAccess::folder(), chosen);
}

TEST_F(DownloadsAccessTest, AFolderThatCannotBeWrittenIsRefused) {
    // This folder is never created, so the chooser's answer alone is not enough: it is neither
    // returned nor stored.
    m_chooser.answer = TestEnvironment::home() + "/not/there";
    EXPECT_EQ(DownloadsAccess::requestFolder(), std::nullopt);
    EXPECT_FALSE(settings().contains(folderKey));
}

TEST_F(DownloadsAccessTest, WithoutAChooserThereIsNoChoice) {
    DownloadsAccess::setFolderChooser({});
    EXPECT_EQ(DownloadsAccess::requestFolder(), std::nullopt);
}

} // namespace

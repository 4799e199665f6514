#include "downloads/YTDLPUpdates.h"

#include "TestDoubles.h"
#include "downloads/VideoDownloadModel.h"
#include "platform/ResourceFolder.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

using TestDoubles::readFile;
using TestDoubles::writeFile;

const QString checkFailedText =
    QStringLiteral("Couldn’t check for a yt-dlp update. Check your internet connection and try again.");
// In milliseconds. It is only an upper bound: the waits end as soon as their condition holds.
constexpr int checkTimeout = 120000;

// Hidden entries are listed too, so a partial download left under a dotted name would show up in
// the comparison.
QStringList toolsFolderEntries() {
    return QDir(YTDLPUpdates::directory())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Runs one check to its end and gives the status it left.
QString checkNow() {
    YTDLPUpdates& updates = YTDLPUpdates::shared();
    updates.checkNow();
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function gives
    // back a string. After a timeout the status is still returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !updates.checking(); }, checkTimeout));
    return updates.status();
}

class YTDLPUpdatesTest : public testing::Test {
protected:
    void SetUp() override { QDir(YTDLPUpdates::directory()).removeRecursively(); }
    void TearDown() override {
        // The downloader tests expect the yt-dlp that came with the app.
        QDir(YTDLPUpdates::directory()).removeRecursively();
        qputenv("LORVANE_RESOURCES", m_savedResources);
        qunsetenv("LORVANE_YTDLP_RELEASES");
    }

    // Points the resource folder at one holding the given update script and a yt-dlp.
    QString useScript(const QByteArray& script) {
        const QString resources = TestEnvironment::home() + "/script-resources";
        // Starts from an empty folder, so marker files such as "arguments", "runs" and "release"
        // from an earlier script can't be mistaken for new ones.
        QDir(resources).removeRecursively();
        writeFile(resources + "/Tools/update-ytdlp.sh", script);
        writeFile(resources + "/Tools/yt-dlp", "#!/bin/sh\necho 2023.03.04\n", true);
        qputenv("LORVANE_RESOURCES", resources.toUtf8());
        return resources;
    }

    // Read while the fixture is constructed, before a test body can call useScript and change the
    // variable.
    QByteArray m_savedResources = qgetenv("LORVANE_RESOURCES");
};

TEST_F(YTDLPUpdatesTest, InstalledPicksTheNewestCopyByItsVersion) {
    EXPECT_EQ(YTDLPUpdates::installed(), std::nullopt);
    EXPECT_EQ(YTDLPUpdates::installedStatus(), "Using the yt-dlp that came with the app.");

    const QString tools = YTDLPUpdates::directory();
    for (const char* name :
         {"yt-dlp-2024.12.31", "yt-dlp-2025.01.05", "yt-dlp-2025.01.05.1", "yt-dlp-2025.1.5",
          "yt-dlp-2026.01.01.exe", "yt-dlp-2099.1.01", "youtube-dl-2030.01.01"})
        writeFile(tools + '/' + name, "#!/bin/sh\n", true);
    // The extra ".1" ranks above plain 2025.01.05. The 2099 name has a one-digit month and the
    // 2026 one a suffix, so neither counts although both look newer.
    EXPECT_EQ(YTDLPUpdates::installed(), tools + "/yt-dlp-2025.01.05.1");

    // Copies that do not count, however new their names.
    writeFile(tools + "/yt-dlp-2030.01.01", "#!/bin/sh\n");
    writeFile(tools + "/nested/yt-dlp-2031.01.01", "#!/bin/sh\n", true);
    QDir().mkpath(tools + "/yt-dlp-2032.01.01");
    // The link points to a copy that counts by itself, so it is passed over for being a link.
    QFile::link(tools + "/yt-dlp-2025.01.05", tools + "/yt-dlp-2033.01.01");
    EXPECT_EQ(YTDLPUpdates::installed(), tools + "/yt-dlp-2025.01.05.1");

    // Digit runs compare by value.
    writeFile(tools + "/yt-dlp-2025.01.05.10", "#!/bin/sh\n", true);
    writeFile(tools + "/yt-dlp-2025.01.05.9", "#!/bin/sh\n", true);
    // As text, "9" would sort after "10"; by value 10 wins, although .9 was written last.
    EXPECT_EQ(YTDLPUpdates::installed(), tools + "/yt-dlp-2025.01.05.10");
    EXPECT_EQ(YTDLPUpdates::installedStatus(), "yt-dlp 2025.01.05.10 installed.");
}

TEST_F(YTDLPUpdatesTest, RunsTheScriptWithTheToolsFolderAndTheYtdlpInUse) {
    // The script saves its arguments one per line beside itself, then prints text with spaces
    // around it. The status loses the outer whitespace but keeps the line break inside.
    const QString resources = useScript(R"(printf '%s\n' "$@" > "$(dirname "$0")/arguments"
printf '  yt-dlp 2099.01.01 is up to date.\nSecond line.  \n'
)");
    EXPECT_EQ(checkNow(), "yt-dlp 2099.01.01 is up to date.\nSecond line.");
    EXPECT_EQ(readFile(resources + "/Tools/arguments"),
              YTDLPUpdates::directory() + "\n" + resources + "/Tools/yt-dlp\n");

    // Once a copy is installed, it replaces the resource folder's yt-dlp as the second argument.
    writeFile(YTDLPUpdates::directory() + "/yt-dlp-2025.01.15", "#!/bin/sh\n", true);
    checkNow();
    EXPECT_EQ(readFile(resources + "/Tools/arguments"),
              YTDLPUpdates::directory() + "\n" + YTDLPUpdates::directory() + "/yt-dlp-2025.01.15\n");
}

TEST_F(YTDLPUpdatesTest, ReportsAFailedOrMissingScript) {
    // In turn: output but exit code 3, success without output, a byte (octal 351) that is not
    // valid UTF-8 before a newline, nothing but whitespace, and death by a signal. Exit code 0
    // alone is therefore not enough; there must be readable text.
    for (const QByteArray& script : {QByteArray("echo 'half done'; exit 3"), QByteArray("exit 0"),
                                     QByteArray("printf 'caf\\351\\n'"), QByteArray("printf ' \\v\\n'"),
                                     QByteArray("kill -9 $$")}) {
        useScript(script);
        EXPECT_EQ(checkNow(), checkFailedText) << script.toStdString();
    }

    useScript("");
    // A missing script has its own message, distinct from that of a script that ran and failed.
    QFile::remove(*resourceFolder() + "/Tools/update-ytdlp.sh");
    EXPECT_EQ(checkNow(), "yt-dlp update check unavailable.");
}

TEST_F(YTDLPUpdatesTest, IgnoresASecondCheckWhileOneRuns) {
    const QString resources = useScript(R"(folder=$(dirname "$0")
echo run >> "$folder/runs"
until [ -e "$folder/release" ]; do sleep 0.05; done
echo done
)");
    YTDLPUpdates& updates = YTDLPUpdates::shared();
    QSignalSpy checkingChanges(&updates, &YTDLPUpdates::checkingChanged);
    updates.checkNow();
    // The file appears once the script is running, and the script then loops until "release"
    // exists, so the second call surely falls within the first check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(resources + "/Tools/runs"); }, checkTimeout));
    EXPECT_EQ(updates.status(), "Checking for a yt-dlp update…");
    updates.checkNow();
    EXPECT_TRUE(updates.checking());

    writeFile(resources + "/Tools/release", "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !updates.checking(); }, checkTimeout));
    EXPECT_EQ(updates.status(), "done");
    EXPECT_EQ(readFile(resources + "/Tools/runs"), "run\n");
    // One change when the check starts and one when it ends; the ignored call adds none.
    EXPECT_EQ(checkingChanges.size(), 2);
}

// The real update script against a local copy of the release site.
class UpdateScriptTest : public YTDLPUpdatesTest {
protected:
    void SetUp() override {
        YTDLPUpdatesTest::SetUp();
        m_site = TestEnvironment::home() + "/release-site";
        QDir(m_site).removeRecursively();
        // The server must exist before publish is called, since the redirect file contains its
        // address.
        m_server.emplace(m_site);
        qputenv("LORVANE_YTDLP_RELEASES", m_server->address("/releases").toUtf8());
    }

    // Publishes a release whose programs print the version; a wrong sum breaks the checksums.
    void publish(const QString& version, bool wrongSum = false) {
        const QByteArray program = "#!/bin/sh\necho " + version.toUtf8() + "\n";
        QByteArray sums;
        // The same program is published under each name, so the test doesn't depend on which one
        // the script picks for the machine.
        for (const char* asset : {"yt-dlp", "yt-dlp_linux", "yt-dlp_linux_aarch64"}) {
            writeFile(m_site + "/releases/download/" + version + '/' + asset, program);
            // Only the published sum is altered; the program served stays intact, so the mismatch
            // is the sole reason to refuse it.
            const QByteArray published = wrongSum ? program + "tampered" : program;
            sums +=
                QCryptographicHash::hash(published, QCryptographicHash::Sha256).toHex() + "  " + asset + "\n";
        }
        writeFile(m_site + "/releases/download/" + version + "/SHA2-256SUMS", sums);
        writeFile(m_site + "/releases/latest.redirect",
                  m_server->address("/releases/tag/" + version).toUtf8());
    }

    QString m_site;
    std::optional<LocalHttpServer> m_server;
};

TEST_F(UpdateScriptTest, InstallsANewerReleaseThatTheDownloaderThenUses) {
    ASSERT_TRUE(VideoDownloadModel::executable("yt-dlp")) << "the script compares with the yt-dlp in use";
    publish("2099.01.02");

    EXPECT_EQ(checkNow(), "Installed yt-dlp 2099.01.02. New downloads will use it.");

    const QString copy = YTDLPUpdates::directory() + "/yt-dlp-2099.01.02";
    EXPECT_EQ(YTDLPUpdates::installed(), copy);
    EXPECT_EQ(toolsFolderEntries(), QStringList{"yt-dlp-2099.01.02"}) << "nothing else is left behind";
    // Running the copy shows that it was installed whole and executable, not merely under the
    // right name.
    QProcess installed;
    installed.start(copy, {"--version"});
    ASSERT_TRUE(installed.waitForFinished());
    EXPECT_EQ(installed.readAllStandardOutput(), "2099.01.02\n");

    // The release now equals the installed copy, so the second check finds nothing newer.
    EXPECT_EQ(checkNow(), "yt-dlp 2099.01.02 is up to date.");
}

TEST_F(UpdateScriptTest, RefusesADownloadThatDoesNotMatchItsChecksum) {
    publish("2099.02.03", true);
    QProcess script;
    // Run directly, since the updater's status doesn't reveal the exit code.
    script.start("/bin/bash", {*resourceFolder() + "/Tools/update-ytdlp.sh", YTDLPUpdates::directory(), ""});
    ASSERT_TRUE(script.waitForFinished(checkTimeout));

    EXPECT_NE(script.exitCode(), 0);
    EXPECT_EQ(YTDLPUpdates::installed(), std::nullopt);
    EXPECT_EQ(toolsFolderEntries(), QStringList{});
    EXPECT_EQ(checkNow(), checkFailedText);
}

TEST_F(UpdateScriptTest, FailsWithoutTheReleaseSite) {
    publish("2099.03.04");
    // The address has to be taken while the server still exists; after the reset nothing answers
    // there.
    const QString unreachable = m_server->address("/releases");
    m_server.reset();
    qputenv("LORVANE_YTDLP_RELEASES", unreachable.toUtf8());

    EXPECT_EQ(checkNow(), checkFailedText);
    EXPECT_EQ(YTDLPUpdates::installed(), std::nullopt);
}

} // namespace

/*
 * Checks what SongName::openable gives for a path: the path itself if the file can be read, and a
 * false result if it can be neither read nor copied.
 */
#include "sessions/SongName.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

TEST(SongName, AReadableFileIsUsedWhereItIs) {
    const QString path = TestEnvironment::home() + "/song.mp3";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("audio");
    file.close();
    EXPECT_EQ(SongName::openable(path), path);
}

TEST(SongName, AnUnreadableFileIsCopiedOrRefused) {
    const QString path = TestEnvironment::home() + "/locked song.mp4";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("video");
    file.close();
    // Write permission alone takes reading away even from the file's owner.
    ASSERT_TRUE(file.setPermissions(QFileDevice::WriteOwner));

    const auto copy = SongName::openable(path);
    if (geteuid() == 0) {
        // root reads everything, so the file is readable as it is.
        EXPECT_EQ(copy, path);
    } else {
        // Nobody else can read it either, so no copy can be made.
        EXPECT_FALSE(copy);
    }
}

TEST(SongName, AFileThatCannotBeCopiedLeavesNoTemporaryFolder) {
    const QString temporary = TestEnvironment::home() + "/tmp";
    ASSERT_TRUE(QDir().mkpath(temporary));
    // Qt looks up the temporary folder in TMPDIR on Unix, so anything left behind would show in
    // this empty folder.
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", temporary.toLocal8Bit());
    const auto copy = SongName::openable(TestEnvironment::home() + "/missing.mp4");
    // Put back before the checks, so that later tests get the usual folder even if these fail.
    qputenv("TMPDIR", previous);
    EXPECT_FALSE(copy);
    EXPECT_TRUE(QDir(temporary).isEmpty());
}

/*
 * Checks a Debian package built by CPack in three ways: the names in its Depends field, the list
 * of its files, and a run of the command-line program extracted from it. Every tool goes through
 * runProgram, and the package and its extracted copy stay under the test's home folder. Later
 * steps read what earlier ones made, so packing, finding the file and extracting are asserted,
 * while single missing names or files are only expected, to report them all in one run.
 */
#include "ProgramRun.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The package names in a Depends field, alternatives included, without their version constraints.
QStringList packageNames(const QString& depends) {
    QStringList names;
    // "a (>= 1.2), b:any | c" gives a, b and c. Trimming comes first, because the space after a
    // comma would otherwise make the first section empty.
    for (const QString& entry : depends.split(QRegularExpression(QStringLiteral("[,|]")), Qt::SkipEmptyParts))
        names << entry.trimmed().section(QLatin1Char(' '), 0, 0).section(QLatin1Char(':'), 0, 0);
    return names;
}

} // namespace

// Packs this build tree as scripts/package.sh does, then looks inside the package and runs what it holds.
TEST(Package, HoldsTheProgramUnderUsrAndDeclaresItsRuntimeStack) {
    const QString folder = TestEnvironment::home() + QStringLiteral("/package");
    const ProgramRun pack =
        runProgram(QStringLiteral(LORVANE_CPACK),
                   {"-G", "DEB", "--config", LORVANE_BUILD_DIR "/CPackConfig.cmake", "-B", folder});
    ASSERT_EQ(pack.exitCode, 0) << pack.out << pack.err;
    // dpkg ends its answer with a newline, which must not get into the file name below.
    const QString architecture = runProgram("dpkg", {"--print-architecture"}).out.trimmed();
    const QString package = folder + QStringLiteral("/lorvane_" LORVANE_VERSION "_") + architecture + ".deb";
    ASSERT_TRUE(QFileInfo::exists(package)) << QDir(folder).entryList().join(' ');

    const QStringList depends = packageNames(runProgram("dpkg-deb", {"--field", package, "Depends"}).out);
    for (const char* expected :
         {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6svg6", "libqt6webenginewidgets6",
          "libqt6webchannel6", "libfftw3-double3", "libsndfile1", "libpulse0", "ffmpeg", "yt-dlp", "curl"})
        EXPECT_TRUE(depends.contains(expected)) << expected << " not in " << depends.join(", ");
    // FFmpeg's libraries carry their ABI version in the package name.
    for (const char* library : {"libavformat", "libavcodec", "libavutil", "libswscale"}) {
        // Digits must follow to the end: libavcodec60 matches, libavcodec-dev does not.
        const QRegularExpression versioned(QStringLiteral("^%1\\d+$").arg(library));
        EXPECT_FALSE(depends.filter(versioned).isEmpty()) << library << " not in " << depends.join(", ");
    }

    const QString contents = runProgram("dpkg-deb", {"--contents", package}).out;
    const QStringList paths = contents.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : paths)
        EXPECT_TRUE(line.contains(QStringLiteral(" ./usr/"))) << "outside /usr: " << line;
    for (const char* program : {"ffmpeg", "ffprobe", "yt-dlp"}) {
        // A link is listed as "path -> target"; the one arg() call fills both marks with the
        // program's name.
        const QString link = QStringLiteral("./usr/share/lorvane/Tools/%1 -> /usr/bin/%1").arg(program);
        EXPECT_TRUE(contents.contains(link)) << link;
    }
    // The newline ends the path: without it, ./usr/bin/lorvane would also be found in
    // ./usr/bin/lorvane-cli.
    for (const QString& file :
         {QStringLiteral("./usr/bin/lorvane\n"),
          QStringLiteral("./usr/share/lorvane/Tools/update-ytdlp.sh\n"),
          QStringLiteral("./usr/share/lorvane/Quenmoor-Logo.png\n"),
          QStringLiteral("./usr/share/applications/" LORVANE_APP_ID ".desktop\n"),
          QStringLiteral("./usr/share/metainfo/" LORVANE_APP_ID ".metainfo.xml\n"),
          QStringLiteral("./usr/share/icons/hicolor/256x256/apps/" LORVANE_APP_ID ".png\n")})
        EXPECT_TRUE(contents.contains(file)) << file;

    // Unpacked anywhere, the programs run on the system's libraries alone.
    const QString root = TestEnvironment::home() + QStringLiteral("/unpacked");
    ASSERT_EQ(runProgram("dpkg-deb", {"--extract", package, root}).exitCode, 0);
    QProcessEnvironment environment = installedEnvironment();
    // A library path inherited from the caller could supply a library that the system itself
    // lacks.
    environment.remove(QStringLiteral("LD_LIBRARY_PATH"));
    const ProgramRun version = runProgram(root + "/usr/bin/lorvane-cli", {"--version"}, environment);
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out.trimmed(), QStringLiteral("lorvane-cli " LORVANE_VERSION));
}

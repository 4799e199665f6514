/*
 * Turns the argument list into either a path to open or an exit code, printing any text itself.
 * Parse errors are checked first, then help, version and the file; the first that applies returns.
 */
#include "app/LaunchArguments.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace LaunchArguments {

Launch read(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Practise music along with a video."));
    // Not addHelpOption(): it also offers --help-all, which only process() answers, by ending the
    // program from inside the parser.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A video or audio file to open."),
                                 QStringLiteral("[FILE]"));
    // An unknown option wins over help: "--help --bogus" prints the error and gives 1.
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "lorvane: %s\n", qUtf8Printable(parser.errorText()));
        return {{}, 1};
    }
    if (parser.isSet(help)) {
        std::fputs(qUtf8Printable(parser.helpText()), stdout);
        return {{}, 0};
    }
    if (parser.isSet(version)) {
        // Both values come from the application object, so they must be set before this call.
        std::printf("%s %s\n", qUtf8Printable(QCoreApplication::applicationName()),
                    qUtf8Printable(QCoreApplication::applicationVersion()));
        return {{}, 0};
    }

    // The program name, which parse() expects as the first entry, is not among these.
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        return {};
    for (const QString& extra : files.mid(1))
        std::fprintf(stderr, "lorvane: ignoring “%s”: Lorvane opens one file at a time.\n",
                     qUtf8Printable(extra));
    // Resolved against the working directory without checking that the file exists: "a.mp3" in
    // /music gives "/music/a.mp3".
    return {QFileInfo(files.first()).absoluteFilePath(), std::nullopt};
}

} // namespace LaunchArguments

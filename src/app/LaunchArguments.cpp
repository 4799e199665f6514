/*
 * Parses the command line with Qt's parser and picks the one file to open.
 */
#include "app/LaunchArguments.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

namespace LaunchArguments {

QString songToOpen(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Practise music along with a video."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A video or audio file to open."),
                                 QStringLiteral("[FILE]"));
    // Does not return for --help, --version or a parse error: it ends the process itself.
    parser.process(arguments);

    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        return {};
    for (const QString& extra : files.mid(1))
        std::fprintf(stderr, "lorvane: ignoring “%s”: Lorvane opens one file at a time.\n",
                     qUtf8Printable(extra));
    // Resolves a relative name against the current directory, without checking that the file
    // exists.
    return QFileInfo(files.first()).absoluteFilePath();
}

} // namespace LaunchArguments

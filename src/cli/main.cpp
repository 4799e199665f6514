#include "cli/AnalyzeCommand.h"

#include <QCoreApplication>

#include <clocale>
#include <cstdio>

namespace {

const char* const usage = R"(Usage: lorvane-cli COMMAND [OPTIONS]

Lorvane's command-line companion for practising along with a recording.

Commands:
  analyze [--json] FILE   estimate the tempo, key and A4 tuning of a video or audio file

Options:
  --help                  show this text
  --version               show the version
)";

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setOrganizationName(QStringLiteral("Lorvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Lorvane"));

    QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString command = arguments.isEmpty() ? QString() : arguments.takeFirst();
    if (command.isEmpty() || command == QLatin1String("--help") || command == QLatin1String("-h")) {
        std::fputs(usage, command.isEmpty() ? stderr : stdout);
        return command.isEmpty() ? 2 : 0;
    }
    if (command == QLatin1String("--version")) {
        std::printf("lorvane-cli %s\n", LORVANE_VERSION);
        return 0;
    }
    if (command == QLatin1String("analyze"))
        return runAnalyzeCommand(arguments);
    std::fprintf(stderr, "lorvane-cli: unknown command “%s”. See lorvane-cli --help.\n", command.toUtf8().constData());
    return 2;
}

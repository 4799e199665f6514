#include <QCommandLineParser>
#include <QCoreApplication>

#include <clocale>
#include <cstdio>

namespace {

const char* const usage = R"(Usage: lorvane-cli [--help] [--version]

Lorvane's command-line companion for practising along with a recording.
)";

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setOrganizationName(QStringLiteral("Lorvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Lorvane"));

    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty() || arguments.first() == QLatin1String("--help") || arguments.first() == QLatin1String("-h")) {
        std::fputs(usage, stdout);
        return arguments.isEmpty() ? 1 : 0;
    }
    if (arguments.first() == QLatin1String("--version")) {
        std::printf("lorvane-cli %s\n", LORVANE_VERSION);
        return 0;
    }
    std::fprintf(stderr, "lorvane-cli: unknown command “%s”. See lorvane-cli --help.\n",
                 arguments.first().toLocal8Bit().constData());
    return 1;
}

/*
 * Turns the command line into one call. main() first sets up what the commands share, namely the
 * Qt application object, the number format, the application's names and the signal handling, then
 * takes the first argument as the command's name. The remaining arguments go unread to that
 * command's run function, whose return value becomes the exit status. Help and version are
 * answered here; a missing or unknown command ends with status 2.
 */
#include "cli/AnalyzeCommand.h"
#include "cli/ExportCommand.h"
#include "cli/InterruptSignals.h"
#include "cli/PlayCommand.h"
#include "cli/StillCommand.h"

#include <QCoreApplication>

#include <clocale>
#include <cstdio>

namespace {

// Printed with fputs, not as a format string, so a percent sign may be added here without doubling
// it. The commands listed have to be kept in step by hand with the comparisons in main().
const char* const usage = R"(Usage: lorvane-cli COMMAND [OPTIONS]

Lorvane's command-line companion for practising along with a recording.

Commands:
  analyze [--json] FILE   estimate the tempo, key and A4 tuning of a video or audio file
  play FILE [options]     practise FILE through the sound output:
      --target-bpm T        practice tempo in BPM (the song's own tempo is estimated)
      --speed PERCENT       or the practice tempo as a percentage of the song's
      --semitones N         key shift in semitones
      --cents C             fine pitch shift in cents
      --loop A,B            loop the passage from A to B seconds
      --start SECONDS       start there (without --loop)
      --seconds S           stop after S seconds (default: at the end of the song)
      --focus NAME[:PERCENT]
                            bring out bass, low-mids, mids or highs and take the
                            rest down by PERCENT (default 100; off: no focus)
      --lower-centre PERCENT
                            take down what is panned to the middle (0 to 100)
      --channels C          stereo (default), left, right or mono (left only and
                            right only play one side on both)
      --trace               print "R real-time priority granted" (or "not granted"),
                            then "H <host seconds> <heard song seconds>" every 50 ms
  export FILE OUT [options]
                          save FILE at a practice tempo and key; OUT's extension
                          (.wav, .aif, .aiff, .mp3) chooses the format:
      --source-bpm B        the song's own tempo (default: the estimate)
      --target-bpm T        practice tempo in BPM
      --speed PERCENT       or the practice tempo as a percentage of the song's
      --semitones N         key shift in semitones
      --cents C             fine pitch shift in cents
      --loop A,B            only the passage from A to B seconds
      --repeat N            the passage N times back to back (1 to 50; with --loop)
      --sample-rate R       render at R Hz (default: the song's own rate), in stereo
      --stretcher E         finer or faster, for this run only (default: the
                            app's setting, finer unless changed)
      --focus, --lower-centre, --channels
                            the sound filters, as for play
  still FILE --at T[,T…] --out DIR
                          save the picture FILE shows at each song time T (seconds,
                          or m:ss.hh as the window shows it) as DIR/T.png, at the
                          video's display size

Ctrl+C (or SIGTERM) ends playing. It stops an analysis or an export at once,
with exit status 130 (143), and leaves no unfinished file behind.

Environment:
  LORVANE_AUDIO_OUTPUT    pulse (default) or null (a silent software clock)
  LORVANE_NULL_OUTPUT_WAV with the null output, also write what it plays into this WAV file
  SCR_SYNC_LOG            record the timing probe's lines into this file

Options:
  --help                  show this text
  --version               show the version
)";

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // This has to come after the QCoreApplication constructor, which on Unix takes over the user's
    // locale. Without it, C functions such as printf would write 0.5 as "0,5" under a German
    // locale, and would expect numbers to be typed that way.
    std::setlocale(LC_NUMERIC, "C");
    // A QSettings made without arguments finds its store by these two names, so they are set
    // before any command runs.
    QCoreApplication::setOrganizationName(QStringLiteral("Lorvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Lorvane"));
    // From here on, Ctrl+C and SIGTERM end a command's work and remove its unfinished files.
    InterruptSignals::instance();

    // The first entry is the program itself. "lorvane-cli export a.mp3 b.wav --speed 80" leaves
    // "export" as the command and a.mp3, b.wav, --speed and 80 as its arguments. takeFirst() must
    // not be called on an empty list, hence the test.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString command = arguments.isEmpty() ? QString() : arguments.takeFirst();
    // Help that was asked for is a result: standard output, status 0. Without a command the same
    // text is an error message: standard error, status 2, so a script reading the output doesn't
    // take it for a result.
    if (command.isEmpty() || command == QLatin1String("--help") || command == QLatin1String("-h")) {
        std::fputs(usage, command.isEmpty() ? stderr : stdout);
        return command.isEmpty() ? 2 : 0;
    }
    if (command == QLatin1String("--version")) {
        std::printf("lorvane-cli %s\n", LORVANE_VERSION);
        return 0;
    }
    // Names must match exactly, case included. Only the first argument is looked at, so a --help
    // after a command's name is left to that command.
    if (command == QLatin1String("analyze"))
        return runAnalyzeCommand(arguments);
    if (command == QLatin1String("play"))
        return runPlayCommand(arguments);
    if (command == QLatin1String("export"))
        return runExportCommand(arguments);
    if (command == QLatin1String("still"))
        return runStillCommand(arguments);
    // The temporary from toUtf8() lives until the end of this statement, which is long enough for
    // fprintf to read its bytes.
    std::fprintf(stderr, "lorvane-cli: unknown command “%s”. See lorvane-cli --help.\n", command.toUtf8().constData());
    return 2;
}

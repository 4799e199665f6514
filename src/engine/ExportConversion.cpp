#include "engine/ExportConversion.h"

#include "media/AudioExtractor.h"
#include "platform/ChildProcess.h"

#include <QProcess>
#include <QStringDecoder>

namespace {

constexpr int errorOutputCharacters = 350;

QStringList conversionArguments(const QString& wav, const QString& destination, const QString& format) {
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                          QStringLiteral("error"),        QStringLiteral("-y"),
                          QStringLiteral("-i"),           wav};
    if (format == QLatin1String("mp3"))
        arguments += {QStringLiteral("-codec:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"),
                      QStringLiteral("320k")};
    else
        arguments += {QStringLiteral("-codec:a"), QStringLiteral("pcm_s24be")};
    arguments += destination;
    return arguments;
}

// ffmpeg's first words on what went wrong, or a plain statement when it said nothing readable.
QString failureText(const QByteArray& errorOutput) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(errorOutput);
    if (utf8.hasError() || text.isEmpty())
        return QStringLiteral("Audio conversion failed.");
    text.truncate(errorOutputCharacters);
    // Never end on half of a character that needs two UTF-16 units.
    if (text.back().isHighSurrogate())
        text.chop(1);
    return text;
}

} // namespace

Result<void> convertExport(const QString& wav, const QString& destination, const QString& format,
                           std::stop_token cancel) {
    const auto ffmpeg = AudioExtractor::ffmpeg();
    if (!ffmpeg)
        return Error::lorvane(20, QStringLiteral("Bundled FFmpeg is unavailable."));
    QProcess process;
    // Only its complaints are wanted; anything else it prints goes where ours does. It gets no
    // terminal to read keys from: in a program started in the background, taking the terminal
    // would stop it for good.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process.start(*ffmpeg, conversionArguments(wav, destination, format));
    if (!process.waitForStarted(-1))
        return Error{QStringLiteral("QProcess"), static_cast<int>(process.error()),
                     QStringLiteral("Couldn’t start ffmpeg: %1").arg(process.errorString())};
    // The process's error output is collected while it runs, so a talkative ffmpeg never stalls.
    if (!waitUntilEnded(process, cancel))
        return Error::cancelled();
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return {};
    return Error::lorvane(21, failureText(process.readAllStandardError()));
}

/*
 * Asks yt-dlp for tagged lines and turns them into messages and fractions. Progress lines record
 * whether a picture or a sound stream has been seen, and the later stage line is judged by those
 * two flags. Lines of other kinds give no update.
 */
#include "downloads/YTDLPReport.h"

#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>

namespace {

const QString progressTag = QStringLiteral("lorvane-progress");
const QString postProcessLine = QStringLiteral("lorvane-stage post_process");

// The fields of a progress line, after its tag.
enum ProgressField { status = 1, downloaded, total, estimate, videoCodec, fieldCount };

std::optional<double> number(const QString& field) {
    bool isNumber = false;
    const double value = field.toDouble(&isNumber);
    return isNumber && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

// yt-dlp's own reckoning: the bytes so far against the total, else against its estimate of it.
std::optional<double> percentDone(const QStringList& fields) {
    if (fields[status] == QLatin1String("finished"))
        return 100;
    const auto bytes = number(fields[downloaded]);
    if (fields[status] != QLatin1String("downloading") || !bytes)
        return std::nullopt;
    // The exact total goes before the estimate. With 50 bytes done, a total of "NA" and an
    // estimate of 200, the result is 25. Clamping covers an estimate that turns out too low.
    for (const int whole : {total, estimate}) {
        if (const auto size = number(fields[whole]); size && *size > 0)
            return std::clamp(100 * *bytes / *size, 0.0, 100.0);
    }
    // At zero bytes the share is 0 even when the size is unknown.
    return *bytes == 0 ? std::optional(0.0) : std::nullopt;
}

} // namespace

QStringList YTDLPReport::arguments() {
    // --progress brings back the progress lines that --print silences.
    return {QStringLiteral("--progress"), QStringLiteral("--progress-template"),
            QStringLiteral("download:") + progressTag +
                QStringLiteral(" %(progress.status)s %(progress.downloaded_bytes)s %(progress.total_bytes)s"
                               " %(progress.total_bytes_estimate)s %(info.vcodec)s"),
            QStringLiteral("--print"), QStringLiteral("post_process:") + postProcessLine};
}

std::optional<YTDLPReport::Update> YTDLPReport::read(const QString& line) {
    if (line == postProcessLine) {
        // A video that arrives as one stream sets a single flag, so nothing is announced as being
        // joined.
        if (!m_pictureStream || !m_soundStream)
            return std::nullopt;
        return Update{QStringLiteral("Joining picture and sound…"), std::nullopt};
    }
    if (!line.startsWith(progressTag + QLatin1Char(' ')))
        return std::nullopt;
    const QStringList fields = line.split(QLatin1Char(' '));
    if (fields.size() < fieldCount)
        return std::nullopt;
    // The codec is the last field and may contain spaces, so its parts are joined again. The flag
    // is set before the percentage is known, so a stream counts even when its size doesn't.
    const bool sound = fields.mid(videoCodec).join(QLatin1Char(' ')) == QLatin1String("none");
    (sound ? m_soundStream : m_pictureStream) = true;
    const auto percent = percentDone(fields);
    if (!percent)
        return std::nullopt;
    const QString stage = sound ? QStringLiteral("Downloading sound") : QStringLiteral("Downloading video");
    return Update{stage + QStringLiteral("… ") + numberText("%.0f%%", *percent), *percent / 100};
}

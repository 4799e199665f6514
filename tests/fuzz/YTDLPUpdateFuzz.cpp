// What the update check reads: the update script's output, which becomes the status, and the
// names of installed copies, whose order picks the one in use. The first byte says whether the
// script succeeded; the rest is its output, and its lines are names to order.

#include "FuzzFiles.h"

#include "downloads/YTDLPUpdates.h"

#include <QStringList>

namespace {

int sign(int order) {
    return (order > 0) - (order < 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const QByteArray output(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const QString status = YTDLPUpdates::checkResult(data[0] & 1, output);
    FuzzFiles::require(!status.isEmpty(), "a check always leaves a status");
    FuzzFiles::require(status == status.trimmed(), "the status has no surrounding space");

    // Every triple is compared: a few names are enough.
    const QStringList names = QString::fromUtf8(output).split(QLatin1Char('\n')).mid(0, 12);
    for (const QString& a : names) {
        FuzzFiles::require(YTDLPUpdates::compareVersions(a, a) == 0, "a name equals itself");
        for (const QString& b : names) {
            const int ab = sign(YTDLPUpdates::compareVersions(a, b));
            FuzzFiles::require(ab == -sign(YTDLPUpdates::compareVersions(b, a)),
                               "the order is antisymmetric");
            for (const QString& c : names) {
                if (ab <= 0 && sign(YTDLPUpdates::compareVersions(b, c)) <= 0)
                    FuzzFiles::require(YTDLPUpdates::compareVersions(a, c) <= 0, "the order is transitive");
            }
        }
    }
    return 0;
}

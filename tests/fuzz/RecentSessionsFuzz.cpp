// The recent list and the practice records inside it, read from whatever a damaged or hand-edited
// recent.json holds. What was read must write back and read again as the same entries.

#include "FuzzFiles.h"

#include "sessions/RecentSessionsFile.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = FuzzFiles::write("recent.json", data, size);
    const QList<RecentSession> read = RecentSessionsFile::read(path);

    // Writing normalises (dates to whole seconds in UTC, ids in capitals): from then on a write
    // and a read change nothing.
    const QString once = path + QStringLiteral(".once");
    const QString twice = path + QStringLiteral(".twice");
    QFile::remove(once);
    QFile::remove(twice);
    RecentSessionsFile::write(once, read);
    if (!QFile::exists(once))
        return 0; // a number JSON cannot carry: nothing is written, by design
    const QList<RecentSession> first = RecentSessionsFile::read(once);
    FuzzFiles::require(first.size() == read.size(), "every entry read is written back");
    RecentSessionsFile::write(twice, first);
    FuzzFiles::require(RecentSessionsFile::read(twice) == first, "a written list reads back unchanged");
    return 0;
}

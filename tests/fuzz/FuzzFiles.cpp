/*
 * One folder, made on the first write, serves the whole process, so each input overwrites the last
 * one written under the same name.
 */
#include "FuzzFiles.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace FuzzFiles {

namespace {

const QString& scratchFolder() {
    static const QString folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset; mkdtemp fills in the six X's in place, so the string
        // must be writable.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lorvane-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        return QString::fromStdString(pattern);
    }();
    return folder;
}

} // namespace

QString write(const char* name, const std::uint8_t* data, std::size_t size) {
    const QString path = scratchFolder() + QLatin1Char('/') + QLatin1String(name);
    QFile file(path);
    // Truncating keeps a longer earlier input from leaving its tail behind a shorter one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size)) {
        std::fprintf(stderr, "cannot write %s\n", qUtf8Printable(path));
        std::abort();
    }
    return path;
}

void require(bool holds, const char* what) {
    if (holds)
        return;
    // Unlike assert, this check also holds in builds with NDEBUG.
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

} // namespace FuzzFiles

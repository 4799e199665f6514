/*
 * Gives the process a fresh temporary home and points the environment at it. isolate() stores the
 * folder's path in one static string, which home() and cleanUp() read. Until then the string is
 * empty and cleanUp() removes nothing.
 */
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <string>

namespace {

std::string& homePath() {
    static std::string path;
    return path;
}

// The final 0 keeps a value that is already set, so a platform chosen outside wins.
void setIfUnset(const char* name, const char* value) { setenv(name, value, 0); }

} // namespace

namespace TestEnvironment {

void isolate() {
    std::string pattern = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/lorvane-test-XXXXXX";
    // mkdtemp() fills in the X's in place, so `pattern` is the real path from here on.
    if (!mkdtemp(pattern.data()))
        std::abort();
    homePath() = pattern;
    setenv("HOME", pattern.c_str(), 1);
    for (const char* folder : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"}) {
        const std::string path = pattern + "/" + folder;
        setenv(folder, path.c_str(), 1);
    }
    setIfUnset("QT_QPA_PLATFORM", "offscreen");
    setIfUnset("LORVANE_AUDIO_OUTPUT", "null");
}

QString home() { return QString::fromStdString(homePath()); }

void cleanUp() {
    if (!homePath().empty())
        QDir(home()).removeRecursively();
}

// Only the name's pointer is kept, so the text must outlive the object, as a literal does.
ScopedVariable::ScopedVariable(const char* name, const QString& value)
    : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
    qputenv(name, QFile::encodeName(value));
}

ScopedVariable::~ScopedVariable() {
    if (m_had)
        qputenv(m_name, m_old);
    else
        qunsetenv(m_name);
}

} // namespace TestEnvironment

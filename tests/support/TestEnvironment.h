#pragma once

#include <QByteArray>
#include <QString>

// Every test process runs with its own throw-away home: HOME, the XDG folders and the settings
// point into a temporary folder, so no test reads or writes the user's real files.
namespace TestEnvironment {

// Creates the temporary home and points the environment at it. Call before any Qt object exists.
void isolate();

// The temporary home of this process.
QString home();

// Removes the temporary home.
void cleanUp();

// Sets an environment variable for one scope and puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QString& value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace TestEnvironment

#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs a program to its end and keeps what it printed.
struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// This process's environment without LORVANE_RESOURCES, which CTest points at the build tree: an
// installed program has to find its own resource folder, as it does on a user's machine.
QProcessEnvironment installedEnvironment();

// Fails the current test when the program cannot start or runs longer than two minutes.
ProgramRun runProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment = installedEnvironment());

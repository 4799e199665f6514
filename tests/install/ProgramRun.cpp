/*
 * Runs a program to its end with QProcess and returns its exit code and both outputs as text,
 * failing the current test if it does not start or finish.
 */
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <QProcess>

QProcessEnvironment installedEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Changes only the copy; this process keeps its own LORVANE_RESOURCES.
    environment.remove(QStringLiteral("LORVANE_RESOURCES"));
    return environment;
}

ProgramRun runProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // These are EXPECT and not ASSERT because gtest's ASSERT macros return without a value and so
    // cannot be used in a function that returns one.
    EXPECT_TRUE(process.waitForStarted()) << program << ": " << process.errorString();
    EXPECT_TRUE(process.waitForFinished(120000)) << program << " did not finish";
    // After a crash QProcess's exit code means nothing, so -1 takes its place and cannot pass for
    // success.
    const int exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {exitCode, QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

#include "TestDoubles.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TestDoubles {

// A failed ASSERT_TRUE leaves only this function, so the caller carries on with the failure
// recorded. The permissions are replaced as a whole, so writing an existing file again can also
// add or remove its executable bit.
void writeFile(const QString& path, const QByteArray& bytes, bool executable) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner |
                        (executable ? QFile::ExeOwner : QFile::Permissions()));
}

QString readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString script(const QString& name) {
    return QStringLiteral(LORVANE_DOWNLOADS_TEST_DOUBLES "/") + name;
}

QString fakeYtdlp() {
    const QString folder = TestEnvironment::home() + QStringLiteral("/fake-tools");
    const QString path = folder + QStringLiteral("/yt-dlp");
    if (!QFile::exists(path)) {
        QDir().mkpath(folder);
        EXPECT_TRUE(QFile::copy(script(QStringLiteral("fake-yt-dlp.py")), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return path;
}

} // namespace TestDoubles

LocalHttpServer::LocalHttpServer(const QString& root) {
    m_process.start(QStringLiteral("python3"),
                    {TestDoubles::script(QStringLiteral("local-server.py")), root});
    // Output may arrive in pieces, so this waits until a whole line is there. A timeout or an
    // early exit ends the loop as well; the line is then no number, toInt gives 0 and the check
    // below fails.
    while (m_process.waitForReadyRead(20000) && !m_process.canReadLine()) {
    }
    m_port = m_process.readLine().trimmed().toInt();
    EXPECT_GT(m_port, 0) << "the local HTTP server did not start";
}

LocalHttpServer::~LocalHttpServer() {
    m_process.kill();
    m_process.waitForFinished();
}

QString LocalHttpServer::address(const QString& path) const {
    // The port is filled in first, so a percent sign in the path is not taken for a placeholder.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

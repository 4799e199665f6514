#pragma once

#include <QProcess>
#include <QString>

// Test doubles of the downloads tests, kept next to the tests: a yt-dlp stand-in and a local
// HTTP server, and the small file helpers the tests share.
namespace TestDoubles {

// Writes the file, creating its folder; fails the current test when it cannot.
void writeFile(const QString& path, const QByteArray& bytes, bool executable = false);

// The file's text; empty when it cannot be read.
QString readFile(const QString& path);

// A copy of the yt-dlp stand-in (fake-yt-dlp.py), made executable, in the test home.
QString fakeYtdlp();

// The path of a script in tests/downloads.
QString script(const QString& name);

} // namespace TestDoubles

// Serves a folder over HTTP on 127.0.0.1 at a free port while it exists.
class LocalHttpServer {
public:
    explicit LocalHttpServer(const QString& root);
    ~LocalHttpServer();

    int port() const { return m_port; }
    // "http://127.0.0.1:PORT" followed by the path.
    QString address(const QString& path) const;

private:
    QProcess m_process;
    int m_port = 0;
};

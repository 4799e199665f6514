/*
 * Runs a local Python server for the tests and steers the web engine to it. The server prints its
 * port as its first line of output; SetUp reads that, writes the site's hosts to the settings and
 * puts the port into the Chromium flags. The engine reads those flags when it starts, so all this
 * has to come before the first page.
 */
#include "FakeVideoSite.h"

#include "support/TestEnvironment.h"
#include "ui/search/WebEngineEnvironment.h"

#include <QSettings>

// Every test program that links this file gets the site.
static testing::Environment* const site = testing::AddGlobalTestEnvironment(new FakeVideoSite);

QString FakeVideoSite::address(const QString& path) {
    return QStringLiteral("https://") + QLatin1String(webHost) + path;
}

void FakeVideoSite::SetUp() {
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start(QStringLiteral("python3"), {QStringLiteral(LORVANE_UI_TEST_FILES "/fake-video-site.py"),
                                               QStringLiteral(LORVANE_UI_TEST_FILES "/fake-site"),
                                               TestEnvironment::home() + QStringLiteral("/site")});
    // The wait gives up after 60 seconds without output or when the process ends. With nothing
    // printed by then, readLine is empty, toInt gives 0 and the assertion below stops the setup.
    while (!m_server.canReadLine() && m_server.waitForReadyRead(60'000)) {
    }
    const int port = m_server.readLine().trimmed().toInt();
    ASSERT_GT(port, 0) << "the fake video site did not start";

    QSettings settings(QStringLiteral("Lorvane"), QStringLiteral("Lorvane"));
    settings.setValue(QStringLiteral("site/mainDomain"), QLatin1String(mainDomain));
    settings.setValue(QStringLiteral("site/shortDomain"), QLatin1String(shortDomain));
    settings.setValue(QStringLiteral("site/webHost"), QLatin1String(webHost));

    const std::optional<QString> refusal = WebEngineEnvironment::refusal();
    ASSERT_FALSE(refusal) << refusal->toStdString()
                          << " Set QTWEBENGINE_DISABLE_SANDBOX=1 to run the tests so (scripts/test.sh does).";
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // Appended, so flags already in the environment stay; trimmed drops the leading space when
    // there were none.
    flags += QStringLiteral(" --host-resolver-rules=\"MAP * 127.0.0.1:%1\" --ignore-certificate-errors"
                            " --disable-background-networking --disable-component-update --no-first-run")
                 .arg(port)
                 .toUtf8();
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

void FakeVideoSite::TearDown() {
    m_server.kill();
    m_server.waitForFinished();
}

#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

// The video site of the web view tests: the pages of tests/ui/search/fake-site served over HTTPS on
// 127.0.0.1 by fake-video-site.py. Set up once per test program, before any web view exists: the
// site's host settings name hosts under example.test, and the web engine is told to find every
// host name on the local server (so nothing reaches the network), to accept the certificate made
// for the run, and to leave out its own network services. As in the program, it runs as root only
// when whoever runs the tests turned the sandbox off (QTWEBENGINE_DISABLE_SANDBOX; scripts/test.sh
// sets it).
class FakeVideoSite : public testing::Environment {
public:
    static constexpr const char* mainDomain = "example.test";
    static constexpr const char* shortDomain = "short.test";
    static constexpr const char* webHost = "www.example.test";

    // "https://www.example.test" followed by the path.
    static QString address(const QString& path);

    void SetUp() override;
    void TearDown() override;

private:
    QProcess m_server;
};

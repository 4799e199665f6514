#include "FakeVideoSite.h"
#include "PageScripts.h"

#include "support/TestEnvironment.h"
#include "ui/search/SearchViewCoordinator.h"
#include "ui/search/YouTubeSearchView.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

using PageScripts::evaluate;
using PageScripts::waitUntil;

namespace {

constexpr int generousMilliseconds = 60'000;

QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString watchLink(const QString& id) {
    return FakeVideoSite::address(QStringLiteral("/watch?v=") + id);
}

// A search view on screen showing a page of the fake site, with every picked link recorded.
struct ShownSearchView {
    explicit ShownSearchView(const QString& query = QString())
        : view(query, 0), picked(&view, &YouTubeSearchView::selectedVideoChanged),
          loadsStarted(view.webView(), &QWebEngineView::loadStarted),
          loadsFinished(view.webView(), &QWebEngineView::loadFinished) {
        view.resize(900, 600);
        view.show();
        waitForLoads(1);
    }

    QWebEnginePage& page() { return *view.webView()->page(); }
    QStringList pickedLinks() const {
        QStringList links;
        for (const QList<QVariant>& signal : picked)
            links << signal.at(0).toString();
        return links;
    }
    void waitForLoads(int count) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return loadsFinished.count() >= count; }, generousMilliseconds))
            << "the page did not load";
        ASSERT_TRUE(loadsFinished.last().at(0).toBool()) << view.webView()->url().toString().toStdString();
    }
    // Waits until the latest pick is `link`.
    bool waitForPick(const QString& link) {
        return QTest::qWaitFor([&] { return !picked.isEmpty() && picked.last().at(0).toString() == link; },
                               generousMilliseconds);
    }
    void click(const char* element) {
        evaluate(page(), QStringLiteral("document.getElementById('%1').click()").arg(QLatin1String(element)));
    }
    // A click of the mouse on the element, which the page takes as the user's own.
    void userClick(const char* element) {
        const QVariantList centre =
            evaluate(page(), QStringLiteral("(function () { var box = document.getElementById('%1')"
                                            ".getBoundingClientRect(); return [box.x + box.width / 2, "
                                            "box.y + box.height / 2]; })()")
                                 .arg(QLatin1String(element)))
                .toList();
        ASSERT_EQ(centre.size(), 2);
        QWidget* surface = view.webView()->focusProxy();
        ASSERT_TRUE(surface);
        QTest::mouseClick(surface, Qt::LeftButton, {},
                          QPoint(qRound(centre[0].toDouble()), qRound(centre[1].toDouble())));
    }

    YouTubeSearchView view;
    QSignalSpy picked;
    QSignalSpy loadsStarted;
    QSignalSpy loadsFinished;
};

} // namespace

TEST(YouTubeSearchView, ClickedLinksPickOnlyVideosOfTheSite) {
    ShownSearchView f;
    EXPECT_EQ(f.view.webView()->url().toString(), FakeVideoSite::address(QStringLiteral("/")));
    const QString sentinel = watchLink(QStringLiteral("SENTINEL_01"));
    const struct {
        const char* element;
        const char* picks;
    } cases[] = {
        // The page stops every link from opening: only the page script sees these clicks.
        {"watchWithExtras", "https://www.example.test/watch?v=dQw4w9WgXcQ"},
        {"watchWithExtrasTitle", "https://www.example.test/watch?v=dQw4w9WgXcQ"},
        {"shortWithTracking", "https://www.example.test/watch?v=aBcDeFgHiJk"},
        {"shorts", "https://www.example.test/watch?v=Sh0rts_Id-1"},
        {"subdomain", "https://www.example.test/watch?v=XyZ_123-abc"},
        {"channel", nullptr},
        {"search", nullptr},
        {"playlist", nullptr},
        {"tenCharacters", nullptr},
        {"twelveCharacters", nullptr},
        {"badCharacter", nullptr},
        {"lookAlike", nullptr},
        {"suffixedHost", nullptr},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.element);
        f.picked.clear();
        f.click(test.element);
        // Messages arrive in order: once the sentinel's pick is in, so is any pick of the case.
        f.click("sentinel");
        ASSERT_TRUE(f.waitForPick(sentinel));
        QStringList expected;
        if (test.picks)
            expected << QString::fromUtf8(test.picks);
        EXPECT_EQ(f.pickedLinks(), expected << sentinel);
    }
}

TEST(YouTubeSearchView, AddressChangesInThePagePickTheirVideo) {
    ShownSearchView f;
    const struct {
        const char* script;
        const char* picks;
    } steps[] = {
        {"history.pushState({}, '', '/watch?v=PuShStAtE01')", "PuShStAtE01"},
        {"history.replaceState({}, '', '/shorts/RePlAcE_002')", "RePlAcE_002"},
        {"history.pushState({}, '', '/watch?v=PuShStAtE03')", "PuShStAtE03"},
        // Back and forward report the address they return to.
        {"history.back()", "RePlAcE_002"},
        // Opening a watch page the ordinary way.
        {"location.href = '/watch?v=NaViGaTe_04'", "NaViGaTe_04"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.script);
        evaluate(f.page(), QString::fromUtf8(step.script));
        EXPECT_TRUE(f.waitForPick(watchLink(QString::fromUtf8(step.picks))));
    }
}

TEST(YouTubeSearchView, LoadsTheSearchOnlyWhenItChanges) {
    ShownSearchView f;
    EXPECT_EQ(f.view.coordinator().lastURL(), FakeVideoSite::address(QStringLiteral("/")));

    f.view.setQuery(QStringLiteral("  rock & roll\n"));
    f.waitForLoads(2);
    EXPECT_EQ(f.view.webView()->url().path(), QStringLiteral("/results"));
    EXPECT_EQ(evaluate(f.page(), QStringLiteral("new URLSearchParams(location.search).get('search_query')")),
              QStringLiteral("rock & roll"));

    // The same search, however it is padded, leaves the page alone; only the next one loads.
    f.loadsStarted.clear();
    f.view.setQuery(QStringLiteral("rock & roll"));
    f.view.setQuery(QStringLiteral("C++"));
    f.waitForLoads(3);
    EXPECT_EQ(f.loadsStarted.count(), 1);
    EXPECT_EQ(evaluate(f.page(), QStringLiteral("new URLSearchParams(location.search).get('search_query')")),
              QStringLiteral("C++"));

    f.view.setQuery(QStringLiteral(" "));
    f.waitForLoads(4);
    EXPECT_EQ(f.view.webView()->url().toString(), FakeVideoSite::address(QStringLiteral("/")));
}

TEST(YouTubeSearchView, RaisingThePauseCounterPausesThePage) {
    const struct {
        const char* query;
        const char* paused;
    } pages[] = {
        // The home page has the site's player object, the results page only a plain video.
        {"", "player.paused && window.ytplayer.pausedByPlayer"},
        {"lesson", "player.paused"},
    };
    for (const auto& test : pages) {
        SCOPED_TRACE(test.query);
        ShownSearchView f(QString::fromUtf8(test.query));
        ASSERT_TRUE(waitUntil(f.page(), QStringLiteral("!player.paused && player.currentTime > 0")))
            << "the page's video does not play";
        f.view.setPauseRequestID(1);
        EXPECT_EQ(f.view.coordinator().lastPauseRequestID(), 1);
        EXPECT_TRUE(waitUntil(f.page(), QString::fromUtf8(test.paused)));
    }
}

// What a page links to in another scheme reaches neither the view nor the desktop. A stand-in
// xdg-open first on PATH records every program the view would launch; only a platform that opens
// addresses hands them to it, so this runs under a display (ctest's search_view_launches).
TEST(YouTubeSearchView, LaunchesNothingForOtherSchemes) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "the offscreen platform opens no address";
    const QString launchers = TestEnvironment::home() + QStringLiteral("/launchers");
    const QString launches = TestEnvironment::home() + QStringLiteral("/launches.txt");
    QDir().mkpath(launchers);
    QFile opener(launchers + QStringLiteral("/xdg-open"));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write(QStringLiteral("#!/bin/sh\necho \"$*\" >>'%1'\n").arg(launches).toUtf8());
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", launchers.toUtf8() + ':' + qgetenv("PATH"));

    ShownSearchView f;
    const QString outbound = FakeVideoSite::address(QStringLiteral("/outbound"));
    f.view.webView()->setUrl(QUrl(outbound));
    f.waitForLoads(2);
    // A link, a new window and a script's navigation from the page, and a redirect of the site,
    // each on the user's own click.
    for (const char* element : {"customScheme", "openWindow", "scriptNavigation", "redirect"}) {
        SCOPED_TRACE(element);
        f.userClick(element);
        EXPECT_TRUE(
            waitUntil(f.page(), QStringLiteral("clicks.indexOf('%1') >= 0").arg(QLatin1String(element))))
            << "the click did not reach the page";
        // A launch follows the click within milliseconds; none may come.
        EXPECT_FALSE(QTest::qWaitFor([&] { return QFile::exists(launches); }, 1500))
            << readText(launches).toStdString();
        EXPECT_EQ(f.view.webView()->url().toString(), outbound);
        QFile::remove(launches);
    }
    // The web's own links are still followed.
    f.userClick("sentinel");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return f.view.webView()->url() == QUrl(watchLink(QStringLiteral("SENTINEL_01"))); },
        generousMilliseconds));
}

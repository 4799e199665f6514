/*
 * Prepares what the window tests share: a folder for each test, files written into it, and a shown
 * window whose recent list is stored there. Loading waits for the analysis to end, and starting
 * playback builds on that.
 */
#include "WindowFixture.h"

#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>

namespace WindowFixture {

QString testFolder() {
    // There is a current test only while one runs, so this folder, and whatever is built on it,
    // cannot be asked for outside a test.
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    const QString folder =
        TestEnvironment::home() + QStringLiteral("/window/%1.%2").arg(test->test_suite_name(), test->name());
    QDir().mkpath(folder);
    return folder;
}

QString clickSong(const QString& name) {
    const QString path = testFolder() + QLatin1Char('/') + name;
    // At 8000 frames a second a click lasts 40 frames, 5 ms, and returns every 4000 frames, half a
    // second: 120 a minute, 24 in the whole file.
    Fixtures::writeWav(path, {8000, 1}, 12 * 8000,
                       [](int, qint64 frame) { return frame % 4000 < 40 ? 0.8f : 0.0f; });
    return path;
}

QString emptyFile(const QString& name) {
    const QString path = testFolder() + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
}

// The store is declared before the view, so it exists when the view is built over it and is
// destroyed after it.
ShownView::ShownView()
    : store(testFolder() + QStringLiteral("/recent.json")), view(std::make_unique<ContentView>(store)) {
    view->resize(1200, 860);
    view->show();
    view->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
}

ShownView::~ShownView() {
    if (view->model().playing())
        view->model().stop();
}

void loadAndWait(ContentView& view, const QString& path) {
    view.model().load(path);
    // The wait ends as soon as the model is no longer busy; two minutes is only the limit for a
    // slow machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.model().busy(); }, 120'000))
        << "the analysis did not finish";
    ASSERT_GT(view.model().detectedBPM(), 0) << view.model().status();
}

void startPlaying(ContentView& view) {
    loadAndWait(view, clickSong());
    view.togglePlayback();
    ASSERT_TRUE(view.model().playing()) << view.model().status();
}

} // namespace WindowFixture

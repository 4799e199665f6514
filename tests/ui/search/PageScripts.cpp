#include "PageScripts.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWebEnginePage>

#include <memory>

namespace {

constexpr int generousMilliseconds = 60'000;

} // namespace

namespace PageScripts {

QVariant evaluate(QWebEnginePage& page, const QString& script) {
    // The callback may come after this returns (a timeout): it must not write into a dead frame.
    auto result = std::make_shared<std::optional<QVariant>>();
    page.runJavaScript(script, [result](const QVariant& value) { *result = value; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return result->has_value(); }, generousMilliseconds))
        << "no result from " << script.toStdString();
    return result->value_or(QVariant());
}

bool waitUntil(QWebEnginePage& page, const QString& script) {
    return QTest::qWaitFor([&] { return evaluate(page, script).toBool(); }, generousMilliseconds);
}

} // namespace PageScripts

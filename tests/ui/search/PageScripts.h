#pragma once

#include <QString>
#include <QVariant>

class QWebEnginePage;

// Running scripts in a web page from a test, waiting for their results.
namespace PageScripts {

// The script's result; fails the current test when none comes.
QVariant evaluate(QWebEnginePage& page, const QString& script);

// Waits until the script's result is true; false when it never is.
bool waitUntil(QWebEnginePage& page, const QString& script);

} // namespace PageScripts

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#ifdef LORVANE_TEST_GUI
#include <QApplication>
using Application = QApplication;
#else
#include <QCoreApplication>
using Application = QCoreApplication;
#endif

#include <clocale>

int main(int argc, char* argv[]) {
    TestEnvironment::isolate();
    int result = 0;
    {
        Application app(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
        Application::setOrganizationName(QStringLiteral("Lorvane"));
        Application::setApplicationName(QStringLiteral("Lorvane"));

        testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    // Only after the application is gone: the web view's profile writes its cache until then.
    TestEnvironment::cleanUp();
    return result;
}

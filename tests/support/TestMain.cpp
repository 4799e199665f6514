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
    Application app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    Application::setOrganizationName(QStringLiteral("Lorvane"));
    Application::setApplicationName(QStringLiteral("Lorvane"));

    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    TestEnvironment::cleanUp();
    return result;
}

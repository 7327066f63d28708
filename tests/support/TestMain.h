#pragma once
// The tests of one folder are one program (tests/CMakeLists.txt): each test file registers its class under
// the file's name, and the program runs the test named first on its command line, as if it were a program of
// its own. A test file's code lives in a namespace named after the file, so that the files can be compiled
// together without their helpers meeting.
//
//     namespace tst_measures {
//     class tst_Measures : public QObject { Q_OBJECT ... };
//     ...
//     RAVEL_TEST_MAIN(tst_Measures)          // or RAVEL_TEST_GUILESS_MAIN: no QApplication
//     } // namespace tst_measures
//     #include "tst_measures.moc"

#include "tests/support/TestRegistry.h"

#include <QTest>

#if defined(QT_WIDGETS_LIB)
#include <QApplication>
#define RAVEL_TEST_APPLICATION QApplication
#elif defined(QT_GUI_LIB)
#include <QGuiApplication>
#define RAVEL_TEST_APPLICATION QGuiApplication
#else
#define RAVEL_TEST_APPLICATION QCoreApplication
#endif

#define RAVEL_TEST_RUN(TestObject, Application)                                                            \
    [[maybe_unused]] static const bool ravelTestRegistered = ::ravel::test::registerTest(                  \
        __FILE__, [](int argc, char** argv) -> int {                                                       \
            Application app(argc, argv);                                                                   \
            app.setAttribute(Qt::AA_Use96Dpi, true);                                                       \
            TestObject tc;                                                                                 \
            QTest::setMainSourcePath(__FILE__);                                                            \
            return QTest::qExec(&tc, argc, argv);                                                          \
        });

// What QTEST_MAIN and QTEST_GUILESS_MAIN do for a program of one test.
#define RAVEL_TEST_MAIN(TestObject) RAVEL_TEST_RUN(TestObject, RAVEL_TEST_APPLICATION)
#define RAVEL_TEST_GUILESS_MAIN(TestObject) RAVEL_TEST_RUN(TestObject, QCoreApplication)

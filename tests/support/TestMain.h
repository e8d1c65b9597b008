#pragma once

#include "support/TestEnvironment.h"

#include <QApplication>
#include <QTest>

// Like QTEST_MAIN, on the project's fixed test ground.
#define ORVANTHELIX_TEST_MAIN(TestObject)                                                          \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        orvanthelix::test::prepareProcess();                                                       \
        QApplication app(argc, argv);                                                              \
        orvanthelix::test::prepareApplication();                                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

// The same with several offscreen screens, e.g.
// R"({"screens":[{"name":"A","x":0,"y":0,"width":1920,"height":1080,"dpr":1}]})"
#define ORVANTHELIX_TEST_MAIN_WITH_SCREENS(TestObject, screensJson)                                \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        orvanthelix::test::prepareProcess(screensJson);                                            \
        QApplication app(argc, argv);                                                              \
        orvanthelix::test::prepareApplication();                                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

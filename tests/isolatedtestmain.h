// The main function of the window test programs: each run gets its own home,
// configuration, data and runtime folder, so no settings, lock or desktop folder of
// the person running the tests is touched.
#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

namespace isolatedtest {

template <class Test>
int Run(int argc, char* argv[]) {
    QTemporaryDir home;
    QTemporaryDir runtime;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    // Data, the trash included (deleted libraries go there).
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
    QApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace isolatedtest

/// Defines main() running the Qt Test class `TestClass` in isolated folders.
#define QM_ISOLATED_TEST_MAIN(TestClass)                                                           \
    int main(int argc, char* argv[]) {                                                             \
        return isolatedtest::Run<TestClass>(argc, argv);                                           \
    }

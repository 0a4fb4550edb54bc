// Shared main() of every test program: a QApplication on the offscreen platform (so widget
// tests can run headless) and the en_US locale, which the date and number tables assume.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>

// Leaks of libraries the tests do not own, kept out of the sanitizer build's report: libcups
// caches each printer's driver description for the life of the process when Qt's CUPS support
// asks for it. Only LeakSanitizer calls this.
extern "C" const char* __lsan_default_suppressions() { return "leak:_ppdCacheCreateWithPPD\n"; }

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

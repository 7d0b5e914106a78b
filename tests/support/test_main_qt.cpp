#include "common/applicazione.h"

#include <QApplication>
#include <QLocale>
#include <cstdlib>
#include <gtest/gtest.h>

// GUI tests run without a display; the test binary also runs at build time
// (test discovery), where nobody has set the platform yet.
int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!getenv("XDG_RUNTIME_DIR"))
        setenv("XDG_RUNTIME_DIR", "/tmp", 0);
    // The program's own application: what a handler lets escape is shown,
    // as in the program.
    vel::Applicazione app(argc, argv);
    // Dates, sizes and file types in Italian, as the program's start-up
    // makes them whatever the system's language.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

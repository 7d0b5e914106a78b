#include "common/applicazione.h"

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

// GUI tests that look at how windows fit a screen: the offscreen platform
// with one 1280 x 800 screen (96 dpi, window frames on) instead of its
// default 800 x 600.
int main(int argc, char **argv)
{
    if (!getenv("XDG_RUNTIME_DIR"))
        setenv("XDG_RUNTIME_DIR", "/tmp", 0);
    QTemporaryDir cartella;
    const std::string configurazione = cartella.filePath("schermo.json").toStdString();
    std::ofstream(configurazione)
        << R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true, "screens": [)"
        << R"({"name": "schermo", "x": 0, "y": 0, "width": 1280, "height": 800,)"
        << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    const std::string piattaforma = "offscreen:configfile=" + configurazione;
    setenv("QT_QPA_PLATFORM", piattaforma.c_str(), 1);
    // The program's own application: what a handler lets escape is shown,
    // as in the program.
    vel::Applicazione app(argc, argv);
    // Dates, sizes and file types in Italian, as the program's start-up
    // makes them whatever the system's language.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

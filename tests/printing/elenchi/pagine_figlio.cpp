// A second program for the test of two programs saving their page set-ups
// into one settings file at the same time (support/due_processi.h):
//
//   vel_test_pagine_figlio HOME - TAG N RELEASE
//
// HOME is the program folder. Once RELEASE exists, opens the list-printing
// window (the operations list for TAG "UNO", the register for any other; no
// database is open, so the list stays empty) and chooses a page set-up N
// times, each with other margins. After each save it reads the settings
// file again and prints "PERSO i" when the start-up's keys are not as the
// test wrote them; at the end it prints "BOX text" for every message box
// shown after the window opened, then "FATTO".
#include "common/dichiarazioni.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "printing/fstampa.h"

#include <QApplication>
#include <QPageLayout>
#include <QPrinter>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!getenv("XDG_RUNTIME_DIR"))
        setenv("XDG_RUNTIME_DIR", "/tmp", 0);
    QApplication app(argc, argv);
    if (argc != 6) {
        std::cerr << "uso: " << argv[0] << " HOME - TAG N RILASCIO\n";
        return 2;
    }
    alarm(100);
    const std::filesystem::path home = argv[1];
    const std::string tag = argv[3];
    const int n = std::stoi(argv[4]);
    const std::filesystem::path rilascio = argv[5];

    vel::setProgramFolder(home);
    vel::resetDichiarazioni();
    vel::dich().FormAttivo = tag == "UNO" ? "F1OPERA" : "F4AUI";
    vel::ScriptedMessages boxes;
    int i = 0;
    vel::FStampa::Dialoghi risposte;
    risposte.impostaPagina = [&i](QWidget *, QPrinter &p) {
        p.setPageMargins(QMarginsF(5 + i % 20, 5, 5, 5), QPageLayout::Millimeter);
        return true;
    };
    vel::FStampa::impostaDialoghi(std::move(risposte));

    while (!std::filesystem::exists(rilascio))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    vel::FStampa f;
    boxes.clear();
    for (i = 0; i < n; ++i) {
        f.CB_Execute(301);
        const vel::IniFile ini = vel::IniFile::load(vel::configFile());
        if (ini.value("opzioni", "TipoDb") != "X" ||
            ini.value("opzioni", "StrConn") != "Driver=psqlodbcw.so;Server=srv;Database=vel;Uid=agenzia;Pwd=Città")
            std::cout << "PERSO " << i << "\n";
    }
    for (const vel::MessageBoxRequest &b : boxes.boxes())
        std::cout << "BOX " << b.text << "\n";
    std::cout << "FATTO\n";
    return 0;
}

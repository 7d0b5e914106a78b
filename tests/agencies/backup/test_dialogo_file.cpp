// The file dialogs of the backup and of the restore, as the user sees them:
// every column of the folder's list in Italian, whatever the system's
// language (folders, file types, sizes, dates).
#include "backup_fixture.h"

#include "agencies/fsalva.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <fstream>
#include <regex>

namespace veltest {
namespace {

struct Riga {
    std::string nome, dimensione, tipo, data;
};

class DialogoFile : public BackupBase, public ::testing::Test {
protected:
    void SetUp() override
    {
        // The system's language as on a machine set up in English.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        preparaStato();
        apriDatabase(Motore::SQLite);
        popola();
        vel::FSalva::dimenticaCartella();
        std::filesystem::create_directories(home_ / "Chiavetta più vecchia");
        std::ofstream(home_ / "SAVE_01_20211125.VEL") << "AGENZIE¦01¦Agenzia Però & C.\r\n";
        std::ofstream(home_ / "note.txt") << "appunti\r\n";
    }
    void TearDown() override { chiudi(); }

    // Presses the window's confirm button, reads the list of the file dialog
    // that opens (once the folder is read) and cancels it.
    std::vector<Riga> righeDelDialogo(const char *modo)
    {
        vel::dich().ModoSalva = modo;
        vel::FSalva f;
        f.show();
        std::vector<Riga> righe;
        bool visto = false;
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!d)
                return;
            visto = true;
            auto *vista = d->findChild<QTreeView *>("treeView");
            QElapsedTimer t;
            t.start();
            while (vista && t.elapsed() < 5000) {
                QAbstractItemModel *m = vista->model();
                const QModelIndex radice = vista->rootIndex();
                righe.clear();
                for (int r = 0; r < m->rowCount(radice); ++r) {
                    auto cella = [&](int c) { return m->index(r, c, radice).data().toString().toStdString(); };
                    righe.push_back({cella(0), cella(1), cella(2), cella(3)});
                }
                const bool pronte = righe.size() >= 2u
                    && std::all_of(righe.begin(), righe.end(), [](const Riga &g) { return !g.tipo.empty(); });
                if (pronte)
                    break;
                QTest::qWait(20);
            }
            d->reject();
        });
        QTest::mouseClick(f.Bconferma, Qt::LeftButton);
        EXPECT_TRUE(visto) << "no file dialog opened";
        return righe;
    }
};

// Words a machine in English shows in Qt's file list.
bool inglese(const std::string &testo)
{
    static const std::regex parole(
        R"((^|[^A-Za-z])(Folder|File|Drive|document|plain|text|bytes|KB|Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec|AM|PM)([^A-Za-z]|$))");
    return std::regex_search(testo, parole);
}

TEST_F(DialogoFile, BackupAndRestoreListTheFolderInItalian)
{
    for (const char *modo : {"S", "R"}) {
        SCOPED_TRACE(modo);
        const std::vector<Riga> righe = righeDelDialogo(modo);
        ASSERT_FALSE(righe.empty());
        bool cartella = false, backup = false;
        for (const Riga &r : righe) {
            SCOPED_TRACE(r.nome);
            EXPECT_FALSE(inglese(r.dimensione)) << r.dimensione;
            EXPECT_FALSE(inglese(r.tipo)) << r.tipo;
            EXPECT_FALSE(inglese(r.data)) << r.data;
            EXPECT_TRUE(std::regex_match(r.data, std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d)"))) << r.data;
            if (r.nome == "Chiavetta più vecchia") {
                cartella = true;
                EXPECT_EQ(r.tipo, "Cartella");
                EXPECT_EQ(r.dimensione, "");
            }
            if (r.nome == "SAVE_01_20211125.VEL") {
                backup = true;
                EXPECT_NE(r.tipo.find("testo"), std::string::npos) << r.tipo; // "Documento in testo semplice"
                EXPECT_TRUE(std::regex_match(r.dimensione, std::regex(R"(\d+ byte)"))) << r.dimensione;
            }
        }
        EXPECT_TRUE(cartella);
        EXPECT_TRUE(backup);
    }
}

} // namespace
} // namespace veltest

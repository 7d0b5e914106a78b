// Qt's own "Stampa su file..." dialog, opened with the "..." button of the
// real print dialog of the list printing, on a machine set up in English
// (this test's system locale is en_US): every text it shows is Italian, its
// folders, file types, sizes and dates included, and no column header is
// cut.
#include "printing/fixture.h"

#include "printing/fstampa.h"
#include "startup/ambiente.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPrintDialog>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <chrono>
#include <regex>

namespace veltest {
namespace {

// What Qt shows in English where its Italian texts are missing.
const char *const kInglese[] = {
    "Folder", "Drive", "plain text document", "PDF document", "document", "bytes", "Name", "Size", "Type",
    "Date Modified", "Look in", "File name", "Files of type", "Save", "Cancel", "Open", "Back", "Forward",
    "Parent Directory", "Create New Folder", "New Folder", "List View", "Detail View", "Print To File",
    "All Files", "Rename", "Delete", "Show hidden files", "AM", "PM", "Jan", "Feb", "Mar", "Apr",
    "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
};

// The English words of a text, as whole words ("Dec" is not in "Decreto").
std::vector<std::string> paroleInglesi(const QString &testo)
{
    std::vector<std::string> r;
    const std::string t = QString(testo).remove(u'&').toStdString();
    for (const char *parola : kInglese)
        if (std::regex_search(t, std::regex(std::string("(^|[^A-Za-z])") + parola + "($|[^A-Za-z])")))
            r.push_back(parola);
    return r;
}

// Every text a user can read in the dialog: its caption, labels, buttons and
// their tooltips, the entries of its lists and menus, the column headers
// and the cells of the folder's list.
std::vector<QString> testiDelDialogo(QFileDialog *d, QTreeView *vista)
{
    std::vector<QString> t{d->windowTitle()};
    for (QWidget *w : d->findChildren<QWidget *>()) {
        if (auto *l = qobject_cast<QLabel *>(w))
            t.push_back(l->text());
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            t.push_back(b->text());
        if (auto *c = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                t.push_back(c->itemText(i));
        t.push_back(w->toolTip());
    }
    for (QAction *a : d->findChildren<QAction *>())
        t.push_back(a->text());
    QAbstractItemModel *m = vista->model();
    for (int c = 0; c < m->columnCount(vista->rootIndex()); ++c)
        t.push_back(m->headerData(c, Qt::Horizontal).toString());
    for (int r = 0; r < m->rowCount(vista->rootIndex()); ++r)
        for (int c = 0; c < m->columnCount(vista->rootIndex()); ++c)
            t.push_back(m->index(r, c, vista->rootIndex()).data().toString());
    return t;
}

class StampaSuFile : public StampaTest {};

TEST_F(StampaSuFile, QtsPrintToFileDialogSpeaksItalian)
{
    // The machine is set up in English (the test's environment); the
    // program's start-up makes Qt's texts Italian.
    ASSERT_NE(QLocale::system().language(), QLocale::Italian);
    vel::startup::CaricaTraduzioniQt();
    vel::FStampa::impostaDialoghi({});

    // What the folder holds: a folder, a text file, a PDF, all written on
    // 13 December 2021 at 10:30 (a month whose English name differs).
    const fs::path cartella = home.percorso() / "elenchi";
    fs::create_directories(cartella / "Stampe più vecchie");
    std::ofstream(cartella / "note del cliente.txt") << "appunti dell'agenzia\n";
    std::ofstream(cartella / "Elenco operazioni.pdf") << "%PDF-1.4\n";
    const QDateTime quando(QDate(2021, 12, 13), QTime(10, 30));
    const auto dicembre = fs::file_time_type::clock::now()
        + std::chrono::seconds(QDateTime::currentDateTime().secsTo(quando));
    for (const char *n : {"Stampe più vecchie", "note del cliente.txt", "Elenco operazioni.pdf"})
        fs::last_write_time(cartella / n, dicembre);

    vel::dich().FormAttivo = "F1OPERA";
    vel::FStampa f;
    f.show();
    bool stampa = false, file = false;
    std::vector<QString> testi;
    std::vector<std::string> tagliate;
    QString titolo;
    QTimer::singleShot(0, [&] {
        auto *pd = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!pd)
            return;
        stampa = true;
        // Printing to a PDF file, in the folder above: its "..." button.
        if (auto *stampanti = pd->findChild<QComboBox *>("printers"))
            stampanti->setCurrentIndex(stampanti->count() - 1);
        if (auto *nome = pd->findChild<QLineEdit *>("filename"))
            nome->setText(QString::fromStdString((cartella / "Elenco.pdf").string()));
        auto *sfoglia = pd->findChild<QToolButton *>("fileBrowser");
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!d)
                return;
            file = true;
            auto *vista = d->findChild<QTreeView *>("treeView");
            if (!vista) {
                d->reject();
                return;
            }
            // Once the folder is read (its types come last).
            QElapsedTimer t;
            t.start();
            for (;;) {
                QAbstractItemModel *m = vista->model();
                const QModelIndex radice = vista->rootIndex();
                bool pronte = m->rowCount(radice) >= 3;
                for (int r = 0; pronte && r < m->rowCount(radice); ++r)
                    pronte = !m->index(r, 2, radice).data().toString().isEmpty();
                if (pronte || t.elapsed() > 5000)
                    break;
                QTest::qWait(20);
            }
            titolo = d->windowTitle();
            testi = testiDelDialogo(d, vista);
            QHeaderView *h = vista->header();
            for (int i = 0; i < h->count(); ++i) {
                const QString testo = h->model()->headerData(i, Qt::Horizontal).toString();
                if (!h->isSectionHidden(i)
                    && h->sectionSize(i) < std::max(h->fontMetrics().horizontalAdvance(testo), h->sectionSizeHint(i)))
                    tagliate.push_back(testo.toStdString() + " (" + std::to_string(h->sectionSize(i)) + " px)");
            }
            d->reject();
        });
        if (sfoglia)
            QTest::mouseClick(sfoglia, Qt::LeftButton);
        pd->reject();
    });
    for (QAction *a : f.CB->actions())
        if (a->data().toInt() == 303)
            QTest::mouseClick(f.CB->widgetForAction(a), Qt::LeftButton);
    ASSERT_TRUE(stampa) << "no print dialog opened";
    ASSERT_TRUE(file) << "no file dialog opened from the print dialog";

    EXPECT_EQ(titolo.toStdString(), "Stampa su file...");
    for (const QString &t : testi) {
        const auto inglesi = paroleInglesi(t);
        EXPECT_TRUE(inglesi.empty()) << '"' << t.toStdString() << "\" has " << inglesi.front();
    }
    EXPECT_TRUE(tagliate.empty()) << tagliate.front();
    // The folder's list as an Italian reads it.
    auto mostra = [&](const QString &t) { return std::find(testi.begin(), testi.end(), t) != testi.end(); };
    EXPECT_TRUE(mostra("Cartella"));
    EXPECT_TRUE(mostra("Documento in testo semplice"));
    EXPECT_TRUE(mostra("Documento PDF"));
    EXPECT_TRUE(mostra("9 byte"));
    EXPECT_TRUE(std::any_of(testi.begin(), testi.end(), [](const QString &t) { return t.startsWith("13/12/2021"); }));
}

} // namespace
} // namespace veltest

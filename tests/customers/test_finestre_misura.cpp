// The customer windows (record dialog, list window, check list) on a
// 1280 x 800 screen with long, realistic data: everything inside its window
// and the window inside its area, the editor's frames and buttons, the
// list's columns wide enough for their headers and codes, and the keys a
// user moves through the boxes with.
#include "fixture.h"

#include "common/cform.h"
#include "customers/f9ana.h"
#include "customers/fanomc.h"
#include "support/finestra_in_misura.h"
#include "support/liste.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

using vel::EditorAnagrafica;

namespace veltest {

namespace {

const QRect kSchermo(0, 0, 1280, 800);

// A text of exactly n characters made of the given words.
std::string lungo(const std::string &parole, std::size_t n)
{
    std::string s;
    while (s.size() < n)
        s += (s.empty() ? "" : " ") + parole;
    return s.substr(0, n);
}

void aspetta() { QCoreApplication::processEvents(); }

std::string nome(const QWidget *w) { return w ? w->objectName().toStdString() : "(nessuno)"; }

} // namespace

class FinestreMisuraTest : public ClientiTest {
protected:
    // A natural person and a company whose every box is filled to the full,
    // linked to each other as proxy, signatory and owners.
    void clientiLunghi()
    {
        const std::string persona = lungo("DE LA CRUZ RODRIGUEZ MARIA DEL CARMEN", 120);
        const std::string societa = lungo("IMMOBILIARE INTERNAZIONALE DEL LAGO MAGGIORE E DELLE VALLI SOCIETA A RESPONSABILITA LIMITATA", 120);
        auto inserisci = [this](int prog, const std::string &acod, const std::string &tipo, const std::string &nome,
                                const std::string &legato) {
            db().execute(
                "INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ATI, AIDT, ATP, ACF, ARAG, ASTATOE, VASTATOE, ARLOCA, ARPR, "
                "ARINDI, ARCAP, ANASDT, ANASLOCA, ASEX, ADOCTP, ADOCNUM, ADOCAUT, ADOCDT, ADOCDTSC, AATT, AERR, APEP, "
                "APEPOF, APEPRIS, ACDFIR, ACDFIRD, AFIRLEGAME, AFIRVISURA, AFIRCERT, ACDTIT1, ACDTIT1D, ACDTIT2, "
                "ACDTIT2D, ACDTIT3, ACDTIT3D) VALUES ('01', ?, ?, '01', '20210318', ?, ?, ?, '086', 'ITALIA', "
                "'SAN GIOVANNI IN PERSICETO', 'BO', 'VIA DEI MILLE CENTOVENTICINQUE 125/B', '40017', '19800512', "
                "'CASTELNUOVO DI GARFAGNANA (LU)', 'F', '01', 'AB1234567890123', ?, '20150201', '20250201', ?, 'N', 1, "
                "'Vendita di proprietà immobiliari o partecipazioni', ?, ?, ?, 'AMMINISTRATORE DELEGATO', ?, ?, ?, ?, "
                "?, ?, ?, ?)",
                {prog, acod, tipo, tipo == "PF" ? "DLCMRA80E52H501X" : "12345678901", nome,
                 lungo("COMUNE DI SAN GIOVANNI IN PERSICETO", 40), lungo("COMPRAVENDITA DI IMMOBILI", 50),
                 lungo("EREDITA DELLA NONNA E VENDITA DI TERRENI AGRICOLI", 120), legato, lungo(legato + " X", 120),
                 lungo("VISURA CAMERALE ORDINARIA", 120), lungo("CERTIFICATO DI ISCRIZIONE", 120), legato,
                 lungo("TITOLARE", 120), legato, lungo("SECONDO", 120), legato, lungo("TERZO", 120)});
        };
        inserisci(1, "000001", "PF", persona, "000002");
        inserisci(2, "000002", "PNF", societa, "000001");
        for (int i = 3; i <= 60; ++i)
            cliente("01", i, "0000" + std::to_string(i), lungo("CLIENTE NUMERO " + std::to_string(i), 120));
    }

    // Every available tab of the editor, with the politically exposed
    // person's fields shown, checked against the area.
    static void controllaSchede(QWidget *finestra, EditorAnagrafica *e, const QRect &area, const std::string &caso)
    {
        e->vApep->setChecked(true);
        e->PepVedi(true);
        for (int t = 0; t < e->AnaTab->count(); ++t) {
            if (!e->AnaTab->isTabEnabled(t))
                continue;
            e->AnaTab->setCurrentIndex(t);
            aspetta();
            const auto fuori = fuoriMisura(finestra, area);
            EXPECT_TRUE(fuori.empty()) << caso << ", scheda " << t << ":\n" << elenca(fuori);
        }
    }
};

// The record dialog, for a natural person and for a company, at its design
// size and as the user can shrink it.
TEST_F(FinestreMisuraTest, RecordDialogFitsTheScreenOnEveryTab)
{
    clientiLunghi();
    for (const char *codice : {"000001", "000002"}) {
        vel::dich().AnaCod = codice;
        vel::F9ANA f;
        f.show();
        aspetta();
        EXPECT_LE(f.frameGeometry().width(), kSchermo.width());
        controllaSchede(&f, f.editor(), kSchermo, std::string("F9ANA ") + codice);
        f.resize(f.minimumSize());
        aspetta();
        controllaSchede(&f, f.editor(), kSchermo, std::string("F9ANA ridotta ") + codice);
    }
}

// The editor as its frames group it: the document and the politically
// exposed person in captioned frames, every button no wider than its
// caption or picture needs, the save button in the same place and of the
// same size on every tab, in both windows.
TEST_F(FinestreMisuraTest, EditorKeepsFramesButtonsAndSaveButtonInPlace)
{
    clientiLunghi();
    vel::dich().AnaCod = "000001";
    vel::F9ANA f;
    f.show();
    vel::F2ANALISTA w;
    w.resize(1280, 700);
    w.show();
    for (EditorAnagrafica *e : {f.editor(), w.editor()}) {
        const auto cornice = [](QWidget *c) {
            auto *g = qobject_cast<QGroupBox *>(c->parentWidget());
            return g ? g->title().toStdString() : std::string();
        };
        for (QWidget *c : std::initializer_list<QWidget *>{e->vadoctp, e->vadoctpd, e->vadocnum, e->VADOCDT,
                                                           e->RDATA[3], e->VADOCDTSC, e->RDATA[4], e->vadocaut})
            EXPECT_EQ(cornice(c), "Documento di Riconoscimento") << nome(c);
        for (QWidget *c : std::initializer_list<QWidget *>{e->CmdHpep, e->vApep, e->Label12, e->vAPEPOF, e->Label11,
                                                           e->vAPEPRIS})
            EXPECT_EQ(cornice(c), "Persona Politicamente Esposta") << nome(c);

        e->vApep->setChecked(true);
        e->PepVedi(true);
        std::optional<QRect> salva;
        for (int t = 0; t < e->AnaTab->count(); ++t) {
            e->AnaTab->setCurrentIndex(t);
            aspetta();
            for (QPushButton *b : e->AnaTab->widget(t)->findChildren<QPushButton *>()) {
                if (b->isVisible()) {
                    EXPECT_LE(b->width(), b->sizeHint().width()) << nome(b);
                }
            }
            const QRect r(e->bRegistra1[t]->mapTo(e, QPoint(0, 0)), e->bRegistra1[t]->size());
            if (!salva)
                salva = r;
            EXPECT_EQ(r, *salva) << "bRegistra1(" << t << ")";
        }
    }
}

// The list window as the main window hosts it: maximised in the archive
// area of a 1280 x 800 screen, with a full list and with an empty one.
TEST_F(FinestreMisuraTest, ListWindowFitsTheMainWindowArea)
{
    // The archive area of the main window on such a screen: below its
    // menu, its tool bars and its search box.
    const QRect area(0, 90, 1280, 800 - 90 - 24);
    for (bool pieno : {true, false}) {
        if (pieno)
            clientiLunghi();
        QMdiArea mdi;
        mdi.setGeometry(area);
        mdi.show();
        auto *w = new vel::F2ANALISTA;
        QMdiSubWindow *sotto = mdi.addSubWindow(w);
        sotto->showMaximized();
        aspetta();
        controllaSchede(w, w->editor(), area, pieno ? "F2ANALISTA" : "F2ANALISTA vuota");
        db().execute("DELETE FROM ANAGRAFE");
    }
}

// The check list opened from both windows.
TEST_F(FinestreMisuraTest, CheckListFitsTheScreen)
{
    vel::FANOMC f;
    f.show();
    aspetta();
    const auto fuori = fuoriMisura(&f, kSchermo);
    EXPECT_TRUE(fuori.empty()) << elenca(fuori);
}

// The list's technical columns stay hidden and the others show their
// header and their codes whole, with rows and without.
TEST_F(FinestreMisuraTest, ListColumnsHideTechnicalOnesAndFitTheRest)
{
    for (bool pieno : {false, true}) {
        if (pieno)
            clientiLunghi();
        vel::F2ANALISTA w;
        w.resize(kSchermo.size());
        w.show();
        aspetta();
        QTreeWidget *g = w.IGANA;
        ASSERT_EQ(g->topLevelItemCount() > 0, pieno);
        EXPECT_TRUE(g->isColumnHidden(0)) << pieno;
        EXPECT_TRUE(g->isColumnHidden(1)) << pieno;
        const QFontMetrics titolo(g->header()->font());
        for (int c = 2; c < g->columnCount(); ++c) {
            const QString t = g->headerItem()->text(c);
            EXPECT_GE(g->header()->sectionSize(c), titolo.horizontalAdvance(t) + 8) << t.toStdString() << pieno;
        }
        if (pieno) {
            // Codes, kinds and tax codes whole; a long name may scroll.
            for (int c : {2, 3, 5}) {
                int testi = 0;
                for (int r = 0; r < g->topLevelItemCount(); ++r)
                    testi = std::max(testi, g->fontMetrics().horizontalAdvance(g->topLevelItem(r)->text(c)));
                EXPECT_GE(g->columnWidth(c), testi + 8) << c;
            }
        }
    }
}

// The delete question of a customer that others name as signatory, as the
// program shows it on a 1280 x 800 screen: whole on the screen, its buttons
// within reach and No the default, whatever their names' length (70
// characters, as the box takes them; 250, as an import may store them) and
// whatever line breaks the names hold (stored by an import or an older
// version: LF, CR LF, CR, the line and paragraph separators), each name on
// its own line, its line breaks shown as blanks. It names the first ones
// and says how many more (one more, when eleven name it).
TEST_F(FinestreMisuraTest, DeleteQuestionFitsTheScreenWhateverTheCustomersThatNameTheOne)
{
    const std::string rossi = lungo("ROSSI MARIA ANTONIETTA DELL'ÀNGELO", 70);
    // The blanks of a name, the first `quante` of them (all: -1) a line
    // break, of each kind in turn.
    const auto aCapo = [](std::string nome, int quante) {
        static const char *const interruzioni[] = {"\n", "\r\n", "\r", "\u2028", "\u2029"};
        std::size_t da = 0;
        for (int i = 0; quante < 0 || i < quante; ++i) {
            const std::size_t blank = nome.find(' ', da);
            if (blank == std::string::npos)
                break;
            const std::string a = interruzioni[static_cast<std::size_t>(i) % std::size(interruzioni)];
            nome.replace(blank, 1, a);
            da = blank + a.size();
        }
        return nome;
    };
    const struct {
        int indicano;            // how many customers name the one deleted
        std::size_t lunghezza;   // of their names
        int aCapo;               // line breaks in each name (-1: one for every blank)
        int nominate;            // how many the question names
        const char *altre;       // what it says of the others ("": nothing)
    } casi[] = {
        {50, 70, 0, 10, "... e altre 40 anagrafiche"},
        {50, 250, 0, 3, "... e altre 47 anagrafiche"},
        {11, 70, 0, 10, "... e un'altra anagrafica"},
        {10, 70, 4, 10, ""},
        {10, 70, -1, 10, ""},
        {50, 250, -1, 3, "... e altre 47 anagrafiche"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(std::to_string(c.indicano) + " x " + std::to_string(c.lunghezza) + ", a capo " +
                     std::to_string(c.aCapo));
        db().execute("DELETE FROM ANAGRAFE");
        cliente("01", 1, "000001", rossi, codiceFiscale("RSSMNT80E52H501"));
        std::vector<std::string> nomi;
        for (int i = 2; i <= c.indicano + 1; ++i) {
            nomi.push_back(lungo("IMMOBILIARE " + std::to_string(i) + " SOCIETÀ DELL'ÉTOILE € CASE E TERRENI DI "
                                     "MONTEPULCIANO S.R.L.",
                                 c.lunghezza));
            db().execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG, ACF, ATP, ASTATOE, ACDFIR, ACDFIRD) "
                         "VALUES ('01', ?, ?, ?, ?, 'PNF', '086', '000001', ?)",
                         {i, vel::Anagrafe::CodiceDi(i), aCapo(nomi.back(), c.aCapo),
                          std::to_string(10000000000LL + i), rossi});
        }
        vel::F2ANALISTA w;
        w.resize(1280, 700);
        w.show();
        aspetta();
        clicSullaRiga(w.IGANA, 2, "000001");
        ASSERT_EQ(w.editor()->varag->text().toStdString(), rossi);

        std::string testo, predefinito;
        QRect riquadro;
        std::vector<QRect> pulsanti;
        vel::setMessageService(nullptr);
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) {
                ADD_FAILURE() << "no box";
                return;
            }
            testo = box->text().toStdString();
            riquadro = box->frameGeometry();
            predefinito = box->defaultButton() ? box->defaultButton()->text().toStdString() : "";
            QAbstractButton *no = nullptr;
            for (QAbstractButton *b : box->buttons()) {
                pulsanti.emplace_back(b->mapToGlobal(QPoint(0, 0)), b->size());
                if (b->text() == "No")
                    no = b;
            }
            if (no)
                no->click();
        });
        w.Elimina();
        vel::setMessageService(&boxes);

        // Each name whole on its line, its line breaks blanks.
        std::string nominate;
        for (int i = 0; i < c.nominate; ++i)
            nominate += "\n" + vel::Anagrafe::CodiceDi(i + 2) + " " + nomi[static_cast<std::size_t>(i)] + ": firmatario";
        EXPECT_EQ(testo, "Confermi l'Eliminazione DEFINITIVA di \n" + rossi + "?\n\nQuesta anagrafica è indicata in:" +
                             nominate + (*c.altre ? "\n" + std::string(c.altre) : std::string()) +
                             "\nDopo l'eliminazione andrà scelta di nuovo un'altra anagrafica in quel ruolo.");
        EXPECT_TRUE(kSchermo.contains(riquadro)) << riquadro.x() << "," << riquadro.y() << " " << riquadro.width()
                                                 << " x " << riquadro.height();
        EXPECT_EQ(pulsanti.size(), 2u);
        for (const QRect &p : pulsanti) {
            EXPECT_TRUE(kSchermo.contains(p)) << p.x() << "," << p.y();
        }
        EXPECT_EQ(predefinito, "No");
        EXPECT_EQ(valore("SELECT COUNT(*) FROM ANAGRAFE WHERE ACOD = '000001'"), "1");
    }
}

} // namespace veltest

namespace veltest {

namespace {

// The window active and shown, as the user has it in front of him.
void mostraAttiva(QWidget *finestra)
{
    finestra->show();
    QApplication::setActiveWindow(finestra->window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(finestra->window()));
}

// The boxes a user can type into on the current tab: line edits and
// editable lists, visible and enabled.
std::vector<QWidget *> caselleVisibili(QWidget *finestra)
{
    std::vector<QWidget *> v;
    for (QWidget *w : finestra->findChildren<QWidget *>()) {
        if (!w->isVisible() || !w->isEnabled())
            continue;
        auto *combo = qobject_cast<QComboBox *>(w);
        if ((combo && combo->isEditable()) || vel::eCasellaDiTesto(w))
            v.push_back(w);
    }
    return v;
}

} // namespace

class TastiClientiTest : public FinestreMisuraTest {
protected:
    // Runs `prova` in the record dialog of each long customer and in the list
    // window.
    void inOgniFinestra(const std::function<void(QWidget *, EditorAnagrafica *)> &prova)
    {
        clientiLunghi();
        for (const char *codice : {"000001", "000002"}) {
            vel::dich().AnaCod = codice;
            vel::F9ANA f;
            mostraAttiva(&f);
            prova(&f, f.editor());
        }
        vel::F2ANALISTA w;
        w.resize(1280, 700);
        mostraAttiva(&w);
        prova(&w, w.editor());
    }

    // Runs `prova` on every visible box of every enabled tab, each tab
    // shown in turn; a fatal failure in it ends the round.
    void inOgniCasella(QWidget *finestra, EditorAnagrafica *e, const std::function<void(QWidget *)> &prova)
    {
        const bool fallitoPrima = HasFatalFailure();
        for (int t = 0; t < e->AnaTab->count(); ++t) {
            if (!e->AnaTab->isTabEnabled(t))
                continue;
            e->AnaTab->setCurrentIndex(t);
            aspetta();
            for (QWidget *w : caselleVisibili(finestra)) {
                prova(w);
                if (!fallitoPrima && HasFatalFailure())
                    return;
            }
        }
    }

    // Tab and Shift+Tab pressed in every box of every tab move the focus
    // away and leave no tab character behind.
    void tabInOgniCasella(QWidget *finestra, EditorAnagrafica *e)
    {
        inOgniCasella(finestra, e, [](QWidget *w) {
            for (Qt::Key tasto : {Qt::Key_Tab, Qt::Key_Backtab}) {
                w->setFocus(Qt::OtherFocusReason);
                aspetta();
                QWidget *prima = QApplication::focusWidget();
                ASSERT_TRUE(prima) << nome(w);
                QTest::keyClick(prima, tasto, tasto == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                aspetta();
                EXPECT_NE(QApplication::focusWidget(), prima) << nome(w) << " tasto " << tasto;
                EXPECT_FALSE(vel::leggiTesto(w).find('\t') != std::string::npos) << nome(w);
            }
        });
    }

    // Text pasted into a one-line box keeps neither tabs nor line breaks.
    void incollaInOgniCasella(QWidget *finestra, EditorAnagrafica *e)
    {
        inOgniCasella(finestra, e, [](QWidget *w) {
            w->setFocus(Qt::OtherFocusReason);
            aspetta();
            QWidget *casella = QApplication::focusWidget();
            ASSERT_TRUE(casella == w || casella->parentWidget() == w) << nome(w);
            const std::string prima = vel::leggiTesto(w);
            QTest::keyClick(casella, Qt::Key_A, Qt::ControlModifier);
            QApplication::clipboard()->setText("AB\tCD\r\nEF\nG");
            QTest::keyClick(casella, Qt::Key_V, Qt::ControlModifier);
            const std::string s = vel::leggiTesto(w);
            EXPECT_NE(s, prima) << nome(w);
            EXPECT_EQ(s.find_first_of("\t\r\n"), std::string::npos) << nome(w) << ": " << s;
            // Back to what it held, so that leaving it checks nothing new.
            vel::impostaTesto(w, prima);
        });
    }
};

TEST_F(TastiClientiTest, TabMovesTheFocusInEveryBox)
{
    inOgniFinestra([this](QWidget *f, EditorAnagrafica *e) { tabInOgniCasella(f, e); });
}

// Text pasted into a one-line box loses its tabs and line breaks, in every
// box of both windows.
TEST_F(TastiClientiTest, PastedTextKeepsOneLine)
{
    inOgniFinestra([this](QWidget *f, EditorAnagrafica *e) { incollaInOgniCasella(f, e); });
}

// The order Tab follows on the first tab of the dialog, as the boxes are
// laid out: codes, name, tax code, address, town, country, buttons.
TEST_F(TastiClientiTest, RecordDialogTabOrderFollowsTheForm)
{
    clientiLunghi();
    vel::dich().AnaCod = "000001";
    vel::F9ANA f;
    mostraAttiva(&f);
    f.editor()->vACOD->setFocus(Qt::OtherFocusReason);
    aspetta();
    std::vector<std::string> visitati{nome(QApplication::focusWidget())};
    for (int i = 0; i < 19; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        aspetta();
        visitati.push_back(nome(QApplication::focusWidget()));
    }
    EXPECT_EQ(visitati, (std::vector<std::string>{"vACOD", "vATI", "Rati", "vAIDT", "RDATA(1)", "vatp", "varag", "vacf",
                                                   "RCF", "varindi", "varloca", "rarloca", "varcap", "varpr",
                                                   "vastatoe", "vastatoed", "rastatoe", "BCMD(0)", "PushButton1",
                                                   "bRegistra1(0)"}));
}

// The focus colour in every wrapped box of both windows, the owners'
// boxes excepted, and the multi-line boxes of the check list moving the
// focus on Tab.
TEST_F(TastiClientiTest, BoxesTakeTheFocusColour)
{
    clientiLunghi();
    vel::dich().AnaCod = "000001";
    vel::F9ANA f;
    mostraAttiva(&f);
    for (QWidget *w : caselleVisibili(&f)) {
        if (!vel::eCasellaDiTesto(w))
            continue;
        w->setFocus(Qt::OtherFocusReason);
        aspetta();
        EXPECT_EQ(vel::sfondo(w), vel::coloreFuoco()) << nome(w);
    }

    vel::FANOMC c;
    mostraAttiva(&c);
    for (QPlainTextEdit *t : {c.Text1, c.Text2}) {
        const QString prima = t->toPlainText();
        t->setFocus(Qt::OtherFocusReason);
        aspetta();
        QTest::keyClick(t, Qt::Key_Tab);
        aspetta();
        EXPECT_NE(QApplication::focusWidget(), t) << nome(t);
        EXPECT_EQ(t->toPlainText(), prima) << nome(t);
    }
}

// A stored customer with values longer than their boxes (a 120-character
// name, an address and a town of 40) saves unchanged from the record dialog
// and from the list window; typing into a box still stops at its limit and
// pasting is cut to it.
TEST_F(TastiClientiTest, LongerStoredValuesSaveUnchangedAndTypingKeepsTheLimit)
{
    clientiLunghi();
    const std::string indirizzo = lungo("VIA DEL SANTUARIO DELLA MADONNA DI SAN LUCA", 40);
    const std::string localita = lungo("SAN GIOVANNI IN PERSICETO DI SOTTO E DI SOPRA", 40);
    db().execute("UPDATE ANAGRAFE SET ARINDI = ?, ARLOCA = ?", {indirizzo, localita});
    const char *colonne = "SELECT ARAG || '|' || ARINDI || '|' || ARLOCA || '|' || ADOCAUT || '|' || AATT "
                          "FROM ANAGRAFE WHERE ACOD = '000001'";
    const std::string prima = valore(colonne);
    ASSERT_EQ(valore("SELECT LENGTH(ARAG) FROM ANAGRAFE WHERE ACOD = '000001'"), "120");

    auto salvaEControlla = [&](QWidget *finestra, EditorAnagrafica *e, const std::string &caso) {
        SCOPED_TRACE(caso);
        mostraAttiva(finestra);
        EXPECT_EQ(e->varag->text().size(), 120);
        EXPECT_EQ(e->varindi->text().toStdString(), indirizzo);
        EXPECT_EQ(e->varloca->text().toStdString(), localita);
        // Leaving the boxes, as the user moves through them, cuts nothing.
        for (QLineEdit *c : {e->varag, e->varindi, e->varloca}) {
            c->setFocus(Qt::MouseFocusReason);
            aspetta();
            QTest::keyClick(c, Qt::Key_Tab);
            aspetta();
        }
        QTest::mouseClick(e->bRegistra1[0], Qt::LeftButton);
        aspetta();
        EXPECT_EQ(valore(colonne), prima) << boxes.lastText();

        // A box filled by the user stops at its own length, typed or pasted
        // (the name at 70 characters).
        e->varag->setFocus(Qt::MouseFocusReason);
        e->varag->selectAll();
        QTest::keyClicks(e->varag, QString::fromStdString(lungo("BIANCHI", 80)));
        EXPECT_EQ(e->varag->text().toStdString(), lungo("BIANCHI", 70));
        e->varindi->setFocus(Qt::MouseFocusReason);
        e->varindi->selectAll();
        const std::string incollato = lungo("PIAZZA DELLA REPUBBLICA ITALIANA", 40);
        QApplication::clipboard()->setText(QString::fromStdString(incollato));
        QTest::keyClick(e->varindi, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(e->varindi->text().toStdString(), incollato.substr(0, 35));
    };

    vel::dich().AnaCod = "000001";
    {
        vel::F9ANA f;
        salvaEControlla(&f, f.editor(), "F9ANA");
    }
    vel::F2ANALISTA w;
    w.resize(1280, 700);
    mostraAttiva(&w);
    // The customer's row, clicked in the list.
    const QList<QTreeWidgetItem *> righe = w.IGANA->findItems("000001", Qt::MatchExactly, 2);
    ASSERT_EQ(righe.size(), 1);
    w.IGANA->scrollToItem(righe[0]);
    QTest::mouseClick(w.IGANA->viewport(), Qt::LeftButton, {}, w.IGANA->visualItemRect(righe[0]).center());
    aspetta();
    ASSERT_EQ(w.editor()->vACOD->text(), "000001");
    salvaEControlla(&w, w.editor(), "F2ANALISTA");
}

} // namespace veltest


// The customer windows as the user types into them: real long names,
// addresses, towns and authorities, typed key by key, are taken whole and
// saved; the line under a box says how the value stands in the documents; a
// value of the widest glyphs that no document prints whole is refused on
// saving, saying by how much; a name stored longer (an import) never blocks
// the save of the other fields.
#include "fixture.h"

#include "common/caratteri_disponibili.h"
#include "common/cform.h"
#include "customers/f2analista.h"
#include "customers/f9ana.h"
#include "platform/testo_normale.h"
#include "printing/ffas2.h"
#include "support/digita.h"
#include "support/linee_libere.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace veltest;

namespace {

class EditorCaratteriTest : public ClientiTest {
protected:
    // A customer as the identification left it, with that name.
    void identificato(const std::string &nome)
    {
        cliente("01", 1, "000001", nome);
        db().execute("UPDATE ANAGRAFE SET ATI = 'A', AIDT = '20200201', ADOCTP = '01' WHERE ACOD = '000001'");
    }
    // The line under a box says there is room: the documents' or, where
    // the box's own length leaves less, the box's.
    static bool spazio(const std::string &linea)
    {
        return linea.rfind("Spazio nei documenti: ancora circa ", 0) == 0 ||
               linea.rfind("Caratteri disponibili: ", 0) == 0;
    }
    static std::string riga(const QWidget *casella)
    {
        const QLabel *l = vel::EtichettaDisponibili(casella);
        return l && l->isVisible() ? l->text().toStdString() : std::string();
    }
    static void mostra(QWidget *f)
    {
        f->resize(1280, 800);
        f->show();
        QApplication::setActiveWindow(f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    }
    // Clicks into the box and types the text key by key over what it held,
    // accents and "€" included, as a keyboard that has them sends them.
    static void digita(QLineEdit *casella, const std::string &testo)
    {
        QTest::mouseClick(casella, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), casella);
        casella->selectAll();
        QTest::keyClick(casella, Qt::Key_Delete);
        veltest::digita(casella, QString::fromStdString(testo));
    }
    // Every value of a customer that the validation asks for, typed, so that
    // what is being tried is all that can refuse the save.
    void completa(vel::EditorAnagrafica &e)
    {
        e.AnaTab->setCurrentIndex(0);
        digita(e.vacf, codiceFiscale("RSSMRA70D15F205"));
        digita(e.varindi, "VIA ROMA 1");
        digita(e.varloca, "MILANO");
        digita(e.varcap, "20121");
        digita(e.varpr, "MI");
        e.AnaTab->setCurrentIndex(1);
        digita(e.VANASDT, "15/04/1970");
        digita(e.vanasloca, "MILANO");
        digita(e.vadocnum, "CA12345BX");
        digita(e.VADOCDT, "10/01/2020");
        digita(e.vadocaut, "COMUNE DI MILANO");
        e.vasex->setEditText("M");
    }

    // A customer stored as `nome` (an import) is loaded in the record
    // dialog and left as it is while the address is changed and saved: the
    // line under the name's box then, and the save goes through with the
    // name kept as stored.
    std::string nomeLasciatoEAltroSalvato(const std::string &nome)
    {
        identificato(nome);
        vel::dich().AnaCod = "000001";
        vel::F9ANA f;
        mostra(&f);
        vel::EditorAnagrafica &e = *f.editor();
        EXPECT_EQ(e.varag->text().toStdString(), nome);
        QTest::mouseClick(e.varag, Qt::LeftButton);
        const std::string linea = riga(e.varag);
        completa(e);
        e.AnaTab->setCurrentIndex(0);
        digita(e.varindi, "VIA VERDI 3");
        boxes.clear();
        QTest::mouseClick(e.bRegistra1[0], Qt::LeftButton);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
        EXPECT_EQ(valore("SELECT ARINDI FROM ANAGRAFE WHERE ACOD = '000001'"), "VIA VERDI 3");
        EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE ACOD = '000001'"), nome);
        return linea;
    }
};

} // namespace

// The list window's panel: each real value typed into its box, saved whole.
TEST_F(EditorCaratteriTest, RealLongValuesTypedWithRealKeysAreTakenWholeAndSaved)
{
    identificato("ROSSI MARIO");
    vel::F2ANALISTA f;
    mostra(&f);
    vel::EditorAnagrafica &e = *f.editor();
    struct Caso {
        QLineEdit *casella;
        int tab;
        const char *colonna;
        std::string valore;
    };
    const Caso casi[] = {
        {e.varag, 0, "ARAG", "IMMOBILIARE SAN GIORGIO S.R.L. UNIPERSONALE IN LIQUIDAZIONE"},
        {e.varag, 0, "ARAG", "AZIENDA TERRITORIALE PER L'EDILIZIA RESIDENZIALE PUBBLICA DI ROMA"},
        {e.varag, 0, "ARAG", "COOPERATIVA EDILIZIA DI ABITAZIONE LA NUOVA CASA SOC. COOP. A R.L."},
        {e.varindi, 0, "ARINDI", "VIA GEN. C. A. DALLA CHIESA 114/B"},
        {e.varloca, 0, "ARLOCA", "CASTELNUOVO DI VAL DI CECINA"},
        {e.vanasloca, 1, "ANASLOCA", "SAN GIOVANNI IN PERSICETO"},
        {e.vadocaut, 1, "ADOCAUT", "MINISTERO DELLE INFRASTRUTTURE E DEI TRASPORTI - UCO DI ROMA"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.valore);
        completa(e);
        e.AnaTab->setCurrentIndex(c.tab);
        digita(c.casella, c.valore);
        EXPECT_EQ(c.casella->text().toStdString(), c.valore);
        EXPECT_TRUE(spazio(riga(c.casella))) << riga(c.casella);
        boxes.clear();
        QTest::mouseClick(e.bRegistra1[c.tab], Qt::LeftButton);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
        EXPECT_EQ(valore(std::string("SELECT ") + c.colonna + " FROM ANAGRAFE WHERE ACOD = '000001'"), c.valore);
    }
}

// Values of the widest glyphs, within the box's own length, that a document
// would not print whole: refused on saving, by how much, and not written.
TEST_F(EditorCaratteriTest, WidestGlyphsAreRefusedOnSavingSayingByHowMuch)
{
    identificato("ROSSI MARIO");
    vel::F2ANALISTA f;
    mostra(&f);
    vel::EditorAnagrafica &e = *f.editor();
    completa(e);
    e.AnaTab->setCurrentIndex(0);
    digita(e.varag, std::string(70, 'W'));
    EXPECT_EQ(e.varag->text().toStdString(), std::string(70, 'W'));
    const std::string linea = riga(e.varag);
    EXPECT_EQ(linea.rfind("Troppo lungo di ", 0), 0u) << linea;
    boxes.clear();
    QTest::mouseClick(e.bRegistra1[0], Qt::LeftButton);
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.lastTitle(), "Errore");
    EXPECT_NE(boxes.lastText().find("non entra per intero nel documento"), std::string::npos) << boxes.lastText();
    EXPECT_NE(boxes.lastText().find("accorciarlo di "), std::string::npos) << boxes.lastText();
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE ACOD = '000001'"), "ROSSI MARIO");
    EXPECT_EQ(QApplication::focusWidget(), e.varag);
}

// A name stored longer than any document prints (an import) stays whole,
// its line says so, and the save of another field goes through.
TEST_F(EditorCaratteriTest, ANameStoredLongerNeverBlocksTheSaveOfTheOtherFields)
{
    const std::string linea = nomeLasciatoEAltroSalvato(std::string(120, 'W'));
    EXPECT_EQ(linea.rfind("Troppo lungo di ", 0), 0u) << linea;
}

// A town the type-ahead proposes from the municipality table, longer than
// a town may be typed, shows room left, never an excess.
TEST_F(EditorCaratteriTest, ATownProposedByTheTypeAheadNeverShowsAnExcess)
{
    identificato("ROSSI MARIO");
    const std::string comune = "SAN VALENTINO IN ABRUZZO CITERIORE";
    db().execute("INSERT INTO T_COMUNI (COMUNE, CAP, PRO, CAB) VALUES (?, '65020', 'PE', '')", {comune});
    vel::F2ANALISTA f;
    mostra(&f);
    vel::EditorAnagrafica &e = *f.editor();
    digita(e.varloca, "SAN VALENTINO IN ABR");
    EXPECT_EQ(e.varloca->text().toStdString(), comune);
    EXPECT_TRUE(spazio(riga(e.varloca))) << riga(e.varloca);
}

namespace {

// Pasting as the user does: the clipboard and Ctrl+V into the focused box.
void incolla(QLineEdit *casella, const QString &testo)
{
    QTest::mouseClick(casella, Qt::LeftButton);
    casella->selectAll();
    QApplication::clipboard()->setText(testo);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
}

// The message boxes, and the colour of the box the message is about while
// the message shows.
class MessaggiSulRosso : public vel::ScriptedMessages {
public:
    int show(const vel::MessageBoxRequest &r) override
    {
        QWidget *w = QApplication::focusWidget();
        colore = w ? vel::sfondo(w) : QColor();
        return vel::ScriptedMessages::show(r);
    }
    QColor colore;
};

} // namespace

// Names with letters the documents' code page has not, typed or pasted into
// the name box: the line names the letter, the save refuses with the same
// words and writes nothing. Tabs, soft hyphens, characters that show
// nothing and decomposed accents pasted or typed arrive as the user meant
// them and are saved so.
TEST_F(EditorCaratteriTest, LettersTheDocumentsCannotPrintAreNamedAndRefusedPastedTextArrivesNormalised)
{
    identificato("ROSSI MARIO");
    vel::F2ANALISTA f;
    mostra(&f);
    vel::EditorAnagrafica &e = *f.editor();
    completa(e);
    e.AnaTab->setCurrentIndex(0);
    MessaggiSulRosso messaggi;
    const std::pair<const char *, const char *> rifiutati[] = {
        {"\u0218TEF\u0102NESCU \u021aICU", "\u0218"},
        {"\u0141UKASZ \u015aLIWI\u0143SKI", "\u0141"},
        {"\u0110UR\u0110EVI\u0106 \u010cEDOMIR", "\u0110"},
        {"\u011e\u00dcL\u015eEN \u015eAH\u0130N", "\u011e"},
        {"\u03a0\u0391\u03a0\u0391\u0394\u039f\u03a0\u039f\u03a5\u039b\u039f\u03a3", "\u03a0"},
        {"\u0418\u0412\u0410\u041d\u041e\u0412 \u0418\u0412\u0410\u041d", "\u0418"},
        {"\u738b\u5c0f\u660e", "\u738b"},
        {"\u0645\u062d\u0645\u062f", "\u0645"},
        {"ROSSI MARIO \U0001F3E0", "\U0001F3E0"},
    };
    for (const auto &[nome, lettera] : rifiutati) {
        SCOPED_TRACE(nome);
        const std::string messaggio = vel::testo::MessaggioCarattere(lettera);
        for (bool incollato : {false, true}) {
            if (incollato) {
                incolla(e.varag, QString::fromUtf8(nome));
            } else {
                QTest::mouseClick(e.varag, Qt::LeftButton);
                e.varag->selectAll();
                QTest::keyClick(e.varag, Qt::Key_Delete);
                // One key per letter, an emoji's two UTF-16 units together.
                for (const uint cp : QString::fromUtf8(nome).toUcs4())
                    QTest::sendKeyEvent(QTest::Click, e.varag, Qt::Key_unknown, QString::fromUcs4(
                                            reinterpret_cast<const char32_t *>(&cp), 1), Qt::NoModifier);
            }
            EXPECT_EQ(e.varag->text().toStdString(), nome);
            EXPECT_EQ(riga(e.varag), messaggio);
            messaggi.clear();
            QTest::mouseClick(e.bRegistra1[0], Qt::LeftButton);
            ASSERT_GE(messaggi.count(), 1);
            EXPECT_EQ(messaggi.lastTitle(), "Errore");
            EXPECT_EQ(messaggi.lastText(), messaggio + ".");
            EXPECT_EQ(messaggi.colore, QColor(255, 0, 0));
            EXPECT_EQ(QApplication::focusWidget(), e.varag);
            EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE ACOD = '000001'"), "ROSSI MARIO");
        }
    }
    // Pasted, and typed where a keyboard sends them (a tab or a line end
    // moves on instead): a variation selector after a sign, the combining
    // grapheme joiner and a Hangul filler, copied from a web page, show
    // nothing and go, as the soft hyphen does.
    const struct {
        const char *inserito, *atteso;
        bool digitabile;
    } normalizzati[] = {
        {"DE\tROSSI", "DE ROSSI", false},
        {"ROS\u00adSI", "ROSSI", true},
        {"E\u0301", "\u00c9", true},
        {"BE\u0301RENGER NICCOLO\u0300\r\n", "B\u00c9RENGER NICCOL\u00d2", false},
        {"ACME\u00ae\ufe0f IMMOBILIARE S.R.L.", "ACME\u00ae IMMOBILIARE S.R.L.", true},
        {"DELL\u2019O\u034fRTO NICOL\u00d2", "DELL\u2019ORTO NICOL\u00d2", true},
        {"KIM\u3164 L\u00c9E \u20ac", "KIM L\u00c9E \u20ac", true},
    };
    for (const auto &c : normalizzati) {
        SCOPED_TRACE(c.inserito);
        for (bool incollato : {true, false}) {
            if (incollato) {
                incolla(e.varag, QString::fromUtf8(c.inserito));
            } else if (c.digitabile) {
                QTest::mouseClick(e.varag, Qt::LeftButton);
                e.varag->selectAll();
                QTest::keyClick(e.varag, Qt::Key_Delete);
                veltest::digita(e.varag, QString::fromUtf8(c.inserito));
            } else {
                continue;
            }
            EXPECT_EQ(e.varag->text().toStdString(), c.atteso);
            EXPECT_TRUE(spazio(riga(e.varag))) << riga(e.varag);
            messaggi.clear();
            QTest::mouseClick(e.bRegistra1[0], Qt::LeftButton);
            EXPECT_EQ(messaggi.count(), 0) << messaggi.lastText();
            EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE ACOD = '000001'"), c.atteso);
        }
    }
}

// A name stored with a letter the documents cannot print (an import), loaded
// and left as it is, never blocks the save of another field; its line names
// the letter.
TEST_F(EditorCaratteriTest, ANameStoredWithALetterTheDocumentsCannotPrintNeverBlocksTheOtherFields)
{
    EXPECT_EQ(nomeLasciatoEAltroSalvato("\u0218TEF\u0102NESCU \u021aICU"), vel::testo::MessaggioCarattere("\u0218"));
}

// A name an older version stored with a soft hyphen, which the documents
// would print as a hyphen ("DELL'OR-TO"): the line under the box names it
// by its code; the name left as it is never blocks the save of another
// field, and the name changed around it is refused with the same words.
TEST_F(EditorCaratteriTest, AStoredSoftHyphenIsNamedByItsCodeUnderTheBoxAndAtTheSave)
{
    const std::string nome = "DELL\u2019OR\u00adTO MARIO";
    const std::string messaggio = "Il carattere U+00AD (invisibile) non si pu\u00f2 stampare nei documenti";
    EXPECT_EQ(nomeLasciatoEAltroSalvato(nome), messaggio);

    vel::F9ANA f;
    mostra(&f);
    vel::EditorAnagrafica &e = *f.editor();
    completa(e);
    e.AnaTab->setCurrentIndex(0);
    QTest::mouseClick(e.varag, Qt::LeftButton);
    QTest::keyClick(e.varag, Qt::Key_End);
    veltest::digita(e.varag, QString::fromUtf8(" NICOL\u00d2"));
    EXPECT_EQ(e.varag->text().toStdString(), nome + " NICOL\u00d2");
    EXPECT_EQ(riga(e.varag), messaggio);
    boxes.clear();
    QTest::mouseClick(e.bRegistra1[0], Qt::LeftButton);
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.lastTitle(), "Errore");
    EXPECT_EQ(boxes.lastText(), messaggio + ".");
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE ACOD = '000001'"), nome);
}

// Every municipality of the program's table is a town or a birth place
// (with its province, as the tax code gives it), however long, within the
// box's own length; the 30 characters hold for what the table has not. The
// line counts against the limit that binds.
TEST_F(EditorCaratteriTest, EveryMunicipalityOfTheTableIsATownOrBirthPlace)
{
    identificato("ROSSI MARIO");
    vel::F2ANALISTA f;
    mostra(&f);
    vel::EditorAnagrafica &e = *f.editor();
    struct Caso {
        QLineEdit *casella;
        int tab;
        const char *colonna;
        std::string valore;
        std::string messaggio;   // "": saved
    };
    const Caso casi[] = {
        {e.varloca, 0, "ARLOCA", "SAN VALENTINO IN ABRUZZO CITERIORE", ""},
        {e.varloca, 0, "ARLOCA", "CASTROCARO TERME E TERRA DEL SOLE", ""},
        {e.varloca, 0, "ARLOCA", "SANT'ANDREA APOSTOLO DELLO IONIO", ""},
        {e.varloca, 0, "ARLOCA", "CASTROCARO TERME E TERRA DEL SOL", "La località supera i 30 caratteri."},
        {e.vanasloca, 1, "ANASLOCA", "VILLA SANTA LUCIA DEGLI ABRUZZI", ""},
        {e.vanasloca, 1, "ANASLOCA", "CASTROCARO TERME E TERRA DEL SOLE (FC)", ""},
        {e.vanasloca, 1, "ANASLOCA", "CASTROCARO TERME E TERRA DEL SOLE (RM)",
         "La località di nascita supera i 30 caratteri."},
        {e.vanasloca, 1, "ANASLOCA", "NEW YORK CITY - STATI UNITI D'AMERICA",
         "La località di nascita supera i 30 caratteri."},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.valore);
        completa(e);
        e.AnaTab->setCurrentIndex(c.tab);
        const std::string prima = valore(std::string("SELECT ") + c.colonna + " FROM ANAGRAFE WHERE ACOD = '000001'");
        incolla(c.casella, QString::fromStdString(c.valore));
        EXPECT_EQ(c.casella->text().toStdString(), c.valore);
        boxes.clear();
        QTest::mouseClick(e.bRegistra1[c.tab], Qt::LeftButton);
        const std::string salvato = valore(std::string("SELECT ") + c.colonna + " FROM ANAGRAFE WHERE ACOD = '000001'");
        if (c.messaggio.empty()) {
            EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
            EXPECT_EQ(salvato, c.valore);
        } else {
            ASSERT_GE(boxes.count(), 1);
            EXPECT_EQ(boxes.lastText(), c.messaggio);
            EXPECT_EQ(salvato, prima);
        }
    }
    // The line: 24 characters left after MILANO (30 bind), none after the
    // whole name of a municipality of 34, 3 on the way to it.
    e.AnaTab->setCurrentIndex(0);
    digita(e.varloca, "MILANO");
    EXPECT_EQ(riga(e.varloca), "Caratteri disponibili: 24");
    incolla(e.varloca, "SAN VALENTINO IN ABRUZZO CITERIORE");
    EXPECT_EQ(riga(e.varloca), "Caratteri disponibili: 0");
    incolla(e.varloca, "SAN VALENTINO IN ABRUZZO CITERI");
    EXPECT_EQ(riga(e.varloca), "Caratteri disponibili: 3");
    e.AnaTab->setCurrentIndex(1);
    digita(e.vanasloca, "MILANO");
    EXPECT_EQ(riga(e.vanasloca), "Caratteri disponibili: 24");
}

// At 1280 x 800, and larger, the line of every box of the customer windows
// and of the check list, whatever the user types, hides no control, label
// or group title of its window, nor its own box.
TEST_F(EditorCaratteriTest, TheLineUnderEveryBoxHidesNothingOfItsWindow)
{
    identificato("IMMOBILIARE SAN GIORGIO S.R.L. UNIPERSONALE IN LIQUIDAZIONE");
    for (const QSize misura : {QSize(1280, 800), QSize(1600, 1000)}) {
        SCOPED_TRACE(misura.width());
        {
            vel::F2ANALISTA f;
            f.resize(misura);
            f.show();
            QApplication::setActiveWindow(&f);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
            EXPECT_GE(LineeNonCopronoNulla(&f), 8);
        }
        {
            vel::dich().AnaCod = "000001";
            vel::F9ANA f;
            f.resize(misura);
            f.show();
            QApplication::setActiveWindow(&f);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
            EXPECT_GE(LineeNonCopronoNulla(&f), 8);
        }
        {
            vel::FFAS2 f(std::string(111, 'M'));
            f.show();
            QApplication::setActiveWindow(&f);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
            // The name box has the focus on opening.
            EXPECT_GE(LineeNonCopronoNulla(&f), 2);
        }
    }
}

// The check list judges its name box against the list it prints: a name of
// 111 characters the list prints whole is not said too long for the cover.
TEST_F(EditorCaratteriTest, TheCheckListJudgesTheNameAgainstTheListItPrints)
{
    const std::string nome = "SOCIETA' COOPERATIVA EDILIZIA DI ABITAZIONE LA NUOVA CASA DEI LAVORATORI DEL "
                             "COMUNE DI S. GIOVANNI IN PERSICETO";
    ASSERT_EQ(nome.size(), 111u);
    vel::FFAS2 f(nome);
    f.resize(1280, 800);
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.NomeCli->setFocus();
    const std::string linea = riga(f.NomeCli);
    EXPECT_TRUE(spazio(linea)) << linea;
    EXPECT_EQ(linea.find("Fascicolo Cliente"), std::string::npos) << linea;
}

// The one error box every handler shows, and the one way to the connection.
#include "common/applicazione.h"
#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "common/giornale_cartelle.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "support/cartella_temporanea.h"

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

using namespace vel;

namespace {

// One error case: a label for failure messages, a function that throws, and the exact text that
// errori::testo must give for it.
struct CasoErrore {
    const char *nome;
    std::function<void()> lancia;
    std::string testo;
};

// This is the generic database sentence. Every database error without a more specific kind gets it
// before the engine's own text.
const std::string Frase = errori::FraseDatabase;

using Tipo = db::DbError::Kind;

// A kind is recognised either from the DbError kind argument or from the server's state: the case
// with state 23505 gets the same duplicate-key sentence as the DuplicateKey kind, while 42P01
// stays generic. A numbered error and a plain std::exception show only their own text.
const CasoErrore CasiErrore[] = {
    {"database", [] { throw db::DbError("no such column: ACODX", 1); }, Frase + "\r\nno such column: ACODX"},
    {"databaseDelServer", [] { throw db::DbError("ERROR: relation \"regaui\" does not exist", 1, "42P01"); },
     Frase + "\r\nERROR: relation \"regaui\" does not exist"},
    {"chiaveDuplicata",
     [] { throw db::DbError("UNIQUE constraint failed: ANAGRAFE.ACOD", Tipo::DuplicateKey, 2067); },
     std::string(errori::FraseChiaveDuplicata) + "\r\nUNIQUE constraint failed: ANAGRAFE.ACOD"},
    {"chiaveDuplicataDelServer",
     [] { throw db::DbError("[23505] ERROR: duplicate key value", 7, "23505", true); },
     std::string(errori::FraseChiaveDuplicata) + "\r\n[23505] ERROR: duplicate key value"},
    {"occupato", [] { throw db::DbError("database is locked", Tipo::Busy, 5); },
     std::string(errori::FraseDatabaseOccupato) + "\r\ndatabase is locked"},
    // Folders another program is moving: our sentence alone, no engine's.
    {"cartelleOccupate", [] { throw cartelle::CartelleOccupate(); }, cartelle::FraseCartelleOccupate},
    {"connessionePersa",
     [] { throw db::DbError("[08S01] server closed the connection unexpectedly", Tipo::ConnectionLost, 0, "08S01"); },
     std::string(errori::FraseConnessionePersa) + "\r\n[08S01] server closed the connection unexpectedly"},
    {"numerato", [] { throw ErroreNumerato(91, "Variabile oggetto o variabile del blocco With non impostata"); },
     "Variabile oggetto o variabile del blocco With non impostata"},
    {"altro", [] { throw std::runtime_error("Data non valida: 31/02/2021"); }, "Data non valida: 31/02/2021"},
};

} // namespace

// Each case is both formatted and shown. A fresh ScriptedMessages per case records the boxes, so
// exactly one must appear and its text, title, icon and buttons are checked.
TEST(Errori, EveryErrorShowsOneCriticalBoxTitledErrore)
{
    for (const CasoErrore &c : CasiErrore) {
        ScriptedMessages boxes;
        try {
            c.lancia();
        } catch (const std::exception &e) {
            EXPECT_EQ(errori::testo(e), c.testo) << c.nome;
            errori::mostra(e);
        }
        // ASSERT stops this case when the count is wrong, so last() is read only after exactly one
        // box was recorded.
        ASSERT_EQ(boxes.count(), 1) << c.nome;
        EXPECT_EQ(boxes.last().text, c.testo) << c.nome;
        EXPECT_EQ(boxes.last().title, "Errore") << c.nome;
        EXPECT_EQ(boxes.last().icon, vbCritical) << c.nome;
        EXPECT_EQ(boxes.last().buttons, vbOKOnly) << c.nome;
    }
}

// A widget whose mouse press lets an error escape, as a handler that forgot
// to catch one would.
class Sfuggente : public QWidget {
protected:
    // The throw comes from an event handler, so it leaves through Qt's event delivery rather than
    // through a call the test can wrap in try.
    void mousePressEvent(QMouseEvent *) override { throw db::DbError("database is locked", Tipo::Busy, 5); }
};

// What a handler lets escape while the program runs its events (a timer, a
// click) reaches the program's application, which shows it in the same box
// and goes on: the next events run, the windows stay as they were.
TEST(Errori, WhatAHandlerLetsEscapeIsShownAndTheProgramGoesOn)
{
    // The test relies on the running application object being an Applicazione. That is the object
    // expected to catch what handlers let escape.
    ASSERT_TRUE(dynamic_cast<Applicazione *>(QCoreApplication::instance()));
    ScriptedMessages boxes;
    Sfuggente finestra;
    finestra.resize(200, 100);
    finestra.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&finestra));
    // Zero-delay timers fire in the order they were queued, so the boxes come in that order.
    // QTest::mouseClick delivers its events at once, so the click's box comes before the third
    // timer's box.
    QEventLoop ciclo;
    std::vector<std::string> dopo;
    QTimer::singleShot(0, [] { throw db::DbError("no such column: ACODX", 1); });
    QTimer::singleShot(0, [&] {
        dopo.push_back("timer");
        QTest::mouseClick(&finestra, Qt::LeftButton);
        dopo.push_back("click");
    });
    // A thrown value that is not an exception gets the unexpected-error sentence, with no text of
    // its own.
    QTimer::singleShot(0, [] { throw 42; });
    // Errors of the standard library: an Italian sentence before their text.
    QTimer::singleShot(0, [] {
        // at(3) on an empty vector throws std::out_of_range. As a standard-library error, it gets
        // the internal-error sentence followed by its what() text.
        const std::vector<int> righe;
        (void)righe.at(3);
    });
    // bad_alloc gets its own out-of-memory sentence, followed by its what() text.
    QTimer::singleShot(0, [] { throw std::bad_alloc(); });
    QTimer::singleShot(0, [&] {
        dopo.push_back("fine");
        ciclo.quit();
    });
    // When the loop returns, dopo proves that every later event still ran after each error. Five
    // errors escaped, so five boxes are expected.
    ciclo.exec();
    EXPECT_EQ(dopo, (std::vector<std::string>{"timer", "click", "fine"}));
    const std::vector<std::string> attesi = {
        Frase + "\r\nno such column: ACODX",
        std::string(errori::FraseDatabaseOccupato) + "\r\ndatabase is locked",
        "Errore imprevisto: l'operazione richiesta non è stata completata.",
        "Errore interno del programma: l'operazione richiesta non è stata completata.\r\n"
        "vector::_M_range_check: __n (which is 3) >= this->size() (which is 0)",
        "Memoria esaurita: l'operazione richiesta non è stata completata.\r\nstd::bad_alloc",
    };
    ASSERT_EQ(boxes.count(), static_cast<int>(attesi.size()));
    for (std::size_t i = 0; i < attesi.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(boxes.boxes()[i].text, attesi[i]);
        EXPECT_EQ(boxes.boxes()[i].title, "Errore");
        EXPECT_EQ(boxes.boxes()[i].icon, vbCritical);
    }
    // The window is still visible, so an escaped error closed no window.
    EXPECT_TRUE(finestra.isVisible());
}

// A box on screen runs the events of the windows behind it (here: the
// user clicks a window whose handler lets an error escape): that error is
// shown once the box is closed.
class BoxCheFaGirareGliEventi : public ScriptedMessages {
public:
    // After recording the first box, this clicks the window behind it, as a user could while a box
    // runs events. Later boxes are only recorded, so the click happens once.
    int show(const MessageBoxRequest &r) override
    {
        const int risposta = ScriptedMessages::show(r);
        if (count() == 1 && dietro)
            QTest::mouseClick(dietro, Qt::LeftButton);
        return risposta;
    }
    QWidget *dietro = nullptr;
};

TEST(Errori, AnErrorMetWhileTheBoxIsShownIsShownWhenItCloses)
{
    BoxCheFaGirareGliEventi boxes;
    Sfuggente finestra;
    finestra.resize(200, 100);
    finestra.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&finestra));
    boxes.dietro = &finestra;
    QEventLoop ciclo;
    QTimer::singleShot(0, [] { throw std::out_of_range("vector::_M_range_check"); });
    QTimer::singleShot(0, [&] { ciclo.quit(); });
    ciclo.exec();
    // The timer's error is shown first. The click's busy error, met while that box was up, is
    // shown second, after the first box returned.
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.boxes()[0].text,
              "Errore interno del programma: l'operazione richiesta non è stata completata.\r\nvector::_M_range_check");
    EXPECT_EQ(boxes.boxes()[1].text, std::string(errori::FraseDatabaseOccupato) + "\r\ndatabase is locked");
    EXPECT_EQ(boxes.boxes()[1].title, "Errore");
    EXPECT_EQ(boxes.boxes()[1].icon, vbCritical);
}

// A record module hands a caught failure back as errori::testo(); its window
// shows that text through the same box.
TEST(Errori, ATextHandedBackShowsTheSameBox)
{
    // testo is filled in the catch. Every case throws a std::exception, so no case leaves it
    // empty.
    for (const CasoErrore &c : CasiErrore) {
        std::string testo;
        try {
            c.lancia();
        } catch (const std::exception &e) {
            testo = errori::testo(e);
        }
        ScriptedMessages boxes;
        // mostra given a string shows the same box as the exception form: same text, title and
        // icon.
        errori::mostra(testo);
        ASSERT_EQ(boxes.count(), 1) << c.nome;
        EXPECT_EQ(boxes.last().text, c.testo) << c.nome;
        EXPECT_EQ(boxes.last().title, "Errore") << c.nome;
        EXPECT_EQ(boxes.last().icon, vbCritical) << c.nome;
    }
}

// An error the user can act on is a warning: the same text, the
// exclamation icon, the program's title.
TEST(Errori, AWarningShowsTheSameTextWithTheExclamationIcon)
{
    for (const CasoErrore &c : CasiErrore) {
        ScriptedMessages boxes;
        try {
            c.lancia();
        } catch (const std::exception &e) {
            // avvisa keeps mostra's text for every case and changes only the title and icon.
            errori::avvisa(e);
        }
        ASSERT_EQ(boxes.count(), 1) << c.nome;
        EXPECT_EQ(boxes.last().text, c.testo) << c.nome;
        EXPECT_EQ(boxes.last().title, "VEL") << c.nome;
        EXPECT_EQ(boxes.last().icon, vbExclamation) << c.nome;
        EXPECT_EQ(boxes.last().buttons, vbOKOnly) << c.nome;
    }
}

TEST(Errori, TheDatabaseSentencesAreOneItalianSentenceEach)
{
    // Each sentence must end with its only full stop and contain no line break. The "\r\n" that
    // joins it to an engine's text is therefore the only break in the box.
    for (const std::string frase : {errori::FraseDatabase, errori::FraseChiaveDuplicata,
                                    errori::FraseDatabaseOccupato, errori::FraseConnessionePersa}) {
        ASSERT_FALSE(frase.empty());
        EXPECT_EQ(frase.back(), '.') << frase;
        EXPECT_EQ(frase.find('.'), frase.size() - 1) << frase;
        EXPECT_EQ(frase.find('\n'), std::string::npos) << frase;
    }
    EXPECT_NE(std::string(errori::FraseChiaveDuplicata).find("chiave già presente"), std::string::npos);
    EXPECT_NE(std::string(errori::FraseDatabaseOccupato).find("database occupato da un altro utente"),
              std::string::npos);
    // rfind from position 0 returns 0 only when the string starts with the phrase, so this is a
    // starts-with test.
    EXPECT_EQ(std::string(errori::FraseConnessionePersa).rfind("Connessione al database persa", 0), 0u);
}

// The engine's own errors reach the box with the sentence of their kind.
TEST(Errori, EngineErrorsGetTheSentenceOfTheirKind)
{
    veltest::CartellaTemporanea cartella{"vel-errori"};
    const std::string file = (cartella.percorso() / "prova.db").string();
    auto c = db::Connection::openSqlite(file, true);
    c->execute("CREATE TABLE T (K INTEGER PRIMARY KEY, V TEXT)");
    c->execute("INSERT INTO T (K, V) VALUES (1, 'UNO')");

    auto testoDi = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const std::exception &e) {
            return errori::testo(e);
        }
        return std::string("nessun errore");
    };
    // Key 1 is already present, so the engine itself reports the primary-key violation. The text
    // must start with the duplicate-key sentence and keep the engine's UNIQUE message.
    const std::string doppio = testoDi([&] { c->execute("INSERT INTO T (K, V) VALUES (1, 'ANCORA')"); });
    EXPECT_EQ(doppio.rfind(std::string(errori::FraseChiaveDuplicata) + "\r\n", 0), 0u) << doppio;
    EXPECT_NE(doppio.find("UNIQUE"), std::string::npos) << doppio;

    // Another user holds the file's write lock past the busy timeout.
    auto altro = db::Connection::openSqlite(file);
    // altro's open transaction with an UPDATE holds the write lock, so c's UPDATE fails as busy.
    // After the rollback, the same UPDATE from c succeeds.
    altro->begin();
    altro->execute("UPDATE T SET V = 'ALTRO' WHERE K = 1");
    const std::string occupato = testoDi([&] { c->execute("UPDATE T SET V = 'MIO' WHERE K = 1"); });
    EXPECT_EQ(occupato.rfind(std::string(errori::FraseDatabaseOccupato) + "\r\n", 0), 0u) << occupato;
    EXPECT_NE(occupato.find("locked"), std::string::npos) << occupato;
    altro->rollback();
    c->execute("UPDATE T SET V = 'MIO' WHERE K = 1");

    // An unknown column falls into no special kind, so it gets the generic database sentence.
    const std::string altroErrore = testoDi([&] { c->open("SELECT NESSUNA FROM T"); });
    EXPECT_EQ(altroErrore.rfind(Frase + "\r\n", 0), 0u) << altroErrore;
}

TEST(Connessione, WithoutAConnectionIsError91AndWithOneIsThatConnection)
{
    // With the declarations reset there is no connection, and connessione() throws numbered error
    // 91. Once Conn is set, it returns that same object. The final reset leaves no connection for
    // later tests.
    resetDichiarazioni();
    try {
        connessione();
        FAIL() << "no error";
    } catch (const ErroreNumerato &e) {
        EXPECT_EQ(e.numero(), 91);
    }
    veltest::CartellaTemporanea cartella{"vel-errori"};
    dich().Conn = db::Connection::openSqlite((cartella.percorso() / "prova.db").string(), true);
    EXPECT_EQ(&connessione(), dich().Conn.get());
    resetDichiarazioni();
}

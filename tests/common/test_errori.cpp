// The one error box every handler shows, and the one way to the connection.
#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "support/cartella_temporanea.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

using namespace vel;

namespace {

struct CasoErrore {
    const char *nome;
    std::function<void()> lancia;
    std::string testo;
};

const std::string Frase = errori::FraseDatabase;

const CasoErrore CasiErrore[] = {
    {"database", [] { throw db::DbError("UNIQUE constraint failed: ANAGRAFE.ACOD", 19); },
     Frase + "\r\nUNIQUE constraint failed: ANAGRAFE.ACOD"},
    {"databaseDelServer", [] { throw db::DbError("ERROR: relation \"regaui\" does not exist", 1, "42P01"); },
     Frase + "\r\nERROR: relation \"regaui\" does not exist"},
    {"numerato", [] { throw ErroreNumerato(91, "Variabile oggetto o variabile del blocco With non impostata"); },
     "Variabile oggetto o variabile del blocco With non impostata"},
    {"altro", [] { throw std::runtime_error("Data non valida: 31/02/2021"); }, "Data non valida: 31/02/2021"},
};

} // namespace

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
        ASSERT_EQ(boxes.count(), 1) << c.nome;
        EXPECT_EQ(boxes.last().text, c.testo) << c.nome;
        EXPECT_EQ(boxes.last().title, "Errore") << c.nome;
        EXPECT_EQ(boxes.last().icon, vbCritical) << c.nome;
        EXPECT_EQ(boxes.last().buttons, vbOKOnly) << c.nome;
    }
}

// A record module hands a caught failure back as errori::testo(); its window
// shows that text through the same box.
TEST(Errori, ATextHandedBackShowsTheSameBox)
{
    for (const CasoErrore &c : CasiErrore) {
        std::string testo;
        try {
            c.lancia();
        } catch (const std::exception &e) {
            testo = errori::testo(e);
        }
        ScriptedMessages boxes;
        errori::mostra(testo);
        ASSERT_EQ(boxes.count(), 1) << c.nome;
        EXPECT_EQ(boxes.last().text, c.testo) << c.nome;
        EXPECT_EQ(boxes.last().title, "Errore") << c.nome;
        EXPECT_EQ(boxes.last().icon, vbCritical) << c.nome;
    }
}

TEST(Errori, TheDatabaseSentenceIsOneItalianSentence)
{
    const std::string frase = errori::FraseDatabase;
    ASSERT_FALSE(frase.empty());
    EXPECT_EQ(frase.back(), '.');
    EXPECT_EQ(frase.find('\n'), std::string::npos);
}

TEST(Connessione, WithoutAConnectionIsError91AndWithOneIsThatConnection)
{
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

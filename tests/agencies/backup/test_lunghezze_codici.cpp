// The restore refuses a code longer than its column, on every engine, with
// the line, the column and the column's length; at the length it goes in.
#include "backup_fixture.h"

#include "support/installati.h"

namespace veltest {
namespace {

namespace S = vel::Salvataggio;

// Runs once per engine; the scripted boxes answer in place of real message boxes.
class LunghezzeCodici : public BackupSuMotore<Motore> {
protected:
    vel::ScriptedMessages boxes;
};

// Value n (0 = OCOD) of the first line of the table; gives the line's number.
long cambia(std::vector<std::string> &righe, const std::string &tabella, std::size_t n, const std::string &valore)
{
    for (std::size_t i = 0; i < righe.size(); ++i) {
        std::vector<std::string> v = valoriRiga(righe[i]);
        if (v.front() != tabella)
            continue;
        // The first value of a line is its table's name, so value n sits at n + 1: for ANAGRAFE
        // with n = 2, v[3] is replaced.
        v.at(n + 1) = valore;
        righe[i].clear();
        // The line is rebuilt with the 0xA6 separator in front of every value, the table's name
        // included.
        for (const std::string &x : v)
            righe[i] += "\xA6" + x;
        // Lines are counted from 1, matching the line number the restore reports.
        return static_cast<long>(i + 1);
    }
    ADD_FAILURE() << "no line of " << tabella;
    return 0;
}

std::string unisci(const std::vector<std::string> &righe)
{
    std::string byte;
    for (const std::string &r : righe)
        byte += r + "\r\n";
    return byte;
}

TEST_P(LunghezzeCodici, ACodeLongerThanItsColumnIsRefusedWithTheColumnsLength)
{
    const auto buono = file("buono.VEL");
    S::ScriviBackup(db(), "01", buono, S::SeparatoreNormale, false);
    const std::vector<std::string> righe = righeDi(leggiFile(buono));
    S::Intestazione h;
    h.codice = "01";
    struct Caso {
        const char *tabella;
        std::size_t valore;
        const char *colonna;
        int lunghezza;
        std::string troppo, giusto;
    };
    // Each "troppo" value is one character past the column's length and each "giusto" value fills
    // it exactly: "0000001" has 7 characters against ACOD's 6, so the cause must read "lungo 7 …
    // al massimo 6".
    const std::vector<Caso> casi = {
        {"ANAGRAFE", 2, "ACOD", 6, "0000001", "777777"},
        {"OPERAZIONI", 3, "OPNUM", 7, "21329011", "2132977"},
        {"REGAUI", 2, "RNUM", 7, "21329011", "2132977"},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.colonna);
        std::vector<std::string> r = righe;
        const long riga = cambia(r, k.tabella, k.valore, k.troppo);
        scriviFile(file("lungo.VEL"), unisci(r));
        const Istantanea prima = istantanea("01");
        const S::EsitoRipristino e = S::Ripristina(db(), file("lungo.VEL"), h);
        EXPECT_FALSE(e.ok);
        EXPECT_EQ(e.riga, riga);
        EXPECT_EQ(e.causa, "Il valore della colonna " + std::string(k.colonna) + " è lungo "
                               + std::to_string(k.lunghezza + 1) + " caratteri, la colonna ne ammette al massimo "
                               + std::to_string(k.lunghezza) + ".");
        EXPECT_EQ(istantanea("01"), prima);
        // The refusal must leave no transaction open on the engine.
        EXPECT_FALSE(db().inTransaction());

        r = righe;
        cambia(r, k.tabella, k.valore, k.giusto);
        scriviFile(file("giusto.VEL"), unisci(r));
        const S::EsitoRipristino g = S::Ripristina(db(), file("giusto.VEL"), h);
        // The same table and column at exactly the column's length is accepted.
        EXPECT_TRUE(g.ok) << g.riga << ": " << g.causa;
    }
}

INSTANTIATE_TEST_SUITE_P(Motori, LunghezzeCodici, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         [](const auto &info) { return nomeMotore(info.param); });

} // namespace
} // namespace veltest

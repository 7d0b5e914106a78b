// The backup file format and the restore in one transaction.
#include "backup_fixture.h"

#include "common/cifra.h"
#include "support/installati.h"

#include <clocale>
#include <csignal>
#include <sys/wait.h>
#include <tuple>

namespace veltest {
namespace {

namespace S = vel::Salvataggio;

// The three file forms the round trip covers: plain with the normal separator, scrambled with the
// normal separator, and web with its own separator.
enum class Forma { Normale, Cifrata, Web };

// Gives the form's part of each instantiated test name; any value other than Normale or Cifrata is
// named "Web".
std::string nomeForma(Forma f)
{
    return f == Forma::Normale ? "Normale" : f == Forma::Cifrata ? "Cifrata" : "Web";
}

class BackupTest : public BackupSuMotore<Motore> {
protected:
    // Reads the header of a backup file; on failure the reason is recorded as a non-fatal test
    // failure and a default-constructed Intestazione is returned, so the caller still gets a value
    // and the test goes on.
    S::Intestazione intestazione(const std::filesystem::path &p)
    {
        std::string motivo;
        auto h = S::LeggiIntestazione(p, &motivo);
        EXPECT_TRUE(h) << motivo;
        return h.value_or(S::Intestazione{});
    }

    vel::ScriptedMessages boxes;
};

// ---- Round trip on every engine, in every form ---------------------------

class RoundTrip : public BackupSuMotore<std::tuple<Motore, Forma>> {};

TEST_P(RoundTrip, RestoresIdenticalRowsAndLeavesOtherAgenciesAlone)
{
    // The second parameter is the form; the engine, the first, is used only in the test's name.
    const Forma forma = std::get<1>(GetParam());
    // Only the web form writes with SeparatoreWeb; plain and scrambled files both use
    // SeparatoreNormale.
    const char sep = forma == Forma::Web ? S::SeparatoreWeb : S::SeparatoreNormale;
    const bool cripta = forma == Forma::Cifrata;
    // Both agencies are captured before the backup, so after the restore "01" must match its state
    // at backup time and "02" must not have moved.
    const Istantanea prima = istantanea("01");
    const Istantanea altra = istantanea("02");
    const auto f = home_ / "copia.VEL";
    const long righe = S::ScriviBackup(db(), "01", f, sep, cripta);
    // One line per row, table by table in file order: 1 AGENZIE, 3 ANAGRAFE, 5 OPERAZIONI, 5
    // REGAUI, 3 VNDDOCFAS, 4 TBRIS, 2 PCOL, 23 in all.
    EXPECT_EQ(righe, 1 + 3 + 5 + 5 + 3 + 4 + 2);

    // A scrambled file starts with a fixed run of bytes; the other forms start with their
    // separator and the name of the agency table, whose line always comes first.
    const std::string byte = leggiFile(f);
    if (forma == Forma::Cifrata)
        EXPECT_EQ(byte.substr(0, 8), "\xA7\x42\x48\x46\x4F\x5B\x4A\x46");
    else
        EXPECT_EQ(byte.substr(0, 8), std::string(1, sep) + "AGENZIE");

    // The agency changes after the backup: rows go, rows come, values move.
    db().execute("DELETE FROM ANAGRAFE WHERE OCOD = '01' AND APROG = 2");
    db().execute("UPDATE REGAUI SET RIMP = 1 WHERE OCOD = '01'");
    db().execute("INSERT INTO PCOL (OCOD, CCOD, CNOME) VALUES ('01', '9', 'NUOVO')");
    db().execute("UPDATE VNDDOCFAS SET DOCFAS = '' WHERE OCOD = '01'");

    std::string motivo;
    // The header is read from the file itself, so its code, third field, scrambled flag and
    // separator must all come back as written.
    const auto h = S::LeggiIntestazione(f, &motivo);
    ASSERT_TRUE(h) << motivo;
    EXPECT_EQ(h->codice, "01");
    EXPECT_EQ(h->terzo, "RSSMRA80A01H501U");
    EXPECT_EQ(h->cifrato, cripta);
    EXPECT_EQ(h->separatore, sep);
    // Ripristina returns ok, the cause and the line of a failure, and the count of lines it took
    // in, which must equal the count the backup wrote.
    const S::EsitoRipristino esito = S::Ripristina(db(), f, *h);
    ASSERT_TRUE(esito.ok) << esito.causa << " at line " << esito.riga;
    EXPECT_EQ(esito.righe, righe);
    EXPECT_EQ(istantanea("01"), prima);
    EXPECT_EQ(istantanea("02"), altra);

    // Restoring twice gives what restoring once gave; from then on backup
    // and restore are a fixed point, byte for byte (the first file differs
    // only in its Null amount, which comes back as 0).
    ASSERT_TRUE(S::Ripristina(db(), f, *h).ok);
    EXPECT_EQ(istantanea("01"), prima);
    // A second backup, taken after the restore, is restored and backed up once more; the third
    // file must equal the second byte for byte.
    const auto f2 = home_ / "di-nuovo.VEL";
    S::ScriviBackup(db(), "01", f2, sep, cripta);
    ASSERT_TRUE(S::Ripristina(db(), f2, *h).ok);
    S::ScriviBackup(db(), "01", home_ / "terza.VEL", sep, cripta);
    EXPECT_EQ(leggiFile(home_ / "terza.VEL"), leggiFile(f2));
    // The one extra byte is the empty RIMPC amount of the third REGAUI row: it is written empty
    // the first time and as "0" once it has been through the database.
    EXPECT_EQ(leggiFile(f2).size(), byte.size() + 1);
}

// Six runs in all, two engines times three forms, each named by the engine's name and the form's
// name joined with "_".
INSTANTIATE_TEST_SUITE_P(Motori, RoundTrip,
                         ::testing::Combine(::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                                            ::testing::Values(Forma::Normale, Forma::Cifrata, Forma::Web)),
                         [](const auto &info) {
                             return nomeMotore(std::get<0>(info.param)) + "_" + nomeForma(std::get<1>(info.param));
                         });

// ---- The lines of the file ---------------------------------------------

TEST_P(BackupTest, WritesTablesInOrderWithCleanedValuesAndAmounts)
{
    // Leading and trailing blanks are trimmed and each CR and each LF becomes a blank, so "\r\n"
    // gives the two blanks inside "VENDITA  APPARTAMENTO ROMA".
    db().execute("UPDATE OPERAZIONI SET OPDES = ? WHERE OCOD = '01' AND OPROG = 1",
                 {"  VENDITA\r\nAPPARTAMENTO\nROMA  "});
    // In the plain form "~" survives while the separator character and the tab become blanks; the
    // same value is checked again in the web form below.
    db().execute("UPDATE OPERAZIONI SET OPDES = ? WHERE OCOD = '01' AND OPROG = 2", {"A\xC2\xA6" "B\tC~D"});
    const auto f = file("a.VEL");
    S::ScriviBackup(db(), "01", f, S::SeparatoreNormale, false);
    const std::string byte = leggiFile(f);
    // Each line ends in CR LF, down to the last one, and the first LF in the file is preceded by
    // its CR.
    ASSERT_GE(byte.size(), 2u);
    EXPECT_EQ(byte.substr(byte.size() - 2), "\r\n");
    EXPECT_EQ(byte.find('\n'), byte.find("\r\n") + 1);
    const std::vector<std::string> righe = righeDi(byte);

    // Table order: each table's lines together, in the file's order.
    std::vector<std::string> ordine;
    for (const std::string &r : righe) {
        // The table name lies between the leading separator and the next separator; a name is
        // added only when it differs from the previous one, so a table split into two runs would
        // show twice and fail the order check.
        const std::string t = r.substr(1, r.find('\xA6', 1) - 1);
        if (ordine.empty() || ordine.back() != t)
            ordine.push_back(t);
    }
    EXPECT_EQ(ordine, (std::vector<std::string>{"AGENZIE", "ANAGRAFE", "OPERAZIONI", "REGAUI", "VNDDOCFAS", "TBRIS", "PCOL"}));
    EXPECT_EQ(righe[0], "\xA6" "AGENZIE\xA6" "01\xA6Rossi & Figli s.r.l.\xA6RSSMRA80A01H501U\xA6" "01234567890\xA6"
                        "VIA ROMA 1\xA6" "00100\xA6ROMA\xA6RM\xA6\xC9X\xA3");

    // OPDES is the 7th column of OPERAZIONI: value 7 after the table's name.
    EXPECT_EQ(valoriRiga(righe[4])[7], "VENDITA  APPARTAMENTO ROMA");
    EXPECT_EQ(valoriRiga(righe[5])[7], "A B C~D") << "separator and control characters become blanks";
    // The table's name plus the 20 columns of OPERAZIONI.
    EXPECT_EQ(valoriRiga(righe[4]).size(), 1u + 20u);
    // RIMP and RIMPC, columns 9 and 10 of REGAUI.
    std::vector<std::pair<std::string, std::string>> importi;
    for (int r = 9; r < 14; ++r)
        importi.emplace_back(valoriRiga(righe[r])[9], valoriRiga(righe[r])[10]);
    // Amounts use a comma and drop what they need not show: 1500 is "1500,", a value below one
    // loses its leading zero (",07"), zero is "0", and an empty amount stays empty.
    EXPECT_EQ(importi, (std::vector<std::pair<std::string, std::string>>{
                           {"1500,", "987654321,99"}, {"0", ",07"}, {"1234,5", ""}, {",07", "0"}, {"987654321,99", "1500,"}}));

    // The web variant writes "~" and turns a "~" of a value into a blank.
    S::ScriviBackup(db(), "01", file("w.VELW"), S::SeparatoreWeb, false);
    const std::vector<std::string> web = righeDi(leggiFile(file("w.VELW")));
    // The sixth line is the second operation, the one whose description holds the separator, the
    // tab and the "~".
    EXPECT_EQ(web[5].substr(0, 11), "~OPERAZIONI");
    EXPECT_NE(web[5].find("~A\xA6" "B C D~"), std::string::npos) << web[5];
}

TEST_P(BackupTest, AgencyWithoutOperationsWritesNoOperationOrRegisterLine)
{
    const auto f = file("b.VEL");
    // Even for agency "02" the agency line opens the file.
    S::ScriviBackup(db(), "02", f, S::SeparatoreNormale, false);
    const auto righe = righeDi(leggiFile(f));
    ASSERT_FALSE(righe.empty());
    EXPECT_EQ(righe[0].substr(0, 8), "\xA6" "AGENZIE");
    db().execute("DELETE FROM OPERAZIONI WHERE OCOD = '02'");
    db().execute("DELETE FROM REGAUI WHERE OCOD = '02'");
    // Writing again to the same path replaces the earlier file, so the loop sees only the second
    // backup.
    S::ScriviBackup(db(), "02", f, S::SeparatoreNormale, false);
    for (const std::string &r : righeDi(leggiFile(f))) {
        EXPECT_NE(r.substr(1, 10), "OPERAZIONI");
        EXPECT_NE(r.substr(1, 6), "REGAUI");
    }
}

// A backup that fails half-way (here the database, at its last table)
// leaves neither a partial file nor a changed older file behind. A letter
// the scrambling would push past 255 fails nothing: it goes as a code.
TEST_P(BackupTest, FailedBackupLeavesTheTargetUntouched)
{
    const auto f = file("c.VEL");
    scriviFile(f, "vecchio");
    // The fixture makes its 14th statement throw DbError; passing 0 turns the injection off again.
    db().failAtStatement(14);
    EXPECT_THROW(S::ScriviBackup(db(), "01", f, S::SeparatoreNormale, true), vel::db::DbError);
    db().failAtStatement(0);
    EXPECT_EQ(leggiFile(f), "vecchio");
    // No temporary file, recognised by "tmp" in its name, may remain in the home folder.
    for (const auto &voce : std::filesystem::directory_iterator(home_))
        EXPECT_EQ(voce.path().filename().string().find("tmp"), std::string::npos) << voce.path();

    db().execute("UPDATE PCOL SET CNOME = ? WHERE OCOD = '01' AND CCOD = '2'", {"BIANCHI \xC3\xBF \xC3\xB9"});
    // The scrambled backup still writes all 23 lines even though the new name holds letters
    // outside one byte.
    EXPECT_EQ(S::ScriviBackup(db(), "01", f, S::SeparatoreNormale, true), 23);
    std::string ultima = righeDi(leggiFile(f)).back();
    // Subtracting 5 from each byte undoes the shift of the last line, so the value can be searched
    // for in readable form.
    for (char &ch : ultima)
        ch = static_cast<char>(static_cast<unsigned char>(ch) - 5); // line 23 moves by 5
    // The letter whose byte plus 5 would pass 255 appears in its code form, while the other keeps
    // its single byte.
    EXPECT_NE(ultima.find("\xA6" "BIANCHI \x81" "FF; \xF9\xA6"), std::string::npos) << ultima;
    // Unscrambled, the same value is its bytes.
    EXPECT_EQ(S::ScriviBackup(db(), "01", f, S::SeparatoreNormale, false), 23);
    EXPECT_NE(righeDi(leggiFile(f)).back().find("\xA6" "BIANCHI \xFF \xF9\xA6"), std::string::npos);
}

// ---- Bad input: the database stays as it was and the cause is told ------

struct CasoGuasto {
    // The name shown by SCOPED_TRACE for the case.
    const char *nome;
    long riga;            // the line reported
    const char *causa;    // a fragment of the cause
    // Changes the lines of a good plain backup of "01".
    void (*guasta)(std::vector<std::string> &righe);
};

const CasoGuasto casiGuasti[] = {
    {"ForeignAgencyLine", 3, "altra agenzia (02)",
     [](std::vector<std::string> &r) { r.insert(r.begin() + 2, "\xA6" "ANAGRAFE\xA6" "02\xA6" "9\xA6" "000009"); }},
    {"TableOutsideBackup", 4, "\"TABELLE\" non fa parte",
     [](std::vector<std::string> &r) { r.insert(r.begin() + 3, "\xA6TABELLE\xA6" "01\xA6X"); }},
    {"MoreValuesThanColumns", 23, "la tabella PCOL ha 7 colonne",
     [](std::vector<std::string> &r) { r.back() += "\xA6" "IN PIU"; }},
    {"BadAmount", 10, "non è un importo", [](std::vector<std::string> &r) {
         r[9].replace(r[9].find("1500,"), 5, "MILLE");
     }},
    {"BadInteger", 2, "non è un numero intero", [](std::vector<std::string> &r) {
         // Replaces the first value "1" of the first ANAGRAFE line, separators included, so the
         // line keeps its number of values.
         r[1].replace(r[1].find("\xA6" "1\xA6"), 3, "\xA6X\xA6");
     }},
    {"DuplicateRow", 24, "chiave già presente", [](std::vector<std::string> &r) { r.push_back(r.back()); }},
    {"AgencyLineNotFirst", 1, "separatore",
     [](std::vector<std::string> &r) { std::swap(r[0], r[1]); }},
};

TEST_P(BackupTest, BadFilesChangeNothingAndSayWhy)
{
    const auto buono = file("buono.VEL");
    S::ScriviBackup(db(), "01", buono, S::SeparatoreNormale, false);
    const std::vector<std::string> righe = righeDi(leggiFile(buono));
    const Istantanea prima = istantanea("01");
    const Istantanea altra = istantanea("02");
    // Only the code is set, so every check has to come from Ripristina itself and none from
    // reading the header.
    S::Intestazione h;
    h.codice = "01";
    for (const CasoGuasto &caso : casiGuasti) {
        SCOPED_TRACE(caso.nome);
        // Each case edits its own copy of the good lines.
        std::vector<std::string> r = righe;
        caso.guasta(r);
        std::string byte;
        for (const auto &x : r)
            byte += x + "\r\n";
        const auto f = file(std::string(caso.nome) + ".VEL");
        scriviFile(f, byte);
        const S::EsitoRipristino e = S::Ripristina(db(), f, h);
        EXPECT_FALSE(e.ok);
        EXPECT_EQ(e.riga, caso.riga);
        EXPECT_NE(e.causa.find(caso.causa), std::string::npos) << e.causa;
        EXPECT_FALSE(e.causa.empty());
        EXPECT_EQ(istantanea("01"), prima);
        EXPECT_EQ(istantanea("02"), altra);
        // A failed restore must also leave no transaction open on the connection.
        EXPECT_FALSE(db().inTransaction());
    }

    // A file cut in the middle of a line.
    const std::string intero = leggiFile(buono);
    // Cut points: the final LF only, ten bytes before the end, and halfway; each must be reported
    // as a truncated file.
    for (std::size_t taglio : {intero.size() - 1, intero.size() - 10, intero.size() / 2}) {
        SCOPED_TRACE(taglio);
        scriviFile(file("tronco.VEL"), intero.substr(0, taglio));
        const S::EsitoRipristino e = S::Ripristina(db(), file("tronco.VEL"), h);
        EXPECT_FALSE(e.ok);
        EXPECT_NE(e.causa.find("troncata"), std::string::npos) << e.causa;
        EXPECT_EQ(istantanea("01"), prima);
    }

    // A scrambled file whose later line was not scrambled by its counter.
    S::ScriviBackup(db(), "01", file("cifrato.VEL"), S::SeparatoreNormale, true);
    std::vector<std::string> c = righeDi(leggiFile(file("cifrato.VEL")));
    c[4] = std::string(1, '\x01') + c[4];
    std::string byte;
    for (const auto &x : c)
        byte += x + "\r\n";
    scriviFile(file("cifrato.VEL"), byte);
    // The header is taken from the file, so the restore knows the file is scrambled.
    const S::EsitoRipristino e = S::Ripristina(db(), file("cifrato.VEL"), intestazione(file("cifrato.VEL")));
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(e.riga, 5);
    EXPECT_NE(e.causa.find("non è leggibile"), std::string::npos) << e.causa;
    EXPECT_EQ(istantanea("01"), prima);
}

// Values the strictest engine's column types refuse are refused on every
// engine alike, before the database sees them, with the same words.
struct CasoValore {
    const char *nome;
    long riga;
    const char *causa; // the whole cause
    void (*guasta)(std::vector<std::string> &righe);
    // False for the case with a NUL, which is then tried only in the plain form.
    bool cifrabile = true; // the scrambler takes the line (it refuses control characters)
};

// Value n (0 = OCOD) of a line of the file.
void cambiaValore(std::string &riga, std::size_t n, const std::string &valore)
{
    std::vector<std::string> v;
    std::size_t inizio = 1;
    for (;;) {
        const std::size_t p = riga.find('\xA6', inizio);
        v.push_back(riga.substr(inizio, p == std::string::npos ? std::string::npos : p - inizio));
        if (p == std::string::npos)
            break;
        inizio = p + 1;
    }
    v.at(n + 1) = valore;
    riga.clear();
    for (const std::string &x : v)
        riga += "\xA6" + x;
}

const CasoValore casiValori[] = {
    {"KeyAboveSmallint", 2,
     "Il valore \"70000\" della colonna APROG è fuori dall'intervallo ammesso (da -32768 a 32767).",
     [](std::vector<std::string> &r) { cambiaValore(r[1], 1, "70000"); }},
    {"KeyBelowSmallint", 6,
     "Il valore \"-40000\" della colonna OPROG è fuori dall'intervallo ammesso (da -32768 a 32767).",
     [](std::vector<std::string> &r) { cambiaValore(r[5], 1, "-40000"); }},
    {"KeyBeyondAnyInteger", 12,
     "Il valore \"99999999999999999999\" della colonna RPROG è fuori dall'intervallo ammesso (da -32768 a "
     "32767).",
     [](std::vector<std::string> &r) { cambiaValore(r[11], 1, "99999999999999999999"); }},
    {"PepAboveSmallint", 3,
     "Il valore \"32768\" della colonna APEP è fuori dall'intervallo ammesso (da -32768 a 32767).",
     [](std::vector<std::string> &r) { cambiaValore(r[2], 24, "32768"); }},
    {"KeyWithLetters", 2, "Il valore \"12a\" della colonna APROG non è un numero intero.",
     [](std::vector<std::string> &r) { cambiaValore(r[1], 1, "12a"); }},
    {"NameLongerThanItsColumn", 4,
     "Il valore della colonna ARAG è lungo 300 caratteri, la colonna ne ammette al massimo 250.",
     [](std::vector<std::string> &r) { cambiaValore(r[3], 7, std::string(299, 'A') + "\xC8"); }},
    {"DateCopyTooLong", 7,
     "Il valore della colonna OPDATAV è lungo 11 caratteri, la colonna ne ammette al massimo 10.",
     [](std::vector<std::string> &r) { cambiaValore(r[6], 16, "25/11/20210"); }},
    {"NulInAValue", 5, "La riga non è valida: contiene un carattere nullo.",
     [](std::vector<std::string> &r) { cambiaValore(r[4], 7, std::string("CLIENTE\0 3", 10)); }, false},
};

TEST_P(BackupTest, ValuesItsColumnsRefuseAreRefusedAlikeOnEveryEngine)
{
    const auto buono = file("buono.VEL");
    S::ScriviBackup(db(), "01", buono, S::SeparatoreNormale, false);
    const std::vector<std::string> righe = righeDi(leggiFile(buono));
    // The cases edit fixed indexes, so the file must have exactly its 23 lines.
    ASSERT_EQ(righe.size(), 23u);
    const Istantanea prima = istantanea("01");
    S::Intestazione h;
    h.codice = "01";
    for (const CasoValore &caso : casiValori) {
        SCOPED_TRACE(caso.nome);
        // Each case is tried plain and scrambled, unless the scrambler cannot take its line.
        for (bool cripta : {false, true}) {
            if (cripta && !caso.cifrabile)
                continue;
            SCOPED_TRACE(cripta ? "scrambled" : "plain");
            std::vector<std::string> r = righe;
            caso.guasta(r);
            std::string byte;
            for (std::size_t i = 0; i < r.size(); ++i) {
                std::string x = r[i];
                if (cripta) {
                    // Scrambling depends on the line counter, so it is set to the 1-based number
                    // of each line before that line is scrambled.
                    vel::dich().NumRigaSalva = static_cast<long>(i + 1);
                    auto e = vel::Funzioni::CifraSalvaByte(x, vel::Funzioni::ModoScrivi);
                    ASSERT_TRUE(e.ok()) << e.errore;
                    x = e.testo;
                }
                byte += x + "\r\n";
            }
            const auto f = file(std::string(caso.nome) + ".VEL");
            scriviFile(f, byte);
            const S::EsitoRipristino e = S::Ripristina(db(), f, h);
            EXPECT_FALSE(e.ok);
            EXPECT_EQ(e.riga, caso.riga);
            // The whole cause must match, so every engine reports the same words.
            EXPECT_EQ(e.causa, caso.causa);
            EXPECT_EQ(istantanea("01"), prima);
            EXPECT_FALSE(db().inTransaction());
        }
    }

    // At the edges of the ranges and lengths the same file goes in whole.
    std::vector<std::string> r = righe;
    // The bounds named in the messages, 32767 and -32768, and a name of exactly 250 characters
    // must all be accepted.
    cambiaValore(r[1], 1, "32767");
    cambiaValore(r[2], 1, "-32768");
    cambiaValore(r[3], 7, std::string(249, 'A') + "\xC8");
    std::string byte;
    for (const auto &x : r)
        byte += x + "\r\n";
    scriviFile(file("limiti.VEL"), byte);
    const S::EsitoRipristino e = S::Ripristina(db(), file("limiti.VEL"), h);
    ASSERT_TRUE(e.ok) << e.riga << ": " << e.causa;
    // The single byte after the A's comes back from the database as a two-byte sequence, so the
    // limit of 250 counts characters.
    EXPECT_EQ(db().open("SELECT ARAG FROM ANAGRAFE WHERE OCOD = '01' AND APROG = 3").field(0).toText(),
              std::string(249, 'A') + "\xC3\x88");
    EXPECT_EQ(db().open("SELECT COUNT(*) FROM ANAGRAFE WHERE OCOD = '01' AND APROG IN (32767, -32768)")
                  .field(0)
                  .toInt(),
              2);
}

TEST_P(BackupTest, RecognisesOnlyBackupFiles)
{
    struct Caso {
        const char *nome;
        std::string byte;
        const char *motivo;
    };
    // A copy of the reason, so the missing file can be compared with it exactly.
    const std::string nonBackup(S::NonBackup);
    const std::vector<Caso> casi = {
        {"Empty", "", S::NonBackup.data()},
        {"Text", "Gentile cliente,\r\nla presente...\r\n", S::NonBackup.data()},
        {"AgeButNotAgencies", "\xA6" "AGEVOLAZIONI\xA6" "01\r\n", S::NonBackup.data()},
        {"PathInCode", "\xA6" "AGENZIE\xA6../../x\xA6N\r\n", "codice agenzia non valido"},
        {"SlashInCode", "\xA6" "AGENZIE\xA6" "a/b\xA6N\r\n", "codice agenzia non valido"},
        {"EmptyCode", "\xA6" "AGENZIE\xA6\xA6N\r\n", "codice agenzia non valido"},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        scriviFile(file("x.VEL"), caso.byte);
        std::string motivo;
        EXPECT_FALSE(S::LeggiIntestazione(file("x.VEL"), &motivo));
        EXPECT_NE(motivo.find(caso.motivo), std::string::npos) << motivo;
    }
    std::string motivo;
    // A file that does not exist gives exactly the same reason as one that is not a backup.
    EXPECT_FALSE(S::LeggiIntestazione(file("assente.VEL"), &motivo));
    EXPECT_EQ(motivo, nonBackup);
}

// Statement N of the restore fails, for N = 1, 2, ... until it passes: each
// failure leaves the database as it was and is reported.
TEST_P(BackupTest, FailingStatementRollsEverythingBack)
{
    const auto f = file("f.VEL");
    S::ScriviBackup(db(), "01", f, S::SeparatoreNormale, true);
    // The database changes after the backup, so each restore has real rows to delete and insert
    // and its result differs from the snapshot.
    db().execute("DELETE FROM ANAGRAFE WHERE OCOD = '01' AND APROG = 1");
    db().execute("INSERT INTO PCOL (OCOD, CCOD, CNOME) VALUES ('01', '7', 'SETTE')");
    const Istantanea prima = istantanea("01");
    const S::Intestazione h = intestazione(f);
    int n = 1;
    // Failure is injected at statement n, counting up until a restore gets through, with 200 as a
    // limit.
    for (; n < 200; ++n) {
        db().failAtStatement(n);
        const S::EsitoRipristino e = S::Ripristina(db(), f, h);
        // Injection is turned off before the checks so that the snapshot queries run normally.
        db().failAtStatement(0);
        if (e.ok)
            break;
        SCOPED_TRACE(n);
        EXPECT_FALSE(e.causa.empty());
        EXPECT_EQ(istantanea("01"), prima);
        EXPECT_FALSE(db().inTransaction());
    }
    // 7 is the number of tables and 23 the number of lines, so getting past 30 means the injection
    // reached each of those statements.
    EXPECT_GT(n, 7 + 23) << "every delete and every insert was made to fail";
    EXPECT_LT(n, 200);
    // The restore that got through brought back the backed-up rows, which differ from the changed
    // state.
    EXPECT_NE(istantanea("01"), prima);
}

INSTANTIATE_TEST_SUITE_P(Motori, BackupTest, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         [](const auto &info) { return nomeMotore(info.param); });

// ---- Pieces without a database -------------------------------------------

TEST(BackupNomi, ProposedNamesAndSafetyFiles)
{
    // Resets the shared program state, and the clock is fixed, so the proposed names carry the
    // date and time 20211125_093007.
    vel::resetDichiarazioni();
    vel::FixedClock orologio(2021, 11, 25, 9, 30, 7);
    // The agency name keeps only its letters, in upper case; the web form writes "SAVExWEB" and
    // ".VELW".
    EXPECT_EQ(S::NomeProposto("01", "Rossi & Figli s.r.l.", false), "SAVE_01_ROSSIFIGLISRL_20211125_093007.VEL");
    EXPECT_EQ(S::NomeProposto("01", "Rossi & Figli s.r.l.", true), "SAVExWEB_01_ROSSIFIGLISRL_20211125_093007.VELW");
    // Empty codes, dot segments, slashes of either kind and a newline are all refused, both by the
    // check and by both name builders, which throw.
    for (const char *cattivo : {"", ".", "..", "../01", "a\\b", "a/b", "0\n1"}) {
        SCOPED_TRACE(cattivo);
        EXPECT_FALSE(S::CodiceValido(cattivo));
        EXPECT_THROW(S::NomeProposto(cattivo, "X", false), S::ErroreSalvataggio);
        EXPECT_THROW(S::FileSicurezza(cattivo, "20211125"), S::ErroreSalvataggio);
    }

    char modello[] = "/tmp/vel-backup-XXXXXX";
    const std::filesystem::path home = mkdtemp(modello);
    vel::setProgramFolder(home);
    // Each call returns the first name not yet on disk: unsuffixed, then "_2", then "_3"; a new
    // date starts unsuffixed again.
    const auto primo = S::FileSicurezza("01", "20211125");
    EXPECT_EQ(primo, home / "BFRR_01_20211125.VEL");
    scriviFile(primo, "primo");
    const auto secondo = S::FileSicurezza("01", "20211125");
    EXPECT_EQ(secondo, home / "BFRR_01_20211125_2.VEL");
    scriviFile(secondo, "secondo");
    EXPECT_EQ(S::FileSicurezza("01", "20211125"), home / "BFRR_01_20211125_3.VEL");
    EXPECT_EQ(S::FileSicurezza("01", "20211126"), home / "BFRR_01_20211126.VEL");
    // The program folder is cleared before the temporary folder is removed.
    vel::setProgramFolder({});
    std::filesystem::remove_all(home);
}

TEST(BackupImporti, WrittenWithCommaAndReadWithEitherSeparatorInAnyLocale)
{
    // Written amounts are rounded to two decimals (1234.567 gives "1234,57"); 0 is "0", but 0.001,
    // which rounds away, is written as a bare ",".
    const std::pair<double, const char *> scritti[] = {
        {0, "0"}, {1500, "1500,"}, {1500.5, "1500,5"}, {1234.567, "1234,57"}, {0.5, ",5"},
        {-12.3, "-12,3"}, {987654321.99, "987654321,99"}, {0.001, ","}};
    // Either mark is read as the decimal point, and the other as a thousands mark ("1.500,50" and
    // "1,500.50" both give 1500.5); blanks around a value are ignored and "," alone reads as 0.
    const std::pair<const char *, double> letti[] = {
        {"1500,", 1500}, {"1500.", 1500}, {"1500,5", 1500.5}, {"1500.5", 1500.5}, {"1.500,50", 1500.5},
        {"1,500.50", 1500.5}, {",5", 0.5}, {" 7 ", 7}, {"-12,3", -12.3}, {",", 0}, {".", 0}, {"0", 0}};
    // The locale is saved and put back at the end; a locale the system lacks is skipped.
    const std::string prima = std::setlocale(LC_ALL, nullptr);
    for (const char *locale : {"C", "it_IT.UTF-8"}) {
        if (!std::setlocale(LC_ALL, locale))
            continue;
        SCOPED_TRACE(locale);
        for (const auto &[v, t] : scritti)
            EXPECT_EQ(S::FormattaImporto(v), t) << v;
        for (const auto &[t, v] : letti) {
            ASSERT_TRUE(S::LeggiImporto(t)) << t;
            EXPECT_DOUBLE_EQ(*S::LeggiImporto(t), v) << t;
        }
        // Empty text, words, trailing letters, a lone sign, "nan" and "inf" are all refused.
        for (const char *no : {"", "MILLE", "12a", "-", "1,2,3e", "nan", "inf"})
            EXPECT_FALSE(S::LeggiImporto(no)) << no;
    }
    std::setlocale(LC_ALL, prima.c_str());
}

// ---- A restore killed half-way ------------------------------------------

class RipristinoUcciso : public BackupBase, public ::testing::Test {
protected:
    void SetUp() override
    {
        // State first, then the SQLite database on its file, then the rows; the child process
        // opens the same file.
        preparaStato();
        apriDatabase(Motore::SQLite);
        popola();
    }
    void TearDown() override { chiudi(); }
};

TEST_F(RipristinoUcciso, KilledProcessLeavesTheDatabaseAsItWas)
{
    const auto f = home_ / "k.VEL";
    S::ScriviBackup(db(), "01", f, S::SeparatoreNormale, false);
    db().execute("DELETE FROM OPERAZIONI WHERE OCOD = '01' AND OPROG > 2");
    db().execute("UPDATE AGENZIE SET ORAG = 'CAMBIATA' WHERE OCOD = '01'");
    const Istantanea prima = istantanea("01");
    // The header is read once in the parent, before the fork; dereferencing assumes that the read
    // succeeds.
    const S::Intestazione h = [&] {
        std::string m;
        return *S::LeggiIntestazione(f, &m);
    }();

    // The child writes one byte to the pipe once it is halfway, and the parent waits for that byte
    // before killing it.
    int tubo[2];
    ASSERT_EQ(pipe(tubo), 0);
    const pid_t figlio = fork();
    ASSERT_GE(figlio, 0);
    if (figlio == 0) {
        // The child restores on its own connection and stops half-way,
        // deletes done and some rows written, to be killed there.
        close(tubo[0]);
        // The child opens its own connection to the database file rather than using the parent's.
        auto c = vel::db::Connection::openSqlite(fileDb_);
        // The callback receives the count of lines taken in; at 12 the child reports and then
        // blocks in pause until it is killed.
        S::Ripristina(*c, f, h, [&](long righe) {
            if (righe == 12) {
                const char x = 'x';
                (void)!write(tubo[1], &x, 1);
                for (;;)
                    pause();
            }
        });
        // Reached only if the callback never saw 12; the write end then closes, the parent's read
        // returns 0 and its assertion fails.
        _exit(3);
    }
    // The parent closes its write end so that a child exiting without writing gives end of file
    // rather than a hang.
    close(tubo[1]);
    char x = 0;
    ASSERT_EQ(read(tubo[0], &x, 1), 1) << "the child did not reach the middle of the restore";
    close(tubo[0]);
    // SIGKILL gives the restore no chance to run any code, so only the database's own transaction
    // can undo the partial work.
    kill(figlio, SIGKILL);
    int stato = 0;
    waitpid(figlio, &stato, 0);
    EXPECT_TRUE(WIFSIGNALED(stato));

    // A new connection finds the database as it was before the restore.
    vel::dich().Conn.reset();
    vel::dich().Conn = vel::db::Connection::openSqlite(fileDb_);
    EXPECT_EQ(istantanea("01"), prima);
}

} // namespace
} // namespace veltest

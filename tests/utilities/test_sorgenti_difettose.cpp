// Sources the imports must refuse whole, or read right: a missing column, a
// missing key, values that do not fit their columns on every engine, an
// amount that is no number, Windows-1252 text; and the attachment folders
// of the rows a Nuva import replaces.
#include "fixture.h"

#include "common/cartelle_allegati.h"
#include "utilities/controlli_sorgente.h"
#include "common/giornale_cartelle.h"

using namespace veltest;
namespace u = vel::utilita;
using Tipo = u::EsitoImport::Tipo;

namespace {

void esegui(const std::filesystem::path &f, const std::string &sql)
{
    auto c = vel::db::Connection::openSqlite(f.string());
    c->execute(sql);
}

std::string lungo(const std::string &pezzo, std::size_t caratteri)
{
    // pezzo is one character (possibly several bytes)
    std::string s;
    for (std::size_t i = 0; i < caratteri; ++i)
        s += pezzo;
    return s;
}

} // namespace

class TestSorgenti : public TestUtilita {
protected:
    u::EsitoImport importa(bool nuva, const std::filesystem::path &f)
    {
        auto src = u::apriSorgente(f);
        return nuva ? u::ImportaNuva(db(), *src, parametri()) : u::ImportaVondema(db(), *src, parametri());
    }
    // A refusal: critical box titled as the import's other refusals, the
    // sentence naming what is wrong, and the target untouched.
    void rifiutata(bool nuva, const std::filesystem::path &f, const std::string &frammento)
    {
        const Istantanea prima = istantanea();
        const u::EsitoImport e = importa(nuva, f);
        EXPECT_EQ(e.tipo, Tipo::SorgenteNonValida) << e.testo;
        EXPECT_EQ(e.titolo, nuva ? " Import da NUVA annullato" : " Import da VONDEMA annullato");
        EXPECT_EQ(e.icona, vel::vbCritical);
        EXPECT_NE(e.testo.find(frammento), std::string::npos) << e.testo;
        EXPECT_NE(e.testo.find("nessun dato è stato modificato"), std::string::npos) << e.testo;
        EXPECT_EQ(istantanea(), prima);
        EXPECT_FALSE(db().inTransaction());
    }
};

// Every column an import reads must be in the source: without it the
// import would read Null (customers deleted and none imported, separate
// registrations merged).
TEST_P(TestSorgenti, AMissingColumnRefusesTheSourceByName)
{
    struct Caso {
        bool nuva;
        const char *tabella, *colonna;
    };
    for (const Caso &k : {Caso{true, "ANAPO", "ACOD"}, Caso{true, "regpo", "rprog"}, Caso{true, "ANAPO", "ARAG"},
                          Caso{true, "regpo", "rimp"}, Caso{true, "OPE", "ORAG"}, Caso{true, "ANAPO", "AERR"},
                          Caso{true, "regpo", "racod3"}, Caso{false, "VNDREG", "ACOD"},
                          Caso{false, "VNDREG", "ODAT"}, Caso{false, "VNDANA", "AVNDDAT"},
                          Caso{false, "ANAPO", "ACS"}, Caso{false, "ANAPO", "ARINDI"}}) {
        const std::string nome = std::string(k.tabella) + "." + k.colonna;
        SCOPED_TRACE(nome);
        const auto f = file(nome + ".db");
        k.nuva ? creaNuva(f) : creaVondema(f);
        esegui(f, std::string("ALTER TABLE ") + k.tabella + " DROP COLUMN " + k.colonna);
        std::string maiuscola = k.colonna, tabella = k.tabella;
        for (char &c : maiuscola)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (char &c : tabella)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        rifiutata(k.nuva, f, "Nella tabella " + tabella + " della base dati di origine manca la colonna " + maiuscola + ".");
    }
}

// The values that key or group rows: a customer taken without a code, a
// register row without its registration number.
TEST_P(TestSorgenti, AMissingCodeOrGroupRefusesTheSourceWithItsRow)
{
    struct Caso {
        bool nuva;
        const char *sql, *frammento;
    };
    for (const Caso &k : {Caso{true, "UPDATE ANAPO SET ACOD = NULL WHERE APROG = 2 AND OCOD = '01'",
                               "Riga 2 della tabella ANAPO: manca il codice dell'anagrafica (colonna ACOD)."},
                          Caso{true, "UPDATE ANAPO SET ACOD = '   ' WHERE APROG = 1 AND OCOD = '01'",
                               "Riga 1 della tabella ANAPO: manca il codice dell'anagrafica"},
                          Caso{true, "UPDATE regpo SET rprog = NULL WHERE rnum = '2406402'",
                               "Riga 6 della tabella REGPO: manca il numero della registrazione (colonna RPROG)"},
                          Caso{false, "UPDATE ANAPO SET ACOD = '' WHERE APROG = 2",
                               "Riga 2 della tabella ANAPO: manca il codice dell'anagrafica"}}) {
        SCOPED_TRACE(k.sql);
        const auto f = file("chiave.db");
        std::filesystem::remove(f);
        k.nuva ? creaNuva(f) : creaVondema(f);
        esegui(f, k.sql);
        rifiutata(k.nuva, f, k.frammento);
    }
    // A customer the import skips by its state needs no code.
    const auto f = file("stato.db");
    creaNuva(f);
    esegui(f, "UPDATE ANAPO SET ACOD = NULL WHERE ACS = '2'");
    EXPECT_TRUE(importa(true, f).ok());
}

// Every value against its column, as the restore checks a backup: what a
// server refuses is refused on SQLite too, naming the row and the column.
TEST_P(TestSorgenti, ValuesThatDoNotFitTheirColumnsAreRefusedOnEveryEngine)
{
    const std::string nome300 = lungo("À", 300), indirizzo400 = "VIA " + lungo("è", 396);
    struct Caso {
        bool nuva;
        std::string sql;
        const char *frammento;
    };
    const std::vector<Caso> casi = {
        {true, "UPDATE ANAPO SET ARAG = '" + nome300 + "' WHERE ACOD = '000002'",
         "Riga 2 della tabella ANAPO (anagrafica 000002): il valore della colonna ARAG è lungo 300 caratteri, la "
         "colonna ne ammette al massimo 250."},
        {true, "UPDATE ANAPO SET ARINDI = '" + indirizzo400 + "' WHERE ACOD = '000011'",
         "Riga 5 della tabella ANAPO (anagrafica 000011): il valore della colonna ARINDI è lungo 400 caratteri"},
        {true, "UPDATE regpo SET rnum = '" + lungo("9", 300) + "' WHERE rnum = '2406404'",
         "(registrazione 2): il valore della colonna RNUM è lungo 300 caratteri, la colonna ne ammette al massimo "
         "7."},
        // (A customer whose name no other row copies as its signatory's or
        // owner's: a copy is checked too, and its row would come first.)
        {false, "UPDATE ANAPO SET ARAG = '" + nome300 + "' WHERE APROG = 2",
         "Riga 2 della tabella ANAPO (anagrafica 000002): il valore della colonna ARAG è lungo 300 caratteri, la "
         "colonna ne ammette al massimo 250."},
        {false, "UPDATE ANAPO SET ASTATOE = '" + lungo("Ò", 251) + "' WHERE APROG = 2",
         "Riga 2 della tabella ANAPO (anagrafica 000002): il valore della colonna ASTATOE è lungo 251 caratteri"},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.frammento);
        const auto f = file("lungo.db");
        std::filesystem::remove(f);
        k.nuva ? creaNuva(f) : creaVondema(f);
        esegui(f, k.sql);
        rifiutata(k.nuva, f, k.frammento);
    }
    // At the column's length, counted in characters (not bytes), the value
    // goes in whole, however wide its letters print.
    const auto f = file("limite.db");
    creaNuva(f);
    esegui(f, "UPDATE ANAPO SET ARAG = '" + lungo("à", 250) + "' WHERE ACOD = '000002'");
    ASSERT_TRUE(importa(true, f).ok());
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000002'"), lungo("À", 250));
}

// The codes other rows find a record by have the length the program gives
// them: one character more refuses the source with its row, its column and
// the column's length; at the length it goes in.
TEST_P(TestSorgenti, CodesLongerThanTheirColumnsAreRefusedWithTheColumnsLength)
{
    struct Caso {
        bool nuva;
        std::string sql;
        std::string frammento;
    };
    auto oltre = [](const char *colonna, int n) {
        return std::string(": il valore della colonna ") + colonna + " è lungo " + std::to_string(n + 1)
               + " caratteri, la colonna ne ammette al massimo " + std::to_string(n) + ".";
    };
    const std::vector<Caso> casi = {
        {true, "UPDATE ANAPO SET ACOD = '0000001' WHERE ACOD = '000001' AND OCOD = '01'",
         "Riga 1 della tabella ANAPO (anagrafica 0000001)" + oltre("ACOD", 6)},
        // The register row is written first; the operation takes its number.
        {true, "UPDATE regpo SET rnum = '24064040' WHERE rnum = '2406404'",
         "Riga 1 della tabella REGPO (registrazione 2)" + oltre("RNUM", 7)},
        {false, "UPDATE ANAPO SET ACOD = '0000001' WHERE APROG = 1",
         "Riga 1 della tabella ANAPO (anagrafica 0000001)" + oltre("ACOD", 6)},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.sql);
        const auto f = file("codice.db");
        std::filesystem::remove(f);
        k.nuva ? creaNuva(f) : creaVondema(f);
        esegui(f, k.sql);
        rifiutata(k.nuva, f, k.frammento);
    }

    // The agencies import: a code longer than the agencies' column.
    {
        const auto f = file("agenzie.db");
        creaNuva(f);
        esegui(f, "UPDATE OPE SET OCOD = 'AGENZIA0003X' WHERE OCOD = '02'");
        auto src = u::apriSorgente(f);
        const Istantanea prima = istantanea();
        try {
            u::ImportaOperatori(db(), *src, nullptr);
            ADD_FAILURE() << "an agency code of 12 characters was taken";
        } catch (const std::exception &e) {
            EXPECT_EQ(std::string(e.what()), "Riga 2 della tabella OPE (agenzia AGENZIA0003X)" + oltre("OCOD", 11));
        }
        EXPECT_EQ(istantanea(), prima);
        EXPECT_FALSE(db().inTransaction());
        // At the length, the agency goes in.
        esegui(f, "UPDATE OPE SET OCOD = 'AGENZIA0003' WHERE OCOD = 'AGENZIA0003X'");
        auto di = u::apriSorgente(f);
        EXPECT_EQ(u::ImportaOperatori(db(), *di, nullptr), std::vector<std::string>{"AGENZIA0003"});
    }

    // Codes at their length go in whole: the customer's, and the register
    // row's and its operation's number.
    const auto f = file("limite.db");
    creaNuva(f);
    const u::EsitoImport e = importa(true, f);
    ASSERT_TRUE(e.ok()) << e.testo;
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000002'"), "SOCIETÀ PERÙ S.R.L.");
    EXPECT_EQ(valore("SELECT COUNT(*) FROM REGAUI WHERE OCOD = '01' AND RNUM = '2406404'"), "1");
    EXPECT_EQ(valore("SELECT COUNT(*) FROM OPERAZIONI WHERE OCOD = '01' AND OPNUM = '2406404'"), "1");
}

// An amount stored as text is read with either decimal separator; a text
// that is no amount refuses the source instead of becoming empty.
TEST_P(TestSorgenti, AnAmountThatIsNoNumberRefusesTheSource)
{
    for (const char *colonna : {"rimp", "rimpc"}) {
        SCOPED_TRACE(colonna);
        const auto f = file(std::string(colonna) + ".db");
        creaNuva(f);
        esegui(f, std::string("UPDATE regpo SET ") + colonna + " = 'dieci euro' WHERE rnum = '2406404'");
        std::string maiuscola = colonna;
        for (char &c : maiuscola)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        rifiutata(true, f,
                  "Riga 1 della tabella REGPO (registrazione 2): il valore \"dieci euro\" della colonna " + maiuscola
                      + " non è un importo.");
    }
    const auto f = file("importi.db");
    creaNuva(f);
    esegui(f, "UPDATE regpo SET rimp = '1.500,50' WHERE rnum = '2406401'");
    esegui(f, "UPDATE regpo SET rimp = '  ' WHERE rnum = '2406404'");
    ASSERT_TRUE(importa(true, f).ok());
    EXPECT_DOUBLE_EQ(db().open("SELECT RIMP FROM REGAUI WHERE OCOD = '01' AND RPROG = 1").field(0).toDouble(), 1500.5);
    EXPECT_TRUE(db().open("SELECT RIMP FROM REGAUI WHERE OCOD = '01' AND RPROG = 2").field(0).isNull());
}

// A text amount is read the Italian way: "." groups thousands and ","
// begins the decimals. A form that reads another way elsewhere ("1,500.50",
// "1.50") refuses the source instead of importing a wrong amount.
TEST_P(TestSorgenti, ATextAmountIsReadTheItalianWay)
{
    // A source whose amounts are text columns (a number-like text would
    // become a number in a numeric column of SQLite).
    const auto f = file("italiano.db");
    creaNuva(f);
    for (const char *colonna : {"rimp", "rimpc"}) {
        esegui(f, std::string("ALTER TABLE regpo DROP COLUMN ") + colonna);
        esegui(f, std::string("ALTER TABLE regpo ADD COLUMN ") + colonna + " TEXT");
    }
    const struct {
        const char *testo;
        double valore;
    } letti[] = {{"1.500", 1500}, {"1.500,50", 1500.5}, {"1500,5", 1500.5}, {"-1.234.567,89", -1234567.89},
                 {" 1500 ", 1500}};
    for (const auto &k : letti) {
        SCOPED_TRACE(k.testo);
        esegui(f, std::string("UPDATE regpo SET rimp = '") + k.testo + "', rimpc = '" + k.testo +
                      "' WHERE rnum = '2406404'");
        const u::EsitoImport e = importa(true, f);
        ASSERT_TRUE(e.ok()) << e.testo;
        const auto riga = db().open("SELECT RIMP, RIMPC FROM REGAUI WHERE OCOD = '01' AND RPROG = 2");
        EXPECT_DOUBLE_EQ(riga.field(0).toDouble(), k.valore);
        EXPECT_DOUBLE_EQ(riga.field(1).toDouble(), k.valore);
    }
    for (const char *testo : {"1,500.50", "1.50", "1.5000", "12,34,5", "1.500.5", "1500.50", "0.500", "1.500,",
                              "1 500", "1e3", "€ 1.500"}) {
        SCOPED_TRACE(testo);
        esegui(f, std::string("UPDATE regpo SET rimp = '") + testo + "', rimpc = 0 WHERE rnum = '2406404'");
        rifiutata(true, f,
                  std::string("Riga 1 della tabella REGPO (registrazione 2): il valore \"") + testo +
                      "\" della colonna RIMP non è un importo.");
    }
}

// A number a source holds that is not finite (an infinity: SQLite keeps no
// NaN) would go into the archive and make the agency's backup impossible
// to restore: it refuses the source by row and column, in amounts and in
// the whole numbers that key customers, registrations and operations.
TEST_P(TestSorgenti, ANumberThatIsNotFiniteRefusesTheSource)
{
    struct Caso {
        bool nuva;
        const char *sql;
        const char *frammento;
    };
    const Caso casi[] = {
        {true, "UPDATE regpo SET rimp = 9e999 WHERE rnum = '2406404'",
         "Riga 1 della tabella REGPO (registrazione 2): il valore della colonna RIMP non è un numero finito "
         "(infinito)."},
        {true, "UPDATE regpo SET rimpc = -9e999 WHERE rnum = '2406401'",
         "Riga 4 della tabella REGPO (registrazione 1): il valore della colonna RIMPC non è un numero finito "
         "(meno infinito)."},
        {true, "UPDATE regpo SET rprog = 9e999 WHERE rnum = '2406406'",
         "Riga 3 della tabella REGPO: il valore della colonna RPROG non è un numero finito (infinito)."},
        {true, "UPDATE ANAPO SET APROG = 9e999 WHERE ACOD = '000002'",
         "Riga 2 della tabella ANAPO (anagrafica 000002): il valore della colonna APROG non è un numero finito "
         "(infinito)."},
        {false, "UPDATE VNDREG SET APROG = -9e999 WHERE ODAT = '|06/03/2024'",
         "Riga 3 della tabella VNDREG (registrazione del cliente 000002): il valore della colonna APROG non è un "
         "numero finito (meno infinito)."},
        {false, "UPDATE ANAPO SET ACS = 9e999 WHERE APROG = 2",
         "Riga 2 della tabella ANAPO (anagrafica 000002): il valore della colonna ACS non è un numero finito "
         "(infinito)."},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.sql);
        const auto f = file("infinito.db");
        std::filesystem::remove(f);
        k.nuva ? creaNuva(f) : creaVondema(f);
        esegui(f, k.sql);
        rifiutata(k.nuva, f, k.frammento);
    }
}

// A progressive far beyond any key (a finite number no whole number type
// holds) is no usable key: the row imports under a fresh one.
TEST_P(TestSorgenti, AProgressiveBeyondEveryKeyTakesAFreshOne)
{
    const auto f = file("enorme.db");
    creaNuva(f);
    esegui(f, "UPDATE ANAPO SET APROG = 1e300 WHERE ACOD = '000002'");
    esegui(f, "UPDATE REGPO SET RPROG = -1e300 WHERE RNUM = '2406406'");
    const u::EsitoImport e = importa(true, f);
    ASSERT_TRUE(e.ok()) << e.testo;
    EXPECT_GE(e.chiaviNuove, 2);
}

TEST(ImportoItaliano, TakesOnlyTheFormsThatReadOneWay)
{
    const struct {
        const char *testo;
        double valore;
    } letti[] = {
        {"1500", 1500},           {"0", 0},
        {"1.500", 1500},          {"1.500,50", 1500.5},
        {"1500,5", 1500.5},       {"0,75", 0.75},
        {"-1.234.567,89", -1234567.89}, {"+12,5", 12.5},
        {"999.999.999,999", 999999999.999}, {"12.345", 12345},
    };
    for (const auto &k : letti) {
        const auto v = vel::utilita::interno::importoItaliano(k.testo);
        ASSERT_TRUE(v.has_value()) << k.testo;
        EXPECT_DOUBLE_EQ(*v, k.valore) << k.testo;
    }
    const std::string troppeCifre(400, '9');
    for (const char *testo : {"", "-", ",50", "1,500.50", "1.50", "1.5000", "12,34,5", "1.500.5", "1500.50",
                              "1234.567", "0.500", "01.500", "1..500", ".500", "1.500.", "1.500,", "1,5,0",
                              "1 500", "1'500", "€1.500", "1e3", "0x10", "Infinity", "NaN", "--5", "- 5",
                              "1.500,5.0", troppeCifre.c_str()})
        EXPECT_FALSE(vel::utilita::interno::importoItaliano(testo).has_value()) << testo;
}

// Text that is not valid UTF-8 is Windows-1252, as the sibling programs
// wrote it: no letter lost, on either import.
TEST_P(TestSorgenti, Windows1252TextKeepsItsLetters)
{
    // "NÈGRI € CITTÀ" and "perù" in Windows-1252 bytes
    const char *negri = "CAST(X'4EC847524920802043495454C0' AS TEXT)";
    const auto nuva = file("cp1252.db");
    creaNuva(nuva);
    esegui(nuva, std::string("UPDATE ANAPO SET ARAG = ") + negri + ", ARINDI = CAST(X'706572F9' AS TEXT) "
                 "WHERE ACOD = '000001'");
    esegui(nuva, std::string("UPDATE regpo SET vacod1 = ") + negri + " WHERE rnum = '2406401'");
    ASSERT_TRUE(importa(true, nuva).ok());
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000001'"), "NÈGRI € CITTÀ");
    EXPECT_EQ(valore("SELECT ARINDI FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000001'"), "perù");
    EXPECT_EQ(valore("SELECT RCDV1D FROM REGAUI WHERE OCOD = '01' AND RPROG = 1"), "NÈGRI € CITTÀ");

    const auto vondema = file("cp1252v.db");
    creaVondema(vondema);
    esegui(vondema, "UPDATE ANAPO SET ACOD = '000201' WHERE ACOD = '000001'");
    esegui(vondema, "UPDATE VNDREG SET ACOD = '000201' WHERE ACOD = '000001'");
    esegui(vondema, std::string("UPDATE ANAPO SET ARAG = ") + negri + " WHERE ACOD = '000201'");
    esegui(vondema, "UPDATE VNDREG SET ODAT = CAST(X'7C30352F30332F323032347C43415341204449204D415252C8' AS TEXT)"
                    " WHERE ODAT LIKE '%VILLA'");
    ASSERT_TRUE(importa(false, vondema).ok());
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000201'"), "NÈGRI € CITTÀ");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI WHERE OCOD = '01' AND OPDES = 'CASA DI MARRÈ'"), 1);
}

// The folders of the customers and operations a Nuva import replaces go
// into a folder of their own named with the day; the new rows that take
// the same codes start without them. A failed import puts them back.
TEST_P(TestSorgenti, NuvaSetsTheReplacedRowsFoldersApart)
{
    const auto allegati = home_ / "ALLEGATI";
    for (const char *nome : {"OP01A000001", "OP01A000009", "OP01OP2400101", "OP02A000001"}) {
        std::filesystem::create_directories(allegati / nome);
        std::ofstream(allegati / nome / "documento d'identità.pdf") << nome;
    }
    creaNuva(file("nuva.db"));
    auto p = parametri();
    p.allegati = allegati;
    p.dataImport = "20240305";

    // A failure at any statement: folders where they were; then the import
    // that completes.
    u::EsitoImport e;
    int n = 1;
    for (; n < 80; ++n) {
        SCOPED_TRACE(n);
        auto src = u::apriSorgente(file("nuva.db"));
        db().failAtStatement(n);
        e = u::ImportaNuva(db(), *src, p);
        db().failAtStatement(0);
        if (e.ok())
            break;
        for (const char *nome : {"OP01A000001", "OP01A000009", "OP01OP2400101", "OP02A000001"})
            EXPECT_EQ(leggiTesto(allegati / nome / "documento d'identità.pdf"), nome);
        EXPECT_FALSE(std::filesystem::exists(allegati / "SOSTITUITE_NUVA_01_20240305"));
    }
    ASSERT_TRUE(e.ok()) << e.testo;
    EXPECT_GT(n, 6);
    const auto parte = allegati / "SOSTITUITE_NUVA_01_20240305";
    EXPECT_EQ(e.cartelleSostituite, 3);
    EXPECT_EQ(e.cartellaSostituite, parte);
    EXPECT_NE(e.testo.find("Le cartelle degli allegati delle anagrafiche e delle operazioni sostituite (3) sono "
                           "state spostate in "
                           + parte.string() + "."),
              std::string::npos)
        << e.testo;
    // The new customer 000001 has no folder; the old one's files are apart.
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000001'"), "ROSSI ÀLVARO");
    EXPECT_FALSE(std::filesystem::exists(allegati / "OP01A000001"));
    for (const char *nome : {"OP01A000001", "OP01A000009", "OP01OP2400101"})
        EXPECT_EQ(leggiTesto(parte / nome / "documento d'identità.pdf"), nome);
    EXPECT_EQ(leggiTesto(allegati / "OP02A000001" / "documento d'identità.pdf"), "OP02A000001");

    // A second import the same day: a folder of its own.
    std::filesystem::create_directories(allegati / "OP01A000002");
    auto src2 = u::apriSorgente(file("nuva.db"));
    const u::EsitoImport e2 = u::ImportaNuva(db(), *src2, p);
    ASSERT_TRUE(e2.ok()) << e2.testo;
    EXPECT_EQ(e2.cartellaSostituite, allegati / "SOSTITUITE_NUVA_01_20240305_2");
    EXPECT_TRUE(std::filesystem::is_directory(allegati / "SOSTITUITE_NUVA_01_20240305_2" / "OP01A000002"));
}

// A refusal after the folders were set apart puts them back; one whose name
// another program took meanwhile (a file attached to the customer it still
// showed) cannot go back: the user is told where its files are and what is
// in the way, not that nothing changed; nothing is overwritten, and the
// journal stays until the user brings the two folders together.
TEST_P(TestSorgenti, ALateRefusalNamesTheFoldersThatCouldNotGoBack)
{
    const auto allegati = home_ / "ALLEGATI";
    const std::vector<std::string> cartelle = {"OP01A000001", "OP01A000009", "OP01OP2400101"};
    for (const std::string &nome : cartelle) {
        std::filesystem::create_directories(allegati / nome);
        std::ofstream(allegati / nome / "carta d'identità.pdf") << nome;
    }
    creaNuva(file("nuva.db"));
    auto p = parametri();
    p.allegati = allegati;
    p.dataImport = "20240305";
    p.osservatore = [&](long passo) {
        if (passo != 2)
            return;
        // The first folder is set apart: another program attaches a file
        // to OP01A000001 (its customer is still in the archive), and the
        // import then fails.
        std::filesystem::create_directories(allegati / "OP01A000001");
        std::ofstream(allegati / "OP01A000001" / "nuovo € documento.pdf") << "NUOVO";
        db().failAtStatement(1);
    };
    const Istantanea prima = istantanea();
    auto src = u::apriSorgente(file("nuva.db"));
    const u::EsitoImport e = u::ImportaNuva(db(), *src, p);
    db().failAtStatement(0);
    ASSERT_EQ(e.tipo, Tipo::Errore) << e.testo;
    EXPECT_EQ(istantanea(), prima);
    const auto parte = allegati / "SOSTITUITE_NUVA_01_20240305";
    EXPECT_EQ(e.testo.find("nessun dato è stato modificato"), std::string::npos) << e.testo;
    EXPECT_NE(e.testo.find("l'archivio non è stato modificato"), std::string::npos) << e.testo;
    EXPECT_NE(e.testo.find("i documenti di OP01A000001 sono in " + (parte / "OP01A000001").string()),
              std::string::npos)
        << e.testo;
    EXPECT_NE(e.testo.find((allegati / "OP01A000001").string() + " è stata creata nel frattempo"),
              std::string::npos)
        << e.testo;
    // Nothing overwritten, the other folders back.
    EXPECT_EQ(leggiTesto(parte / "OP01A000001" / "carta d'identità.pdf"), "OP01A000001");
    EXPECT_EQ(leggiTesto(allegati / "OP01A000001" / "nuovo € documento.pdf"), "NUOVO");
    for (const char *nome : {"OP01A000009", "OP01OP2400101"})
        EXPECT_EQ(leggiTesto(allegati / nome / "carta d'identità.pdf"), nome);

    // The next start tells it again; once the user has brought the files
    // together the journal goes.
    const std::string avviso = vel::cartelle::CompletaGiornali(db());
    EXPECT_NE(avviso.find("i documenti di OP01A000001 sono in " + (parte / "OP01A000001").string()),
              std::string::npos)
        << avviso;
    std::filesystem::rename(parte / "OP01A000001" / "carta d'identità.pdf",
                            allegati / "OP01A000001" / "carta d'identità.pdf");
    std::filesystem::remove(parte / "OP01A000001");
    EXPECT_EQ(vel::cartelle::CompletaGiornali(db()), "");
    EXPECT_TRUE(vel::cartelle::GiornaliPresenti().empty());
    EXPECT_FALSE(std::filesystem::exists(parte));
    EXPECT_EQ(leggiTesto(allegati / "OP01A000001" / "carta d'identità.pdf"), "OP01A000001");
}

INSTANTIATE_TEST_SUITE_P(Motori, TestSorgenti, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         [](const auto &info) { return nomeMotore(info.param); });

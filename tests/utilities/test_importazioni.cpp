// The imports from the two sibling programs' databases, on SQLite sources
// built here, into a target on SQLite or PostgreSQL.
#include "fixture.h"

#include "common/caricatbris.h"

using namespace veltest;
namespace u = vel::utilita;
using Tipo = u::EsitoImport::Tipo;

namespace {

// The rows of one agency, for "nothing else changed".
Istantanea soloAgenzia(const Istantanea &s, const std::string &ocod)
{
    // Keeps only the rows whose text begins with the code followed by "|", so "02" never matches a
    // code such as "020".
    Istantanea out;
    for (const auto &[tabella, righe] : s)
        for (const std::string &r : righe)
            if (r.rfind(ocod + "|", 0) == 0)
                out[tabella].push_back(r);
    return out;
}

std::unique_ptr<u::SorgenteDati> apri(const std::filesystem::path &f)
{
    return u::apriSorgente(f);
}

} // namespace

// ---- Nuva --------------------------------------------------------------------------

TEST_P(TestUtilita, NuvaReplacesTheAgencyAndGroupsUnsortedRegisterRows)
{
    // The source is an SQLite file whatever its extension; apriSorgente reports its kind as
    // "database".
    creaNuva(file("nuva.mdb"));  // an SQLite file, whatever its name
    auto src = apri(file("nuva.mdb"));
    EXPECT_EQ(src->tipo(), "database");
    const Istantanea prima = istantanea();
    auto p = parametri();
    std::vector<std::pair<long, long>> contatore;
    // Records each progress call as (done, total) so the exact sequence can be compared below.
    p.avanzamento = [&](long n, long t) { contatore.emplace_back(n, t); };

    const u::EsitoImport e = u::ImportaNuva(db(), *src, p);
    ASSERT_TRUE(e.ok()) << e.testo;
    EXPECT_EQ(e.titolo, "Import da Nuva");
    EXPECT_EQ(e.testo, "Importazione Anagrafiche e Registrazioni terminata correttamente");
    EXPECT_EQ(e.anagrafiche, 4);
    EXPECT_EQ(e.registrazioni, 3);
    EXPECT_EQ(e.operazioni, 3);

    // The agency row comes from the source; its password stays.
    EXPECT_EQ(valore("SELECT ORAG FROM AGENZIE WHERE OCOD = '01'"), "Agenzia Nuvola S.r.l.");
    EXPECT_EQ(valore("SELECT OLOCA FROM AGENZIE WHERE OCOD = '01'"), "ROMA");
    // Name and locality come from the source, while OPWD keeps the target's existing value.
    EXPECT_EQ(valore("SELECT OPWD FROM AGENZIE WHERE OCOD = '01'"), "SEGRETA");

    // Customers in states 0 and 1 only, names in capitals, dates turned.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ANAGRAFE WHERE OCOD = '01'"), 4);
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000001'"), "ROSSI ÀLVARO");
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000002'"), "SOCIETÀ PERÙ S.R.L.");
    EXPECT_EQ(valore("SELECT ANASDT FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000001'"), "19800305");
    EXPECT_EQ(valore("SELECT AIDT FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000001'"), "20200201");
    EXPECT_EQ(valore("SELECT ADOCDT FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000001'"), "");
    // Source customers 000003, 000004 and 000009 are not imported, which leaves four for the
    // agency.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ANAGRAFE WHERE OCOD = '01' AND ACOD IN ('000003', '000004', '000009')"), 0);

    // One register row and one operation per registration, from its first
    // row by RNUM, with whole-code party lists and no empty items.
    struct Gruppo {
        int rprog;
        const char *rnum, *rcdv, *rcdc, *primo;
        double imp;
    };
    // Three registrations built from six source rows. The third has codes "000011" and "00001":
    // one is a prefix of the other, yet both stay, since codes are compared whole.
    for (const Gruppo &g : {Gruppo{1, "2406401", "|000001|000002", "|000002", "ROSSI ÀLVARO", 1500.5},
                            Gruppo{2, "2406404", "|000002", "|000001", "SOCIETÀ PERÙ", 100000},
                            Gruppo{3, "2406405", "|000011|00001", "", "UNDICI", 2}}) {
        SCOPED_TRACE(g.rprog);
        auto r = db().open("SELECT * FROM REGAUI WHERE OCOD = '01' AND RPROG = ?", {g.rprog});
        ASSERT_EQ(r.recordCount(), 1);
        EXPECT_EQ(r.field("RNUM").toText(), g.rnum);
        EXPECT_EQ(r.field("OPNUM").toText(), g.rnum);
        EXPECT_EQ(r.field("RCDV").toText(), g.rcdv);
        EXPECT_EQ(r.field("RCDC").toText(), g.rcdc);
        EXPECT_EQ(r.field("RCDV1D").toText(), g.primo);
        EXPECT_DOUBLE_EQ(r.field("RIMP").toDouble(), g.imp);
        EXPECT_EQ(r.field("RDT").toText(), "20240305");
        EXPECT_EQ(r.field("RDTV").toText(), "05/03/2024");
        EXPECT_EQ(r.field("RDTI").toText(), "20240306");
        EXPECT_EQ(r.field("RDTIV").toText(), "06/03/2024");
        EXPECT_EQ(r.field("RTIPOD").toText(), "0=Normale");
        EXPECT_EQ(r.field("RCAU").toText(), "A1");
        EXPECT_EQ(r.field("RDEFI").toText(), "1");
        EXPECT_FALSE(r.field("RICAUI").toText().empty());
        auto o = db().open("SELECT * FROM OPERAZIONI WHERE OCOD = '01' AND OPROG = ?", {g.rprog});
        ASSERT_EQ(o.recordCount(), 1);
        EXPECT_EQ(o.field("OPNUM").toText(), g.rnum);
        EXPECT_EQ(o.field("OPCDV").toText(), g.rcdv);
        EXPECT_EQ(o.field("OPCDC").toText(), g.rcdc);
        EXPECT_EQ(o.field("OPCDV1D").toText(), g.primo);
        EXPECT_EQ(o.field("OPDATA").toText(), "20240305");
        EXPECT_EQ(o.field("OPAUIDATAV").toText(), "05/03/2024");
        EXPECT_EQ(o.field("OPNATURA").toText(), "Prestazione");
        EXPECT_EQ(o.field("OPSCOPO").toText(), "Esigenze di famiglia");
        EXPECT_EQ(o.field("OPDES").toText(), "COMPRAVENDITA");
        EXPECT_EQ(o.field("OPRB").toText(), "|0|1|0|0|0|0|0|0");
        EXPECT_EQ(o.field("OPAUI").toText(), "1");
        EXPECT_EQ(o.field("OPANN").toText(), "0");
    }
    EXPECT_EQ(conta("SELECT COUNT(*) FROM REGAUI WHERE OCOD = '01'"), 3);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI WHERE OCOD = '01'"), 3);

    // Agency "02" is untouched.
    EXPECT_EQ(soloAgenzia(istantanea(), "02"), soloAgenzia(prima, "02"));

    // The counter: every customer row of the agency, then "0", then every
    // register row.
    std::vector<std::pair<long, long>> atteso;
    // The counter counts six customer rows of the agency, although only four are written. It is
    // then reset to 0 before the six register rows, which group into three registrations.
    for (long n = 1; n <= 6; ++n)
        atteso.emplace_back(n, 6);
    atteso.emplace_back(0, 6);
    for (long n = 1; n <= 6; ++n)
        atteso.emplace_back(n, 6);
    EXPECT_EQ(contatore, atteso);
}

// Missing agency, customers or registrations: the message and nothing
// written (not even the customers).
TEST_P(TestUtilita, NuvaChecksTheWholeSourceBeforeWriting)
{
    creaNuva(file("nuva.db"));
    {
        auto c = vel::db::Connection::openSqlite(file("nuva.db").string());
        // Agency "05" exists in source and target but has no customers, which is the second
        // failure case.
        c->execute("INSERT INTO OPE (OCOD, ORAG) VALUES ('05', 'SENZA CLIENTI')");
    }
    db().execute("INSERT INTO AGENZIE (OCOD, ORAG) VALUES ('05', 'CINQUE')");
    struct Caso {
        const char *agenzia;
        Tipo tipo;
        const char *testo;
    };
    // In order: an agency absent from the source, one without customers, and "02", which has
    // customers but no registrations. Each gives a critical box with its own text and changes
    // nothing.
    for (const Caso &k : {Caso{"07", Tipo::AgenziaMancante, "Non trovata AGENZIA  =07"},
                          Caso{"05", Tipo::AnagraficheMancanti, "Non trovate ANAGRAFICHE  per l'operatore =05"},
                          Caso{"02", Tipo::RegistrazioniMancanti, "Non trovate  REGISTRAZIONI  per l'operatore =02"}}) {
        SCOPED_TRACE(k.agenzia);
        const Istantanea prima = istantanea();
        auto src = apri(file("nuva.db"));
        const u::EsitoImport e = u::ImportaNuva(db(), *src, parametri(k.agenzia));
        EXPECT_EQ(e.tipo, k.tipo);
        EXPECT_EQ(e.testo, k.testo);
        EXPECT_EQ(e.titolo, " Import da NUVA annullato");
        EXPECT_EQ(e.icona, vel::vbCritical);
        EXPECT_EQ(istantanea(), prima);
    }
}

// A failure at any statement of the import leaves the target as it was.
TEST_P(TestUtilita, NuvaFailureAtAnyStatementChangesNothing)
{
    creaNuva(file("nuva.db"));
    const Istantanea prima = istantanea();
    // Statement n is made to fail on each pass until a pass succeeds, which means n went past the
    // import's last statement. Each failure must roll back fully, leave no open transaction and
    // say that no data changed.
    int n = 1;
    for (; n < 100; ++n) {
        auto src = apri(file("nuva.db"));
        db().failAtStatement(n);
        const u::EsitoImport e = u::ImportaNuva(db(), *src, parametri());
        db().failAtStatement(0);
        if (e.ok())
            break;
        SCOPED_TRACE(n);
        EXPECT_EQ(e.tipo, Tipo::Errore);
        EXPECT_NE(e.testo.find("nessun dato è stato modificato"), std::string::npos) << e.testo;
        EXPECT_EQ(istantanea(), prima);
        EXPECT_FALSE(db().inTransaction());
    }
    // More than six statements ran, so the deletes and the inserts of every table each got a
    // forced failure.
    EXPECT_GT(n, 3 + 3) << "the deletes and the inserts of every table were made to fail";
    EXPECT_LT(n, 100);
}

// A code the source repeats is imported once; a taken progressive gets a
// fresh one.
TEST_P(TestUtilita, NuvaSkipsRepeatedCodesAndRenewsTakenKeys)
{
    creaNuva(file("nuva.db"));
    {
        auto c = vel::db::Connection::openSqlite(file("nuva.db").string());
        // Three extra source rows. The first repeats code 000001 and is skipped, keeping the first
        // row's name. The second reuses progressive 1 and the third has none; each of these two
        // gets a fresh progressive, 13 and 14 in that order.
        c->execute("INSERT INTO ANAPO (OCOD, APROG, ACOD, ACS, ARAG) VALUES ('01', 20, '000001', '0', 'DOPPIO')");
        c->execute("INSERT INTO ANAPO (OCOD, APROG, ACOD, ACS, ARAG) VALUES ('01', 1, '000099', '0', 'STESSO APROG')");
        c->execute("INSERT INTO ANAPO (OCOD, APROG, ACOD, ACS, ARAG) VALUES ('01', NULL, '000098', '1', 'SENZA')");
    }
    auto src = apri(file("nuva.db"));
    const u::EsitoImport e = u::ImportaNuva(db(), *src, parametri());
    ASSERT_TRUE(e.ok()) << e.testo;
    // 4 usual customers plus 2 of the three extras gives 6, with 1 skipped and 2 new keys.
    EXPECT_EQ(e.anagrafiche, 6);
    EXPECT_EQ(e.anagraficheSaltate, 1);
    EXPECT_EQ(e.chiaviNuove, 2);
    EXPECT_NE(e.testo.find("1 anagrafiche"), std::string::npos) << e.testo;
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000001'"), "ROSSI ÀLVARO");
    EXPECT_EQ(valore("SELECT APROG FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000099'"), "13");
    EXPECT_EQ(valore("SELECT APROG FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000098'"), "14");
}

// More rows than one statement carries: every row arrives, on every engine.
TEST_P(TestUtilita, NuvaManyRowsArriveWhole)
{
    creaNuva(file("nuva.db"));
    {
        auto c = vel::db::Connection::openSqlite(file("nuva.db").string());
        vel::db::Transaction t(*c);
        // Six hundred extra customers and registrations, 100 to 699. Each registration's third
        // party is customer 1099 - i, so progressive 299 points at 000800.
        for (int i = 100; i < 700; ++i) {
            const std::string acod = "000" + std::to_string(i);
            c->execute("INSERT INTO ANAPO (OCOD, APROG, ACOD, ACS, ARAG) VALUES ('01', ?, ?, '0', ?)",
                       {i, acod, "cliente n° " + std::to_string(i)});
            c->execute("INSERT INTO regpo (ocod, rprog, rnum, rimp, racod1, racod3) VALUES ('01', ?, ?, ?, ?, ?)",
                       {i, std::to_string(2400000 + i), i * 1.25, acod, "000" + std::to_string(1099 - i)});
        }
        t.commit();
    }
    auto src = apri(file("nuva.db"));
    const u::EsitoImport e = u::ImportaNuva(db(), *src, parametri());
    ASSERT_TRUE(e.ok()) << e.testo;
    // Totals are the fixture's 4 customers and 3 registrations plus the 600 added rows.
    EXPECT_EQ(e.anagrafiche, 604);
    EXPECT_EQ(e.registrazioni, 603);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ANAGRAFE WHERE OCOD = '01'"), 604);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI WHERE OCOD = '01'"), 603);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM REGAUI WHERE OCOD = '01'"), 603);
    // Names arrive in capitals, with "°" unchanged.
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000299'"), "CLIENTE N° 299");
    EXPECT_EQ(valore("SELECT RCDC FROM REGAUI WHERE OCOD = '01' AND RPROG = 299"), "|000800");
    // Amounts are i * 1.25, so progressive 201 carries 251.25.
    EXPECT_DOUBLE_EQ(db().open("SELECT RIMP FROM REGAUI WHERE OCOD = '01' AND RPROG = 201").field(0).toDouble(),
                     251.25);
}

// ---- Vondema ------------------------------------------------------------------------

class TestVondema : public TestUtilita {
protected:
    void SetUp() override
    {
        TestUtilita::SetUp();
        // Stops when the base SetUp skipped this engine or already failed, so no source or target
        // is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        creaVondema(file("vondema.db"));
        {
            auto c = vel::db::Connection::openSqlite(file("vondema.db").string());
            // The codes are changed in both ANAPO and VNDREG, so each registration still points at
            // its own customer.
            c->execute("UPDATE ANAPO SET ACOD = '000101' WHERE ACOD = '000001'");
            c->execute("UPDATE ANAPO SET ACOD = '000102' WHERE ACOD = '000002'");
            c->execute("UPDATE VNDREG SET ACOD = '000101' WHERE ACOD = '000001'");
            c->execute("UPDATE VNDREG SET ACOD = '000102' WHERE ACOD = '000002'");
        }
        // Agency "01" starts with no customers or operations, so every imported row is new.
        db().execute("DELETE FROM ANAGRAFE WHERE OCOD = '01'");
        db().execute("DELETE FROM OPERAZIONI WHERE OCOD = '01'");
    }
};

TEST_P(TestVondema, AddsCustomersWithDueDiligenceAndTheirRegistrations)
{
    const Istantanea prima = istantanea();
    auto src = apri(file("vondema.db"));
    const u::EsitoImport e = u::ImportaVondema(db(), *src, parametri());
    ASSERT_TRUE(e.ok()) << e.testo;
    EXPECT_EQ(e.titolo, "Import da VONDEMA TOLVE");
    EXPECT_EQ(e.anagrafiche, 6);
    EXPECT_EQ(e.operazioni, 3);

    // The agency's own row of the source, not the first one; password kept.
    EXPECT_EQ(valore("SELECT ORAG FROM AGENZIE WHERE OCOD = '01'"), "Vondema & C. sas");
    EXPECT_EQ(valore("SELECT OPWD FROM AGENZIE WHERE OCOD = '01'"), "SEGRETA");
    // Agency "09" of the source is not added.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM AGENZIE WHERE OCOD = '09'"), 0);

    // The legal person: owners T1-T3, signatory F1 with its three texts,
    // names from the source, answers and points over the defaults.
    auto a = db().open("SELECT * FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000102'");
    ASSERT_EQ(a.recordCount(), 1);
    // Risk answers ARA01–ARA05 and points ARA01V–ARA05V: where the source gives none, the defaults
    // fill in.
    const std::map<std::string, std::string> attesi = {
        {"ARAG", "VERDI S.P.A."},  {"ATI", "X"},          {"APEP", "0"},           {"ANASDT", "19800305"},
        {"ACDTIT1", "T1"},         {"ACDTIT1D", "TITOLARE UNO"}, {"ACDTIT2", "T2"}, {"ACDTIT2D", "TITOLARE DUE"},
        {"ACDTIT3", "T3"},         {"ACDTIT3D", "TITOLARE TRE"}, {"ACDFIR", "F1"},  {"ACDFIRD", "FIRMATARIO"},
        {"AFIRLEGAME", "LEGALE RAPPRESENTANTE"}, {"AFIRVISURA", "VISURA"}, {"AFIRCERT", "CERT"},
        {"ARA01", "1"},  {"ARA02", "9"},  {"ARA03", "1"},  {"ARA04", "9"},  {"ARA05", "9"},
        {"ARA01V", "5"}, {"ARA02V", "6"}, {"ARA03V", "7"}, {"ARA04V", "7"}, {"ARA05V", "7"}};
    for (const auto &[colonna, atteso] : attesi)
        EXPECT_EQ(a.field(colonna).toText(), atteso) << colonna;

    // A short due-diligence list reads its missing items as empty texts.
    auto b = db().open("SELECT * FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000101'");
    EXPECT_EQ(b.field("ARAG").toText(), "BIANCHI È");
    EXPECT_EQ(b.field("ACDTIT1").toText(), "T1");
    EXPECT_EQ(b.field("ACDTIT2").toText(), "");
    EXPECT_EQ(b.field("ACDFIR").toText(), "");
    EXPECT_EQ(b.field("ARA01").toText(), "9");
    // Customer 000007 of the source is not imported.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000007'"), 0);

    // Operations: numbered per day, nature and purpose from OCMB, one seller.
    struct Op {
        const char *opnum, *des, *natura, *scopo, *cdv, *cdv1d;
    };
    // Numbers follow the day prefix with a per-day sequence: two operations on one day get 01 and
    // 02, and the next day starts again at 01.
    for (const Op &o : {Op{"2406401", "VENDITA VILLA", "Mandato", "Esigenze di azienda/impresa", "|000101", "BIANCHI È"},
                        Op{"2406402", "AFFITTO", "Mandato", "Esigenze di azienda/impresa", "|000101", "BIANCHI È"},
                        Op{"2406501", "", "Incarico", "Esigenze di famiglia", "|000102", "VERDI S.P.A."}}) {
        SCOPED_TRACE(o.opnum);
        auto r = db().open("SELECT * FROM OPERAZIONI WHERE OCOD = '01' AND OPNUM = ?", {o.opnum});
        ASSERT_EQ(r.recordCount(), 1);
        EXPECT_EQ(r.field("OPDES").toText(), o.des);
        EXPECT_EQ(r.field("OPNATURA").toText(), o.natura);
        EXPECT_EQ(r.field("OPSCOPO").toText(), o.scopo);
        EXPECT_EQ(r.field("OPCDV").toText(), o.cdv);
        EXPECT_EQ(r.field("OPCDV1D").toText(), o.cdv1d);
        EXPECT_EQ(r.field("OPRB").toText(), "|0|1|0|0|0|0|0|0");
        EXPECT_EQ(r.field("OPAUI").toText(), "0");
    }
    // The same customer twice: two operations under two keys.
    EXPECT_EQ(conta("SELECT COUNT(DISTINCT OPROG) FROM OPERAZIONI WHERE OCOD = '01'"), 3);
    EXPECT_EQ(soloAgenzia(istantanea(), "02"), soloAgenzia(prima, "02"));

    // A second import adds nothing and says so.
    auto src2 = apri(file("vondema.db"));
    const u::EsitoImport e2 = u::ImportaVondema(db(), *src2, parametri());
    ASSERT_TRUE(e2.ok()) << e2.testo;
    EXPECT_EQ(e2.anagrafiche, 0);
    EXPECT_EQ(e2.operazioni, 0);
    // A second run writes nothing and counts every customer and operation as already present,
    // saying so in its text.
    EXPECT_EQ(e2.anagraficheSaltate, 6);
    EXPECT_EQ(e2.operazioniSaltate, 3);
    EXPECT_NE(e2.testo.find("Già presenti e non importate: 6 anagrafiche, 3 operazioni."), std::string::npos)
        << e2.testo;
    EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI WHERE OCOD = '01'"), 3);
}

TEST_P(TestVondema, FailureAtAnyStatementChangesNothing)
{
    const Istantanea prima = istantanea();
    int n = 1;
    for (; n < 100; ++n) {
        auto src = apri(file("vondema.db"));
        db().failAtStatement(n);
        auto p = parametri();
        // connessione is filled so the error text can name the source, which the assertions below
        // check.
        p.connessione = file("vondema.db").string();
        const u::EsitoImport e = u::ImportaVondema(db(), *src, p);
        db().failAtStatement(0);
        if (e.ok())
            break;
        SCOPED_TRACE(n);
        EXPECT_EQ(e.tipo, Tipo::Errore);
        // The box of a failing step: the program's title, OK alone, the
        // error and the source it was reading.
        EXPECT_EQ(e.titolo, "VEL");
        EXPECT_EQ(e.icona, vel::vbOKOnly);
        EXPECT_EQ(e.testo.rfind("Import VONDEMA TOLVE  - Errore ", 0), 0u) << e.testo;
        EXPECT_NE(e.testo.find("\r\nConnessione: " + file("vondema.db").string()), std::string::npos) << e.testo;
        EXPECT_EQ(istantanea(), prima);
        EXPECT_FALSE(db().inTransaction());
    }
    // More than four statements ran before a pass first succeeded, so at least the deletes and
    // inserts of the two tables were each made to fail.
    EXPECT_GT(n, 2 + 2);
    EXPECT_LT(n, 100);
}

TEST_P(TestVondema, MissingRegistrationsWriteNothing)
{
    {
        auto c = vel::db::Connection::openSqlite(file("vondema.db").string());
        // A source without registrations must be refused before anything is written, customers
        // included.
        c->execute("DELETE FROM VNDREG");
    }
    const Istantanea prima = istantanea();
    auto src = apri(file("vondema.db"));
    const u::EsitoImport e = u::ImportaVondema(db(), *src, parametri());
    EXPECT_EQ(e.tipo, Tipo::RegistrazioniMancanti);
    EXPECT_EQ(e.titolo, " Import da VONDEMA");
    EXPECT_EQ(e.testo, "Non trovate  REGISTRAZIONI  per l'operatore =01");
    EXPECT_EQ(istantanea(), prima);
}

// ---- Agencies ---------------------------------------------------------------------

TEST_P(TestUtilita, AgenciesImportAddsNewOnesWithTheirRiskTables)
{
    creaNuva(file("nuva.db"));
    {
        auto c = vel::db::Connection::openSqlite(file("nuva.db").string());
        c->execute("INSERT INTO OPE (OCOD, ORAG, OLOCA) VALUES ('03', 'TERZA', 'BARI')");
        c->execute("INSERT INTO OPE (OCOD, ORAG) VALUES ('04', 'QUARTA')");
    }
    // Agency "04" already has one risk row in the target. The import keeps it, including its own
    // TRDES, and tops the table up to four rows, like agency "03".
    db().execute("INSERT INTO TBRIS (OCOD, TRTIPO, TRCOD, TRDES, TRVAL) VALUES ('04', 'B1', '01', 'RESTO', '5')");
    auto src = apri(file("nuva.db"));
    const std::vector<std::string> aggiunte = u::ImportaOperatori(db(), *src);
    EXPECT_EQ(aggiunte, (std::vector<std::string>{"03", "04"}));
    EXPECT_EQ(valore("SELECT OLOCA FROM AGENZIE WHERE OCOD = '03'"), "BARI");
    // An agency already in the target is left exactly as it was.
    EXPECT_EQ(valore("SELECT ORAG FROM AGENZIE WHERE OCOD = '01'"), "VECCHIO NOME");  // existing: untouched
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TBRIS WHERE OCOD = '03'"), 4);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TBRIS WHERE OCOD = '04'"), 4);
    EXPECT_EQ(valore("SELECT TRDES FROM TBRIS WHERE OCOD = '04' AND TRTIPO = 'B1' AND TRCOD = '01'"), "RESTO");

    // Again: nothing left to add.
    auto src2 = apri(file("nuva.db"));
    // A second run finds every source agency present and returns an empty list.
    EXPECT_TRUE(u::ImportaOperatori(db(), *src2).empty());

    // A failure rolls every agency back.
    db().execute("DELETE FROM AGENZIE WHERE OCOD IN ('03', '04')");
    db().execute("DELETE FROM TBRIS WHERE OCOD IN ('03', '04')");
    const Istantanea prima = istantanea();
    // The two agencies are removed again, then each of the first seven statements is made to fail
    // in turn. Each must throw DbError and undo every agency and risk row added before it.
    for (int n = 1; n < 8; ++n) {
        SCOPED_TRACE(n);
        auto s = apri(file("nuva.db"));
        db().failAtStatement(n);
        EXPECT_THROW(u::ImportaOperatori(db(), *s), vel::db::DbError);
        db().failAtStatement(0);
        EXPECT_EQ(istantanea(), prima);
    }
}

// Every TestUtilita and TestVondema test runs once on SQLite and once on PostgreSQL, named after
// the engine.
INSTANTIATE_TEST_SUITE_P(Motori, TestUtilita, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         [](const auto &info) { return nomeMotore(info.param); });
INSTANTIATE_TEST_SUITE_P(Motori, TestVondema, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         [](const auto &info) { return nomeMotore(info.param); });

// ---- Pieces without a database ------------------------------------------------------

TEST(PezziImport, PartyListsCompareWholeCodesAndHoldNoEmptyItems)
{
    struct Caso {
        std::vector<const char *> codici;
        const char *lista;
    };
    // Repeats are dropped, as are empty or blank codes; a list made only of empty codes stays the
    // empty string.
    for (const Caso &k : {Caso{{"A", "B", "A"}, "|A|B"},
                          Caso{{"000011", "00001"}, "|000011|00001"},
                          Caso{{"", "000002", " "}, "|000002"},
                          Caso{{""}, ""}}) {
        std::string lista;
        for (const char *c : k.codici)
            u::AggiungiCodice(c, lista);
        EXPECT_EQ(lista, k.lista);
    }
}

TEST(PezziImport, DueDiligenceTextsNatureAndPurpose)
{
    // Items are split on "|"; the empty items between the owners are skipped over, so T1–T3, F1
    // and the three texts land in their fields.
    const u::DatiAdeguataVerifica d = u::LeggiAVNDDAT("|T1||T2||T3||F1|LEGALE RAPPRESENTANTE|VISURA|CERT");
    EXPECT_EQ(d.titolare1, "T1");
    EXPECT_EQ(d.titolare2, "T2");
    EXPECT_EQ(d.titolare3, "T3");
    EXPECT_EQ(d.firmatario, "F1");
    EXPECT_EQ(d.legame, "LEGALE RAPPRESENTANTE");
    EXPECT_EQ(d.visura, "VISURA");
    EXPECT_EQ(d.certificato, "CERT");
    // A short list leaves the items it lacks empty and does not fail.
    const u::DatiAdeguataVerifica corto = u::LeggiAVNDDAT("|T1||T2");
    EXPECT_EQ(corto.titolare2, "T2");
    EXPECT_EQ(corto.titolare3, "");
    EXPECT_EQ(corto.certificato, "");

    struct Caso {
        const char *ocmb, *natura, *scopo;
    };
    // These cases pin the mapping. An item read as "2" gives Mandato and business, "1" gives
    // Incarico and family. Text without separators, or an empty one, gives Mandato with business.
    // "|a|2" gives Mandato with family.
    for (const Caso &k : {Caso{"|a|2|b|c|d|2", "Mandato", "Esigenze di azienda/impresa"},
                          Caso{"|a|1|b|c|d|1", "Incarico", "Esigenze di famiglia"},
                          Caso{"xx", "Mandato", "Esigenze di azienda/impresa"},
                          Caso{"", "Mandato", "Esigenze di azienda/impresa"},
                          Caso{"|a|2", "Mandato", "Esigenze di famiglia"}}) {
        SCOPED_TRACE(k.ocmb);
        EXPECT_EQ(u::NaturaDaOCMB(k.ocmb), k.natura);
        EXPECT_EQ(u::ScopoDaOCMB(k.ocmb), k.scopo);
    }
    const std::array<std::string, 6> def{"", "4", "4", "4", "4", "4"};
    // For answer 1 an empty value gives "1" and an in-range "3" is kept. Out-of-range values "-1"
    // and "12" fall back to def[1], "4".
    EXPECT_EQ(u::ValoreRischioA(1, "", def), "1");
    EXPECT_EQ(u::ValoreRischioA(1, "3", def), "3");
    EXPECT_EQ(u::ValoreRischioA(1, "-1", def), "4");
    EXPECT_EQ(u::ValoreRischioA(1, "12", def), "4");
}

TEST(PezziImport, NumbersOfImportedOperations)
{
    // The two-digit year comes first, then a three-digit field tied to the day: 20240305 gives 24
    // and 064, and 20241231 gives 24 and 365.
    EXPECT_EQ(u::NumeratoreImport::prefisso("20240305"), "24064");
    EXPECT_EQ(u::NumeratoreImport::prefisso("2024xx05"), "24005");
    EXPECT_EQ(u::NumeratoreImport::prefisso("20241231"), "24365");

    vel::resetDichiarazioni();
    auto c = vel::db::Connection::openSqlite(":memory:", true);
    c->execute("CREATE TABLE OPERAZIONI (OCOD TEXT, OPROG INTEGER, OPNUM TEXT)");
    // A number is the prefix plus a two-digit sequence, 24064 then 01. Agency "02"'s 2406407 does
    // not count toward agency "01".
    EXPECT_EQ(u::NuovoNumeroImport(*c, "01", "20240305"), "2406401");
    c->execute("INSERT INTO OPERAZIONI VALUES ('01', 1, '2406401')");
    c->execute("INSERT INTO OPERAZIONI VALUES ('02', 1, '2406407')");
    EXPECT_EQ(u::NuovoNumeroImport(*c, "01", "20240305"), "2406402");
    // Each prefix has its own sequence, so a 2005 date starts again at 01.
    EXPECT_EQ(u::NuovoNumeroImport(*c, "01", "20050305"), "0506401");
    c->execute("INSERT INTO OPERAZIONI VALUES ('01', 2, '0506401')");
    EXPECT_EQ(u::NuovoNumeroImport(*c, "01", "20050305"), "0506402");

    // Numbers given out count for the next ones; the counter is not bounded.
    u::NumeratoreImport n(*c, "01");
    // The numerator remembers numbers it already handed out, so two calls give 02 and 03 without
    // any insert between them.
    EXPECT_EQ(n.prossimo("20240305"), "2406402");
    EXPECT_EQ(n.prossimo("20240305"), "2406403");
    c->execute("INSERT INTO OPERAZIONI VALUES ('01', 3, '2406499')");
    u::NumeratoreImport m(*c, "01");
    // After 2406499 the next number is 2406500: the sequence rolls into the prefix digits instead
    // of stopping at 99.
    EXPECT_EQ(m.prossimo("20240305"), "2406500");
}

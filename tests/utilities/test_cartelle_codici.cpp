// A code's attachment folder is never handed to another customer or
// operation, on the records and the imports, on SQLite and PostgreSQL:
// a deleted customer's or operation's folder is set apart with a marker
// naming it (an annulled operation keeps its folder); a code given at a
// save that the window never showed, and a code a Vondema import gives,
// never take a folder left there: it is set apart first, and the user is
// told where.
#include "fixture.h"

#include "archivio/anagrafica.h"
#include "archivio/operazione.h"
#include "common/cartelle_allegati.h"
#include "common/giornale_cartelle.h"
#include "platform/clock.h"

using namespace veltest;
namespace u = vel::utilita;
namespace fs = std::filesystem;

namespace {

class TestCartelleCodici : public TestUtilita {
protected:
    void SetUp() override
    {
        TestUtilita::SetUp();
        vel::Clock::setFixed(2024, 3, 5, 9, 30, 0);
    }
    void TearDown() override
    {
        vel::Clock::reset();
        TestUtilita::TearDown();
    }
    fs::path radice() const { return home_ / "ALLEGATI"; }
    void scrivi(const std::string &cartella, const std::string &testo)
    {
        fs::create_directories(radice() / cartella);
        std::ofstream(radice() / cartella / "documento d'identità.pdf") << testo;
    }
    std::string letto(const fs::path &cartella) { return leggiTesto(cartella / "documento d'identità.pdf"); }
    std::optional<vel::Contrassegno> marcatore(const fs::path &cartella)
    {
        return vel::LeggiContrassegno(fs::path(cartella.string() + ".titolare"));
    }
};

} // namespace

TEST_P(TestCartelleCodici, DeletedRecordsSetTheirFolderApartAndAnAnnulledOperationKeepsIt)
{
    db().execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG, ACF) VALUES ('01', 10, '000010', "
                 "'D''ANNUNZIO GABRIELE – SOCIETÀ €', 'DNNGRL63C12G482X')");
    db().execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPDATA, OPDATAV, OPDES, OPCDV, OPAUI, OPANN) "
                 "VALUES ('01', 2, '2406401', '20240305', '05/03/2024', 'VENDITA DELL''ATTICO', '|000010', '0', '0')");
    db().execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPDATA, OPDATAV, OPDES, OPAUI, OPAUIDATAV, OPANN) "
                 "VALUES ('01', 3, '2406402', '20240305', '05/03/2024', 'REGISTRATA', '1', '05/03/2024', '0')");
    for (const char *c : {"OP01A000010", "OP01OP2406401", "OP01OP2406402"})
        scrivi(c, c);
    const fs::path eliminate = radice() / "ELIMINATE_01_20240305";

    // The customer (after the operation that names it).
    const auto op = vel::Operazioni::Elimina(db(), "01", 2, "2406401", false, "05/03/2024");
    ASSERT_TRUE(op.fatta) << op.errore;
    EXPECT_EQ(op.cartella, "I documenti dell'operazione eliminata sono stati spostati in "
                               + (eliminate / "OP01OP2406401").string() + ".");
    EXPECT_EQ(vel::Anagrafe::Elimina(db(), "01", vel::Anagrafe::CaricaPerCodice(db(), "01", "000010")->riga).cartella,
              "I documenti dell'anagrafica eliminata sono stati spostati in " + (eliminate / "OP01A000010").string()
                  + ".");
    for (const char *c : {"OP01A000010", "OP01OP2406401"}) {
        SCOPED_TRACE(c);
        EXPECT_FALSE(fs::exists(radice() / c));
        EXPECT_EQ(letto(eliminate / c), c);
    }
    const auto cliente = marcatore(eliminate / "OP01A000010");
    ASSERT_TRUE(cliente && cliente->titolari.size() == 1);
    EXPECT_EQ(cliente->titolari[0].nome, "D'ANNUNZIO GABRIELE – SOCIETÀ €");
    EXPECT_EQ(cliente->titolari[0].codiceFiscale, "DNNGRL63C12G482X");
    const auto operazione = marcatore(eliminate / "OP01OP2406401");
    ASSERT_TRUE(operazione && operazione->titolari.size() == 1);
    EXPECT_EQ(operazione->titolari[0].descrizione, "VENDITA DELL'ATTICO");
    EXPECT_EQ(operazione->titolari[0].data, "05/03/2024");

    // The numbers come back: the next of the day is the one just deleted,
    // and the next customer's code the one just deleted; neither finds a
    // folder.
    EXPECT_EQ(vel::Operazioni::NuovoNumero(db(), "01", vel::Operazioni::Numerazione::Operazioni, "05/03/2024"),
              "2406403");
    db().execute("DELETE FROM OPERAZIONI WHERE OCOD = '01' AND OPROG = 3");
    EXPECT_EQ(vel::Operazioni::NuovoNumero(db(), "01", vel::Operazioni::Numerazione::Operazioni, "05/03/2024"),
              "2406401");
    EXPECT_EQ(vel::Anagrafe::NuovoProgressivo(db(), "01"), 10);
    db().execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPDATA, OPDATAV, OPDES, OPAUI, OPAUIDATAV, OPANN) "
                 "VALUES ('01', 3, '2406402', '20240305', '05/03/2024', 'REGISTRATA', '1', '05/03/2024', '0')");

    // A registered operation is annulled, not deleted: its folder stays.
    const auto annullata = vel::Operazioni::Elimina(db(), "01", 3, "2406402", false, "05/03/2024");
    ASSERT_TRUE(annullata.fatta && annullata.annullata) << annullata.errore;
    EXPECT_EQ(annullata.cartella, "");
    EXPECT_EQ(letto(radice() / "OP01OP2406402"), "OP01OP2406402");
}

TEST_P(TestCartelleCodici, ACodeGivenAtTheSaveNeverTakesAFolderLeftThere)
{
    const fs::path orfane = radice() / "ORFANE_01_20240305";
    // A customer begun as 000003 while another user saved 000003: saved as
    // 000010 (above the agency's highest code, 000009), whose folder a
    // customer deleted long ago left behind.
    db().execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG) VALUES ('01', 3, '000003', 'ALTRO UTENTE')");
    scrivi("OP01A000010", "ALTRUI");
    vel::Anagrafe::Anagrafica r = vel::Anagrafe::NuovaAnagrafica(3, "05/03/2024");
    r.ARAG = "NUOVA ANAGRAFICA";
    vel::Anagrafe::OpzioniRegistrazione o;
    o.nuova = true;
    const vel::Anagrafe::EsitoRegistrazione e = vel::Anagrafe::Registra(db(), "01", r, o);
    ASSERT_TRUE(e.ok) << e.errore;
    ASSERT_EQ(e.ACOD, "000010");
    EXPECT_FALSE(fs::exists(radice() / "OP01A000010"));
    EXPECT_EQ(letto(orfane / "OP01A000010"), "ALTRUI");
    EXPECT_NE(vel::Anagrafe::MessaggioChiaveCambiata(e).find("è stata spostata in " + (orfane / "OP01A000010").string()),
              std::string::npos)
        << vel::Anagrafe::MessaggioChiaveCambiata(e);

    // An operation shown as 2406401 while another user saved 2406401:
    // saved as 2406402, whose folder was left behind.
    db().execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPDATA, OPDATAV, OPDES) "
                 "VALUES ('01', 5, '2406401', '20240305', '05/03/2024', 'ALTRO UTENTE')");
    scrivi("OP01OP2406402", "ALTRUI");
    vel::Operazioni::Operazione op;
    op.OPROG = 6;
    op.OPNUM = "2406401";
    op.OPDATAV = "05/03/2024";
    op.OPDES = "MIA";
    const vel::Operazioni::EsitoSalvataggio s = vel::Operazioni::Salva(db(), "01", op, true);
    ASSERT_TRUE(s.salvata) << s.errore;
    ASSERT_EQ(s.OPNUM, "2406402");
    EXPECT_FALSE(fs::exists(radice() / "OP01OP2406402"));
    EXPECT_EQ(letto(orfane / "OP01OP2406402"), "ALTRUI");
    EXPECT_NE(s.avvisoCartella.find("l'operazione numero 2406402 non ne eredita i documenti"), std::string::npos)
        << s.avvisoCartella;

    // A code the window showed and kept is the user's own: its folder
    // stays (the window set a leftover apart when it showed the code).
    scrivi("OP01OP2406403", "MIO");
    op.OPROG = 7;
    op.OPNUM = "2406403";
    const vel::Operazioni::EsitoSalvataggio mia = vel::Operazioni::Salva(db(), "01", op, true);
    ASSERT_TRUE(mia.salvata) << mia.errore;
    EXPECT_EQ(mia.avvisoCartella, "");
    EXPECT_EQ(letto(radice() / "OP01OP2406403"), "MIO");
}

// A Vondema import adds customer 000002 and its operation of 06/03/2024,
// numbered 2406501: folders left under those codes go apart (the import's
// message says where), and a folder of a customer the agency keeps stays.
TEST_P(TestCartelleCodici, AVondemaImportNeverHandsAFolderLeftUnderACodeItGives)
{
    scrivi("OP01A000001", "VECCHIO");   // the agency's own customer: not imported again
    scrivi("OP01A000002", "ALTRUI");    // left by a customer deleted long ago
    scrivi("OP01OP2406501", "ALTRUI");  // left by an operation deleted long ago
    creaVondema(file("vondema.db"));
    auto p = parametri();
    p.allegati = radice();
    p.dataImport = "20240305";
    auto src = u::apriSorgente(file("vondema.db"));
    const u::EsitoImport e = u::ImportaVondema(db(), *src, p);
    ASSERT_TRUE(e.ok()) << e.testo;
    const fs::path orfane = radice() / "ORFANE_01_20240305";
    EXPECT_NE(e.testo.find("(2), che appartenevano ad anagrafiche o operazioni non più presenti, sono state spostate in "
                           + orfane.string() + "."),
              std::string::npos)
        << e.testo;
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000002'"), "VERDI S.P.A.");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI WHERE OCOD = '01' AND OPNUM = '2406501'"), 1);
    for (const char *c : {"OP01A000002", "OP01OP2406501"}) {
        SCOPED_TRACE(c);
        EXPECT_FALSE(fs::exists(radice() / c));
        EXPECT_EQ(letto(orfane / c), "ALTRUI");
        const auto m = marcatore(orfane / c);
        ASSERT_TRUE(m);
        EXPECT_TRUE(m->titolari.empty());
    }
    EXPECT_EQ(letto(radice() / "OP01A000001"), "VECCHIO");
    EXPECT_TRUE(vel::cartelle::GiornaliPresenti().empty());
}

INSTANTIATE_TEST_SUITE_P(Motori, TestCartelleCodici, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         [](const auto &info) { return nomeMotore(info.param); });

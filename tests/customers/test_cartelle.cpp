// A customer's attachment folder as the user meets it in the customer list
// window: deleting a customer sets its folder apart (the user is told
// where), so the next customer given its code opens an empty attachments
// window; a folder left under a code by a customer that no longer exists
// is set apart, with one sentence, when the code is given again.
#include "fixture.h"

#include "agencies/fallegati.h"
#include "common/cartelle_allegati.h"
#include "support/liste.h"

#include <QTest>

#include <fstream>

namespace veltest {
namespace {

namespace fs = std::filesystem;

// A name at the length people type for a company, with accents, an
// apostrophe and the euro sign.
const std::string kBianchi = "BIANCHI D'ANGELO & FIGLI – IMMOBILIARE SANT'ELPÌDIO DI CITTÀ DELLA PIEVE € S.R.L. "
                             "AMMINISTRAZIONE E GESTIONE BENI";

class CartelleClientiTest : public ClientiTest {
protected:
    fs::path radice() const { return vel::dich().DirAllegati; }
    static void scrivi(const fs::path &file, const std::string &testo)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << testo;
    }
    // What the attachments window lists for the customer the list window shows.
    std::vector<std::string> allegatiMostrati(const vel::F2ANALISTA &w)
    {
        vel::dich().FormAttivo = "F2ANALISTA";
        std::string motivo;
        const auto dest = vel::FAllegati::destinazione(nullptr, &w, &motivo);
        EXPECT_TRUE(dest) << motivo;
        if (!dest)
            return {};
        vel::FAllegati f(*dest);
        return testiColonna(f.LVAll, 0);
    }
    // A click on the customer's row of the list.
    static void scegli(vel::F2ANALISTA &w, const std::string &nome) { clicSullaRiga(w.IGANA, 4, nome); }
};

} // namespace

TEST_F(CartelleClientiTest, ADeletedCustomersDocumentsNeverReachTheNextCustomerGivenItsCode)
{
    cliente("01", 1, "000001", "ROSSI MARIO");
    cliente("01", 2, "000002", kBianchi, "BNCNGL70A41H501X");
    scrivi(radice() / "OP01A000002" / "carta d'identità € 2.pdf", "BIANCHI");
    vel::F2ANALISTA w;
    w.resize(1280, 800);
    w.show();
    scegli(w, kBianchi);
    ASSERT_EQ(testo(w.editor()->varag), kBianchi);
    EXPECT_EQ(allegatiMostrati(w), (std::vector<std::string>{"carta d'identità € 2.pdf"}));

    boxes.clear();
    boxes.answerNext(vel::vbYes);
    w.Elimina();
    const fs::path parte = radice() / "ELIMINATE_01_20210318" / "OP01A000002";
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.boxes()[0].title, "Richiesta conferma");
    EXPECT_EQ(boxes.lastText(), "I documenti dell'anagrafica eliminata sono stati spostati in " + parte.string() + ".");
    // It asks nothing: the program's own title, not the question's.
    EXPECT_EQ(boxes.lastTitle(), "VEL");
    EXPECT_EQ(boxes.last().buttons, vel::vbOKOnly);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000002'"), 0);
    EXPECT_FALSE(fs::exists(radice() / "OP01A000002"));
    EXPECT_TRUE(fs::exists(parte / "carta d'identità € 2.pdf"));
    // Beside it, whose it was.
    const auto marcatore = vel::LeggiContrassegno(fs::path(parte.string() + ".titolare"));
    ASSERT_TRUE(marcatore);
    ASSERT_EQ(marcatore->titolari.size(), 1u);
    EXPECT_EQ(marcatore->titolari[0].codice, "000002");
    EXPECT_EQ(marcatore->titolari[0].nome, kBianchi);
    EXPECT_EQ(marcatore->titolari[0].codiceFiscale, "BNCNGL70A41H501X");

    // "Aggiungi": the new customer takes the code 000002 and none of its
    // documents.
    boxes.clear();
    w.NuovoRec();
    EXPECT_EQ(testo(w.editor()->vACOD), "000002");
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    EXPECT_TRUE(allegatiMostrati(w).empty());
}

TEST_F(CartelleClientiTest, AFolderLeftUnderACodeIsSetApartWhenTheCodeIsGivenAgain)
{
    cliente("01", 1, "000001", "ROSSI MARIO");
    cliente("01", 2, "000002", kBianchi);
    // Left by a customer deleted before folders were set apart.
    scrivi(radice() / "OP01A000003" / "VERIFICA_ALTRUI.PDF", "ALTRUI");
    vel::F2ANALISTA w;
    w.resize(1280, 800);
    w.show();
    boxes.clear();
    w.NuovoRec();
    ASSERT_EQ(testo(w.editor()->vACOD), "000003");
    const fs::path parte = radice() / "ORFANE_01_20210318" / "OP01A000003";
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), "La cartella degli allegati " + (radice() / "OP01A000003").string()
                                    + ", rimasta da un'anagrafica che non esiste più, è stata spostata in "
                                    + parte.string() + ": la nuova anagrafica 000003 non ne eredita i documenti.");
    EXPECT_EQ(boxes.lastTitle(), "Nuova anagrafica");
    EXPECT_TRUE(allegatiMostrati(w).empty());
    EXPECT_TRUE(fs::exists(parte / "VERIFICA_ALTRUI.PDF"));
    const auto marcatore = vel::LeggiContrassegno(fs::path(parte.string() + ".titolare"));
    ASSERT_TRUE(marcatore);
    EXPECT_TRUE(marcatore->titolari.empty());
}

} // namespace veltest

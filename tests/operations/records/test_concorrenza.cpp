// Two users of one agency on one database, on SQLite and on PostgreSQL: each
// interleaving that could give two operations or two registrations one
// number, or let one user's delete annul the other's registration, step by
// step; a save that waits for another user's numbering; and two processes
// released at the same instant saving, registering and deleting operations.
#include "fixture.h"
#include "archivio/riga_caricata.h"
#include "common/errori.h"
#include "iniziate.h"
#include "support/due_processi.h"

#include <map>
#include <thread>
#include <vector>

namespace veltest {
namespace {

namespace R = vel::RegistroAUI;
namespace O = vel::Operazioni;
using vel::db::Connection;

// A user of one connection, doing what the operations window does.
struct Utente {
    Connection &c;

    // A new operation: key and number shown when it is begun.
    O::Operazione nuova(const std::string &des, const std::string &data = "18/03/2021")
    {
        return operazioneIniziata(c, des, data);
    }
    // A registration of the operation, numbered as shown when begun.
    R::DatiRegistrazione registrazione(const O::Operazione &op, const std::string &numero)
    {
        R::DatiRegistrazione r = registrazioneIniziata(c, op.OPNUM, op.OPDATAV);
        r.VNUM = numero;
        return r;
    }
    O::EsitoSalvataggio salva(O::Operazione &op, bool nuova = true)
    {
        const O::EsitoSalvataggio e = O::Salva(c, "AG1", op, nuova);
        EXPECT_TRUE(e.salvata) << e.errore;
        return e;
    }
    R::EsitoSalvataggio registra(const R::DatiRegistrazione &r, int oprog)
    {
        const R::EsitoSalvataggio e =
            R::RegistraDaOperazione(c, "AG1", r, true, O::ChiaveOperazione::Progressivo(oprog));
        EXPECT_TRUE(e.salvata()) << e.errore;
        return e;
    }
};

class DueUtentiTest : public RecordTest {
protected:
    // OPROG -> "OPNUM|OPDES|OPANN" of AG1.
    std::map<int, std::string> operazioni()
    {
        std::map<int, std::string> m;
        for (auto rs = db().open("SELECT OPROG, OPNUM, OPDES, OPANN FROM OPERAZIONI WHERE OCOD = 'AG1' ORDER BY OPROG");
             !rs.eof(); rs.moveNext())
            m[static_cast<int>(rs.field("OPROG").toInt())] =
                rs.field("OPNUM").toText() + "|" + rs.field("OPDES").toText() + "|" + rs.field("OPANN").toText();
        return m;
    }
    // RPROG -> "RNUM|OPNUM|RCS" of AG1.
    std::map<int, std::string> registro()
    {
        std::map<int, std::string> m;
        for (auto rs = db().open("SELECT RPROG, RNUM, OPNUM, RCS FROM REGAUI WHERE OCOD = 'AG1' ORDER BY RPROG");
             !rs.eof(); rs.moveNext())
            m[static_cast<int>(rs.field("RPROG").toInt())] =
                rs.field("RNUM").toText() + "|" + rs.field("OPNUM").toText() + "|" + rs.field("RCS").toText();
        return m;
    }
    // Numbers that two active rows of AG1 share.
    long doppi()
    {
        return conta("SELECT COUNT(*) FROM (SELECT OPNUM FROM OPERAZIONI WHERE OCOD = 'AG1' AND OPANN = '0' "
                     "GROUP BY OPNUM HAVING COUNT(*) > 1) x")
            + conta("SELECT COUNT(*) FROM (SELECT RNUM FROM REGAUI WHERE OCOD = 'AG1' AND RCS IN ('0','1') "
                    "GROUP BY RNUM HAVING COUNT(*) > 1) x");
    }
};
VEL_MOTORI(DueUtentiTest);

// Keys start at 4: AG1's customers go up to code 000003.
TEST_P(DueUtentiTest, NoInterleavingSharesANumberOrTouchesTheOtherUsersRegistration)
{
    auto altra = apriAltra();
    Utente a{db()}, b{*altra};
    struct Caso {
        const char *nome;
        std::function<void()> passi;
        std::map<int, std::string> operazioni, registro;
    } casi[] = {
        {"BothBeginTogetherAndGetTheSameKeyAndNumber",
         [&] {
             O::Operazione oa = a.nuova("DI A"), ob = b.nuova("DI B");
             ASSERT_EQ(oa.OPROG, ob.OPROG);
             ASSERT_EQ(oa.OPNUM, ob.OPNUM);
             b.salva(ob);
             const O::EsitoSalvataggio e = a.salva(oa);
             EXPECT_TRUE(e.chiaveCambiata);
             EXPECT_TRUE(e.numeroCambiato);
             EXPECT_EQ(e.numeroProposto, "2107701");
             EXPECT_EQ(e.OPNUM, "2107702");
             EXPECT_EQ(O::MessaggioNumeroCambiato(e.numeroProposto, e.OPNUM),
                       "Il numero 2107701 è già stato usato da un'altra operazione: l'operazione è salvata con "
                       "il numero 2107702.");
         },
         {{4, "2107701|DI B|0"}, {5, "2107702|DI A|0"}},
         {}},
        {"NumberTakenByAnExistingOperationSavedAgain",
         [&] {
             O::Operazione oa = a.nuova("DI A");
             a.salva(oa);
             O::Operazione ob = b.nuova("DI B");
             b.salva(ob);
             // a renumbers its operation by hand to b's number
             oa.OPNUM = "2107702";
             const O::EsitoSalvataggio e = a.salva(oa, false);
             EXPECT_TRUE(e.numeroCambiato);
             EXPECT_FALSE(e.chiaveCambiata);
             EXPECT_EQ(e.OPNUM, "2107703");
         },
         {{4, "2107703|DI A|0"}, {5, "2107702|DI B|0"}},
         {}},
        // an operation another user deleted (or an import or a restore
        // replaced) is never written back, whether its key went to another
        // operation or not: nothing is written and the user is told why
        {"LoadedOperationDeletedAndItsKeyAndNumberReused",
         [&] {
             O::Operazione nuova = a.nuova("DI A");
             a.salva(nuova);
             O::Operazione oa = *O::Carica(db(), "AG1", 4);
             ASSERT_TRUE(O::Elimina(*altra, "AG1", 4, "2107701", false, "18/03/2021").fatta);
             O::Operazione ob = b.nuova("DI B");
             ASSERT_EQ(ob.OPROG, 4);
             ASSERT_EQ(ob.OPNUM, "2107701");
             b.salva(ob);
             oa.OPDES = "DI A RIVISTA";
             const O::EsitoSalvataggio e = O::Salva(db(), "AG1", oa, false);
             EXPECT_FALSE(e.salvata);
             EXPECT_TRUE(e.sostituita);
             EXPECT_EQ(e.errore, O::MessaggioSostituita("2107701"));
         },
         {{4, "2107701|DI B|0"}},
         {}},
        {"LoadedOperationDeletedMeanwhileIsNotWrittenBack",
         [&] {
             O::Operazione nuova = a.nuova("DI A");
             a.salva(nuova);
             O::Operazione oa = *O::Carica(db(), "AG1", 4);
             ASSERT_TRUE(O::Elimina(*altra, "AG1", 4, "2107701", false, "18/03/2021").fatta);
             const O::EsitoSalvataggio e = O::Salva(db(), "AG1", oa, false);
             EXPECT_FALSE(e.salvata);
             EXPECT_TRUE(e.sostituita);
             EXPECT_EQ(e.errore,
                       "L'operazione 2107701 non è più nell'archivio come era stata caricata: è stata eliminata o "
                       "sostituita nel frattempo (da un altro utente, da un'importazione o da un ripristino). Le "
                       "modifiche non sono state registrate.");
         },
         {},
         {}},
        // another user's renumbering rewrote the operation's parties: the
        // old codes now name other customers and are not written back
        {"LoadedOperationWhosePartiesWereRenumbered",
         [&] {
             O::Operazione nuova = a.nuova("DI A");
             nuova.OPCDV = "|000001";
             nuova.OPCDC = "|000002|000003";
             a.salva(nuova);
             O::Operazione oa = *O::Carica(db(), "AG1", 4);
             altra->execute("UPDATE OPERAZIONI SET OPCDV = '|000137', OPCDC = '|000138|000139' WHERE OCOD = 'AG1'");
             oa.OPDES = "DI A RIVISTA";
             const O::EsitoSalvataggio e = O::Salva(db(), "AG1", oa, false);
             EXPECT_TRUE(e.sostituita);
             EXPECT_EQ(O::PartiSalvate(db(), "AG1", 4)->OPCDC, "|000138|000139");
         },
         {{4, "2107701|DI A|0"}},
         {}},
        // a registration loaded from a row that was replaced (another
        // registration under its key) or removed is not written back either
        {"LoadedRegistrationReplacedOrRemoved",
         [&] {
             O::Operazione oa = a.nuova("DI A");
             a.salva(oa);
             a.registra(a.registrazione(oa, "2107701"), 4);
             R::DatiRegistrazione ra = R::Carica(db(), "AG1", 4)->dati;
             ASSERT_TRUE(ra.caricata);
             altra->execute("UPDATE REGAUI SET RNUM = '2107705', RCDV = '|000003' WHERE OCOD = 'AG1' AND RPROG = 4");
             ra.vnote = "NOTA";
             R::EsitoSalvataggio e = R::RegistraDaRegistro(db(), "AG1", ra, false, "18/03/2021");
             EXPECT_EQ(e.tipo, R::EsitoSalvataggio::Tipo::Sostituita);
             EXPECT_EQ(e.errore, R::MsgRigaSostituita("2107701"));
             e = R::RegistraDaOperazione(db(), "AG1", ra, false, O::ChiaveOperazione::Progressivo(4));
             EXPECT_EQ(e.tipo, R::EsitoSalvataggio::Tipo::Sostituita);
             altra->execute("DELETE FROM REGAUI WHERE OCOD = 'AG1'");
             e = R::RegistraDaOperazione(db(), "AG1", ra, false, O::ChiaveOperazione::Progressivo(4));
             EXPECT_EQ(e.tipo, R::EsitoSalvataggio::Tipo::Sostituita);
             e = R::RegistraDaRegistro(db(), "AG1", ra, false, "18/03/2021");
             EXPECT_EQ(e.tipo, R::EsitoSalvataggio::Tipo::Sostituita);
             // the registration's own saves follow it
             O::Operazione ob = b.nuova("DI B");
             b.salva(ob);
             const R::EsitoSalvataggio prima = b.registra(b.registrazione(ob, "2107702"), 5);
             R::DatiRegistrazione rb = R::Carica(*altra, "AG1", prima.RPROG)->dati;
             rb.vnote = "PRIMA";
             R::EsitoSalvataggio eb = R::RegistraDaRegistro(*altra, "AG1", rb, false, "18/03/2021");
             ASSERT_TRUE(eb.salvata()) << eb.errore;
             rb.caricata = eb.riga;
             rb.vnote = "SECONDA";
             eb = R::RegistraDaOperazione(*altra, "AG1", rb, false, O::ChiaveOperazione::Progressivo(5));
             ASSERT_TRUE(eb.salvata()) << eb.errore;
             rb.caricata = eb.riga;
             eb = R::RegistraDaRegistro(*altra, "AG1", rb, false, "18/03/2021");
             ASSERT_TRUE(eb.salvata()) << eb.errore;
         },
         {{4, "2107701|DI A|0"}, {5, "2107702|DI B|0"}},
         {{4, "2107702|2107702|0"}}},
        // nor is a row that replaced the one loaded deleted or annulled in
        // its place
        {"ReplacedRowsAreNeitherDeletedNorAnnulled",
         [&] {
             O::Operazione nuova = a.nuova("DI A");
             a.salva(nuova);
             a.registra(a.registrazione(nuova, "2107701"), 4);
             O::Operazione oa = *O::Carica(db(), "AG1", 4);
             R::DatiRegistrazione ra = R::Carica(db(), "AG1", 4)->dati;
             altra->execute("UPDATE OPERAZIONI SET OPNUM = '2107705', OPDES = 'DI B' WHERE OCOD = 'AG1'");
             altra->execute("UPDATE REGAUI SET RNUM = '2107705', OPNUM = '2107705' WHERE OCOD = 'AG1'");
             const O::EsitoEliminazione e = O::Elimina(db(), "AG1", 4, oa.OPNUM, false, "18/03/2021", oa.caricata);
             EXPECT_FALSE(e.fatta);
             EXPECT_TRUE(e.sostituita);
             EXPECT_EQ(e.errore, "L'operazione 2107701 non è più nell'archivio come era stata caricata: è stata "
                                 "eliminata o sostituita nel frattempo (da un altro utente, da un'importazione o "
                                 "da un ripristino). Nessuna operazione è stata annullata.");
             const R::EsitoAnnullamento an = R::Annulla(db(), "AG1", 4, "18/03/2021", ra.caricata);
             EXPECT_EQ(an.tipo, R::EsitoAnnullamento::Tipo::Sparita);
             EXPECT_EQ(an.messaggio, R::MsgAnnullamentoSostituita("2107701"));
             // the rows as they are now are deleted as usual
             ra = R::Carica(db(), "AG1", 4)->dati;
             EXPECT_TRUE(R::Annulla(db(), "AG1", 4, "18/03/2021", ra.caricata).eliminata());
         },
         {{4, "2107705|DI B|0"}},
         {{4, "2107705|2107705|2"}}},
        // both edit the same operation: still one operation, and the
        // second save, made on a stale copy, is refused until reloaded
        {"SameOperationEditedByBothStaysOne",
         [&] {
             O::Operazione nuova = a.nuova("DI A");
             a.salva(nuova);
             O::Operazione oa = *O::Carica(db(), "AG1", 4), ob = *O::Carica(*altra, "AG1", 4);
             ob.OPNATURA = "Mandato";
             b.salva(ob, false);
             oa.OPSCOPO = "Esigenze di famiglia";
             EXPECT_TRUE(O::Salva(db(), "AG1", oa, false).modificata);
             oa = *O::Carica(db(), "AG1", 4);
             oa.OPSCOPO = "Esigenze di famiglia";
             const O::EsitoSalvataggio e = a.salva(oa, false);
             EXPECT_FALSE(e.chiaveCambiata);
             EXPECT_EQ(e.OPROG, 4);
             EXPECT_EQ(valore("SELECT OPNATURA || '|' || OPSCOPO FROM OPERAZIONI WHERE OPROG = 4"),
                       "Mandato|Esigenze di famiglia");
         },
         {{4, "2107701|DI A|0"}},
         {}},
        {"OlderNumbersThatRowsAlreadyCarryAreKept",
         [&] {
             operazione(4, "2107701", "18/03/2021", "ANNULLATA", "", "", "1");
             operazione(5, "2107701", "18/03/2021", "ATTIVA");
             riga(4, "2107701", "3", 1000, "2107701");
             riga(5, "2107701", "0", 1000, "2107701");
             O::Operazione oa = *O::Carica(db(), "AG1", 5);
             oa.OPDES = "ATTIVA RIVISTA";
             EXPECT_FALSE(a.salva(oa, false).numeroCambiato);
             R::DatiRegistrazione ra = R::Carica(db(), "AG1", 5)->dati;
             ra.vnote = "NOTA";
             const R::EsitoSalvataggio e = R::RegistraDaRegistro(db(), "AG1", ra, false, "18/03/2021");
             ASSERT_TRUE(e.salvata()) << e.errore;
             EXPECT_FALSE(e.numeroCambiato);
             // the replaced row confirmed again becomes active: it cannot
             // keep the number its substitute holds
             R::DatiRegistrazione rs = R::Carica(db(), "AG1", 4)->dati;
             const R::EsitoSalvataggio es = R::RegistraDaRegistro(db(), "AG1", rs, false, "18/03/2021");
             ASSERT_TRUE(es.salvata()) << es.errore;
             EXPECT_TRUE(es.numeroCambiato);
             EXPECT_EQ(es.RNUM, "2107702");
         },
         {{4, "2107701|ANNULLATA|1"}, {5, "2107701|ATTIVA RIVISTA|0"}},
         {{4, "2107702|2107701|0"}, {5, "2107701|2107701|0"}}},
        {"BothRegisterTogetherUnderTheSameNumber",
         [&] {
             O::Operazione oa = a.nuova("DI A");
             a.salva(oa);
             O::Operazione ob = b.nuova("DI B");
             b.salva(ob);
             // a registers under its operation's number, b asks one for the
             // registration date: the two series give the same number
             R::DatiRegistrazione ra = a.registrazione(oa, oa.OPNUM);
             R::DatiRegistrazione rb = b.registrazione(
                 ob, O::NuovoNumero(*altra, "AG1", O::Numerazione::Registro, "18/03/2021"));
             ASSERT_EQ(ra.VNUM, rb.VNUM);
             ASSERT_EQ(ra.RPROG, rb.RPROG);
             b.registra(rb, 5);
             const R::EsitoSalvataggio e = a.registra(ra, 4);
             EXPECT_TRUE(e.numeroCambiato);
             EXPECT_EQ(e.numeroProposto, "2107701");
             EXPECT_EQ(e.RNUM, "2107702");
             EXPECT_TRUE(e.chiaveCambiata);
             EXPECT_EQ(R::MsgNumeroCambiato(e.numeroProposto, e.RNUM),
                       "Il numero 2107701 è già stato usato da un'altra registrazione: la registrazione è "
                       "salvata con il numero 2107702.");
         },
         {{4, "2107701|DI A|0"}, {5, "2107702|DI B|0"}},
         {{4, "2107701|2107702|0"}, {5, "2107702|2107701|0"}}},
        {"DeleteOfOnesOwnOperationWithTheNumberShownBeforeTheSave",
         [&] {
             O::Operazione oa = a.nuova("DI A"), ob = b.nuova("DI B");
             const std::string mostrato = oa.OPNUM;
             b.salva(ob);
             const O::EsitoSalvataggio e = a.salva(oa);
             ASSERT_EQ(e.OPNUM, "2107702");
             b.registra(b.registrazione(ob, ob.OPNUM), ob.OPROG);
             // a's window still shows the number it began with
             EXPECT_FALSE(O::Registrazione(db(), "AG1", e.OPROG, mostrato).registrata);
             const O::EsitoEliminazione d = O::Elimina(db(), "AG1", e.OPROG, mostrato, false, "18/03/2021");
             ASSERT_TRUE(d.fatta) << d.errore;
             EXPECT_FALSE(d.annullata);
         },
         {{4, "2107701|DI B|0"}},
         {{4, "2107701|2107701|0"}}},
        {"DeleteOfAnAnnulledOperationSharingTheNumberOfARegisteredOne",
         [&] {
             // older data: an annulled operation kept the number another
             // operation carries, which is registered
             operazione(4, "2107701", "18/03/2021", "ANNULLATA", "", "", "1");
             operazione(5, "2107701", "18/03/2021", "REGISTRATA");
             b.registra(b.registrazione(*O::Carica(*altra, "AG1", 5), "2107701"), 5);
             EXPECT_FALSE(O::Registrazione(db(), "AG1", 4, "2107701").registrata);
             EXPECT_TRUE(O::Registrazione(db(), "AG1", 5, "2107701").registrata);
             const O::EsitoEliminazione d = O::Elimina(db(), "AG1", 4, "2107701", false, "18/03/2021");
             ASSERT_TRUE(d.fatta) << d.errore;
             EXPECT_FALSE(d.annullata);
         },
         {{5, "2107701|REGISTRATA|0"}},
         {{4, "2107701|2107701|0"}}},
        {"DeleteOfARegisteredOperationAnnulsOnlyItsOwnRows",
         [&] {
             O::Operazione oa = a.nuova("DI A");
             a.salva(oa);
             O::Operazione ob = b.nuova("DI B");
             b.salva(ob);
             a.registra(a.registrazione(oa, oa.OPNUM), oa.OPROG);
             b.registra(b.registrazione(ob, ob.OPNUM), ob.OPROG);
             const O::EsitoEliminazione d = O::Elimina(db(), "AG1", oa.OPROG, oa.OPNUM, false, "18/03/2021");
             ASSERT_TRUE(d.annullata) << d.errore;
         },
         {{4, "2107701|DI A|1"}, {5, "2107702|DI B|0"}},
         {{4, "2107701|2107701|2"}, {5, "2107702|2107702|0"}}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        db().execute("DELETE FROM OPERAZIONI");
        db().execute("DELETE FROM REGAUI");
        c.passi();
        EXPECT_EQ(operazioni(), c.operazioni);
        EXPECT_EQ(registro(), c.registro);
        EXPECT_EQ(doppi(), 0);
    }
}

// A loads a record, B loads it too, changes it and saves; A then saves its
// own change on the copy it loaded. A's save is refused with its message and
// writes nothing: B's change stays. Reloaded, A's change is saved beside
// B's. Each case: what B changes, what A changes, and how a saved row reads.
TEST_P(DueUtentiTest, AStaleCopyNeverUndoesAnotherUsersSave)
{
    auto altra = apriAltra();
    Utente a{db()}, b{*altra};
    // OPNATURA|OPSCOPO|OPRB|OPDES|OPLOCAZ|OPAUI of operation 4.
    const auto operazione4 = [&] {
        return valore("SELECT OPNATURA || '|' || OPSCOPO || '|' || OPRB || '|' || OPDES || '|' || OPLOCAZ || "
                      "'|' || OPAUI FROM OPERAZIONI WHERE OCOD = 'AG1' AND OPROG = 4");
    };
    struct CasoOperazione {
        const char *nome;
        std::function<void(O::Operazione &)> cambiaB, cambiaA;
        std::string dopoB, dopoA;
    } operazioni[] = {
        {"NaturePurposeAndRiskAnswersAgainstTheDescription",
         [](O::Operazione &o) {
             o.OPNATURA = "Mandato";
             o.OPSCOPO = "Esigenze di famiglia";
             o.OPRB = "|2|1|3|0|4|1|2|5";
         },
         [](O::Operazione &o) { o.OPDES = "VENDITA VILLA DELL'ARCIPRETE, 1.250.000 €"; },
         "Mandato|Esigenze di famiglia||2|1|3|0|4|1|2|5|DI A|0|0",
         "Mandato|Esigenze di famiglia||2|1|3|0|4|1|2|5|VENDITA VILLA DELL'ARCIPRETE, 1.250.000 €|0|0"},
        {"OneRiskAnswerAgainstTheNature",
         [](O::Operazione &o) { o.OPRB = "|0|0|0|0|0|0|0|3"; },
         [](O::Operazione &o) { o.OPNATURA = "Mandato"; },
         "Incarico|Esigenze aziendali||0|0|0|0|0|0|0|3|DI A|0|0",
         "Mandato|Esigenze aziendali||0|0|0|0|0|0|0|3|DI A|0|0"},
        {"LeaseAgainstTheRiskAnswers",
         [](O::Operazione &o) { o.OPLOCAZ = true; },
         [](O::Operazione &o) { o.OPRB = "|1|1|1|1|1|1|1|1"; },
         "Incarico|Esigenze aziendali||0|0|0|0|0|0|0|0|DI A|1|0",
         "Incarico|Esigenze aziendali||1|1|1|1|1|1|1|1|DI A|1|0"},
    };
    for (const auto &c : operazioni) {
        SCOPED_TRACE(c.nome);
        db().execute("DELETE FROM OPERAZIONI");
        O::Operazione nuova = a.nuova("DI A");
        nuova.OPNATURA = "Incarico";
        nuova.OPSCOPO = "Esigenze aziendali";
        a.salva(nuova);
        O::Operazione oa = *O::Carica(db(), "AG1", 4), ob = *O::Carica(*altra, "AG1", 4);
        c.cambiaB(ob);
        b.salva(ob, false);
        c.cambiaA(oa);
        O::EsitoSalvataggio e = O::Salva(db(), "AG1", oa, false);
        EXPECT_FALSE(e.salvata);
        EXPECT_TRUE(e.modificata);
        EXPECT_FALSE(e.sostituita);
        EXPECT_EQ(e.errore, "L'operazione 2107701 è stata modificata nel frattempo da un'altra postazione: le "
                            "modifiche non sono state registrate e l'operazione viene mostrata com'è ora "
                            "nell'archivio.");
        EXPECT_EQ(operazione4(), c.dopoB);
        // What the window shows now, changed again, is saved; and the copy
        // the save leaves is the row as written, so the next save passes too.
        oa = *O::Carica(db(), "AG1", 4);
        c.cambiaA(oa);
        e = a.salva(oa, false);
        EXPECT_EQ(operazione4(), c.dopoA);
        oa.caricata = e.riga;
        a.salva(oa, false);
    }

    // B's registration of the operation marks it: A's copy, loaded before,
    // is refused as well.
    {
        SCOPED_TRACE("RegisteredMeanwhile");
        db().execute("DELETE FROM OPERAZIONI");
        O::Operazione nuova = a.nuova("DI A");
        a.salva(nuova);
        O::Operazione oa = *O::Carica(db(), "AG1", 4);
        b.registra(b.registrazione(*O::Carica(*altra, "AG1", 4), "2107701"), 4);
        oa.OPDES = "DI A RIVISTA";
        EXPECT_TRUE(O::Salva(db(), "AG1", oa, false).modificata);
        EXPECT_EQ(valore("SELECT OPDES || '|' || OPAUI FROM OPERAZIONI WHERE OPROG = 4"), "DI A|1");
        db().execute("DELETE FROM REGAUI");
    }

    // A register row: B's change saved from the operations tab or from the
    // register window, A's stale copy saved either way.
    using Salvataggio = std::function<R::EsitoSalvataggio(Connection &, const R::DatiRegistrazione &)>;
    const Salvataggio dallaScheda = [](Connection &c, const R::DatiRegistrazione &r) {
        return R::RegistraDaOperazione(c, "AG1", r, false, O::ChiaveOperazione::Progressivo(4));
    };
    const Salvataggio dalRegistro = [](Connection &c, const R::DatiRegistrazione &r) {
        return R::RegistraDaRegistro(c, "AG1", r, false, "18/03/2021");
    };
    const Salvataggio inManutenzione = [](Connection &c, const R::DatiRegistrazione &r) {
        return R::RegistraDaRegistro(c, "AG1", r, true, "18/03/2021");
    };
    // RIMP|RNOTE|RTMP|RCS of the agency's rows, by key.
    const auto righe = [&] {
        std::string s;
        for (auto rs = db().open("SELECT RIMP, RNOTE, RTMP, RCS FROM REGAUI WHERE OCOD = 'AG1' ORDER BY RPROG");
             !rs.eof(); rs.moveNext())
            s += std::to_string(static_cast<long long>(rs.field(0).toDouble())) + "|" + rs.field(1).toText() + "|"
                + rs.field(2).toText() + "|" + rs.field(3).toText() + ";";
        return s;
    };
    struct CasoRegistrazione {
        const char *nome;
        Salvataggio salvaB, salvaA;
        std::function<void(R::DatiRegistrazione &)> cambiaB, cambiaA;
        std::string dopoB;
    } registrazioni[] = {
        {"AmountInTheTabAgainstTheNotesInTheTab", dallaScheda, dallaScheda,
         [](R::DatiRegistrazione &r) { r.vimp = "20,00"; }, [](R::DatiRegistrazione &r) { r.vnote = "ROGITO"; },
         "20||BONIFICO|0;"},
        {"AmountInMaintenanceAgainstTheNotesInTheRegister", inManutenzione, dalRegistro,
         [](R::DatiRegistrazione &r) { r.vimp = "20,00"; }, [](R::DatiRegistrazione &r) { r.vnote = "ROGITO"; },
         "20||BONIFICO|0;"},
        // A's different amount would rectify: its substitute would carry
        // A's stale notes in place of B's
        {"NotesInTheRegisterAgainstARectification", dalRegistro, dalRegistro,
         [](R::DatiRegistrazione &r) { r.vnote = "CAPARRA A PARTE"; },
         [](R::DatiRegistrazione &r) { r.vimp = "1.500,00"; }, "10|CAPARRA A PARTE|BONIFICO|0;"},
        {"MeansOfPaymentInTheTabAgainstTheAmountInMaintenance", dallaScheda, inManutenzione,
         [](R::DatiRegistrazione &r) { r.vtmp = "ASSEGNI"; }, [](R::DatiRegistrazione &r) { r.vimp = "30"; },
         "10||ASSEGNI|0;"},
    };
    for (const auto &c : registrazioni) {
        SCOPED_TRACE(c.nome);
        db().execute("DELETE FROM OPERAZIONI");
        db().execute("DELETE FROM REGAUI");
        O::Operazione op = a.nuova("DI A");
        a.salva(op);
        R::DatiRegistrazione prima = a.registrazione(op, "2107701");
        prima.vimp = "10";
        a.registra(prima, 4);
        R::DatiRegistrazione ra = R::Carica(db(), "AG1", 4)->dati, rb = R::Carica(*altra, "AG1", 4)->dati;
        c.cambiaB(rb);
        const R::EsitoSalvataggio eb = c.salvaB(*altra, rb);
        ASSERT_TRUE(eb.salvata()) << eb.errore;
        ASSERT_EQ(righe(), c.dopoB);
        c.cambiaA(ra);
        const std::string fotoB = fotografia();
        R::EsitoSalvataggio e = c.salvaA(db(), ra);
        EXPECT_EQ(e.tipo, R::EsitoSalvataggio::Tipo::Modificata);
        EXPECT_EQ(e.errore, "La registrazione 2107701 è stata modificata nel frattempo da un'altra postazione: le "
                            "modifiche non sono state registrate e la registrazione viene mostrata com'è ora "
                            "nell'archivio.");
        EXPECT_EQ(fotografia(), fotoB);
        // Reloaded, A's change goes through.
        ra = R::Carica(db(), "AG1", 4)->dati;
        c.cambiaA(ra);
        e = c.salvaA(db(), ra);
        EXPECT_TRUE(e.salvata()) << e.errore;
    }
}

// The engine itself refuses a second active row with a number, whatever
// code writes it.
TEST_P(DueUtentiTest, TheDatabaseRefusesASecondActiveNumber)
{
    operazione(4, "2107701", "18/03/2021", "PRIMA");
    EXPECT_THROW(operazione(5, "2107701", "18/03/2021", "SECONDA"), vel::db::DbError);
    operazione(5, "2107701", "18/03/2021", "ANNULLATA", "", "", "1");
    riga(1, "2107701", "3");
    riga(2, "2107701", "1");
    EXPECT_THROW(riga(3, "2107701", "0"), vel::db::DbError);
    riga(3, "2107701", "2");
}

// A save that begins while another user's transaction is writing the row
// (a writer that takes no allocation lock, as the registration's mark of
// the operation) waits for it, then sees its change and writes nothing: the
// check and the write cannot fall between that writer's write and its
// commit.
TEST_P(DueUtentiTest, ASaveWaitingForAnotherUsersWriteSeesIt)
{
    auto altra = apriAltra();
    Utente a{db()};
    O::Operazione nuova = a.nuova("DI A");
    a.salva(nuova);
    a.registra(a.registrazione(nuova, "2107701"), 4);
    struct Caso {
        const char *nome;
        std::function<bool()> salvaA;   // A's save on its stale copy; true when refused as changed
        const char *scritturaB;         // B's write, committed while A's save waits
    };
    O::Operazione oa = *O::Carica(db(), "AG1", 4);
    oa.OPDES = "DI A RIVISTA";
    R::DatiRegistrazione ra = R::Carica(db(), "AG1", 4)->dati;
    ra.vnote = "NOTA DI A";
    const Caso casi[] = {
        {"Operation", [&] { return O::Salva(db(), "AG1", oa, false).modificata; },
         "UPDATE OPERAZIONI SET OPNATURA = 'Mandato' WHERE OCOD = 'AG1' AND OPROG = 4"},
        {"Registration",
         [&] {
             return R::RegistraDaRegistro(db(), "AG1", ra, false, "18/03/2021").tipo
                 == R::EsitoSalvataggio::Tipo::Modificata;
         },
         "UPDATE REGAUI SET RIMP = 20 WHERE OCOD = 'AG1' AND RPROG = 4"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        bool rifiutata = false;
        std::atomic<bool> finito{false};
        {
            vel::db::Transaction t(*altra);
            altra->execute(c.scritturaB);
            std::thread utenteA([&] {
                rifiutata = c.salvaA();
                finito = true;
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_FALSE(finito) << "the save did not wait for the write in progress";
            t.commit();
            utenteA.join();
        }
        EXPECT_TRUE(rifiutata);
    }
    EXPECT_EQ(valore("SELECT OPDES || '|' || OPNATURA FROM OPERAZIONI WHERE OPROG = 4"), "DI A|Mandato");
    EXPECT_EQ(numero("SELECT RIMP FROM REGAUI WHERE RPROG = 4"), 20.0);
    EXPECT_EQ(valore("SELECT RNOTE FROM REGAUI WHERE RPROG = 4"), "");
}

// A delete that begins while another user's transaction annuls the
// operation's registration (the register window's annulment, which takes
// no allocation lock: it holds the register row) waits for it, then finds
// the registration its question was asked on annulled: it neither annuls
// the operation nor deletes it.
TEST_P(DueUtentiTest, ADeleteWaitingForAnotherUsersAnnulmentSeesIt)
{
    auto altra = apriAltra();
    Utente a{db()};
    O::Operazione nuova = a.nuova("DI A");
    a.salva(nuova);
    a.registra(a.registrazione(nuova, "2107701"), 4);
    const O::Operazione oa = *O::Carica(db(), "AG1", 4);
    const O::RegistrazioneVista vista = O::Registrazione(db(), "AG1", 4, oa.OPNUM);
    ASSERT_TRUE(vista.registrata);
    O::EsitoEliminazione esito;
    std::atomic<bool> finito{false};
    {
        vel::db::Transaction t(*altra);
        const R::EsitoAnnullamento an =
            R::Annulla(*altra, "AG1", 4, "18/03/2021", R::Carica(*altra, "AG1", 4)->dati.caricata);
        ASSERT_TRUE(an.eliminata()) << an.messaggio;
        std::thread utenteA([&] {
            esito = O::Elimina(db(), "AG1", 4, oa.OPNUM, false, "18/03/2021", oa.caricata, vista);
            finito = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(finito) << "the delete did not wait for the annulment in progress";
        t.commit();
        utenteA.join();
    }
    EXPECT_FALSE(esito.fatta);
    EXPECT_TRUE(esito.modificata);
    EXPECT_EQ(esito.errore, "L'operazione 2107701 è stata modificata nel frattempo da un'altra postazione: non è "
                            "stata annullata e l'operazione viene mostrata com'è ora nell'archivio.");
    EXPECT_EQ(operazioni(), (std::map<int, std::string>{{4, "2107701|DI A|0"}}));
    EXPECT_EQ(registro(), (std::map<int, std::string>{{4, "2107701|2107701|2"}}));
}

// A save that begins while another user numbers an operation waits for it,
// then takes the next number instead of failing or doubling it.
TEST_P(DueUtentiTest, SaveWaitsForAnotherUsersNumbering)
{
    auto altra = apriAltra();
    Utente b{*altra};
    O::Operazione ob = b.nuova("DI B");
    O::EsitoSalvataggio esito;
    std::atomic<bool> finito{false};
    {
        vel::db::Transaction t(db());
        db().lockAllocation("OPERAZIONI", "AG1");
        operazione(4, "2107701", "18/03/2021", "DI A");
        std::thread altroUtente([&] {
            esito = O::Salva(*altra, "AG1", ob, true);
            finito = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(finito) << "the save did not wait for the numbering in progress";
        t.commit();
        altroUtente.join();
    }
    ASSERT_TRUE(esito.salvata) << esito.errore;
    EXPECT_EQ(esito.OPROG, 5);
    EXPECT_EQ(esito.OPNUM, "2107702");
    EXPECT_TRUE(esito.numeroCambiato);
}

// Another workstation holds the operation's row in a transaction it does
// not end (on SQLite: the database). A save here, and a delete, give up
// after the busy timeout: the user reads that the database is busy, and
// nothing is written. Once the other workstation commits, the save goes
// through.
TEST_P(DueUtentiTest, ARowHeldByAnotherUserKeepsTheSaveWaitingOnlyAWhile)
{
    auto altra = apriAltra();
    operazione(4, "2107701", "18/03/2021", "DI A");
    O::Operazione oa = *O::Carica(db(), "AG1", 4);
    oa.OPDES = "DI A RIVISTA";
    const std::string occupato = std::string(vel::errori::FraseDatabaseOccupato) + "\r\n";
    const auto prima = operazioni();

    altra->begin();
    altra->open("SELECT * FROM OPERAZIONI WHERE OCOD = 'AG1' AND OPROG = 4" + vel::Caricamento::ClausolaBlocco(*altra));
    const O::EsitoSalvataggio s = O::Salva(db(), "AG1", oa, false);
    EXPECT_FALSE(s.salvata);
    EXPECT_FALSE(s.modificata);
    EXPECT_EQ(s.errore.rfind(occupato, 0), 0u) << s.errore;
    const O::EsitoEliminazione e = O::Elimina(db(), "AG1", 4, "2107701", false, "18/03/2021");
    EXPECT_FALSE(e.fatta);
    EXPECT_EQ(e.errore.rfind(occupato, 0), 0u) << e.errore;
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(operazioni(), prima);

    altra->commit();
    const O::EsitoSalvataggio dopo = O::Salva(db(), "AG1", oa, false);
    ASSERT_TRUE(dopo.salvata) << dopo.errore;
    EXPECT_EQ(valore("SELECT OPDES FROM OPERAZIONI WHERE OCOD = 'AG1' AND OPROG = 4"), "DI A RIVISTA");
}

// Two programs released at the same instant, each beginning 30 operations
// (key and number shown in advance), registering every other one and
// deleting every fourth right after its save: every save reported done is
// there with its data, no two active rows share a number, and no delete
// touched a registration.
TEST_P(DueUtentiTest, TwoProcessesAtOnceLoseNothingAndShareNoNumber)
{
    constexpr int kPerProcesso = 30;
    const std::string rilascio =
        cartellaLavoro() + "/via-" + std::to_string(getpid()) + "-" + schemaProcesso();
    std::vector<UscitaProcesso> uscite;
    ASSERT_NO_FATAL_FAILURE(dueProcessiInsieme(VEL_SALVA_OPERAZIONI, databaseProcesso(), schemaProcesso(),
                                               kPerProcesso, rilascio, uscite));

    std::map<int, std::string> operazioniRiportate; // OPROG -> "OPNUM|OPDES|0"
    std::map<int, std::string> registroRiportato;   // RPROG -> "RNUM|OPNUM|0"
    std::size_t eliminate = 0; // their keys may be given again
    for (const UscitaProcesso &p : uscite) {
        for (const std::string &riga : p.righe) {
            std::istringstream s(riga);
            std::string tipo;
            s >> tipo;
            if (tipo == "OP") {
                int prog = 0;
                std::string numero, des;
                s >> prog >> numero;
                std::getline(s >> std::ws, des);
                EXPECT_TRUE(operazioniRiportate.emplace(prog, numero + "|" + des + "|0").second)
                    << "key " << prog << " reported twice";
            } else if (tipo == "REG") {
                int prog = 0;
                std::string numero, opnum;
                s >> prog >> numero >> opnum;
                EXPECT_TRUE(registroRiportato.emplace(prog, numero + "|" + opnum + "|0").second)
                    << "register key " << prog << " reported twice";
            } else if (tipo == "DEL") {
                ++eliminate;
            } else {
                ADD_FAILURE() << p.tag << ": " << riga;
            }
        }
    }
    EXPECT_EQ(operazioniRiportate.size() + eliminate, 2u * kPerProcesso);
    EXPECT_EQ(registroRiportato.size(), 2u * ((kPerProcesso + 1) / 2));

    EXPECT_EQ(operazioni(), operazioniRiportate);
    EXPECT_EQ(registro(), registroRiportato);
    EXPECT_EQ(doppi(), 0);
}

} // namespace
} // namespace veltest

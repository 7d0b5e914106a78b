// The import from a Nuva database: the agency's customers, operations and
// register rows replaced by the source's.
#include "utilities/importazioni.h"

#include "archivio/anagrafica_inserimenti.h"
#include "archivio/operazione_inserimenti.h"
#include "archivio/registro_inserimenti.h"
#include "archivio/titolari_cartelle.h"
#include "common/cartelle_allegati.h"
#include "common/cartelle_in_transazione.h"
#include "common/errori.h"
#include "platform/messagebox.h"
#include "utilities/controlli_sorgente.h"
#include "utilities/importazioni_comuni.h"

#include <algorithm>
#include <filesystem>

namespace vel::utilita {

using namespace interno;

// Replaces the agency's customers, operations and register rows on the target with the source's.
// The source is read and checked first. Then one transaction rewrites the agency row, sets
// attachment folders apart, deletes the agency's rows of ANAGRAFE, OPERAZIONI and REGAUI and
// inserts the source's. Errors thrown inside the try come back as an EsitoImport.
EsitoImport ImportaNuva(db::Connection &conn, SorgenteDati &sorgente, const ParametriImport &p)
{
    using T = EsitoImport::Tipo;
    const std::string &agenzia = p.agenzia;
    const std::string annullato = " Import da NUVA annullato";
    // Declared before the try so that both catch blocks can call annulla and put the set-apart
    // folders back; conferma runs only after the commit.
    cartelle::DaParteInTransazione cartelle(p.allegati, agenzia, daparte::Nuva, true,
                                            "importazione da NUVA nell'agenzia " + agenzia,
                                            "Sostituita dall'importazione da NUVA.", p.dataImport);
    try {
        // 1. The source, checked whole before anything is written.
        const AgenziaSorgente letta =
            leggiAgenzia(sorgente, agenzia, annullato, "REGPO", colonneREGPO, annullato);
        // A missing agency, customer set or registration set ends the import here, before the
        // target is touched.
        if (letta.mancanza)
            return *letta.mancanza;
        richiediCodiciClienti(letta.anapo, letta.clienti);
        const TabellaSorgente &ope = letta.ope, &anapo = letta.anapo, &regpo = letta.registro;
        const std::vector<std::size_t> &agenzie = letta.agenzie, &clienti = letta.clienti;
        std::vector<std::size_t> registrazioni = letta.registrazioni;
        // The rows of one registration together, by RPROG and then RNUM,
        // whatever order the source gave them in.
        const int iRprog = regpo.indice("RPROG"), iRnum = regpo.indice("RNUM");
        // An empty RPROG would put rows of different registrations into one group, so it refuses
        // the whole source.
        for (std::size_t r : registrazioni) {
            if (tn(regpo.valore(r, iRprog)).empty())
                throw SorgenteNonValida(descrivi(Origine{"REGPO", r, "", ""})
                                        + ": manca il numero della registrazione (colonna RPROG), che ne raggruppa "
                                          "le righe.");
        }
        // Orders by RPROG, then RNUM, with primaDi; stable_sort keeps the source order among rows
        // equal in both. Example: RPROG values "A", 10, 2 sort as 2, 10, "A", because numbers
        // compare by value and come before texts.
        std::stable_sort(registrazioni.begin(), registrazioni.end(), [&](std::size_t a, std::size_t b) {
            const db::Value &pa = regpo.valore(a, iRprog), &pb = regpo.valore(b, iRprog);
            if (primaDi(pa, pb))
                return true;
            if (primaDi(pb, pa))
                return false;
            return primaDi(regpo.valore(a, iRnum), regpo.valore(b, iRnum));
        });
        // The folder names the imported rows will own.
        std::vector<std::string> nomiImportati;
        // Only customers the insert loop can take (state at most 1) and whose code is valid for a
        // folder give a name; a folder already under one of these names is set apart before the
        // code is reused.
        for (std::size_t r : clienti) {
            const std::string acod = tn(anapo.valore(r, "ACOD"));
            if (statoImportabile(anapo.valore(r, "ACS")) && CodiceCartellaValido(acod))
                nomiImportati.push_back(NomeCartellaCliente(agenzia, acod));
        }
        // One folder name per registration group, from the RNUM of the group's first sorted row,
        // which is the row whose RPROG differs from the one before it. Example: RPROG 5, 5, 7 with
        // RNUM 0001, 0002, 0003 give folders for 0001 and 0003.
        for (std::size_t k = 0; k < registrazioni.size(); ++k) {
            const std::string rnum = tn(regpo.valore(registrazioni[k], iRnum));
            if (CodiceCartellaValido(rnum)
                && (k == 0 || tn(regpo.valore(registrazioni[k], iRprog)) != tn(regpo.valore(registrazioni[k - 1], iRprog))))
                nomiImportati.push_back(NomeCartellaOperazione(agenzia, rnum));
        }

        // 2. Everything in one transaction. Folder moves another operation
        // left unfinished come first.
        if (!p.allegati.empty()) {
            // Runs before the transaction opens: when earlier folder moves cannot be completed,
            // the import stops with their text and the target unchanged.
            const std::string pendenti = cartelle::CompletaGiornaliInAttesa(conn);
            if (!pendenti.empty())
                return esito(T::Errore, annullato,
                             "Importazione da NUVA non eseguita: nessun dato è stato modificato.\r\n" + pendenti,
                             vbCritical);
        }
        EsitoImport e;
        db::Transaction t(conn);
        // Taken first, so no save can allocate customer, operation or register keys of the agency
        // while the import deletes and rewrites them.
        bloccaAgenzia(conn, agenzia);
        // The agency row is added or rewritten, and the values of it that cannot be printed are
        // noted in the outcome.
        notaStampa(e.nonStampabili, "agenzia " + agenzia, stampati::Archivio::Agenzie,
                   scriviAgenzia(conn, ope, agenzie.front(), agenzia));
        std::map<std::string, std::string> descrizioni;
        // The replaced rows' folders, and any folder left under a code the
        // import gives, go apart before those codes can be taken; they come
        // back if the import does not commit.
        {
            // Every folder owned by the agency's current rows is queued with its owners, then each
            // name the import will give with no owners; esegui moves them inside the transaction,
            // before the deletes free the codes.
            for (const auto &[nome, titolari] : archivio::TitolariCartelle(conn, agenzia))
                cartelle.aggiungi(nome, titolari);
            for (const std::string &nome : nomiImportati)
                cartelle.aggiungi(nome, {});
            cartelle.esegui(conn, p.osservatore);
        }
        // After these deletes the agency has no rows, so esistenti and the key allocators below
        // start empty and hold only what this import inserts.
        for (const char *tabella : {"ANAGRAFE", "OPERAZIONI", "REGAUI"})
            conn.execute(std::string("DELETE FROM ") + tabella + " WHERE OCOD = ?", {agenzia});

        ClientiEsistenti esistenti;
        Anagrafe::InserimentoAnagrafiche insCliente(conn, agenzia);
        long n = 0;
        const int iAcs = anapo.indice("ACS"), iAcod = anapo.indice("ACOD"), iAprog = anapo.indice("APROG");
        for (std::size_t r : clienti) {
            avanza(p, ++n, static_cast<long>(clienti.size()));
            if (!statoImportabile(anapo.valore(r, iAcs)))
                continue;
            const std::string acod = tn(anapo.valore(r, iAcod));
            // A code already taken by an earlier row of this import counts as skipped: the first
            // source row with a code wins.
            if (acod.empty() || esistenti.codici.count(acod)) {
                ++e.anagraficheSaltate;
                continue;
            }
            bool nuova = false;
            // Keeps the source APROG when it lies in 1..32767 and is free; otherwise gives one
            // above the highest taken and counts it in chiaviNuove.
            const long long aprog = esistenti.aprog.assegna(numeroIntero(anapo.valore(r, iAprog)), nuova);
            e.chiaviNuove += nuova;
            const Anagrafe::AnagraficaInLotto cliente = clienteDa(anapo, r, aprog, acod, false);
            // Stored before the register and operation inserts, which resolve party codes to names
            // through trova over esistenti.nomi.
            esistenti.nomi[acod] = NomiCliente{cliente.record.ARAG, {}, {}, {}, {}};
            insCliente.aggiungi(cliente, controllo(Origine{"ANAPO", r, "anagrafica", acod}));
            // Receives the inserted record; descrizioni is shared across every call of the import.
            notaCliente(e.nonStampabili, conn, descrizioni, cliente.record);
            esistenti.codici.insert(acod);
            ++e.anagrafiche;
        }

        // Register and operation keys are allocated separately; both want the group's RPROG, so
        // with no clash a register row and its operation share that number.
        Progressivi rprog, oprog;
        const TrovaCliente trova = trovaIn(esistenti.nomi);
        RegistroAUI::InserimentoRighe insRegistro(conn, agenzia, trova);
        Operazioni::InserimentoOperazioni insOperazione(conn, agenzia, trova);
        const long totaleRegistro = static_cast<long>(registrazioni.size());
        avanza(p, 0, totaleRegistro);
        n = 0;
        std::size_t i = 0;
        // Rows are consumed group by group: i jumps to the first row of the next RPROG, so each
        // sorted row is visited once and progress counts rows, not groups.
        while (i < registrazioni.size()) {
            // One group: the rows with the RPROG of its first row.
            const std::size_t primo = registrazioni[i];
            const std::string gruppo = tn(regpo.valore(primo, iRprog));
            std::string venditori, compratori;
            std::size_t j = i;
            for (; j < registrazioni.size() && tn(regpo.valore(registrazioni[j], iRprog)) == gruppo; ++j) {
                avanza(p, ++n, totaleRegistro);
                // The party codes of every row of the group are gathered without duplicates into
                // pipe-led lists, RACOD1 for sellers and RACOD3 for buyers. Example: RACOD1 "12",
                // "12", "15" gives "|12|15".
                AggiungiCodice(tn(regpo.valore(registrazioni[j], "RACOD1")), venditori);
                AggiungiCodice(tn(regpo.valore(registrazioni[j], "RACOD3")), compratori);
            }
            i = j;

            // Every other field comes from the group's first row only.
            auto v = [&](const char *c) { return regpo.valore(primo, c); };
            const std::string rnum = tn(v("RNUM"));
            const std::string rdt = tn(v("RDT")), rdti = tn(v("RDTI"));
            // The first seller's and buyer's descriptions are taken in capitals from VACOD1 and
            // VACOD3.
            const std::string venditore1 = maiuscolo(tn(v("VACOD1"))), compratore1 = maiuscolo(tn(v("VACOD3")));
            bool nuova = false;
            const long long chiaveR = rprog.assegna(numeroIntero(v("RPROG")), nuova);
            e.chiaviNuove += nuova;
            const long long chiaveO = oprog.assegna(numeroIntero(v("RPROG")), nuova);
            e.chiaviNuove += nuova;

            const Origine origine{"REGPO", primo, "registrazione", gruppo};
            RegistroAUI::RigaInLotto riga;
            riga.RPROG = static_cast<int>(chiaveR);
            riga.RNUM = testoOppureNull(v("RNUM"));
            // importo refuses the source for a text that is no number; Null or an empty text
            // leaves RIMP unset.
            const db::Value rimp = importo(v("RIMP"), "RIMP", origine);
            if (!rimp.isNull())
                riga.RIMP = rimp.toDouble();
            const db::Value rimpc = importo(v("RIMPC"), "RIMPC", origine);
            if (!rimpc.isNull())
                riga.RIMPC = rimpc.toDouble();
            riga.RDIV = testoOppureNull(v("RDIV"));
            riga.RTMP = testoOppureNull(v("RTMP"));
            riga.RCS = testoOppureNull(v("RCS"));
            riga.RCSD = testoOppureNull(v("RCSD"));
            riga.RNOTE = testoOppureNull(v("RNOTE"));
            riga.RPRA = testoOppureNull(v("RPRA"));
            riga.RERR = testoOppureNull(v("RERR"));
            riga.OPNUM = rnum;
            riga.RDT = rdt;
            riga.RDTI = rdti;
            riga.RCSDT = tn(v("RCSDT"));
            // Type, definitive flag and causal are fixed for every imported register row; RCAU
            // comes from the source's RPRD.
            riga.RTIPOD = "0=Normale";
            riga.RCAU = testoOppureNull(v("RPRD"));
            riga.RDEFI = "1";
            riga.RCDV1D = venditore1;
            riga.RCDC1D = compratore1;
            riga.RCDV = venditori;
            riga.RCDC = compratori;
            insRegistro.aggiungi(riga, controllo(origine));
            ++e.registrazioni;

            // Each register group also yields one operation with the same number, date and
            // parties, and fixed nature, purpose and description; OPAUI "1" marks it as recorded
            // in the register.
            Operazioni::OperazioneInLotto o;
            Operazioni::Operazione &op = o.record;
            op.OPROG = static_cast<int>(chiaveO);
            op.OPNUM = rnum;
            op.OPDATAV = rdt;
            op.OPAUIDATAV = rdt;
            op.OPNATURA = "Prestazione";
            op.OPSCOPO = "Esigenze di famiglia";
            op.OPDES = "COMPRAVENDITA";
            op.OPRB = p.rischioDefault;
            op.OPCDV1D = venditore1;
            op.OPCDC1D = compratore1;
            op.OPAUI = "1";
            op.OPANN = "0";
            op.OPCDV = venditori;
            op.OPCDC = compratori;
            insOperazione.aggiungi(o, controllo(origine));
            ++e.operazioni;
        }
        // Each inserter's svuota runs inside the transaction, before the observer's pre-commit
        // step and the commit.
        insCliente.svuota();
        insRegistro.svuota();
        insOperazione.svuota();
        if (p.osservatore)
            p.osservatore(cartelle::PassoPrimaDelCommit);
        t.commit();
        if (p.osservatore)
            p.osservatore(cartelle::PassoDopoCommit);
        // The count and folder of the set-apart folders are taken into the outcome before
        // conferma.
        e.cartelleSostituite = cartelle.daParte();
        e.cartellaSostituite = cartelle.cartella();
        cartelle.conferma(conn, p.osservatore);
        return completato(std::move(e), "Import da Nuva");
    } catch (const SorgenteNonValida &ex) {
        // A refused source returns its sentence together with whatever annulla reports about
        // folders it could not put back.
        return conCartelle(nonValida(ex, annullato), cartelle.annulla());
    } catch (const std::exception &ex) {
        // annulla puts the set-apart folders back; an empty answer gives the "no data changed"
        // wording, otherwise the archive-unchanged wording plus its text after the error.
        const std::string rimaste = cartelle.annulla();
        return esito(T::Errore, annullato,
                     std::string(rimaste.empty() ? "Importazione da NUVA non riuscita: nessun dato è stato modificato."
                                                 : "Importazione da NUVA non riuscita: l'archivio non è stato "
                                                   "modificato.")
                         + "\r\n" + errori::testo(ex) + (rimaste.empty() ? "" : "\r\n" + rimaste),
                     vbCritical);
    }
}

} // namespace vel::utilita

// The import from a Vondema database: customers with their due-diligence
// data and the due-diligence registrations added to the agency.
#include "utilities/importazioni.h"

#include "archivio/anagrafica_inserimenti.h"
#include "archivio/operazione_inserimenti.h"
#include "common/cartelle_allegati.h"
#include "common/cartelle_in_transazione.h"
#include "common/errori.h"
#include "common/funzioni.h"
#include "platform/messagebox.h"
#include "platform/testo_normale.h"
#include "utilities/controlli_sorgente.h"
#include "utilities/importazioni_comuni.h"

#include <unordered_map>

namespace vel::utilita {

using namespace interno;

// Adds to the agency the source's customers it lacks, with due-diligence data from VNDANA when
// present, and one operation per usable VNDREG row; rows the agency already has are kept and never
// replaced. The source is read and checked first, then one transaction writes everything; folders
// under codes the import gives are queued during the inserts and moved by esegui before the
// commit.
EsitoImport ImportaVondema(db::Connection &conn, SorgenteDati &sorgente, const ParametriImport &p)
{
    using T = EsitoImport::Tipo;
    const std::string &agenzia = p.agenzia;
    const std::string annullato = " Import da VONDEMA annullato";
    // A folder left under a code the import gives (a deleted customer's or
    // operation's) is set apart, so that the new record starts without it.
    cartelle::DaParteInTransazione cartelle(p.allegati, agenzia, daparte::Orfane, false,
                                            "importazione da VONDEMA nell'agenzia " + agenzia,
                                            "Cartella trovata senza anagrafica o operazione quando il suo codice è "
                                            "stato dato a un'anagrafica o a un'operazione importata da VONDEMA.", p.dataImport);
    try {
        const AgenziaSorgente letta =
            leggiAgenzia(sorgente, agenzia, annullato, "VNDREG", colonneVNDREG, " Import da VONDEMA");
        if (letta.mancanza)
            return *letta.mancanza;
        richiediCodiciClienti(letta.anapo, letta.clienti);
        const TabellaSorgente &ope = letta.ope, &anapo = letta.anapo, &vndreg = letta.registro;
        const std::vector<std::size_t> &agenzie = letta.agenzie, &clienti = letta.clienti,
                                       &registrazioni = letta.registrazioni;
        // VNDANA is optional: a missing table reads as an empty TabellaSorgente, and its columns
        // are required only when it has columns or rows.
        const TabellaSorgente vndana = sorgente.haTabella("VNDANA") ? sorgente.leggi("VNDANA") : TabellaSorgente();
        if (!vndana.colonne().empty() || vndana.righe() > 0)
            richiediColonne(vndana, "VNDANA", colonneVNDANA);

        // Look-ups on the source: names by customer code (first row wins),
        // due-diligence rows by APROG (first row wins).
        const int iAcod = anapo.indice("ACOD"), iAprog = anapo.indice("APROG"), iAcs = anapo.indice("ACS");
        // emplace keeps the first row for a code; later rows with the same code do not change the
        // name.
        std::unordered_map<std::string, std::string> nomeAnapo;
        for (std::size_t r : clienti)
            nomeAnapo.emplace(tn(anapo.valore(r, iAcod)), maiuscolo(tn(anapo.valore(r, "ARAG"))));
        // A code resolved to the source's name in capitals; an empty or unknown code gives an
        // empty text. Used for the signatory, the owners and an operation's customer.
        auto NomeAnapo = [&](const std::string &codice) -> std::string {
            if (codice.empty())
                return {};
            auto it = nomeAnapo.find(codice);
            return it == nomeAnapo.end() ? std::string() : it->second;
        };
        // Keyed by APROG as tn reads it, and looked up with ANAPO's APROG read the same way, so
        // the two match as trimmed texts, not as numbers.
        std::unordered_map<std::string, std::size_t> verifiche;
        for (std::size_t r : righeAgenzia(vndana, agenzia))
            verifiche.emplace(tn(vndana.valore(r, "APROG")), r);

        // Folder moves another operation left unfinished come first.
        if (!p.allegati.empty()) {
            // Before the transaction: when earlier folder moves cannot be completed, the import
            // stops with their text and nothing changed.
            const std::string pendenti = cartelle::CompletaGiornaliInAttesa(conn);
            if (!pendenti.empty())
                return esito(T::Errore, annullato,
                             "Importazione da VONDEMA non eseguita: nessun dato è stato modificato.\r\n" + pendenti,
                             vbCritical);
        }
        EsitoImport e;
        db::Transaction t(conn);
        bloccaAgenzia(conn, agenzia);
        notaStampa(e.nonStampabili, "agenzia " + agenzia, stampati::Archivio::Agenzie,
                   scriviAgenzia(conn, ope, agenzie.front(), agenzia));
        std::map<std::string, std::string> descrizioni;
        // The agency's existing customers stay, so their keys, codes and names are loaded to keep
        // imported ones from clashing with them.
        ClientiEsistenti esistenti = clientiEsistenti(conn, agenzia);
        Anagrafe::InserimentoAnagrafiche insCliente(conn, agenzia);
        std::set<std::string> saltati;  // codes of customers the agency already had
        long n = 0;
        for (std::size_t r : clienti) {
            avanza(p, ++n, static_cast<long>(clienti.size()));
            if (!statoImportabile(anapo.valore(r, iAcs)))
                continue;
            const std::string acod = tn(anapo.valore(r, iAcod));
            // A customer the agency already has (or an earlier source row took) is skipped and
            // remembered, so its registrations are skipped below too.
            if (acod.empty() || esistenti.codici.count(acod)) {
                ++e.anagraficheSaltate;
                saltati.insert(acod);
                continue;
            }
            bool nuova = false;
            const long long aprog = esistenti.aprog.assegna(numeroIntero(anapo.valore(r, iAprog)), nuova);
            e.chiaviNuove += nuova;
            // With atiPulito true ATI is trimmed and Null becomes an empty text.
            Anagrafe::AnagraficaInLotto cliente = clienteDa(anapo, r, aprog, acod, true);
            Anagrafe::Anagrafica &a = cliente.record;
            NomiCliente nomi{a.ARAG, {}, {}, {}, {}};
            // Only customers with a VNDANA row of the same APROG get due-diligence fields; the
            // others keep what clienteDa gave.
            auto dv = verifiche.find(tn(anapo.valore(r, iAprog)));
            if (dv != verifiche.end()) {
                const std::size_t d = dv->second;
                const DatiAdeguataVerifica dati = LeggiAVNDDAT(vndana.valore(d, "AVNDDAT").toText());
                a.ACDFIR = dati.firmatario;
                // Each linked code's description comes from the source's names and goes both into
                // the record and into nomi, which trova uses for the search texts.
                a.ACDFIRD = nomi.FirDes = NomeAnapo(dati.firmatario);
                a.AFIRLEGAME = dati.legame;
                a.AFIRVISURA = dati.visura;
                a.AFIRCERT = dati.certificato;
                a.ACDTIT[1] = dati.titolare1;
                a.ACDTITD[1] = nomi.Tit1Des = NomeAnapo(dati.titolare1);
                a.ACDTIT[2] = dati.titolare2;
                a.ACDTITD[2] = nomi.Tit2Des = NomeAnapo(dati.titolare2);
                a.ACDTIT[3] = dati.titolare3;
                a.ACDTITD[3] = nomi.Tit3Des = NomeAnapo(dati.titolare3);
                const db::Value &ra = vndana.valore(d, "AVNDRA"), &la = vndana.valore(d, "AVNDLA");
                const auto risposte = Elementi(ra.toText()), punti = Elementi(la.toText());
                // Positions 1..5 start from the defaults and are replaced only when the column is
                // not Null and has that element; element 0 is the text before the first pipe.
                // Example: AVNDRA "|2||xy" gives ARA[1] "2", ARA[2] "1" (empty answer), ARA[3] the
                // default (longer answer), ARA[4] and ARA[5] the defaults.
                for (std::size_t k = 1; k <= 5; ++k) {
                    a.ARA[k] = p.defIndiceA[k];
                    a.ARAV[k] = p.defValoreA[k];
                    if (!ra.isNull() && k < risposte.size())
                        a.ARA[k] = ValoreRischioA(static_cast<int>(k), risposte[k], p.defIndiceA);
                    if (!la.isNull() && k < punti.size())
                        a.ARAV[k] = punti[k];
                }
            }
            insCliente.aggiungi(cliente, controllo(Origine{"ANAPO", r, "anagrafica", acod}));
            notaCliente(e.nonStampabili, conn, descrizioni, a);
            // The new code's folder name is queued, so a folder already under it is set apart
            // before the customer owns it.
            if (CodiceCartellaValido(acod))
                cartelle.aggiungi(NomeCartellaCliente(agenzia, acod), {});
            esistenti.codici.insert(acod);
            // Stored with the linked descriptions, for trova to describe parties in the operation
            // inserts.
            esistenti.nomi[acod] = nomi;
            ++e.anagrafiche;
        }

        // Operation keys start from the agency's existing ones, so an imported operation never
        // takes a key already in use.
        Progressivi oprog = progressiviDi(Operazioni::Chiavi(conn, agenzia));
        // Loaded with every existing operation number of the agency, so new numbers follow the
        // highest of each day.
        NumeratoreImport numeratore(conn, agenzia);
        const TrovaCliente trova = trovaIn(esistenti.nomi);
        Operazioni::InserimentoOperazioni insOperazione(conn, agenzia, trova);
        const long totale = static_cast<long>(registrazioni.size());
        avanza(p, 0, totale);
        n = 0;
        for (std::size_t r : registrazioni) {
            avanza(p, ++n, totale);
            const std::string odat = vndreg.valore(r, "ODAT").toText();
            // An ODAT of at most three characters cannot hold date and description; the row is
            // dropped without counting it.
            if (caratteri(odat) <= 3)
                continue;
            const std::string acod = tn(vndreg.valore(r, "ACOD"));
            // An operation of a customer that was skipped is skipped too and counted.
            if (saltati.count(acod)) {
                ++e.operazioniSaltate;
                continue;
            }
            const auto dat = Elementi(odat);
            const std::string ocmb = vndreg.valore(r, "OCMB").toText();
            Operazioni::OperazioneInLotto o;
            Operazioni::Operazione &op = o.record;
            // ODAT keeps the description's line breaks; the date is one line.
            op.OPDATAV = testo::Normalizza(Elemento(dat, 1));
            op.OPDES = Elemento(dat, 2);
            op.OPNATURA = NaturaDaOCMB(ocmb);
            op.OPSCOPO = ScopoDaOCMB(ocmb);
            // The number follows the date as InvertiData returns it; prefisso reads that text with
            // year, month and day in characters 2 to 7.
            op.OPNUM = numeratore.prossimo(Funzioni::InvertiData(op.OPDATAV));
            // The row's customer becomes the only seller, in the same pipe-led form AggiungiCodice
            // builds.
            op.OPCDV = acod.empty() ? std::string() : "|" + acod;
            op.OPCDV1D = NomeAnapo(acod);
            op.OPRB = p.rischioDefault;
            op.OPAUI = "0";
            op.OPANN = "0";
            // OPAUIDATAV is listed in nulli rather than given a value; the operation is marked not
            // in the register (OPAUI "0").
            o.nulli.push_back(&Operazioni::Operazione::OPAUIDATAV);
            bool nuova = false;
            // The wanted key is the VNDREG row's APROG, kept when free and in range.
            const long long chiave = oprog.assegna(numeroIntero(vndreg.valore(r, "APROG")), nuova);
            e.chiaviNuove += nuova;
            op.OPROG = static_cast<int>(chiave);
            insOperazione.aggiungi(o, controllo(Origine{"VNDREG", r, "registrazione del cliente", acod}));
            notaStampa(e.nonStampabili, "operazione " + op.OPNUM, stampati::Archivio::Operazioni, stampati::ValoriDi(op));
            if (CodiceCartellaValido(op.OPNUM))
                cartelle.aggiungi(NomeCartellaOperazione(agenzia, op.OPNUM), {});
            ++e.operazioni;
        }
        insCliente.svuota();
        insOperazione.svuota();
        // Runs after all inserts, once every operation number is known, and still inside the
        // transaction.
        cartelle.esegui(conn, p.osservatore);
        if (p.osservatore)
            p.osservatore(cartelle::PassoPrimaDelCommit);
        t.commit();
        if (p.osservatore)
            p.osservatore(cartelle::PassoDopoCommit);
        // The warning names the count and the folder only when at least one folder was moved.
        if (cartelle.daParte() > 0)
            e.avvisoCartelle = "Le cartelle degli allegati rimaste sotto codici ora dati alle anagrafiche e alle "
                               "operazioni importate ("
                + std::to_string(cartelle.daParte()) + "), che appartenevano ad anagrafiche o operazioni non più "
                "presenti, sono state spostate in " + cartelle.cartella().string() + ".";
        // Called after the commit, so the moves are kept only once the data is.
        cartelle.conferma(conn, p.osservatore);
        return completato(std::move(e), "Import da VONDEMA TOLVE");
    } catch (const SorgenteNonValida &ex) {
        return conCartelle(nonValida(ex, annullato), cartelle.annulla());
    } catch (const std::exception &ex) {
        // A failing step: OK button, the program's own title, the error and
        // the source; nothing is kept of the import.
        const std::string rimaste = cartelle.annulla();
        // This failure message has the program's title, an OK button and the connection text;
        // annulla's answer picks the closing sentence.
        return esito(T::Errore, "VEL",
                     "Import VONDEMA TOLVE  - Errore " + errori::testo(ex) + "\r\nConnessione: " + p.connessione
                         + (rimaste.empty() ? "\r\nNessun dato è stato modificato." : "\r\nL'archivio non è stato modificato.\r\n" + rimaste),
                     vbOKOnly);
    }
}

} // namespace vel::utilita

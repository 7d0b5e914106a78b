// The print run, the loaders of the print dialog and the shared pieces of
// the documents (file names, addresses, identity documents, error trap).
#include "printing/documenti.h"

#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "common/funzioni.h"
#include "common/controllo_liste.h"
#include "mainwindow/agenzia_corrente.h"
#include "pdf/core/ostrel.h"
#include "platform/cp1252.h"
#include "platform/formats.h"
#include "platform/settings.h"
#include "platform/vbstring.h"
#include "printing/documenti_detail.h"
#include "printing/testo_adatto.h"
#include "printing/vista_operazioni.h"

#include "pdf/resources/reader/pdfreader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

namespace vel {

// ---- Shared pieces of the documents ------------------------------------------------

namespace stampa {

namespace {

// The pages each document imports of its template.
int PagineModello(const std::string &nome)
{
    static const std::map<std::string, int> pagine = {
        {"AF.pdf", 1},      {"A1.pdf", 4},      {"basePF.pdf", 1}, {"basePG-N.pdf", 1},  {"basePG-S.pdf", 2},
        {"basePFP.pdf", 1}, {"baseSAR.pdf", 1}, {"IP 02_18.pdf", 2}, {"tolve_01.pdf", 4},
    };
    const auto it = pagine.find(nome);
    return it == pagine.end() ? 1 : it->second;
}

// Why the template cannot serve, read as the page import reads it (the
// pages, their resources and content); "" when it can. The answer for a
// file is kept while its device, inode, size, modification time and change
// time stay the same, so a document printed again does not read its
// template twice. The change time is the one no program can set back: a
// template rewritten in place with its old size and modification time
// restored (touch -r) is read again. File times are coarse, so the answer
// for a file changed in the last second before its check is not kept (it
// could change again within the same tick of the clock, unseen).
std::string MotivoModello(const std::filesystem::path &file, int pagine)
{
    struct timespec controllo {};
    ::clock_gettime(CLOCK_REALTIME, &controllo);
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        std::error_code ec;
        if (!std::filesystem::is_directory(file.parent_path(), ec))
            return "manca la cartella dei modelli " + file.parent_path().string();
        return "il file non esiste";
    }
    if (!S_ISREG(st.st_mode))
        return "non è un file";

    struct Esito {
        off_t dimensione;
        struct timespec modifica;
        struct timespec cambio;
        dev_t dispositivo;
        ino_t inode;
        int pagine;
        bool fidato;   // the file was older than its check: the answer may be kept
        std::string motivo;
    };
    const auto stessoIstante = [](const struct timespec &a, const struct timespec &b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    static std::mutex turno;
    static std::map<std::string, Esito> noti;
    const std::lock_guard<std::mutex> unoAllaVolta(turno);
    const auto it = noti.find(file.string());
    if (it != noti.end() && it->second.dimensione == st.st_size && it->second.dispositivo == st.st_dev &&
        it->second.inode == st.st_ino && stessoIstante(it->second.modifica, st.st_mtim) &&
        stessoIstante(it->second.cambio, st.st_ctim) && it->second.pagine == pagine && it->second.fidato)
        return it->second.motivo;

    std::string motivo;
    std::FILE *f = std::fopen(file.c_str(), "rb");
    if (!f) {
        motivo = "il file non si può aprire (" + std::error_code(errno, std::generic_category()).message() + ")";
    } else {
        pdf::SourcePdfRecord sorgente;
        sorgente.OpenPath = file.string();
        bool errori = false;
        int pagina = 0;
        try {
            pdf::PdfReader lettore(sorgente, f);
            lettore.ReadSource([&](const std::exception &) { errori = true; });
            if (sorgente.Encrypted)
                motivo = "il file è protetto da cifratura";
            else if (errori)
                motivo = "il file è danneggiato o non è un PDF";
            else if (sorgente.PageCount == 0)
                motivo = "il file non ha pagine leggibili (il programma legge solo PDF con la tabella dei "
                         "riferimenti classica, senza flussi di oggetti)";
            else if (sorgente.PageCount < pagine)
                motivo = "il file ha " + std::to_string(sorgente.PageCount) + (sorgente.PageCount == 1 ? " pagina" : " pagine") +
                         ", ne servono " + std::to_string(pagine);
            for (pagina = 1; motivo.empty() && pagina <= pagine; ++pagina) {
                const pdf::PageForImport contenuto =
                    lettore.ReadPageForImport(sorgente.Pages[static_cast<size_t>(pagina - 1)].PageObj);
                lettore.PlanCopy({contenuto.Resources, contenuto.Filter, contenuto.DecodeParms});
            }
        } catch (const std::exception &) {
            motivo = "la pagina " + std::to_string(std::max(pagina, 1)) + " del file è danneggiata o non si può leggere";
        }
        std::fclose(f);
    }
    const bool fidato = st.st_ctim.tv_sec + 1 < controllo.tv_sec ||
                        (st.st_ctim.tv_sec + 1 == controllo.tv_sec && st.st_ctim.tv_nsec < controllo.tv_nsec);
    noti[file.string()] = Esito{st.st_size, st.st_mtim, st.st_ctim, st.st_dev, st.st_ino, pagine, fidato, motivo};
    return motivo;
}

} // namespace

ModelloIlleggibile::ModelloIlleggibile(const std::string &nome, const std::string &percorso,
                                       const std::string &motivo)
    : std::runtime_error("Il modello \"" + nome + "\" manca o non è leggibile: " + motivo + ".\nÈ atteso in: " +
                         percorso + "\nIl documento non è stato scritto.")
{
}

std::string Modello(const std::string &nome)
{
    const std::filesystem::path file = programPath("stampe/" + nome);
    const std::string motivo = MotivoModello(file, PagineModello(nome));
    if (!motivo.empty())
        throw ModelloIlleggibile(nome, file.string(), motivo);
    return file.string();
}

std::filesystem::path PercorsoDocumento(const DatiStampa &d, const std::string &suffisso)
{
    return d.DirDoc / ContestoStampa::NomeDocumento(d.DesOpe, suffisso, d.NomeCli);
}

std::string Rifilato(const std::string &testo)
{
    return vb::Trim(testo);
}

namespace {

std::string DescrizioneDocumento(const Anagrafe::Anagrafica &r)
{
    return r.ADOCTP.empty() ? std::string() : Funzioni::Decodifica("TPDOC", r.ADOCTP, "C");
}

} // namespace

stampati::Valori ValoriCliente(const Anagrafe::Anagrafica &r)
{
    return stampati::ValoriDi(r, DescrizioneDocumento(r));
}

stampati::Valori ValoriDelCliente(const DatiStampa &d)
{
    stampati::Valori v = ValoriCliente(*d.cliente);
    v["ACDFIRD"] = NomeCollegato(d.firmatario, d.cliente->ACDFIRD);
    static const char *const nomi[] = {"", "ACDTIT1D", "ACDTIT2D", "ACDTIT3D"};
    for (size_t k = 1; k <= 3; ++k)
        v[nomi[k]] = NomeCollegato(d.titolari[k], d.cliente->ACDTITD[k]);
    return v;
}

stampati::Valori ValoriFirma(const DatiStampa &d)
{
    stampati::Valori v = ValoriDelCliente(d);
    v[std::string(stampati::kFirma)] = d.Firma;
    return v;
}

stampati::Valori ValoriAgenzia(const DatiStampa &d)
{
    stampati::Valori v = stampati::ValoriDi(d.agenzia);
    v[std::string(stampati::kDataStampa)] = dich().DataVerifica;
    return v;
}

stampati::Valori ValoriOperazione(const DatiStampa &d)
{
    stampati::Valori v = stampati::ValoriDi(*d.operazione);
    v["OPNATURA"] = d.OPNatura;
    v["OPSCOPO"] = d.OPScopo;
    return v;
}

stampati::Valori ValoriCollaboratore(const DatiStampa &d)
{
    return {{"CCOD", d.colcd}, {"CNOME", d.CmbCol}, {"CCF", d.colcf}, {"CDATA", d.coldata}};
}

} // namespace stampa

// ---- Loading -------------------------------------------------------------------------

namespace {

// The agency's default answers put into a customer without answers of its
// own: the rows the archive's "Default" marks name now, by the rule the
// agency's loading follows (PredefinitaDi), with their texts and points.
void ApplicaPredefinite(DatiStampa &dati)
{
    if (!dati.cliente || !dati.rispostePredefinite)
        return;
    for (size_t a = 1; a <= 5; ++a) {
        const auto righe = Anagrafe::RisposteRischio(connessione(), dich().CodAgenzia, static_cast<int>(a));
        const RispostaPredefinita predefinita = PredefinitaDi(righe);
        // The text and the points of that row, as a customer who chose it
        // has them.
        char *fine = nullptr;
        const long posizione = std::strtol(predefinita.indice.c_str(), &fine, 10);
        const bool valida = !predefinita.indice.empty() && *fine == '\0' && posizione >= 0;
        std::string testo, punti = predefinita.valore;
        if (valida && static_cast<size_t>(posizione) < righe.size()) {
            testo = righe[static_cast<size_t>(posizione)].descrizione;
            punti = righe[static_cast<size_t>(posizione)].punti;
        }
        dati.cliente->ARA[a] = testo;
        dati.cliente->ARAV[a] = punti;
    }
}

// True when the code is among the operation's sellers or buyers.
bool TraLeParti(const Operazioni::Operazione &op, const std::string &codice)
{
    for (const std::string *lato : {&op.OPCDV, &op.OPCDC})
        for (const std::string &c : Operazioni::CodiciParti(*lato))
            if (c == codice)
                return true;
    return false;
}

} // namespace

void CaricaRighe(DatiStampa &dati, int progOperazione, const std::string &codSoggetto)
{
    auto &d = dich();
    dati.operazione.reset();
    dati.cliente.reset();
    dati.agenzia = {};
    dati.firmatario.reset();
    for (auto &t : dati.titolari)
        t.reset();
    dati.rispostePredefinite = false;
    if (!d.Conn)
        return;
    db::Connection &conn = connessione();
    dati.operazione = Operazioni::Carica(conn, d.CodAgenzia, progOperazione);
    dati.cliente = Anagrafe::CaricaPerCodice(conn, d.CodAgenzia, codSoggetto);
    if (dati.operazione && dati.cliente && TraLeParti(*dati.operazione, dati.cliente->ACOD))
        dati.parte = true;
    if (dati.cliente && stampa::Rifilato(dati.cliente->ARA[1]).empty()) {
        dati.rispostePredefinite = true;
        ApplicaPredefinite(dati);
    }
    if (dati.cliente) {
        if (!dati.cliente->ACDFIR.empty())
            dati.firmatario = Anagrafe::CaricaPerCodice(conn, d.CodAgenzia, dati.cliente->ACDFIR);
        for (size_t k = 1; k <= 3; ++k)
            if (!dati.cliente->ACDTIT[k].empty())
                dati.titolari[k] = Anagrafe::CaricaPerCodice(conn, d.CodAgenzia, dati.cliente->ACDTIT[k]);
    }
    RileggiAgenzia(dati);
}

void RispostePredefinite(DatiStampa &dati)
{
    ApplicaPredefinite(dati);
}

std::string NomeCollegato(const std::optional<Anagrafe::Anagrafica> &persona, const std::string &copia)
{
    return persona ? stampa::Rifilato(persona->ARAG) : copia;
}

void RileggiAgenzia(DatiStampa &dati)
{
    dati.agenzia = Agenzie::Carica(connessione(), dich().CodAgenzia).value_or(Agenzie::Agenzia{});
}

std::vector<Collaboratore> CaricaCollaboratori()
{
    std::vector<Collaboratore> v;
    auto &d = dich();
    if (!d.Conn)
        return v;
    const char *sql = "SELECT CCOD, CNOME, CCF, CDATA FROM PCOL WHERE OCOD = ? AND CREV = ? ORDER BY CCOD";
    for (db::Recordset rs = connessione().open(sql, {d.CodAgenzia, "N"}); !rs.eof(); rs.moveNext())
        v.push_back({Funzioni::TogliNull(rs.field("CCOD")), vb::UCase(Funzioni::TogliNull(rs.field("CNOME"))),
                     vb::UCase(Funzioni::TogliNull(rs.field("CCF"))), Funzioni::TogliNull(rs.field("CDATA"))});
    return v;
}

int PreimpostaFirma(DatiStampa &dati)
{
    dati.Procu = false;
    dati.Firma.clear();
    if (!dati.cliente)
        return 1;
    const Anagrafe::Anagrafica &c = *dati.cliente;
    // The signatory or proxy as its own record names it.
    const std::string firmatario = NomeCollegato(dati.firmatario, c.ACDFIRD);
    if (stampa::Rifilato(c.ATP) == "PNF") {
        dati.Firma = firmatario;
        return 2;
    }
    if (!c.ACDFIRD.empty()) {
        // The customer as the record names it, never as "Soggetto" was
        // typed: the same boxes print one name before and after a refusal.
        dati.Firma = firmatario + " (per " + stampa::Rifilato(c.ARAG) + ")";
        dati.Procu = true;
        return 3;
    }
    dati.Firma = stampa::Rifilato(c.ARAG);
    return 1;
}

bool RigheTrovate(const DatiStampa &dati, RapportoStampa &rapporto)
{
    if (!dati.operazione) {
        rapporto.NonScritto(RapportoStampa::Motivo::ArchivioCambiato,
                            "L'operazione da stampare non si trova nell'archivio: nessun documento stampato.");
        return false;
    }
    if (!dati.cliente) {
        rapporto.NonScritto(RapportoStampa::Motivo::ArchivioCambiato,
                            "L'anagrafica del soggetto non si trova nell'archivio: nessun documento stampato.");
        return false;
    }
    return true;
}

bool DataStampaValida(const std::string &data)
{
    return data.size() == 10 && fmt::leggiDataItaliana(data).isValid();
}

// ---- The trap ------------------------------------------------------------------------

bool EseguiDocumento(ContestoStampa &c, const std::string &prefisso,
                     void (*documento)(ContestoStampa &, DatiStampa &), DatiStampa &d)
{
    return EseguiDocumento(c.rapporto(), prefisso, [&] { documento(c, d); });
}

bool EseguiDocumento(RapportoStampa &rapporto, const std::string &prefisso, const std::function<void()> &documento)
{
    long numero = 0;
    std::string descrizione;
    try {
        documento();
        return true;
    } catch (const stampa::ModelloIlleggibile &e) {
        rapporto.NonScritto(RapportoStampa::Motivo::ModelloMancante, e.what());
        return false;
    } catch (const OstrelError &e) {
        numero = e.number();
        descrizione = e.what();
    } catch (const ErroreNumerato &e) {
        numero = e.numero();
        descrizione = e.what();
    } catch (const vb::Overflow &e) {
        numero = 6;
        descrizione = e.what();
    } catch (const std::filesystem::filesystem_error &e) {
        numero = 75;
        descrizione = e.code().message() + " - " + e.path1().string();
    } catch (const db::DbError &e) {
        numero = e.code();
        descrizione = errori::testo(e);
    } catch (const std::exception &e) {
        numero = 5;
        descrizione = e.what();
    }
    rapporto.NonScritto(RapportoStampa::Motivo::Errore, prefisso + std::to_string(numero) + ": " + descrizione);
    return false;
}

// ---- The print run -------------------------------------------------------------------

namespace {

enum class Confronto { ComeCaricata, Sparita, Modificata };

// The row `select` reads by its key as the archive holds it now, against
// the columns a record loaded from it (nullptr: a record not read from a
// row, which has nothing to compare).
Confronto ConfrontaRiga(const char *select, const std::vector<db::Value> &chiave,
                        const Caricamento::ValoriCaricati *caricati)
{
    const db::Recordset rs = connessione().open(select, chiave);
    if (rs.eof())
        return Confronto::Sparita;
    return !caricati || caricati->Uguali(rs) ? Confronto::ComeCaricata : Confronto::Modificata;
}

// The agency's customer row under the code, against the record the dialog
// loaded from it (nothing: no row had the code then, and none may have it
// now).
Confronto ConfrontaSoggetto(const std::string &codice, const std::optional<Anagrafe::Anagrafica> &caricata)
{
    const char *select = "SELECT * FROM ANAGRAFE WHERE OCOD = ? AND ACOD = ?";
    if (!caricata)
        return ConfrontaRiga(select, {dich().CodAgenzia, codice}, nullptr) == Confronto::Sparita
                   ? Confronto::ComeCaricata
                   : Confronto::Modificata;
    return ConfrontaRiga(select, {dich().CodAgenzia, codice}, caricata->riga ? &caricata->riga->colonne : nullptr);
}

const char *const kRipetere = "Nessun documento stampato: controllare i dati ora mostrati e ripetere la stampa.";

} // namespace

bool OperazioneAncoraQuella(DatiStampa &d, RapportoStampa &rapporto)
{
    const std::string opnum = d.operazione->OPNUM;
    const std::string sparita = "L'operazione " + opnum +
                                " non si trova più nell'archivio: un altro utente l'ha eliminata. Nessun documento "
                                "stampato.";
    switch (ConfrontaRiga("SELECT * FROM OPERAZIONI WHERE OCOD = ? AND OPROG = ?",
                          {dich().CodAgenzia, d.operazione->OPROG},
                          d.operazione->caricata ? &d.operazione->caricata->colonne : nullptr)) {
    case Confronto::Sparita:
        rapporto.NonScritto(RapportoStampa::Motivo::ArchivioCambiato, sparita);
        return false;
    case Confronto::Modificata:
        // Its parties, number, description, answers, marks: whatever the
        // dialog loaded and another workstation changed since.
        rapporto.NonScritto(RapportoStampa::Motivo::ArchivioCambiato,
                            "L'operazione " + opnum + " è stata modificata nell'archivio da un altro utente. " +
                                kRipetere);
        return false;
    case Confronto::ComeCaricata:
        break;
    }
    auto ora = Operazioni::Carica(connessione(), dich().CodAgenzia, d.operazione->OPROG);
    if (!ora) {
        rapporto.NonScritto(RapportoStampa::Motivo::ArchivioCambiato, sparita);
        return false;
    }
    if (d.vista) {
        // The window's boxes as the user sees them: the description compared
        // without regard to case and outer blanks, which its box may change,
        // and read as the layout reads it (stampa::Letto), so that a line
        // break stored in another form than the box gives it (CR LF, a line
        // separator) is the same description.
        auto normale = [](const std::string &s) {
            std::string copia;
            return vb::UCase(vb::Trim(std::string(stampa::Letto(s, copia))));
        };
        const auto mostrata = d.vista->Mostrata();
        if (mostrata &&
            ((!mostrata->OPROG.empty() && vb::Trim(mostrata->OPROG) != std::to_string(ora->OPROG)) ||
             vb::Trim(mostrata->OPNUM) != ora->OPNUM || normale(mostrata->OPDES) != normale(ora->OPDES))) {
            // The archive did not change: a description typed in the window
            // and not saved stays there, for the user to save.
            rapporto.NonScritto(RapportoStampa::Motivo::Rifiutata,
                                "L'operazione " + opnum +
                                    " mostrata nella finestra delle operazioni non è quella dell'archivio: un altro "
                                    "utente l'ha eliminata o modificata, oppure la descrizione è stata cambiata senza "
                                    "salvarla. Nessun documento stampato: salvare o riaprire l'operazione e ripetere "
                                    "la stampa.");
            return false;
        }
    }
    // The dialog was opened for one of its parties: nothing is printed for a
    // customer the operation no longer has.
    if (d.parte && d.cliente && !TraLeParti(*ora, d.cliente->ACOD)) {
        rapporto.NonScritto(RapportoStampa::Motivo::ArchivioCambiato,
                            "L'anagrafica " + stampa::Rifilato(d.cliente->ACOD) + " " +
                                stampa::Rifilato(d.cliente->ARAG) + " non è più tra le parti dell'operazione " +
                                opnum + ": un altro utente l'ha tolta. Nessun documento stampato.");
        return false;
    }
    d.operazione = std::move(ora);
    return true;
}

bool SoggettiAncoraQuelli(const DatiStampa &d, RapportoStampa &rapporto)
{
    const Anagrafe::Anagrafica &cl = *d.cliente;
    // Each named by its code and its name as the dialog loaded it (the name
    // the customer's row keeps beside the code when it was not found).
    auto nome = [](const std::optional<Anagrafe::Anagrafica> &r, const std::string &accanto) {
        return stampa::Rifilato(r ? r->ARAG : accanto);
    };
    const std::string cliente = "anagrafica " + stampa::Rifilato(cl.ACOD) + " " + stampa::Rifilato(cl.ARAG);
    struct Soggetto {
        std::string chi;
        bool femminile;
        std::string codice;
        const std::optional<Anagrafe::Anagrafica> &caricato;
    };
    std::vector<Soggetto> soggetti;
    soggetti.push_back({"L'" + cliente, true, cl.ACOD, d.cliente});
    if (!cl.ACDFIR.empty())
        soggetti.push_back({std::string(stampa::Rifilato(cl.ATP) == "PNF" ? "Il firmatario " : "Il procuratore ") +
                                cl.ACDFIR + " " + nome(d.firmatario, cl.ACDFIRD) + " dell'" + cliente,
                            false, cl.ACDFIR, d.firmatario});
    static const char *const ordinale[] = {"", "primo", "secondo", "terzo"};
    for (size_t k = 1; k <= 3; ++k)
        if (!cl.ACDTIT[k].empty())
            soggetti.push_back({std::string("Il ") + ordinale[k] + " titolare effettivo " + cl.ACDTIT[k] + " " +
                                    nome(d.titolari[k], cl.ACDTITD[k]) + " dell'" + cliente,
                                false, cl.ACDTIT[k], d.titolari[k]});
    for (const Soggetto &s : soggetti) {
        switch (ConfrontaSoggetto(s.codice, s.caricato)) {
        case Confronto::ComeCaricata:
            continue;
        case Confronto::Sparita:
            rapporto.NonScritto(RapportoStampa::Motivo::ArchivioCambiato,
                                s.chi + " non si trova più nell'archivio: un altro utente " +
                                    (s.femminile ? "l'ha eliminata" : "l'ha eliminato") +
                                    ". Nessun documento stampato.");
            return false;
        case Confronto::Modificata:
            rapporto.NonScritto(RapportoStampa::Motivo::ArchivioCambiato,
                                s.chi + (s.femminile ? " è stata modificata" : " è stato modificato") +
                                    " nell'archivio da un altro utente. " + kRipetere);
            return false;
        }
    }
    return true;
}

namespace {

bool Giro(ContestoStampa &c, DatiStampa &d, const std::array<bool, 8> &ck)
{
    auto &s = dich();
    RapportoStampa &rapporto = c.rapporto();
    if (!RigheTrovate(d, rapporto) || !OperazioneAncoraQuella(d, rapporto) || !SoggettiAncoraQuelli(d, rapporto))
        return false;
    // The agency as the archive holds it now, not as the dialog loaded it:
    // another workstation may have renamed it since. Every writer of the run
    // takes it as author and the print date as its creation date.
    RileggiAgenzia(d);
    // Its default risk answers too, for a customer who has none of its own.
    RispostePredefinite(d);
    Ostrel::setDefaults(stampa::Proprieta(vb::Trim(d.agenzia.ORAG)), s.DataVerifica);

    const std::string opnum = d.operazione->OPNUM;
    const auto cartella = c.CreaAllegato(opnum);
    if (!cartella) {
        rapporto.NonScritto(RapportoStampa::Motivo::Rifiutata,
                            "Il numero dell'operazione \"" + opnum +
                                "\" non può dare il nome di una cartella degli allegati: nessun documento stampato.");
        return false;
    }
    d.DirDoc = *cartella;
    if (s.FlagDebug)
        rapporto.Nota("dirdoc " + cartella->string());

    d.TitEff = !(d.cliente->ACDTIT[1].empty() && d.cliente->ACDTIT[2].empty() && d.cliente->ACDTIT[3].empty());

    for (int i = 0; i < 8; ++i) {
        if (!ck[i])
            continue;
        switch (i) {
        case 0:
            if (s.EdizioneTolve)
                EseguiDocumento(c, "Stampa fascicolo - Errore ", StampaFascicoloTolve, d);
            else
                EseguiDocumento(c, "Stampa fascicolo - Errore ", StampaFascicolo, d);
            break;
        case 1:
            EseguiDocumento(c, "Stampa PERSONA FISICA - Errore ", StampaDPF, d);
            break;
        case 2:
            if (d.cliente->ACDFIR.empty()) {
                rapporto.NonScritto(
                    RapportoStampa::Motivo::SenzaFirmatario,
                    "Stampa Dichiarazione Persona Giuridica: è NECESSARIO indicare il firmatario. Stampa annullata");
                return false;
            }
            EseguiDocumento(c, "Stampa Persona Giuridica - Errore ", StampaDPG, d);
            break;
        case 3:
            EseguiDocumento(c, "Stampa PROCURATORE - Errore ", StampaDPFP, d);
            break;
        case 4:
            EseguiDocumento(c, "Stampa SCHEDA ANALISI RISCHIO - Errore ", StampaSAR, d);
            break;
        case 5:
            EseguiDocumento(c, "Stampa INFORMATIVA PRIVACY - Errore ", StampaINFP, d);
            break;
        case 6:
            EseguiDocumento(
                c, "Controllo ANTITERRORISMO - Errore ",
                [](ContestoStampa &, DatiStampa &dati) {
                    ControlloListeAntiterrorismo(dich().CodSoggetto, dati.NomeCli, PrefissoControlloListe);
                },
                d);
            break;
        case 7:
            EseguiDocumento(c, "Stampa CONFERIMENTO INCARICO - Errore ", StampaCIM, d);
            break;
        default:
            break;
        }
    }
    return true;
}

} // namespace

bool StampaDocumenti(ContestoStampa &c, DatiStampa &d, const std::array<bool, 8> &ck)
{
    c.AzzeraScritti();
    return Giro(c, d, ck);
}

} // namespace vel

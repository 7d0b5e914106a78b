// The print run, the loaders of the print dialog and the shared pieces of
// the documents (file names, addresses, identity documents, error trap).
#include "printing/documenti.h"

#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "common/funzioni.h"
#include "common/controllo_liste.h"
#include "pdf/core/ostrel.h"
#include "platform/cp1252.h"
#include "platform/formats.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "platform/vbstring.h"
#include "printing/documenti_detail.h"

#include <filesystem>
#include <system_error>

namespace vel {

// ---- Shared pieces of the documents ------------------------------------------------

namespace stampa {

std::string Modello(const std::string &nome)
{
    return programPath("stampe/" + nome).string();
}

std::filesystem::path PercorsoDocumento(const DatiStampa &d, const std::string &suffisso)
{
    return d.DirDoc / ContestoStampa::NomeDocumento(d.DesOpe, suffisso, d.NomeCli);
}

std::string Indirizzo(const RigaStampa &r)
{
    return r.testo("ARINDI") + " , " + r.testo("ARCAP") + " " + r.testo("ARLOCA") + " (" + r.testo("ARPR") + ")";
}

std::string DocumentoIdentita(const RigaStampa &r)
{
    const std::string tipo = r.testo("ADOCTP");
    const std::string descrizione = tipo.empty() ? std::string() : Funzioni::Decodifica("TPDOC", tipo, "C");
    return descrizione + " Num. " + r.testo("ADOCNUM") + " Rilasciato il " +
           Funzioni::InvertiData(r.testo("ADOCDT")) + " da " + r.testo("ADOCAUT");
}

std::string Nascita(const RigaStampa &r)
{
    return r.testo("ANASLOCA") + ", il " + Funzioni::InvertiData(r.testo("ANASDT"));
}

void Testo(Ostrel &w, float x, float y, const std::string &testo)
{
    w.DrawText(x, y, cp1252::fromUtf8(testo), 1);
}

void Carattere(Ostrel &w, const std::string &famiglia, float punti, int stile)
{
    w.SetFont(famiglia, punti, stile);
}

} // namespace stampa

// ---- Loading -------------------------------------------------------------------------

void CaricaRighe(DatiStampa &dati, int progOperazione, const std::string &codSoggetto)
{
    auto &d = dich();
    dati.operazione = RigaStampa::leggi("SELECT * FROM OPERAZIONI WHERE OCOD = ? AND OPROG = ?",
                                        {d.CodAgenzia, progOperazione});
    dati.cliente = RigaStampa::leggi("SELECT * FROM ANAGRAFE WHERE OCOD = ? AND ACOD = ?", {d.CodAgenzia, codSoggetto});
    if (dati.cliente.trovata() && dati.cliente.testo("ARA01").empty()) {
        for (int a = 1; a <= 5; ++a) {
            const std::string n = "ARA0" + std::to_string(a);
            dati.cliente.imposta(n + "V", d.DefValoreA[a]);
            dati.cliente.imposta(n, d.DefIndiceA[a]);
        }
    }
    dati.agenzia = RigaStampa::leggi("SELECT * FROM AGENZIE WHERE OCOD = ?", {d.CodAgenzia});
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
    const RigaStampa &c = dati.cliente;
    if (c.testo("ATP") == "PNF") {
        dati.Firma = c.testo("ACDFIRD");
        return 2;
    }
    if (!c.testo("ACDFIRD").empty()) {
        dati.Firma = c.testo("ACDFIRD") + " (per " + dati.NomeCli + ")";
        dati.Procu = true;
        return 3;
    }
    dati.Firma = c.testo("ARAG");
    return 1;
}

bool RigheTrovate(const DatiStampa &dati)
{
    if (!dati.operazione.trovata()) {
        MsgBox("L'operazione da stampare non si trova nell'archivio: nessun documento stampato.", vbExclamation,
               "Stampa Documenti");
        return false;
    }
    if (!dati.cliente.trovata()) {
        MsgBox("L'anagrafica del soggetto non si trova nell'archivio: nessun documento stampato.", vbExclamation,
               "Stampa Documenti");
        return false;
    }
    return true;
}

bool DataStampaValida(const std::string &data)
{
    return data.size() == 10 && fmt::leggiDataItaliana(data).isValid();
}

// ---- The trap ------------------------------------------------------------------------

bool EseguiDocumento(ContestoStampa &c, const std::string &codice, const std::string &prefisso,
                     void (*documento)(ContestoStampa &, DatiStampa &), DatiStampa &d)
{
    return EseguiDocumento(c, codice, prefisso, [&] { documento(c, d); });
}

bool EseguiDocumento(ContestoStampa &c, const std::string &codice, const std::string &prefisso,
                     const std::function<void()> &documento)
{
    long numero = 0;
    std::string descrizione;
    try {
        documento();
        return true;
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
    c.AnnullaDocumento(codice);
    MsgBox(prefisso + std::to_string(numero) + ": " + descrizione, vbOKOnly);
    return false;
}

// ---- The print run -------------------------------------------------------------------

bool StampaDocumenti(ContestoStampa &c, DatiStampa &d, const std::array<bool, 8> &ck)
{
    auto &s = dich();
    if (!RigheTrovate(d))
        return false;
    // Every writer of the run takes the agency as author and the print date
    // as its creation date.
    Ostrel::setDefaults(cp1252::fromUtf8(s.RagAgenzia), s.DataVerifica);

    const std::string opnum = d.operazione.testo("OPNUM");
    const auto cartella = ContestoStampa::CreaAllegato(opnum);
    if (!cartella) {
        MsgBox("Il numero dell'operazione \"" + opnum +
                   "\" non può dare il nome di una cartella degli allegati: nessun documento stampato.",
               vbExclamation, "Stampa Documenti");
        return false;
    }
    d.DirDoc = *cartella;
    if (s.FlagDebug)
        MsgBox("dirdoc " + cartella->string());

    d.TitEff = !(d.cliente.testo("ACDTIT1").empty() && d.cliente.testo("ACDTIT2").empty() &&
                 d.cliente.testo("ACDTIT3").empty());

    for (int i = 0; i < 8; ++i) {
        if (!ck[i])
            continue;
        switch (i) {
        case 0:
            if (s.EdizioneTolve)
                EseguiDocumento(c, "FC", "Stampa fascicolo - Errore ", StampaFascicoloTolve, d);
            else
                EseguiDocumento(c, "FC", "Stampa fascicolo - Errore ", StampaFascicolo, d);
            break;
        case 1:
            EseguiDocumento(c, "PF", "Stampa PERSONA FISICA - Errore ", StampaDPF, d);
            break;
        case 2:
            if (d.cliente.testo("ACDFIR").empty()) {
                MsgBox("Stampa Dichiarazione Persona Giuridica: è NECESSARIO indicare il firmatario. Stampa annullata",
                       vbCritical, "Firmatario non indicato");
                return false;
            }
            EseguiDocumento(c, "PG", "Stampa Persona Giuridica - Errore ", StampaDPG, d);
            break;
        case 3:
            EseguiDocumento(c, "PP", "Stampa PROCURATORE - Errore ", StampaDPFP, d);
            break;
        case 4:
            EseguiDocumento(c, "SR", "Stampa SCHEDA ANALISI RISCHIO - Errore ", StampaSAR, d);
            break;
        case 5:
            EseguiDocumento(c, "INFP", "Stampa INFORMATIVA PRIVACY - Errore ", StampaINFP, d);
            break;
        case 6:
            EseguiDocumento(
                c, "", "Controllo ANTITERRORISMO - Errore ",
                [](ContestoStampa &, DatiStampa &dati) {
                    ControlloListeAntiterrorismo(dich().CodSoggetto, dati.NomeCli, "ANTITERRORISMO_");
                },
                d);
            break;
        case 7:
            EseguiDocumento(c, "CIM", "Stampa CONFERIMENTO INCARICO - Errore ", StampaCIM, d);
            break;
        default:
            break;
        }
    }
    return true;
}

} // namespace vel

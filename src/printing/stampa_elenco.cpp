// The rows and columns of the printed lists.
#include "printing/stampa_elenco.h"

#include "archivio/elenchi.h"
#include "platform/db/database.h"
#include "platform/formats.h"
#include "platform/vbstring.h"

#include <initializer_list>

namespace vel::elenco {

namespace {

// Builds one printed row. Callers pass 8 or 9 points, and only aggiungiParti sets parti, so party
// rows can be told apart from the record rows they follow.
Riga riga(std::vector<std::string> celle, double punti, bool corsivo = false, bool parti = false)
{
    Riga r;
    r.celle = std::move(celle);
    r.punti = punti;
    r.corsivo = corsivo;
    r.parti = parti;
    return r;
}

// The party rows under a row: seller line k and buyer line k in their
// columns, every other cell empty.
void aggiungiParti(Elenco &e, const Soggetti &s, std::size_t celle, std::size_t colVenditore,
                   std::size_t colCompratore, double punti, bool corsivo)
{
    // Runs s.righe() times, which is the longer side's line count. For example, 2 sellers and 3
    // buyers give 3 rows, and the third row has an empty seller cell.
    for (std::size_t k = 0; k < s.righe(); ++k) {
        // Every cell starts empty. When one side has fewer lines, its column stays blank in the
        // extra rows, and the other columns stay blank in every party row.
        std::vector<std::string> c(celle);
        if (k < s.venditori.size())
            c[colVenditore] = s.venditori[k];
        if (k < s.compratori.size())
            c[colCompratore] = s.compratori[k];
        e.righe.push_back(riga(std::move(c), punti, corsivo, true));
    }
}

// One Clienti serves the whole list. The customer names are read once, on the first party code
// met, rather than once per operation.
void listaOperazioni(Elenco &e, db::Connection &c, const std::string &agenzia)
{
    Clienti clienti(c, agenzia);
    // The callback runs once per operation row. Each record row is pushed before its party rows,
    // so the parties always follow the operation they belong to.
    Operazioni::LeggiElenco(c, agenzia, [&](Operazioni::VoceElenco &v) {
        std::vector<std::string> celle;
        celle.reserve(6);
        // These six texts fill the six Operazioni columns of intestazione, in the same order. They
        // are moved out of v, but OPCDV and OPCDC are not among them, so they are still whole when
        // read below.
        for (std::string *t : {&v.OPNUM, &v.OPDATAV, &v.OPDES, &v.OPCDV1D, &v.OPCDC1D, &v.OPAUIDATAV})
            celle.push_back(std::move(*t));
        // A row without its date is drawn like the party rows.
        const bool senzaData = vb::Trim(celle[1]).empty();
        // The date is trimmed first, so a date of only blanks counts as missing. Such a row prints
        // at 8 points in italic; a dated row prints at 9 points, upright.
        e.righe.push_back(riga(std::move(celle), senzaData ? 8 : 9, senzaData));
        const Soggetti s = SoggettiOperazione(clienti, v.OPCDV, v.OPCDC);
        // A party row has 6 cells, with sellers in column 3 (Venditore) and buyers in column 4
        // (Compratore), at 8 points in italic.
        aggiungiParti(e, s, 6, 3, 4, 8, true);
    });
}

// Joins the texts; a missing one counts as empty.
std::string unisci(std::initializer_list<std::string> parti)
{
    // The separators are added even when the parts around them are empty. For example, an address
    // with all four fields empty prints as "   ()".
    std::string s;
    for (const std::string &p : parti)
        s += p;
    return s;
}

// Each customer gives one 8-point row with eight cells matching the eight Anagrafiche columns.
// Customers have no party rows.
void listaAnagrafiche(Elenco &e, db::Connection &c, const std::string &agenzia)
{
    Anagrafe::LeggiElenco(c, agenzia, [&](Anagrafe::VoceElenco &v) {
        e.righe.push_back(riga({std::move(v.ACOD), std::move(v.ATP), std::move(v.ARAG), std::move(v.ACF),
                                unisci({v.ARINDI, " ", v.ARCAP, " ", v.ARLOCA, " (", v.ARPR, ")"}),
                                unisci({v.ADOCTP, " ", v.ADOCNUM}), std::move(v.ACDFIRD),
                                unisci({v.ACDTIT1D, " ", v.ACDTIT2D, " ", v.ACDTIT3D})},
                               8));
    });
}

// Each register row gives nine cells for the nine Registro columns, followed by its party rows. A
// single Clienti shares one customer read across the whole list.
void listaAUI(Elenco &e, db::Connection &c, const std::string &agenzia)
{
    Clienti clienti(c, agenzia);
    RegistroAUI::LeggiElenco(c, agenzia, [&](RegistroAUI::VoceElenco &v) {
        std::vector<std::string> celle;
        celle.reserve(9);
        for (std::string *t : {&v.RNUM, &v.RDTV, &v.RDTIV, &v.RCAU})
            celle.push_back(std::move(*t));
        // The amount is the only value that is not text. When it is absent, the cell is empty;
        // when present, it is formatted by fmt::numeroItaliano.
        celle.push_back(v.RIMP ? fmt::numeroItaliano(*v.RIMP) : std::string());
        for (std::string *t : {&v.RCDV1D, &v.RCDC1D, &v.RTMP, &v.RCSD})
            celle.push_back(std::move(*t));
        e.righe.push_back(riga(std::move(celle), 8));
        const Soggetti s = SoggettiOperazione(clienti, v.RCDV, v.RCDC);
        // A party row has no cell under "Stato".
        aggiungiParti(e, s, 8, 5, 6, 8, false);
    });
}

} // namespace

// Matches the window name exactly, case included. Any other name gives Nessuno, for which
// intestazione leaves the title, query and columns empty and riempi adds no rows.
Archivio archivioDi(const std::string &formAttivo)
{
    if (formAttivo == "F1OPERA")
        return Archivio::Operazioni;
    if (formAttivo == "F2ANALISTA")
        return Archivio::Anagrafiche;
    if (formAttivo == "F4AUI")
        return Archivio::Registro;
    return Archivio::Nessuno;
}

// Sets the caption, query and columns for one archive. Each Colonna is written as {titolo,
// larghezza, aDestra, intera}. Only the operations list stays portrait; Nessuno returns an Elenco
// with nothing but the archive and agency set.
Elenco intestazione(Archivio archivio, const std::string &ragAgenzia)
{
    Elenco e;
    e.archivio = archivio;
    e.agenzia = ragAgenzia;
    switch (archivio) {
    case Archivio::Operazioni:
        e.titolo = "STAMPA ELENCO OPERAZIONI Agenzia " + ragAgenzia;
        e.sql = Operazioni::SqlElenco();
        // The widths are shares of their total. These sum to 290, so Descrizione takes 100/290 of
        // the row's width.
        e.colonne = {{"Numero", 30, false, true}, {"Data", 30, false, true}, {"Descrizione", 100},
                     {"Venditore", 50}, {"Compratore", 50}, {"AUI Data Reg.", 30, false, true}};
        break;
    case Archivio::Anagrafiche:
        e.titolo = "STAMPA ELENCO ANAGRAFICHE Agenzia " + ragAgenzia;
        e.sql = Anagrafe::SqlElenco();
        // These widths sum to 213; Località has the largest share at 60.
        e.colonne = {{"Codice", 10, false, true},         {"Tipo", 8, false, true}, {"Nome Anagrafica", 50},
                     {"Codice Fiscale", 25, false, true}, {"Località", 60},          {"Documento", 20},
                     {"Firmatario", 20},                  {"Titolari Effettivi", 20}};
        e.orizzontale = true;
        break;
    case Archivio::Registro:
        e.titolo = "STAMPA REGISTRAZIONI AUI  Agenzia " + ragAgenzia;
        e.sql = RegistroAUI::SqlElenco();
        // These widths sum to 340. Importo is the only column anywhere that is right-aligned.
        e.colonne = {{"Numero", 20, false, true}, {"Registrazione", 25, false, true},
                     {"Operazione", 25, false, true}, {"Causale", 60},
                     {"Importo", 30, true, true},     {"Venditore", 50},
                     {"Compratore", 50},              {"Mezzi Pag.", 50},
                     {"Stato", 30}};
        e.orizzontale = true;
        break;
    case Archivio::Nessuno:
        break;
    }
    return e;
}

// Dispatches on elenco.archivio, so the Elenco must come from intestazione. This step takes the
// agency code, which filters the rows, whereas intestazione takes the agency name used in the
// title.
void riempi(Elenco &elenco, db::Connection &c, const std::string &codAgenzia)
{
    switch (elenco.archivio) {
    case Archivio::Operazioni:
        listaOperazioni(elenco, c, codAgenzia);
        break;
    case Archivio::Anagrafiche:
        listaAnagrafiche(elenco, c, codAgenzia);
        break;
    case Archivio::Registro:
        listaAUI(elenco, c, codAgenzia);
        break;
    case Archivio::Nessuno:
        break;
    }
}

// The code and the name of the same agency must both be passed: the code selects the rows and the
// name goes into the title and the author.
Elenco carica(db::Connection &c, const std::string &codAgenzia, const std::string &ragAgenzia, Archivio archivio)
{
    Elenco e = intestazione(archivio, ragAgenzia);
    riempi(e, c, codAgenzia);
    return e;
}

// Reads all of the agency's customer names once. emplace keeps the first entry of a repeated code.
// The texts are trimmed, so a name made only of blanks counts as empty and righe skips it.
// caricati_ is set even when nothing is read, so the read is never repeated.
void Clienti::carica()
{
    Anagrafe::LeggiNomi(c_, agenzia_, [&](const std::string &acod, const NomiCliente &n) {
        perCodice_.emplace(acod, Cliente{vb::Trim(n.Rag), vb::Trim(n.FirDes), vb::Trim(n.Tit1Des),
                                         vb::Trim(n.Tit2Des), vb::Trim(n.Tit3Des)});
    });
    caricati_ = true;
}

// For example, "x|A1||B2" gives the codes "A1" and "B2". The leading "x" is ignored and the empty
// code between the two bars is skipped. A list with no "|" gives no lines and never reads the
// customers.
std::vector<std::string> Clienti::righe(const std::string &lista)
{
    std::vector<std::string> r;
    std::size_t i = lista.find('|');
    while (i != std::string::npos) {
        const std::size_t fine = lista.find('|', i + 1);
        const std::string codice =
            lista.substr(i + 1, fine == std::string::npos ? std::string::npos : fine - i - 1);
        i = fine;
        if (codice.empty())
            continue;
        // The customers are loaded only here, on the first non-empty code, so a list with no party
        // codes never queries them.
        if (!caricati_)
            carica();
        const auto it = perCodice_.find(codice);
        // An unknown code, or a customer with an empty name, adds nothing, even when that customer
        // has a signatory or owners.
        if (it == perCodice_.end() || it->second.rag.empty())
            continue;
        const Cliente &k = it->second;
        r.push_back(k.rag);
        // Each customer's lines come in a fixed order: the name, then the signatory, then up to
        // three beneficial owners, each left out when empty.
        if (!k.fir.empty())
            r.push_back("(F) " + k.fir);
        for (const std::string *t : {&k.tit1, &k.tit2, &k.tit3})
            if (!t->empty())
                r.push_back("(T) " + *t);
    }
    return r;
}

// The buyers are read before the sellers, so a buyer code may be the one that triggers the load.
// The resulting lines do not depend on this order.
Soggetti SoggettiOperazione(Clienti &clienti, const std::string &venditori, const std::string &compratori)
{
    Soggetti s;
    s.compratori = clienti.righe(compratori);
    s.venditori = clienti.righe(venditori);
    return s;
}

} // namespace vel::elenco

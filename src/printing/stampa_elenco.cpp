// The rows and columns of the printed lists.
#include "printing/stampa_elenco.h"

#include "platform/db/database.h"
#include "platform/formats.h"
#include "platform/vbstring.h"

#include <initializer_list>

namespace vel::elenco {

namespace {

// Reads the columns of one query by position, found once by name.
class Campi {
public:
    Campi(const db::Recordset &rs, std::initializer_list<const char *> nomi)
    {
        for (const char *nome : nomi) {
            int trovato = -1;
            for (int i = 0; i < rs.fieldCount(); ++i) {
                if (vb::UCase(rs.fieldName(i)) == vb::UCase(nome)) {
                    trovato = i;
                    break;
                }
            }
            if (trovato < 0)
                throw db::DbError(std::string("Colonna mancante nell'archivio: ") + nome + ".");
            indici_.push_back(trovato);
        }
    }
    // The value of the n-th name as text; "" when missing.
    std::string testo(const db::Recordset &rs, std::size_t n) const { return rs.field(indici_[n]).toText(); }
    db::Value valore(const db::Recordset &rs, std::size_t n) const { return rs.field(indici_[n]); }

private:
    std::vector<int> indici_;
};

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
    for (std::size_t k = 0; k < s.righe(); ++k) {
        std::vector<std::string> c(celle);
        if (k < s.venditori.size())
            c[colVenditore] = s.venditori[k];
        if (k < s.compratori.size())
            c[colCompratore] = s.compratori[k];
        e.righe.push_back(riga(std::move(c), punti, corsivo, true));
    }
}

void listaOperazioni(Elenco &e, db::Connection &c, const std::string &agenzia)
{
    db::Recordset rs = c.open(e.sql, {agenzia});
    const Campi f(rs, {"OPNUM", "OPDATAV", "OPDES", "OPCDV1D", "OPCDC1D", "OPAUIDATAV", "OPCDV", "OPCDC"});
    Clienti clienti(c, agenzia);
    for (; !rs.eof(); rs.moveNext()) {
        std::vector<std::string> celle;
        for (std::size_t i = 0; i < 6; ++i)
            celle.push_back(f.testo(rs, i));
        // A row without its date is drawn like the party rows.
        const bool senzaData = vb::Trim(celle[1]).empty();
        e.righe.push_back(riga(std::move(celle), senzaData ? 8 : 9, senzaData));
        const Soggetti s = SoggettiOperazione(clienti, f.testo(rs, 6), f.testo(rs, 7));
        aggiungiParti(e, s, 6, 3, 4, 8, true);
    }
}

// Joins the texts; a missing one counts as empty.
std::string unisci(std::initializer_list<std::string> parti)
{
    std::string s;
    for (const std::string &p : parti)
        s += p;
    return s;
}

void listaAnagrafiche(Elenco &e, db::Connection &c, const std::string &agenzia)
{
    db::Recordset rs = c.open(e.sql, {agenzia});
    const Campi f(rs, {"ACOD", "ATP", "ARAG", "ACF", "ARINDI", "ARCAP", "ARLOCA", "ARPR", "ADOCTP", "ADOCNUM",
                       "ACDFIRD", "ACDTIT1D", "ACDTIT2D", "ACDTIT3D"});
    for (; !rs.eof(); rs.moveNext()) {
        auto t = [&](std::size_t n) { return f.testo(rs, n); };
        e.righe.push_back(riga({t(0), t(1), t(2), t(3),
                                unisci({t(4), " ", t(5), " ", t(6), " (", t(7), ")"}),
                                unisci({t(8), " ", t(9)}), t(10),
                                unisci({t(11), " ", t(12), " ", t(13)})},
                               8));
    }
}

void listaAUI(Elenco &e, db::Connection &c, const std::string &agenzia)
{
    db::Recordset rs = c.open(e.sql, {agenzia});
    const Campi f(rs, {"RNUM", "RDTV", "RDTIV", "RCAU", "RIMP", "RCDV1D", "RCDC1D", "RTMP", "RCSD", "RCDV", "RCDC"});
    Clienti clienti(c, agenzia);
    for (; !rs.eof(); rs.moveNext()) {
        auto t = [&](std::size_t n) { return f.testo(rs, n); };
        const db::Value importo = f.valore(rs, 4);
        e.righe.push_back(riga({t(0), t(1), t(2), t(3),
                                importo.isNull() ? std::string() : fmt::numeroItaliano(importo.toDouble()),
                                t(5), t(6), t(7), t(8)},
                               8));
        const Soggetti s = SoggettiOperazione(clienti, t(9), t(10));
        // A party row has no cell under "Stato".
        aggiungiParti(e, s, 8, 5, 6, 8, false);
    }
}

} // namespace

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

Elenco intestazione(Archivio archivio, const std::string &ragAgenzia)
{
    Elenco e;
    e.archivio = archivio;
    switch (archivio) {
    case Archivio::Operazioni:
        e.titolo = "STAMPA ELENCO OPERAZIONI Agenzia " + ragAgenzia;
        e.sql = "SELECT * FROM OPERAZIONI WHERE OCOD = ? AND OPANN <> '1' ORDER BY COALESCE(OPNUM, '') DESC, OPROG DESC";
        e.colonne = {{"Numero", 30, false, true}, {"Data", 30, false, true}, {"Descrizione", 100},
                     {"Venditore", 50}, {"Compratore", 50}, {"AUI Data Reg.", 30, false, true}};
        break;
    case Archivio::Anagrafiche:
        e.titolo = "STAMPA ELENCO ANAGRAFICHE Agenzia " + ragAgenzia;
        e.sql = "SELECT * FROM ANAGRAFE WHERE OCOD = ? ORDER BY COALESCE(ARAG, ''), APROG";
        e.colonne = {{"Codice", 10, false, true},         {"Tipo", 8, false, true}, {"Nome Anagrafica", 50},
                     {"Codice Fiscale", 25, false, true}, {"Località", 60},          {"Documento", 20},
                     {"Firmatario", 20},                  {"Titolari Effettivi", 20}};
        e.orizzontale = true;
        break;
    case Archivio::Registro:
        e.titolo = "STAMPA REGISTRAZIONI AUI  Agenzia " + ragAgenzia;
        e.sql = "SELECT * FROM REGAUI WHERE OCOD = ? AND RCS IN ('0', '1') ORDER BY COALESCE(OPNUM, '') DESC, RPROG DESC";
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

Elenco carica(db::Connection &c, const std::string &codAgenzia, const std::string &ragAgenzia, Archivio archivio)
{
    Elenco e = intestazione(archivio, ragAgenzia);
    riempi(e, c, codAgenzia);
    return e;
}

void Clienti::carica()
{
    db::Recordset rs = c_.open("SELECT ACOD, ARAG, ACDFIRD, ACDTIT1D, ACDTIT2D, ACDTIT3D FROM ANAGRAFE "
                               "WHERE OCOD = ? ORDER BY APROG",
                               {agenzia_});
    for (; !rs.eof(); rs.moveNext()) {
        auto t = [&](int n) { return vb::Trim(rs.field(n).toText()); };
        perCodice_.emplace(rs.field(0).toText(), Cliente{t(1), t(2), t(3), t(4), t(5)});
    }
    caricati_ = true;
}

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
        if (!caricati_)
            carica();
        const auto it = perCodice_.find(codice);
        if (it == perCodice_.end() || it->second.rag.empty())
            continue;
        const Cliente &k = it->second;
        r.push_back(k.rag);
        if (!k.fir.empty())
            r.push_back("(F) " + k.fir);
        for (const std::string *t : {&k.tit1, &k.tit2, &k.tit3})
            if (!t->empty())
                r.push_back("(T) " + *t);
    }
    return r;
}

Soggetti SoggettiOperazione(Clienti &clienti, const std::string &venditori, const std::string &compratori)
{
    Soggetti s;
    s.compratori = clienti.righe(compratori);
    s.venditori = clienti.righe(venditori);
    return s;
}

} // namespace vel::elenco

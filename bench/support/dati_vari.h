#pragma once
// Varied rows for the benchmarks, as an agency's archive holds them: every
// customer, operation and register row differs from the others, so that no
// cache of texts, widths or glyphs makes the program look faster than it is.
//
//  - customers: people and, one in five, companies ("PNF") with a signatory
//    and two beneficial owners taken among the people; names with
//    apostrophes and accents, tax codes, addresses, towns, documents;
//  - operations: dates spread over fourteen years, numbered by day as the
//    program numbers them; descriptions of sales and leases; one to three
//    sellers and none to two buyers; nature, purpose, risk answers; one in
//    thirty annulled, three in five registered;
//  - register rows: one per operation, with its number, and more on later
//    days when the rows outnumber the operations; dates, causals,
//    amounts and cash parts, payment means, parties; one in ten annulled or
//    replaced by a rectification (its substitute then follows).
//
// The search texts (RICOPE, RICAUI) are the program's own
// (common/ricerca.h). The same seed gives the same rows.
#include "common/ricerca.h"
#include "platform/db/database.h"

#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace velbench::vari {

inline const std::vector<std::string> &cognomi()
{
    static const std::vector<std::string> v = {
        "D'ANGELO", "DELL'ORTO", "NICOLÒ", "FORTÉ", "DE' MEDICI", "SANTAMARÌA", "PERÙ", "ROSSI", "BIANCHI",
        "ESPOSITO", "D'AMICO", "LO CASCIO", "MONTAGNÈ", "DELL'ACQUA", "GALLÒ", "FERRARI", "COLOMBO", "RICCI",
        "MARINO", "GRECO", "BRUNO", "GALLO", "CONTI", "DE LUCA", "MANCINI", "COSTA", "GIORDANO", "RIZZO",
        "LOMBARDI", "MORETTI", "BARBIERI", "FONTANA", "SANTORO", "MARIANI", "RINALDI", "CARUSO", "FERRARA",
        "D'ALESSANDRO", "SALVÀ", "CANTÙ"};
    return v;
}

inline const std::vector<std::string> &nomi()
{
    static const std::vector<std::string> v = {
        "MARIO", "ANNA", "LUCA", "GIULIA", "NICOLÒ", "JOSÉ", "CHIARA", "ANDREA", "FRANCESCA", "MATTIA",
        "SARA", "PAOLO", "ELENA", "GIOVANNI", "MARTA", "DAVIDE", "ILARIA", "STEFANO", "VALENTINA", "ZOÈ",
        "SIMONE", "LAURA", "FEDERICO", "GIORGIA", "RICCARDO", "NOÈ", "BEATRICE", "TOMMASO", "ALESSIA", "PIETRO"};
    return v;
}

inline const std::vector<std::string> &societa()
{
    static const std::vector<std::string> v = {
        "IMMOBILIARE", "COSTRUZIONI", "GESTIONI", "SVILUPPO EDILIZIO", "PATRIMONIALE", "INVESTIMENTI",
        "L'ABITARE", "CASA & TERRITORIO", "DELL'ADRIATICO", "FIDUCIARIA"};
    return v;
}

inline const std::vector<std::string> &causali()
{
    static const std::vector<std::string> v = {
        "Contratto DEFINITIVO di compravendita", "Contratto PRELIMINARE di compravendita",
        "Locazione ad uso abitativo", "Locazione commerciale", "Caparra confirmatoria", "Acconto prezzo",
        "Provvigione dell'agenzia", "Saldo prezzo all'atto", "Cessione d'azienda", "Permuta di immobili"};
    return v;
}

inline const std::vector<std::string> &mezzi()
{
    static const std::vector<std::string> v = {"BONIFICO", "ASSEGNO CIRCOLARE", "ASSEGNO BANCARIO",
                                               "CONTANTI", "CARTA DI CREDITO", "BONIFICO ESTERO"};
    return v;
}

// Towns with their postal code and province.
struct Comune {
    const char *nome, *cap, *provincia;
};
inline const std::vector<Comune> &comuni()
{
    static const std::vector<Comune> v = {
        {"MILANO", "20121", "MI"},        {"ROMA", "00184", "RM"},         {"NAPOLI", "80132", "NA"},
        {"TORINO", "10121", "TO"},        {"FORLI'", "47121", "FC"},       {"SANT'AGATA DE' GOTI", "82019", "BN"},
        {"CANTÙ", "22063", "CO"},         {"SAN DONÀ DI PIAVE", "30027", "VE"}, {"L'AQUILA", "67100", "AQ"},
        {"REGGIO NELL'EMILIA", "42121", "RE"}, {"PALERMO", "90133", "PA"}, {"BOLZANO", "39100", "BZ"}};
    return v;
}

inline const std::vector<std::string> &vie()
{
    static const std::vector<std::string> v = {
        "VIA DELL'INDIPENDENZA", "CORSO VITTORIO EMANUELE II", "PIAZZA SANT'AMBROGIO", "VIA GIOSUÈ CARDUCCI",
        "VIALE DEI MILLE", "VIA NICOLÒ TOMMASEO", "LARGO DELL'ARSENALE", "VIA SAN FRANCESCO D'ASSISI",
        "VIA ROMA", "STRADA DELLE CAVE", "VIA D'ANNUNZIO", "BORGO SANTA CROCE"};
    return v;
}

inline const std::vector<std::string> &immobili()
{
    static const std::vector<std::string> v = {
        "APPARTAMENTO", "VILLA", "VILLETTA A SCHIERA", "NEGOZIO", "UFFICIO", "CAPANNONE", "BOX AUTO",
        "TERRENO EDIFICABILE", "ATTICO", "RUSTICO", "LOCALE COMMERCIALE", "MONOLOCALE"};
    return v;
}

template <class T> const T &uno(std::mt19937 &g, const std::vector<T> &v) { return v[g() % v.size()]; }

inline int tra(std::mt19937 &g, int da, int a) { return da + static_cast<int>(g() % static_cast<unsigned>(a - da + 1)); }

inline const char *Lettere = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

inline std::string codiceFiscale(std::mt19937 &g)
{
    std::string s;
    for (int i = 0; i < 6; ++i)
        s += Lettere[g() % 26];
    char b[40];
    std::snprintf(b, sizeof b, "%02d%c%02d%c%03d", static_cast<int>(g() % 100), Lettere[g() % 26],
                  1 + static_cast<int>(g() % 71), Lettere[g() % 26], static_cast<int>(g() % 1000));
    return s + b + Lettere[g() % 26];
}

inline std::string partitaIva(std::mt19937 &g)
{
    std::string s;
    for (int i = 0; i < 11; ++i)
        s += static_cast<char>('0' + g() % 10);
    return s;
}

inline std::string persona(std::mt19937 &g, int n)
{
    return uno(g, cognomi()) + " " + uno(g, nomi()) + " " + std::to_string(n);
}

// A calendar day; its texts as shown ("dd/mm/yyyy") and as stored ("yyyymmdd").
struct Giorno {
    int anno, mese, giorno;
    std::string mostrata() const
    {
        char b[40];
        std::snprintf(b, sizeof b, "%02d/%02d/%04d", giorno, mese, anno);
        return b;
    }
    std::string salvata() const
    {
        char b[40];
        std::snprintf(b, sizeof b, "%04d%02d%02d", anno, mese, giorno);
        return b;
    }
    // Day of the year with February always 28 days, as the day numbers count it.
    int delAnno() const
    {
        static const int prima[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
        return prima[mese - 1] + giorno;
    }
    // The day `n` days later (29 February skipped, as the day numbers have none).
    Giorno dopo(int n) const
    {
        static const int giorni[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        Giorno d = *this;
        for (int i = 0; i < n; ++i) {
            if (++d.giorno > giorni[d.mese - 1]) {
                d.giorno = 1;
                if (++d.mese > 12) {
                    d.mese = 1;
                    ++d.anno;
                }
            }
        }
        return d;
    }
};

inline std::string numeroDelGiorno(const Giorno &d, int n)
{
    char b[40];
    std::snprintf(b, sizeof b, "%02d%03d%02d", d.anno % 100, d.delAnno(), n);
    return b;
}

struct Cliente {
    std::string codice;
    vel::NomiCliente nomi;   // name, signatory, owners
};

// The agency's customers, by code, for the parties and the search texts.
class Clienti {
public:
    const Cliente &at(std::size_t i) const { return elenco_[i]; }
    std::size_t size() const { return elenco_.size(); }
    const Cliente &qualunque(std::mt19937 &g) const { return elenco_[g() % elenco_.size()]; }
    void aggiungi(Cliente c)
    {
        perCodice_[c.codice] = elenco_.size();
        elenco_.push_back(std::move(c));
    }
    vel::TrovaCliente trova() const
    {
        return [this](const std::string &acod) -> std::optional<vel::NomiCliente> {
            const auto it = perCodice_.find(acod);
            if (it == perCodice_.end())
                return std::nullopt;
            return elenco_[it->second].nomi;
        };
    }

private:
    std::vector<Cliente> elenco_;
    std::map<std::string, std::size_t> perCodice_;
};

// `quanti` customers of the agency, codes "000001" on, keys 1 on; one in
// five a company whose signatory and two owners are people listed before.
inline Clienti inserisciClienti(vel::db::Connection &c, const std::string &agenzia, int quanti, std::mt19937 &g)
{
    Clienti k;
    std::vector<std::size_t> persone;
    for (int i = 1; i <= quanti; ++i) {
        char codice[16];
        std::snprintf(codice, sizeof codice, "%06d", i);
        const bool ditta = i % 5 == 0 && persone.size() >= 3;
        Cliente cl;
        cl.codice = codice;
        std::string firmatario, titolare1, titolare2;
        if (ditta) {
            cl.nomi.Rag = uno(g, societa()) + " " + uno(g, cognomi()) + " " + std::to_string(i) + " S.R.L.";
            const Cliente &f = k.at(persone[g() % persone.size()]), &t1 = k.at(persone[g() % persone.size()]),
                          &t2 = k.at(persone[g() % persone.size()]);
            cl.nomi.FirDes = f.nomi.Rag;
            cl.nomi.Tit1Des = t1.nomi.Rag;
            cl.nomi.Tit2Des = t2.nomi.Rag;
            firmatario = f.codice;
            titolare1 = t1.codice;
            titolare2 = t2.codice;
        } else {
            cl.nomi.Rag = persona(g, i);
            persone.push_back(k.size());
        }
        const Comune &residenza = uno(g, comuni()), &nascita = uno(g, comuni());
        const Giorno natoIl{1940 + tra(g, 0, 60), tra(g, 1, 12), tra(g, 1, 28)};
        const Giorno rilascio{2014 + tra(g, 0, 9), tra(g, 1, 12), tra(g, 1, 28)};
        const Giorno scadenza{rilascio.anno + 10, rilascio.mese, rilascio.giorno};
        char documento[32];
        std::snprintf(documento, sizeof documento, "%c%c%07d", Lettere[g() % 26], Lettere[g() % 26],
                      static_cast<int>(g() % 10000000));
        const auto vuotoONulla = [](const std::string &s) { return s.empty() ? vel::db::Value() : vel::db::Value(s); };
        c.execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ATP, ACF, ARAG, ASTATOE, ARLOCA, ARPR, ARINDI, ARCAP, "
                  "ANASDT, ANASLOCA, ASEX, ADOCTP, ADOCNUM, ADOCAUT, ADOCDT, ADOCDTSC, AATT, APEP, ACDFIR, ACDFIRD, "
                  "ACDTIT1, ACDTIT2, ACDTIT1D, ACDTIT2D, ARA01, ARA02, ARA03, ARA04, ARA05) VALUES (?, ?, ?, ?, ?, ?, "
                  "'086', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {agenzia, i, cl.codice, ditta ? "PNF" : "PF", ditta ? partitaIva(g) : codiceFiscale(g), cl.nomi.Rag,
                   residenza.nome, residenza.provincia,
                   uno(g, vie()) + " " + std::to_string(tra(g, 1, 250)) + (g() % 4 == 0 ? "/B" : ""), residenza.cap,
                   ditta ? std::string() : natoIl.mostrata(), ditta ? std::string() : nascita.nome,
                   ditta ? "" : (g() % 2 ? "M" : "F"), ditta ? "" : (g() % 3 ? "CARTA D'IDENTITÀ" : "PASSAPORTO"),
                   ditta ? std::string() : std::string(documento),
                   ditta ? std::string() : "COMUNE DI " + std::string(nascita.nome),
                   ditta ? std::string() : rilascio.mostrata(), ditta ? std::string() : scadenza.mostrata(),
                   ditta ? "COMPRAVENDITA IMMOBILI" : "IMPIEGATO", vuotoONulla(firmatario),
                   vuotoONulla(cl.nomi.FirDes), vuotoONulla(titolare1), vuotoONulla(titolare2),
                   vuotoONulla(cl.nomi.Tit1Des), vuotoONulla(cl.nomi.Tit2Des), std::to_string(tra(g, 0, 3)),
                   std::to_string(tra(g, 0, 3)), std::to_string(tra(g, 0, 3)), std::to_string(tra(g, 0, 3)),
                   std::to_string(tra(g, 0, 3))});
        k.aggiungi(std::move(cl));
    }
    return k;
}

// The parties of one side: the list "|code|code" and the first one's name.
struct Parti {
    std::string lista, primo;
};

inline Parti parti(std::mt19937 &g, const Clienti &k, int quante)
{
    Parti p;
    for (int i = 0; i < quante; ++i) {
        const Cliente &c = k.qualunque(g);
        p.lista += "|" + c.codice;
        if (i == 0)
            p.primo = c.nomi.Rag;
    }
    return p;
}

// An operation as the register rows of the benchmarks take it up.
struct OperazioneVaria {
    std::string numero;
    Giorno data;
    bool locazione = false;
    Parti venditori, compratori;
};

// `quante` operations of the agency, keys 1 on, oldest first: each day of
// business has one to twelve, numbered within the day.
inline std::vector<OperazioneVaria> inserisciOperazioni(vel::db::Connection &c, const std::string &agenzia,
                                                         int quante, const Clienti &k, std::mt19937 &g)
{
    std::vector<OperazioneVaria> fatte;
    fatte.reserve(static_cast<std::size_t>(quante));
    Giorno giorno{2010, 1, 4};
    int delGiorno = 0, oggi = tra(g, 1, 12);
    const vel::TrovaCliente trova = k.trova();
    for (int i = 1; i <= quante; ++i) {
        if (++delGiorno > oggi) {
            giorno = giorno.dopo(tra(g, 1, 2));
            delGiorno = 1;
            oggi = tra(g, 1, 12);
        }
        OperazioneVaria op;
        op.data = giorno;
        op.numero = numeroDelGiorno(giorno, delGiorno);
        op.locazione = g() % 4 == 0;
        const int r = tra(g, 1, 100);
        op.venditori = parti(g, k, r <= 70 ? 1 : r <= 92 ? 2 : 3);
        const int s = tra(g, 1, 100);
        op.compratori = parti(g, k, s <= 10 ? 0 : s <= 80 ? 1 : 2);
        const Comune &dove = uno(g, comuni());
        const std::string descrizione = std::string(op.locazione ? "LOCAZIONE " : "VENDITA ") + uno(g, immobili()) +
                                        " " + uno(g, vie()) + " " + std::to_string(tra(g, 1, 250)) + " - " +
                                        dove.nome;
        const bool annullata = g() % 30 == 0;
        const bool registrata = !annullata && g() % 5 < 3;
        const Giorno registrazione = giorno.dopo(tra(g, 0, 20));
        std::string rischi;
        for (int b = 0; b < 8; ++b)
            rischi += "|" + std::to_string(tra(g, 0, 3));
        const std::string natura = g() % 2 ? "Incarico" : "Mandato";
        const std::string scopo = g() % 3 ? "Esigenze di famiglia" : "Esigenze aziendali";
        vel::CampiOperazione campi{op.numero, giorno.salvata(), natura, scopo, descrizione, op.venditori.lista,
                                   op.compratori.lista};
        c.execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPDATA, OPNUM, OPNATURA, OPSCOPO, OPDES, OPRB, OPCOL, OPANN, "
                  "OPCDV, OPCDV1D, OPCDC, OPCDC1D, OPAUI, OPAUIDATA, OPDATAV, OPAUIDATAV, RICOPE, OPLOCAZ) VALUES "
                  "(?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {agenzia, i, giorno.salvata(), op.numero, natura, scopo, descrizione, rischi,
                   annullata ? "1" : "0", op.venditori.lista, op.venditori.primo, op.compratori.lista,
                   op.compratori.primo, registrata ? "1" : "0", registrata ? registrazione.salvata() : "",
                   giorno.mostrata(), registrata ? registrazione.mostrata() : "",
                   vel::TestoRicercaOperazione(campi, trova), op.locazione ? "1" : "0"});
        if (!annullata)
            fatte.push_back(std::move(op));
    }
    return fatte;
}

// `quante` register rows of the agency, keys 1 on, each registering one of
// the operations in turn (again from the first when they run out, on a
// later day); one in ten annulled, or replaced by a rectification and
// followed by its substitute. Returns the rows written.
inline int inserisciRegistrazioni(vel::db::Connection &c, const std::string &agenzia, int quante,
                                  const std::vector<OperazioneVaria> &operazioni, const Clienti &k,
                                  std::mt19937 &g)
{
    const vel::TrovaCliente trova = k.trova();
    std::set<std::string> numeri;
    int rprog = 0;
    for (std::size_t i = 0; rprog < quante; ++i) {
        const OperazioneVaria &op = operazioni[i % operazioni.size()];
        const int giro = static_cast<int>(i / operazioni.size());
        const Giorno registrata = op.data.dopo(tra(g, 0, 20) + 40 * giro);
        // The operation's own number; a later round numbers on its own
        // day, past the operations' counters.
        std::string rnum = op.numero;
        for (int n = 20; giro > 0 && (rnum == op.numero || numeri.count(rnum)); ++n)
            rnum = numeroDelGiorno(registrata, n);
        numeri.insert(rnum);
        std::string causale = std::to_string(8200 + g() % 90) + " " +
                              (op.locazione ? std::string(g() % 2 ? "Locazione ad uso abitativo" : "Locazione commerciale")
                                            : uno(g, causali())) +
                              " rep. " + std::to_string(g() % 100000);
        const double importo = static_cast<double>(tra(g, 50000, 200000000)) / 100.0;
        const double contanti = g() % 8 == 0 ? static_cast<double>(tra(g, 100, 299900)) / 100.0 : 0.0;
        const std::string mezzo = uno(g, mezzi()) + " n. " + std::to_string(g() % 10000000);
        const std::string pratica = "PR/" + std::to_string(registrata.anno) + "/" + std::to_string(tra(g, 1, 9999));
        const std::string nota = g() % 3 == 0 ? "Saldo all'atto notarile, " + std::string(uno(g, comuni()).nome) : "";
        const int stato = tra(g, 1, 20);   // 1: annulled, 2: rectified; else never changed
        const auto scrivi = [&](const std::string &rcs, const std::string &rcsd, const std::string &rcsdt,
                                double imp) {
            vel::CampiRegistrazione campi{rnum, registrata.salvata(), causale, imp, mezzo, pratica,
                                          op.venditori.lista, op.compratori.lista};
            c.execute("INSERT INTO REGAUI (OCOD, RPROG, RNUM, RDT, RDTI, RDIV, RTIPOD, RCAU, RIMP, RIMPC, RTMP, RNOTE, "
                      "RPRA, RCS, RCSD, RCSDT, RCDV, RCDC, RCDV1D, RCDC1D, RDEFI, RERR, OPNUM, RDTV, RDTIV, RICAUI) "
                      "VALUES (?, ?, ?, ?, ?, '242', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', '', ?, ?, ?, ?)",
                      {agenzia, ++rprog, rnum, registrata.salvata(), op.data.salvata(),
                       g() % 10 ? "0=Normale" : "1=Frazionata", causale, imp, contanti, mezzo, nota, pratica, rcs,
                       rcsd, rcsdt, op.venditori.lista, op.compratori.lista, op.venditori.primo, op.compratori.primo,
                       op.numero, registrata.mostrata(), op.data.mostrata(), vel::TestoRicercaAUI(campi, trova)});
        };
        const Giorno cambio = registrata.dopo(tra(g, 1, 60));
        if (stato == 1) {
            scrivi("2", "Annullata", cambio.salvata(), importo);
        } else if (stato == 2 && rprog + 1 < quante) {
            scrivi("3", "Sostituita per rettifica", cambio.salvata(), importo);
            scrivi("1", "Sostitutiva", cambio.salvata(), importo + 1000);
        } else {
            scrivi("0", "Mai modificata", "", importo);
        }
    }
    return rprog;
}

} // namespace velbench::vari

// The register window on agencies with 1,000, 8,000 and 32,767 register
// rows: opening it (query, list fill, detail of the selected row, shown and
// painted) and a search on RICAUI. The rows are as varied as an agency's
// (support/dati_vari.h): the registrations of varied operations, with their
// dates, causals, amounts, payment means and parties; one in ten annulled
// or rectified.
//
// Opening it also on registers of another shape, as an agency that never
// rectified and names its parties by code only holds them: 3,707 and
// 29,660 registrations all in state "0", the party names beside the codes
// empty, among customers named "CLIENTE NUMERO n & C.".
#include "common/dichiarazioni.h"
#include "common/ricerca.h"
#include "mainwindow/f0.h"
#include "operations/f4aui.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "support/archivio_bench.h"
#include "support/dati_vari.h"

#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <utility>

namespace {

std::string gRicerca;

// The main window as the archive windows read it: only the search text.
struct Principale : vel::FinestraPrincipale {
    std::string testoRicerca() const override { return gRicerca; }
    void ComandoScelto(QAction *) override {}
    void passaAdArchivio(const std::string &) override {}
    void ArchivioCambiato() override {}
};

struct Archivio : velbench::DatabaseBench {
    Archivio() : DatabaseBench("register")
    {
        namespace V = velbench::vari;
        auto &d = vel::dich();
        d.CodAgenzia = "AG1";
        d.RagAgenzia = "AGENZIA UNO";
        d.DataOggi = "18/03/2021";
        d.GiorniMese = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        auto &c = db();
        std::mt19937 g(20210318);
        for (const auto &[agenzia, quante] : {std::pair<const char *, int>{"R1", 1000}, {"R2", 8000}, {"AG1", 32767}}) {
            vel::db::Transaction t(c);
            c.execute("INSERT INTO AGENZIE (OCOD, ORAG) VALUES (?, 'AGENZIA')", {agenzia});
            const V::Clienti clienti = V::inserisciClienti(c, agenzia, std::max(300, quante / 4), g);
            const auto operazioni = V::inserisciOperazioni(c, agenzia, quante, clienti, g);
            V::inserisciRegistrazioni(c, agenzia, quante, operazioni, clienti, g);
            t.commit();
        }
    }
    Principale principale;
};

Archivio &archivio()
{
    static Archivio a;
    return a;
}

constexpr int kUniformePiccolo = 3707;
constexpr int kUniformeGrande = 29660;

// The agencies "U1" (3,707 registrations) and "U2" (29,660) of the uniform
// shape, added to the archive the first time a case needs them (after the
// cases on varied rows, which so run on the archive they always had).
// Every registration is in state "0" ("Mai modificata") and names its one
// to three sellers and none to two buyers by code only; dates, numbers,
// causals and amounts still differ from row to row.
void registroUniforme()
{
    static const bool fatto = [] {
        namespace V = velbench::vari;
        auto &c = archivio().db();
        std::mt19937 g(20210319);
        for (const auto &[agenzia, quante] :
             {std::pair<const char *, int>{"U1", kUniformePiccolo}, {"U2", kUniformeGrande}}) {
            vel::db::Transaction t(c);
            c.execute("INSERT INTO AGENZIE (OCOD, ORAG) VALUES (?, 'AGENZIA')", {agenzia});
            const int clienti = std::max(300, quante / 4);
            for (int i = 1; i <= clienti; ++i) {
                char codice[16];
                std::snprintf(codice, sizeof codice, "%06d", i);
                c.execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ATP, ACF, ARAG, ASTATOE, ARLOCA) "
                          "VALUES (?, ?, ?, 'PNF', ?, ?, '086', 'MILANO')",
                          {agenzia, i, std::string(codice), V::partitaIva(g),
                           "CLIENTE NUMERO " + std::to_string(i) + " & C."});
            }
            const auto codice = [&] {
                char b[16];
                std::snprintf(b, sizeof b, "|%06d", V::tra(g, 1, clienti));
                return std::string(b);
            };
            V::Giorno giorno{2010, 1, 4};
            int delGiorno = 0, oggi = V::tra(g, 1, 12);
            for (int r = 1; r <= quante; ++r) {
                if (++delGiorno > oggi) {
                    giorno = giorno.dopo(V::tra(g, 1, 2));
                    delGiorno = 1;
                    oggi = V::tra(g, 1, 12);
                }
                const std::string rnum = V::numeroDelGiorno(giorno, delGiorno);
                const V::Giorno operazione = giorno.dopo(0);
                const V::Giorno registrata = giorno.dopo(V::tra(g, 0, 20));
                std::string venditori, compratori;
                for (int k = V::tra(g, 1, 3); k > 0; --k)
                    venditori += codice();
                for (int k = V::tra(g, 0, 2); k > 0; --k)
                    compratori += codice();
                const std::string causale = std::to_string(8200 + g() % 90) + " " + V::uno(g, V::causali()) +
                                            " rep. " + std::to_string(g() % 100000);
                const double importo = static_cast<double>(V::tra(g, 50000, 200000000)) / 100.0;
                const std::string mezzo = V::uno(g, V::mezzi()) + " n. " + std::to_string(g() % 10000000);
                const std::string pratica =
                    "PR/" + std::to_string(registrata.anno) + "/" + std::to_string(V::tra(g, 1, 9999));
                const vel::CampiRegistrazione campi{rnum,  registrata.salvata(), causale,   importo,
                                                    mezzo, pratica,              venditori, compratori};
                c.execute("INSERT INTO REGAUI (OCOD, RPROG, RNUM, RDT, RDTI, RDIV, RTIPOD, RCAU, RIMP, RIMPC, RTMP, "
                          "RNOTE, RPRA, RCS, RCSD, RCSDT, RCDV, RCDC, RCDV1D, RCDC1D, RDEFI, RERR, OPNUM, RDTV, RDTIV, "
                          "RICAUI) VALUES (?, ?, ?, ?, ?, '242', '0=Normale', ?, ?, 0, ?, '', ?, '0', "
                          "'Mai modificata', '', ?, ?, '', '', '', '', ?, ?, ?, ?)",
                          {agenzia, r, rnum, registrata.salvata(), operazione.salvata(), causale, importo, mezzo,
                           pratica, venditori, compratori, rnum, registrata.mostrata(), operazione.mostrata(),
                           vel::TestoRicercaAUI(campi, [](const std::string &) { return std::nullopt; })});
            }
            t.commit();
        }
        return true;
    }();
    (void)fatto;
}

void BM_ApriRegistro(benchmark::State &state)
{
    archivio();
    gRicerca = vel::F0::TestoCerca.toStdString();
    vel::dich().CodAgenzia = state.range(0) == 1000 ? "R1" : state.range(0) == 8000 ? "R2" : "AG1";
    velbench::apriFinestra(
        state, [] { return std::make_unique<vel::F4AUI>(); },
        [](QWidget &w) { return static_cast<vel::F4AUI &>(w).IGR->topLevelItemCount(); },
        [] {
            // The eight columns shown of the rows listed (cancelled ones are not).
            return velbench::Interrogazione{"SELECT RNUM, RDT, RDTI, RCDV1D, RCDC1D, RIMP, RCAU, RCSD FROM REGAUI "
                                            "WHERE RCS IN ('0', '1') AND OCOD = ? ORDER BY RNUM DESC, RPROG",
                                            {vel::dich().CodAgenzia}};
        });
    vel::dich().CodAgenzia = "AG1";
}
BENCHMARK(BM_ApriRegistro)->Arg(1000)->Arg(8000)->Arg(32767)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CercaRegistro(benchmark::State &state)
{
    archivio();
    gRicerca = vel::F0::TestoCerca.toStdString();
    vel::F4AUI f;
    long righe = 0;
    for (auto _ : state) {
        gRicerca = "ROSSI";
        f.Lista();
        righe = f.IGR->topLevelItemCount();
    }
    state.counters["righe"] = static_cast<double>(righe);
}
BENCHMARK(BM_CercaRegistro)->Unit(benchmark::kMillisecond);

void BM_ApriRegistroUniforme(benchmark::State &state)
{
    archivio();
    registroUniforme();
    gRicerca = vel::F0::TestoCerca.toStdString();
    vel::dich().CodAgenzia = state.range(0) == kUniformePiccolo ? "U1" : "U2";
    velbench::apriFinestra(
        state, [] { return std::make_unique<vel::F4AUI>(); },
        [](QWidget &w) { return static_cast<vel::F4AUI &>(w).IGR->topLevelItemCount(); },
        [] {
            return velbench::Interrogazione{"SELECT RNUM, RDT, RDTI, RCDV1D, RCDC1D, RIMP, RCAU, RCSD FROM REGAUI "
                                            "WHERE RCS IN ('0', '1') AND OCOD = ? ORDER BY RNUM DESC, RPROG",
                                            {vel::dich().CodAgenzia}};
        });
    vel::dich().CodAgenzia = "AG1";
}
BENCHMARK(BM_ApriRegistroUniforme)
    ->Arg(kUniformePiccolo)
    ->Arg(kUniformeGrande)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    vel::ScriptedMessages boxes;
    return velbench::eseguiBenchmark(argc, argv);
}

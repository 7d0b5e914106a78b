// The printed register list of an agency with 32,767 register rows, the
// registrations of varied operations among 9,000 customers (one to three
// sellers and up to two buyers each, a fifth of the customers companies
// with a signatory and two beneficial owners): reading the list, writing it
// to a PDF file (our PDF writer, and Qt's PDF engine for comparison), both
// together, and opening the window that shows it.
//
// The program writes a list's PDF file with our own PDF writer: Qt's PDF
// engine, which a printer and the preview still use, costs several times as
// much per page (BM_StampaElencoRegistroQt against BM_StampaElencoRegistroPdf,
// the same layout). The file is compressed with Flate at its fastest
// quality (MB counts its size).
//
// Every row differs from the others as an agency's rows do
// (support/dati_vari.h): names with apostrophes and accents, tax codes,
// causals, amounts, dates and payment means, so that no cache of widths or
// glyphs makes the print look cheaper than it is.
#include "common/dichiarazioni.h"
#include "platform/db/database.h"
#include "printing/fstampa.h"
#include "printing/impaginatore_elenco.h"
#include "printing/stampa_elenco.h"
#include "support/archivio_bench.h"
#include "support/dati_vari.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

namespace {

constexpr int Registrazioni = 32767;
constexpr int NumeroClienti = 9000;

struct Archivio : velbench::DatabaseBench {
    Archivio() : DatabaseBench("printing-list")
    {
        namespace V = velbench::vari;
        std::mt19937 g(20210318);
        auto &c = db();
        vel::db::Transaction t(c);
        c.execute("INSERT INTO AGENZIE (OCOD, ORAG) VALUES ('AG1', ?)", {"AGENZIA DELL'ÉTOILE & C."});
        const V::Clienti clienti = V::inserisciClienti(c, "AG1", NumeroClienti, g);
        const auto operazioni = V::inserisciOperazioni(c, "AG1", Registrazioni, clienti, g);
        V::inserisciRegistrazioni(c, "AG1", Registrazioni, operazioni, clienti, g);
        t.commit();
        auto &d = vel::dich();
        d.CodAgenzia = "AG1";
        d.RagAgenzia = "AGENZIA DELL'ÉTOILE & C.";
        d.FormAttivo = "F4AUI";
        file = std::filesystem::temp_directory_path() / "vel-bench-elenco.pdf";
    }
    ~Archivio() { std::filesystem::remove(file); }

    std::filesystem::path file;
};

Archivio &archivio()
{
    static Archivio a;
    return a;
}

vel::elenco::Elenco leggi()
{
    auto &d = vel::dich();
    return vel::elenco::carica(*d.Conn, d.CodAgenzia, d.RagAgenzia, vel::elenco::Archivio::Registro);
}

QPageLayout pagina(const vel::elenco::Elenco &e)
{
    return QPageLayout(QPageSize(QPageSize::A4), vel::elenco::orientamentoProposto(e), QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

// The list as the program writes a PDF file: through our own PDF writer.
int stampa(const vel::elenco::Elenco &e, const std::filesystem::path &file)
{
    return vel::elenco::stampaPdf(e, pagina(e), file, "18/03/2021");
}

// The same list painted by Qt on its PDF printer: the road of a printer and
// the preview, here to weigh Qt's PDF engine against ours.
int stampaConQt(const vel::elenco::Elenco &e, const std::filesystem::path &file)
{
    QPrinter stampante(QPrinter::HighResolution);
    stampante.setOutputFormat(QPrinter::PdfFormat);
    stampante.setOutputFileName(QString::fromStdString(file.string()));
    stampante.setPageLayout(pagina(e));
    return vel::elenco::stampa(e, stampante, "18/03/2021");
}

// The time of one page.
benchmark::Counter perPagina(int pagine)
{
    return benchmark::Counter(pagine, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LeggiElencoRegistro(benchmark::State &state)
{
    archivio();
    std::size_t righe = 0;
    for (auto _ : state)
        righe = leggi().righe.size();
    state.counters["righe"] = static_cast<double>(righe);
}
BENCHMARK(BM_LeggiElencoRegistro)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Laying the list out and writing it with our PDF writer.
void BM_StampaElencoRegistroPdf(benchmark::State &state)
{
    auto &a = archivio();
    const auto e = leggi();
    int pagine = 0;
    for (auto _ : state)
        pagine = stampa(e, a.file);
    state.counters["pagine"] = pagine;
    state.counters["righe"] = static_cast<double>(e.righe.size());
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(a.file)) / 1e6;
    state.counters["s/pagina"] = perPagina(pagine);
}
BENCHMARK(BM_StampaElencoRegistroPdf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same layout painted through Qt's PDF engine.
void BM_StampaElencoRegistroQt(benchmark::State &state)
{
    auto &a = archivio();
    const auto e = leggi();
    int pagine = 0;
    for (auto _ : state)
        pagine = stampaConQt(e, a.file);
    state.counters["pagine"] = pagine;
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(a.file)) / 1e6;
    state.counters["s/pagina"] = perPagina(pagine);
}
BENCHMARK(BM_StampaElencoRegistroQt)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// What the user waits for: the list read and written to PDF (target: 2 s).
void BM_LeggiEStampaRegistroPdf(benchmark::State &state)
{
    auto &a = archivio();
    int pagine = 0;
    for (auto _ : state)
        pagine = stampa(leggi(), a.file);
    state.counters["pagine"] = pagine;
}
BENCHMARK(BM_LeggiEStampaRegistroPdf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The window: reading the list and filling its report.
void BM_ApriFinestraRegistro(benchmark::State &state)
{
    archivio();
    int righe = 0;
    for (auto _ : state) {
        vel::FStampa f;
        righe = f.RepC->topLevelItemCount();
    }
    state.counters["righe"] = righe;
}
BENCHMARK(BM_ApriFinestraRegistro)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return velbench::eseguiBenchmark(argc, argv);
}

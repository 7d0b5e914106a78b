// The printed register list of an agency with 32,767 register rows, each
// with a seller and a buyer (65,534 printed rows): reading the list, and
// painting it to a PDF file, and opening the window that shows it.
#include "common/dichiarazioni.h"
#include "platform/db/database.h"
#include "printing/fstampa.h"
#include "printing/impaginatore_elenco.h"
#include "printing/stampa_elenco.h"
#include "support/archivio_bench.h"

#include <QPageSize>
#include <QPrinter>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

struct Archivio : velbench::DatabaseBench {
    Archivio() : DatabaseBench("printing-list")
    {
        auto &c = db();
        c.begin();
        c.execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG) VALUES ('AG1', 1, '000001', 'ROSSI MARIO')");
        c.execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG) VALUES ('AG1', 2, '000002', 'VERDI ANNA')");
        for (int i = 1; i <= 32767; ++i) {
            const std::string rnum = std::to_string(2000000 + i);
            c.execute("INSERT INTO REGAUI (OCOD, RPROG, RNUM, OPNUM, RDTV, RDTIV, RCAU, RIMP, RTMP, RCS, RCSD, RCDV, "
                      "RCDC, RCDV1D, RCDC1D) VALUES ('AG1', ?, ?, ?, '18/03/2021', '10/03/2021', "
                      "'8202 Contratto DEFINITIVO', ?, 'BONIFICO', '0', 'Mai modificata', '|000001', '|000002', "
                      "'ROSSI MARIO', 'VERDI ANNA')",
                      {i, rnum, rnum, 1000.0 + i * 1.25});
        }
        c.commit();
        auto &d = vel::dich();
        d.CodAgenzia = "AG1";
        d.RagAgenzia = "AGENZIA UNO";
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

void BM_LeggiElencoRegistro(benchmark::State &state)
{
    auto &a = archivio();
    std::size_t righe = 0;
    for (auto _ : state) {
        const auto e = vel::elenco::carica(a.db(), "AG1", "AGENZIA UNO", vel::elenco::Archivio::Registro);
        righe = e.righe.size();
    }
    state.counters["righe"] = static_cast<double>(righe);
}
BENCHMARK(BM_LeggiElencoRegistro)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StampaElencoRegistroPdf(benchmark::State &state)
{
    auto &a = archivio();
    const auto e = vel::elenco::carica(a.db(), "AG1", "AGENZIA UNO", vel::elenco::Archivio::Registro);
    int pagine = 0;
    for (auto _ : state) {
        QPrinter stampante(QPrinter::HighResolution);
        stampante.setOutputFormat(QPrinter::PdfFormat);
        stampante.setOutputFileName(QString::fromStdString(a.file.string()));
        stampante.setPageSize(QPageSize(QPageSize::A4));
        pagine = vel::elenco::stampa(e, stampante, "18/03/2021");
    }
    state.counters["pagine"] = pagine;
    state.counters["righe"] = static_cast<double>(e.righe.size());
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(a.file)) / 1e6;
}
BENCHMARK(BM_StampaElencoRegistroPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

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
BENCHMARK(BM_ApriFinestraRegistro)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return velbench::eseguiBenchmark(argc, argv);
}

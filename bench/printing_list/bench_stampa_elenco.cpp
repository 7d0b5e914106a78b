// The printed register list of an agency with 32,767 register rows, each
// with a seller and a buyer chosen among 9,000 customers, a fifth of them
// companies with a signatory and a beneficial owner (about 89,000 printed
// rows): reading the list, writing it to a PDF file (our PDF writer, and
// Qt's PDF engine for comparison), both together, and opening the window
// that shows it.
//
// The program writes a list's PDF file with our own PDF writer: Qt's PDF
// engine, which a printer and the preview still use, costs several times as
// much per page (BM_StampaElencoRegistroQt against BM_StampaElencoRegistroPdf,
// the same layout). The file is compressed with Flate at its fastest
// quality (MB counts its size).
//
// Every row differs from the others as an agency's rows do: names with
// apostrophes and accents, tax codes, causals, amounts, dates and payment
// means, so that no cache of widths or glyphs makes the print look cheaper
// than it is.
#include "common/dichiarazioni.h"
#include "platform/db/database.h"
#include "printing/fstampa.h"
#include "printing/impaginatore_elenco.h"
#include "printing/stampa_elenco.h"
#include "support/archivio_bench.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int Registrazioni = 32767;
constexpr int Clienti = 9000;

const std::vector<std::string> &cognomi()
{
    static const std::vector<std::string> v = {
        "D'ANGELO", "DELL'ORTO", "NICOLÒ", "FORTÉ", "DE' MEDICI", "SANTAMARÌA", "PERÙ", "ROSSI", "BIANCHI",
        "ESPOSITO", "D'AMICO", "LO CASCIO", "MONTAGNÈ", "DELL'ACQUA", "GALLÒ", "FERRARI", "COLOMBO", "RICCI",
        "MARINO", "GRECO", "BRUNO", "GALLO", "CONTI", "DE LUCA", "MANCINI", "COSTA", "GIORDANO", "RIZZO",
        "LOMBARDI", "MORETTI", "BARBIERI", "FONTANA", "SANTORO", "MARIANI", "RINALDI", "CARUSO", "FERRARA",
        "D'ALESSANDRO", "SALVÀ", "CANTÙ"};
    return v;
}

const std::vector<std::string> &nomi()
{
    static const std::vector<std::string> v = {
        "MARIO", "ANNA", "LUCA", "GIULIA", "NICOLÒ", "JOSÉ", "CHIARA", "ANDREA", "FRANCESCA", "MATTIA",
        "SARA", "PAOLO", "ELENA", "GIOVANNI", "MARTA", "DAVIDE", "ILARIA", "STEFANO", "VALENTINA", "ZOÈ",
        "SIMONE", "LAURA", "FEDERICO", "GIORGIA", "RICCARDO", "NOÈ", "BEATRICE", "TOMMASO", "ALESSIA", "PIETRO"};
    return v;
}

const std::vector<std::string> &societa()
{
    static const std::vector<std::string> v = {
        "IMMOBILIARE", "COSTRUZIONI", "GESTIONI", "SVILUPPO EDILIZIO", "PATRIMONIALE", "INVESTIMENTI",
        "L'ABITARE", "CASA & TERRITORIO", "DELL'ADRIATICO", "FIDUCIARIA"};
    return v;
}

const std::vector<std::string> &causali()
{
    static const std::vector<std::string> v = {
        "Contratto DEFINITIVO di compravendita", "Contratto PRELIMINARE di compravendita",
        "Locazione ad uso abitativo", "Locazione commerciale", "Caparra confirmatoria", "Acconto prezzo",
        "Provvigione dell'agenzia", "Saldo prezzo all'atto", "Cessione d'azienda", "Permuta di immobili"};
    return v;
}

const std::vector<std::string> &mezzi()
{
    static const std::vector<std::string> v = {"BONIFICO", "ASSEGNO CIRCOLARE", "ASSEGNO BANCARIO",
                                               "CONTANTI", "CARTA DI CREDITO", "BONIFICO ESTERO"};
    return v;
}

const char *Lettere = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

std::string data(std::mt19937 &g)
{
    char b[16];
    std::snprintf(b, sizeof b, "%02d/%02d/%04d", 1 + static_cast<int>(g() % 28), 1 + static_cast<int>(g() % 12),
                  2010 + static_cast<int>(g() % 14));
    return b;
}

std::string codiceFiscale(std::mt19937 &g)
{
    std::string s;
    for (int i = 0; i < 6; ++i)
        s += Lettere[g() % 26];
    char b[16];
    std::snprintf(b, sizeof b, "%02d%c%02d%c%03d", static_cast<int>(g() % 100), Lettere[g() % 26],
                  1 + static_cast<int>(g() % 71), Lettere[g() % 26], static_cast<int>(g() % 1000));
    return s + b + Lettere[g() % 26];
}

template <class T> const T &uno(std::mt19937 &g, const std::vector<T> &v) { return v[g() % v.size()]; }

std::string persona(std::mt19937 &g, int n)
{
    return uno(g, cognomi()) + " " + uno(g, nomi()) + " " + std::to_string(n);
}

struct Archivio : velbench::DatabaseBench {
    Archivio() : DatabaseBench("printing-list")
    {
        std::mt19937 g(20210318);
        auto &c = db();
        c.begin();
        std::vector<std::string> ragioni(Clienti + 1);
        for (int i = 1; i <= Clienti; ++i) {
            const bool ditta = i % 5 == 0;
            const std::string codice = std::to_string(100000 + i);
            ragioni[i] = ditta ? uno(g, societa()) + " " + uno(g, cognomi()) + " " + std::to_string(i) + " S.R.L."
                               : persona(g, i);
            vel::db::Value firmatario, titolare;
            if (ditta) {
                firmatario = persona(g, i + 50000);
                titolare = persona(g, i + 90000);
            }
            c.execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG, ATP, ACF, ACDFIRD, ACDTIT1D) "
                      "VALUES ('AG1', ?, ?, ?, ?, ?, ?, ?)",
                      {i, codice, ragioni[i], ditta ? "PG" : "PF", codiceFiscale(g), firmatario, titolare});
        }
        for (int i = 1; i <= Registrazioni; ++i) {
            const std::string rnum = std::to_string(2000000 + i);
            const int v = 1 + static_cast<int>(g() % Clienti), k = 1 + static_cast<int>(g() % Clienti);
            const std::string causale = std::to_string(8200 + g() % 90) + " " + uno(g, causali()) + " rep. " +
                                        std::to_string(g() % 100000);
            const std::string mezzo = uno(g, mezzi()) + " n. " + std::to_string(g() % 10000000) + " € " +
                                      std::to_string(g() % 900000) + ",00";
            const double importo = static_cast<double>(g() % 100000000) / 100.0;
            c.execute("INSERT INTO REGAUI (OCOD, RPROG, RNUM, OPNUM, RDTV, RDTIV, RCAU, RIMP, RTMP, RCS, RCSD, RCDV, "
                      "RCDC, RCDV1D, RCDC1D) VALUES ('AG1', ?, ?, ?, ?, ?, ?, ?, ?, '0', 'Mai modificata', ?, ?, ?, ?)",
                      {i, rnum, rnum, data(g), data(g), causale, importo, mezzo, "|" + std::to_string(100000 + v),
                       "|" + std::to_string(100000 + k), ragioni[v], ragioni[k]});
        }
        c.commit();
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

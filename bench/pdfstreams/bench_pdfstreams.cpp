// The writer's Deflate compressor against zlib at level 6 on the same
// inputs (sizes are reported as counters: the ratio is what counts), and the
// cost of RC4 encryption on a 100-page document.
//
// BM_Deflate_Confronto runs both compressors on the same input in every
// round (the writer's default effort, 3) and reports the throughput ratio
// (zlib time / our time: 1 is parity): Italian text, a page content stream
// and a 1024 x 1024 RGB picture at 8 bits per sample made by ImageMagick's
// plasma with seed 1 (skipped when `convert` is not installed). zlib runs
// on one z_stream per thread reset between inputs (ratio), as our
// compressor keeps its tables per thread; ratio_compress2 is against
// compress2, which allocates its state on every call. size_vs_zlib6 is our
// output over zlib's: on the picture about 1.2, as the compressor writes one
// block with one Huffman code where zlib starts a new block as the
// statistics drift.
#include "pdf/core/codec/flate.h"
#include "pdf/core/ostrel.h"
#include "support/pari.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>

namespace {

std::string italianText(size_t size)
{
    static const char *const words[] = {"dichiarazione", "cliente", "operazione", "agenzia", "immobiliare",
                                        "titolare", "effettivo", "verifica", "rischio", "registro",
                                        "vendita", "locazione", "importo", "pagamento", "residenza",
                                        "documento", "identit\xE0", "il", "la", "di", "che", "e",
                                        "per", "un", "del", "con", "\xE8", "anche"};
    constexpr size_t n = sizeof(words) / sizeof(words[0]);
    std::mt19937 gen(7);
    std::string out;
    while (out.size() < size) {
        out += words[gen() % n];
        out += (gen() % 9 == 0) ? ". " : " ";
    }
    out.resize(size);
    return out;
}

std::string randomBytes(size_t size)
{
    std::mt19937 gen(12345);
    std::string out(size, '\0');
    for (auto &c : out)
        c = char(gen() & 0xFF);
    return out;
}

std::string contentStream(size_t size)
{
    std::string s;
    for (int i = 0; s.size() < size; ++i)
        s += "\rBT /F1 10 Tf 1 0 0 -1 " + std::to_string(56 + i % 7) + " " + std::to_string(100 + i % 700) +
             " Tm (Riga numero " + std::to_string(i) + " del registro) Tj ET\r0 0 0 rg";
    s.resize(size);
    return s;
}

const std::string &corpus(int which)
{
    static const std::string inputs[] = {italianText(100000), contentStream(100000), randomBytes(100000),
                                         std::string(70000, '\0')};
    return inputs[which];
}

const char *corpusName(int which)
{
    static const char *const names[] = {"italian_text", "content_stream", "random", "zeros"};
    return names[which];
}

// zlib at level 6 with one z_stream per thread, reset between inputs: the
// state and window are allocated once, as our compressor keeps its tables
// per thread, so neither side pays for allocation on every call.
std::string zlibCompressRiuso(const std::string &in)
{
    struct Flusso {
        z_stream z{};
        Flusso() { deflateInit(&z, 6); }
        ~Flusso() { deflateEnd(&z); }
    };
    thread_local Flusso f;
    deflateReset(&f.z);
    std::string out(deflateBound(&f.z, uLong(in.size())), '\0');
    f.z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data()));
    f.z.avail_in = uInt(in.size());
    f.z.next_out = reinterpret_cast<Bytef *>(out.data());
    f.z.avail_out = uInt(out.size());
    if (deflate(&f.z, Z_FINISH) != Z_STREAM_END)
        return {};
    out.resize(f.z.total_out);
    return out;
}

std::string zlibCompress(const std::string &in)
{
    uLongf len = compressBound(uLong(in.size()));
    std::string out(len, '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &len, reinterpret_cast<const Bytef *>(in.data()),
              uLong(in.size()), 6);
    out.resize(len);
    return out;
}

void BM_Deflate_Ostrel(benchmark::State &state)
{
    const std::string &in = corpus(int(state.range(0)));
    const int quality = int(state.range(1));
    size_t size = 0;
    for (auto _ : state) {
        std::string out = vel::pdf::deflateCompress(in, quality);
        size = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetLabel(corpusName(int(state.range(0))));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
    state.counters["in_bytes"] = double(in.size());
    state.counters["out_bytes"] = double(size);
    state.counters["ratio"] = double(size) / double(in.size());
}

void BM_Deflate_Zlib6(benchmark::State &state)
{
    const std::string &in = corpus(int(state.range(0)));
    size_t size = 0;
    for (auto _ : state) {
        std::string out = zlibCompress(in);
        size = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetLabel(corpusName(int(state.range(0))));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
    state.counters["in_bytes"] = double(in.size());
    state.counters["out_bytes"] = double(size);
    state.counters["ratio"] = double(size) / double(in.size());
}

// The picture: 3 MB of raw RGB samples; empty when convert is missing.
const std::string &immagine()
{
    static const std::string dati = [] {
        std::string out;
        if (!velbench::disponibile("convert"))
            return out;
        const std::string file = (std::filesystem::temp_directory_path() /
                                  ("bench-plasma-" + std::to_string(getpid()) + ".rgb"))
                                     .string();
        if (velbench::esegui({"convert", "-size", "1024x1024", "-seed", "1", "plasma:", "-depth", "8", "rgb:" + file})) {
            std::ifstream in(file, std::ios::binary);
            out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::remove(file.c_str());
        if (out.size() != size_t(1024) * 1024 * 3)
            out.clear();
        return out;
    }();
    return dati;
}

void BM_Deflate_Confronto(benchmark::State &state)
{
    const int which = int(state.range(0));
    const std::string &in = which == 0 ? corpus(0) : which == 1 ? corpus(1) : immagine();
    static const char *const nomi[] = {"testo", "contenuto_pagina", "immagine_rgb_1024"};
    state.SetLabel(nomi[which]);
    if (in.empty()) {
        state.SkipWithError("ImageMagick convert not available: picture case skipped");
        return;
    }
    double nostro = 0, zlib = 0, zlibNuovo = 0;
    size_t outNostro = 0, outZlib = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        std::string a = vel::pdf::deflateCompress(in, 3);
        const double ta = velbench::secondiDa(t0);
        t0 = std::chrono::steady_clock::now();
        std::string b = zlibCompressRiuso(in);
        const double tb = velbench::secondiDa(t0);
        t0 = std::chrono::steady_clock::now();
        std::string c = zlibCompress(in);
        const double tc = velbench::secondiDa(t0);
        nostro += ta;
        zlib += tb;
        zlibNuovo += tc;
        outNostro = a.size();
        outZlib = b.size();
        state.SetIterationTime(ta);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(c);
    }
    const double n = double(state.iterations());
    state.counters["MBps"] = double(in.size()) * n / nostro / 1e6;
    state.counters["zlib6_MBps"] = double(in.size()) * n / zlib / 1e6;
    state.counters["ratio"] = zlib / nostro;
    state.counters["ratio_compress2"] = zlibNuovo / nostro;
    state.counters["out_bytes"] = double(outNostro);
    state.counters["zlib6_bytes"] = double(outZlib);
    state.counters["size_vs_zlib6"] = double(outNostro) / double(outZlib);
}

// mode: -1 plain, 0 40-bit, 4096 128-bit.
void BM_Document100Pages(benchmark::State &state)
{
    const int mode = int(state.range(0));
    const std::string path =
        (std::filesystem::temp_directory_path() / ("bench-pdfstreams-" + std::to_string(getpid()) + ".pdf")).string();
    int64_t size = 0;
    for (auto _ : state) {
        vel::Ostrel w;
        if (mode >= 0)
            w.SetProtection(mode | 4 | 16, "proprietario", "utente");
        w.BeginDoc(path);
        for (int p = 1; p <= 100; ++p) {
            w.BeginPage();
            w.SetFont("Arial", 10);
            for (int line = 0; line < 40; ++line)
                w.DrawText(50, 50 + float(line) * 18,
                           "Pagina " + std::to_string(p) + ", riga " + std::to_string(line) +
                               ": dichiarazione del cliente per l'adeguata verifica");
        }
        w.EndDoc();
        size = w.FileSize();
    }
    std::remove(path.c_str());
    state.SetLabel(mode < 0 ? "plain" : mode == 0 ? "rc4_40" : "rc4_128");
    state.counters["file_bytes"] = double(size);
}

} // namespace

BENCHMARK(BM_Deflate_Ostrel)->ArgsProduct({{0, 1, 2, 3}, {0, 3, 5}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Deflate_Zlib6)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Deflate_Confronto)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Document100Pages)->Arg(-1)->Arg(0)->Arg(4096)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

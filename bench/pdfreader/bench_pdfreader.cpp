// Inflate of a 10 MB corpus by our decoder and by zlib (compare their
// bytes_per_second for the speed ratio), and a one-page template imported
// 100 times, each time into a new document.
#include "pdf/core/ostrel.h"
#include "pdf/resources/reader/inflate.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace {

// Page-content-like text mixed with runs, repeats and some noise.
std::string corpus(std::size_t size)
{
    // The fixed seed makes the corpus the same on every run, so both decoders always work on
    // identical input.
    std::mt19937 rng(42);
    static const char *lines[] = {
        "BT /F1 10 Tf 56.693 %d Td (Dichiarazione del cliente) Tj ET\n",
        "0.9 0.9 1 rg 40 %d 516 100 re f\n", "q 1 0 0 1 0 %d cm /Im1 Do Q\n",
        "0 0 0.6 RG 2 w 40 %d m 556 700 l S\n"};
    std::string s;
    s.reserve(size + 256);
    char buf[128];
    while (s.size() < size) {
        // One round in ten adds 64 random bytes, one in ten a run of 32 to 231 spaces, and eight
        // in ten a line from the table with a y between 0 and 841.
        switch (rng() % 10) {
        case 0:
            for (int i = 0; i < 64; ++i)
                s.push_back(static_cast<char>(rng()));
            break;
        case 1:
            s.append(32 + rng() % 200, ' ');
            break;
        default:
            // The 128-byte buffer holds the longest template with a three-digit number; a longer
            // result would be truncated by snprintf, not overflow.
            std::snprintf(buf, sizeof buf, lines[rng() % 4], int(rng() % 842));
            s += buf;
        }
    }
    // The last chunk can go past size by at most 231 bytes, within the 256 reserved; resize trims
    // the string to exactly size.
    s.resize(size);
    return s;
}

const std::string &original()
{
    // 10u << 20 is 10,485,760 bytes, built once on the first call and then shared by both decode
    // benchmarks.
    static const std::string data = corpus(10u << 20);
    return data;
}

const std::string &packed()
{
    static const std::string data = [] {
        // compressBound gives the worst-case output size; compress2 stores the real length back
        // into size, and resize then cuts the string to it.
        uLongf size = compressBound(static_cast<uLong>(original().size()));
        std::string out(size, '\0');
        compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                  reinterpret_cast<const Bytef *>(original().data()), original().size(), 6);
        out.resize(size);
        return out;
    }();
    return data;
}

void BM_InflateStream(benchmark::State &state)
{
    std::string out;
    for (auto _ : state) {
        // Checks both the returned flag and the decoded length, so a short or over-long output
        // also stops the run.
        if (!vel::pdf::inflateStream(packed(), out) || out.size() != original().size())
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    // Counts the decompressed size for each round, the same figure BM_ZlibUncompress uses, so the
    // two bytes_per_second values can be compared directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(original().size()));
}
BENCHMARK(BM_InflateStream)->Unit(benchmark::kMillisecond);

void BM_ZlibUncompress(benchmark::State &state)
{
    // Allocated once, so the timed loop measures decoding and not allocation.
    std::string out(original().size(), '\0');
    for (auto _ : state) {
        // uncompress reads this as the buffer capacity and overwrites it with the bytes written,
        // so it is reset every round.
        uLongf size = static_cast<uLongf>(out.size());
        if (uncompress(reinterpret_cast<Bytef *>(out.data()), &size,
                       reinterpret_cast<const Bytef *>(packed().data()), packed().size()) != Z_OK)
            state.SkipWithError("zlib failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(original().size()));
}
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);

// Same steps as packed(), but at level 9.
std::string zpack(const std::string &in)
{
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &size,
              reinterpret_cast<const Bytef *>(in.data()), in.size(), 9);
    out.resize(size);
    return out;
}

// A one-page A4 template: text in two fonts and some graphics, the content
// compressed, as a printed form would be.
std::string templateFile()
{
    std::string content;
    // Writes 53 lines, at y = 800, 786, … down to 72, the last value above 60.
    for (int y = 800; y > 60; y -= 14)
        content += "BT /F2 9 Tf 56 " + std::to_string(y) +
                   " Td (Il sottoscritto dichiara di essere il titolare effettivo) Tj ET\n";
    content += "0 0 0.6 RG 1 w 40 40 516 762 re S\nBT /F1 16 Tf 60 810 Td (DICHIARAZIONE) Tj ET\n";
    const std::string packedContent = zpack(content);
    std::string pdf = "%PDF-1.4\n";
    std::vector<long> offsets;
    // Objects are numbered from 1 in call order, and each byte offset is recorded for the xref
    // table, so the "2 0 R" style references below depend on the order of these calls.
    auto obj = [&](const std::string &body) {
        offsets.push_back(static_cast<long>(pdf.size()));
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    obj("<< /Type /Catalog /Pages 2 0 R >>");
    obj("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    obj("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 596 842] /Contents 4 0 R"
        " /Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> >>");
    obj("<< /Length " + std::to_string(packedContent.size()) + " /Filter /FlateDecode >>\nstream\n" +
        packedContent + "\nendstream");
    obj("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
    obj("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    const long xref = static_cast<long>(pdf.size());
    // One entry more than the objects: entry 0 is the free-list head, so six objects give "0 7".
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f\r\n";
    char line[32];
    for (long o : offsets) {
        // Every xref entry is exactly 20 bytes: ten-digit offset, space, five-digit generation,
        // space, 'n', CR LF.
        std::snprintf(line, sizeof line, "%010ld 00000 n\r\n", o);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

void BM_Import100Documents(benchmark::State &state)
{
    const auto dir = std::filesystem::temp_directory_path() /
                     ("vel-bench-import-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string source = (dir / "template.pdf").string();
    const std::string output = (dir / "out.pdf").string();
    // The template is written once, before timing, so the rounds measure only building the
    // documents.
    std::ofstream(source, std::ios::binary) << templateFile();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            vel::Ostrel w;
            w.BeginDoc(output);
            w.SetScale(3, 1);
            w.BeginPage();
            w.ImportPage(source, 1, 0, 0);
            w.EndDoc();
            if (w.ErrNumber() != 0)
                state.SkipWithError("import failed");
        }
    }
    // kIsRate divides by elapsed time, giving 100 × iterations / seconds.
    state.counters["documents/s"] =
        benchmark::Counter(100.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Import100Documents)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

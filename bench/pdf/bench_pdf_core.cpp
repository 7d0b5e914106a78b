// The writer's document core on documents of the program's kind: many pages
// of word-wrapped text boxes, and one page crowded with single text lines.
// The counter "bytes" reports the size of the file written.
#include "pdf/core/ostrel.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Puts the process id in the name, so two runs at once with different pids write different files:
// pid 1234 and "boxes.pdf" give "vel-bench-1234-boxes.pdf" in the temp directory.
std::string tempPath(const char *name)
{
    return (std::filesystem::temp_directory_path()
            / (std::string("vel-bench-") + std::to_string(getpid()) + "-" + name))
        .string();
}

const std::string paragraph =
    "Il cliente dichiara di aver ricevuto l'informativa sul trattamento dei dati personali "
    "e di essere consapevole degli obblighi di adeguata verifica previsti dalla normativa "
    "antiriciclaggio; si impegna a comunicare tempestivamente ogni variazione dei dati "
    "forniti, compresi quelli relativi al titolare effettivo dell'operazione.";

void TextBoxes100Pages(benchmark::State &state)
{
    const std::string path = tempPath("boxes.pdf");
    int64_t bytes = 0;
    for (auto _ : state) {
        vel::Ostrel w;
        w.BeginDoc(path);
        w.SetScale(3);
        w.SetFont("Times", 10);
        for (int page = 0; page < 100; ++page) {
            w.BeginPage();
            // Each box after the first draws the string the previous DrawTextBox call returned,
            // plus one more paragraph, so what a box receives depends on what the box before it
            // gave back.
            std::string text = paragraph + "\r\n" + paragraph + "\r\n\r\n" + paragraph;
            for (int box = 0; box < 6; ++box)
                text = w.DrawTextBox(2, 2 + 4.4f * float(box), 17, 4, text + "\r\n" + paragraph, 0.5f,
                                     64 + 8);
        }
        w.EndDoc();
        // Overwritten each round, so the counter reports the size of the last document written.
        bytes = w.FileSize();
    }
    state.counters["bytes"] = double(bytes);
    // Every round rewrote the same path, so one removal after the loop is enough.
    std::filesystem::remove(path);
}
BENCHMARK(TextBoxes100Pages)->Unit(benchmark::kMillisecond);

void DrawText5000OnePage(benchmark::State &state)
{
    const std::string path = tempPath("lines.pdf");
    int64_t bytes = 0;
    for (auto _ : state) {
        vel::Ostrel w;
        w.BeginDoc(path);
        w.SetScale(3);
        w.SetFont("Arial", 6);
        w.BeginPage();
        // Lays the 5000 lines on a 10-column grid: i = 37 goes to column 7 (x = 1 + 7 × 1.9 =
        // 14.3) and row 3 (y = 1.165), and the last row, 499, is at y = 28.445.
        for (int i = 0; i < 5000; ++i)
            w.DrawText(1 + float(i % 10) * 1.9f, 1 + float(i / 10) * 0.055f, "Riga " + std::to_string(i));
        w.EndDoc();
        bytes = w.FileSize();
    }
    state.counters["bytes"] = double(bytes);
    std::filesystem::remove(path);
}
BENCHMARK(DrawText5000OnePage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

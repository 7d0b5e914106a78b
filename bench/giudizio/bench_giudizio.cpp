// The judgement of printed values, on the window's thread.
//
// PerTasto/<column>: the line under a box (stampati::Giudica, as the boxes
// call it, with the values as loaded) at every key of a value typed up to
// 2,500 varied characters: words of every length, accented letters, the
// widest glyphs now and then. Reports the mean and the longest judgement
// of a key; the target is at most 16 ms (a frame) for a value of 2,500.
// A2500/<column>: the judgement of the value of 2,500 characters alone, and
// Salva2500/<column> the save's check of the record holding it.
// Esamina/<kind>: what an import works out for each customer (the fields
// that do not print), with a name that prints and with one of 120
// characters that does not; both per record.
//
// Tasto/<box>: what the user waits for at each key in the window: a real
// key press on the focused box of a real window (offscreen), timed from the
// press to the end of the events it sets off: the box's check and
// normalisation, the judgement, the line's text and place, and the window
// painted. Over a value of up to 2,500 varied characters, as PerTasto:
//  - vOPDES: the operations window's description (multi-line), typed key by
//    key to 2,500 characters, Enter about every 300;
//  - varag: the customer record dialog's name, whose box takes 70
//    characters from the user: a name of 2,500 stored whole (as an import
//    stores it), taken away key by key with Backspace;
//  - NomeCli: the customer-file check list's name box, in its large type,
//    typed key by key to 2,500 characters.
// Reports the mean and the longest key (also in the thread's processor
// time) and, as ultimi100_ms, the mean of the 100 keys at the longest
// values (the last typed, the first taken away); the target is one frame,
// 16 ms, a key.
#include "archivio/testi_stampati.h"
#include "common/caratteri_disponibili.h"
#include "common/caricatbris.h"
#include "common/dichiarazioni.h"
#include "customers/editor_anagrafica.h"
#include "customers/f9ana.h"
#include "operations/f1opera.h"
#include "platform/messagebox.h"
#include "printing/ffas2.h"
#include "support/archivio_bench.h"
#include "support/dati_vari.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace S = vel::stampati;
using S::Archivio;

// A customer as agencies type them.
S::Valori cliente()
{
    return {{"ACOD", "000123"},       {"ATP", "PF"},
            {"ARAG", "ROSSI MARIO"},  {"ACF", "RSSMRA70D15F205X"},
            {"ARINDI", "VIA GARIBALDI 12"}, {"ARCAP", "20121"},
            {"ARLOCA", "MILANO"},     {"ARPR", "MI"},
            {"ANASDT", "15/04/1970"}, {"ANASLOCA", "MILANO"},
            {"ADOCTP", "01"},         {std::string(S::kDescrizioneDocumento), "Carta d'identità"},
            {"ADOCNUM", "CA12345BX"}, {"ADOCDT", "10/01/2020"},
            {"ADOCAUT", "COMUNE DI MILANO"}, {"APEP", "1"},
            {"APEPOF", "Ricavi da Attività Professionali"}, {"APEPRIS", "STIPENDIO DA DIRIGENTE"},
            {"AFIRLEGAME", "AMMINISTRATORE DELEGATO"}, {"AFIRVISURA", "VISURA CAMERALE"},
            {"AFIRCERT", "CERTIFICATO CCIAA"}, {"ACDTIT1", "000124"},
            {"ACDTIT1D", "BIANCHI LUCA"}, {"ARA01", "Persona Fisica"},
            {"ARA01V", "0"}};
}

S::Valori operazione()
{
    return {{"OPNUM", "2406401"}, {"OPDES", "VENDITA APPARTAMENTO"}, {"OPNATURA", " Incarico"},
            {"OPSCOPO", " Esigenze aziendali"}};
}

// 2,500 varied characters, as long texts are typed: words of one to twelve
// letters and now and then a longer code, capitals, small letters, digits,
// accented letters, punctuation and the widest glyphs.
std::string testoVario(unsigned seme)
{
    static const std::vector<std::string> lettere = {
        "A", "B", "C", "D", "E", "F", "G", "H", "I", "L", "M", "N", "O", "P", "R", "S", "T", "U", "V", "Z", "W",
        "a", "e", "i", "o", "u", "n", "r", "s", "t", "l", "1", "2", "0", ".", ",", "'", "-", "/", "À", "È",
        "É", "Ì", "Ò", "Ù", "à", "è", "ò", "€", "@", "&"};
    std::mt19937 g(seme);
    std::string r;
    int n = 0;
    while (n < 2500) {
        const int parola = g() % 25 == 0 ? 15 + static_cast<int>(g() % 20) : 1 + static_cast<int>(g() % 12);
        for (int i = 0; i < parola && n < 2500; ++i, ++n)
            r += lettere[g() % lettere.size()];
        if (n < 2500) {
            r += ' ';
            ++n;
        }
    }
    return r;
}

// The first n characters of a UTF-8 text.
std::string primi(const std::string &s, std::size_t n)
{
    std::size_t b = 0, k = 0;
    for (; b < s.size(); ++b)
        if ((static_cast<unsigned char>(s[b]) & 0xC0) != 0x80 && k++ == n)
            break;
    return s.substr(0, b);
}

struct Casella {
    Archivio archivio;
    const char *colonna;
    S::Valori (*record)();
};

const Casella kCaselle[] = {
    {Archivio::Operazioni, "OPDES", operazione},
    {Archivio::Anagrafe, "ARAG", cliente},
    {Archivio::Anagrafe, "ADOCAUT", cliente},
};

// Every key of the value typed, each judged as the line under the box
// judges it.
void BM_PerTasto(benchmark::State &state)
{
    const Casella &c = kCaselle[state.range(0)];
    const S::Valori caricati = c.record();
    const std::string testo = testoVario(static_cast<unsigned>(state.range(0)) + 1);
    double massimo = 0, totale = 0, ultimi = 0;
    long tasti = 0;
    for (auto _ : state) {
        S::Valori v = caricati;
        for (std::size_t n = 1; n <= 2500; ++n) {
            v[c.colonna] = primi(testo, n);
            const auto t0 = std::chrono::steady_clock::now();
            const S::Giudizio g = S::Giudica(c.archivio, c.colonna, v, nullptr, &caricati);
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            benchmark::DoNotOptimize(g);
            massimo = std::max(massimo, s);
            totale += s;
            if (n > 2400)
                ultimi += s;
            ++tasti;
        }
    }
    state.counters["tasto_medio_ms"] = totale / static_cast<double>(tasti) * 1e3;
    state.counters["tasto_max_ms"] = massimo * 1e3;
    state.counters["ultimi100_ms"] = ultimi / (static_cast<double>(state.iterations()) * 100) * 1e3;
    state.SetLabel(c.colonna);
}

// The value of 2,500 characters judged under its box.
void BM_A2500(benchmark::State &state)
{
    const Casella &c = kCaselle[state.range(0)];
    const S::Valori caricati = c.record();
    S::Valori v = caricati;
    v[c.colonna] = testoVario(static_cast<unsigned>(state.range(0)) + 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(S::Giudica(c.archivio, c.colonna, v, nullptr, &caricati));
    state.SetLabel(c.colonna);
}

// The save's check of the record holding it.
void BM_Salva2500(benchmark::State &state)
{
    const Casella &c = kCaselle[state.range(0)];
    const S::Valori caricati = c.record();
    S::Valori v = caricati;
    v[c.colonna] = testoVario(static_cast<unsigned>(state.range(0)) + 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(S::ControllaSalvataggio(c.archivio, v, &caricati));
    state.SetLabel(c.colonna);
}

// An imported customer's examination, per record: 1,000 varied customers.
void BM_Esamina(benchmark::State &state)
{
    const bool lunghi = state.range(0) != 0;
    std::vector<S::Valori> clienti;
    for (int i = 0; i < 1000; ++i) {
        std::mt19937 g(static_cast<unsigned>(i));
        std::string nome = velbench::vari::persona(g, i);
        while (lunghi && nome.size() < 130)
            nome += " " + velbench::vari::persona(g, i);
        S::Valori v = cliente();
        v["ARAG"] = lunghi ? primi(nome, 120) : nome;
        v["ACF"] = velbench::vari::codiceFiscale(g);
        clienti.push_back(std::move(v));
    }
    std::size_t nominati = 0;
    for (auto _ : state)
        for (const S::Valori &v : clienti)
            nominati += S::NonStampabili(Archivio::Anagrafe, v).size();
    if ((nominati == 0) == lunghi)
        state.SkipWithError("a name that prints is named, or one that does not is not");
    state.SetItemsProcessed(static_cast<long>(state.iterations()) * 1000);
    state.SetLabel(lunghi ? "nomi che non si stampano" : "nomi che si stampano");
}

// ---- A key in the window ---------------------------------------------------------------

// The agency, a customer whose name of 2,500 characters an import stored
// whole, and an operation of that customer with no description yet.
struct ArchivioFinestre : velbench::DatabaseBench {
    ArchivioFinestre() : DatabaseBench("giudizio")
    {
        vel::db::Connection &c = db();
        c.execute("INSERT INTO AGENZIE (OCOD, ORAG, OCF, OPIVA, OINDI, OCAP, OLOCA, OPR, OPWD) VALUES ('01', "
                  "'IMMOBILIARE SANT''ANDREA DI NICOLÒ & FIGLI S.R.L.', '01234567890', '01234567890', "
                  "'VIA DEI MILLE 12', '47121', 'FORLÌ', 'FC', '')");
        vel::CaricaTBRIS(c, "01");
        c.execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ATP, ARAG, ACF, ARINDI, ARCAP, ARLOCA, ARPR, ASTATOE, "
                  "ADOCTP, ADOCNUM, ADOCAUT) VALUES ('01', 1, '000001', 'PF', ?, 'RSSMRA70D15F205X', "
                  "'VIA GARIBALDI 12', '20121', 'MILANO', 'MI', '086', '01', 'CA12345BX', 'COMUNE DI MILANO')",
                  {testoVario(11)});
        c.execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPDATA, OPDATAV, OPDES, OPNATURA, OPSCOPO, OPRB, "
                  "OPANN, OPLOCAZ, OPCDV, OPCDC, OPAUI, OPAUIDATA) VALUES ('01', 1, '2106401', '20210305', "
                  "'05/03/2021', '', 'Mandato', 'Esigenze di famiglia', '|0|0|0|0|0|0|0|0', '0', '0', "
                  "'|000001', '', '0', '')");
        auto &d = vel::dich();
        d.CodAgenzia = "01";
        d.RagAgenzia = "IMMOBILIARE SANT'ANDREA DI NICOLÒ & FIGLI S.R.L.";
        d.PivaAgenzia = "01234567890";
        d.DataOggi = "05/03/2021";
        d.GiorniMese = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        d.AnaCod = "000001";
        d.CodSoggetto = "000001";
    }
};

ArchivioFinestre &archivio()
{
    static ArchivioFinestre a;
    return a;
}

// The window shown and active: an archive window at 1280 x 800, a dialog
// at its own size.
void mostra(QWidget &finestra, bool grande)
{
    if (grande)
        finestra.resize(1280, 800);
    finestra.show();
    QApplication::setActiveWindow(&finestra);
    if (!QTest::qWaitForWindowActive(&finestra))
        throw std::runtime_error("la finestra non diventa attiva");
}

// One key as a keyboard sends it to the focused box: a letter or sign by
// its code, any other character (accents, "€") as the text it types.
void premi(QWidget *w, QChar c)
{
    if (c == u'\n')
        QTest::keyClick(w, Qt::Key_Return);
    else if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
        QTest::keyClick(w, c.toLatin1());
    else
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The characters the box holds.
int lunghezza(const QWidget *casella)
{
    if (const auto *e = qobject_cast<const QLineEdit *>(casella))
        return static_cast<int>(e->text().size());
    if (const auto *t = qobject_cast<const QPlainTextEdit *>(casella))
        return static_cast<int>(t->toPlainText().size());
    return -1;
}

// The processor time of this thread, in seconds.
double cpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The keys, timed one by one from the press to the end of the events it
// sets off; the counters as PerTasto's, and the longest key in processor
// time too (tasto_max_cpu_ms): on a busy machine the longest in real time
// may be a wait for the processor.
void tasti(benchmark::State &state, const std::function<std::unique_ptr<QWidget>(QWidget *&casella)> &apri,
           const std::function<void(QWidget *casella, int n)> &tasto, int quanti, int lunghezzaFinale,
           const char *nome)
{
    archivio();
    vel::ScriptedMessages boxes;
    double massimo = 0, massimoCpu = 0, totale = 0, ultimi = 0;
    long premuti = 0;
    for (auto _ : state) {
        QWidget *casella = nullptr;
        std::unique_ptr<QWidget> finestra = apri(casella);
        if (QApplication::focusWidget() != casella) {
            state.SkipWithError("la casella non ha il fuoco");
            return;
        }
        // Each key's time by the length it leaves.
        std::vector<std::pair<int, double>> perLunghezza;
        perLunghezza.reserve(static_cast<size_t>(quanti));
        for (int n = 0; n < quanti; ++n) {
            const double c0 = cpu();
            const auto t0 = std::chrono::steady_clock::now();
            tasto(casella, n);
            QCoreApplication::processEvents();
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            massimoCpu = std::max(massimoCpu, cpu() - c0);
            massimo = std::max(massimo, s);
            totale += s;
            perLunghezza.emplace_back(lunghezza(casella), s);
            ++premuti;
        }
        std::sort(perLunghezza.begin(), perLunghezza.end(), std::greater<>());
        for (size_t i = 0; i < std::min<size_t>(100, perLunghezza.size()); ++i)
            ultimi += perLunghezza[i].second;
        // The keys reached the box and its line shows.
        const QLabel *linea = vel::EtichettaDisponibili(casella);
        if (lunghezza(casella) != lunghezzaFinale || !linea || !linea->isVisible()) {
            state.SkipWithError("i tasti non sono arrivati alla casella, o la sua riga non si vede");
            return;
        }
        finestra.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (boxes.count() > 0)
        state.SkipWithError("la finestra ha mostrato un messaggio");
    state.counters["tasto_medio_ms"] = totale / static_cast<double>(premuti) * 1e3;
    state.counters["tasto_max_ms"] = massimo * 1e3;
    state.counters["tasto_max_cpu_ms"] = massimoCpu * 1e3;
    state.counters["ultimi100_ms"] = ultimi / (static_cast<double>(state.iterations()) * 100) * 1e3;
    state.SetLabel(nome);
}

// The description typed into the operations window.
void BM_TastoDescrizione(benchmark::State &state)
{
    // On several lines, as descriptions are typed: Enter about every 300
    // characters.
    QString testo = QString::fromStdString(testoVario(21));
    for (qsizetype i = 300; i < testo.size(); i += 300) {
        const qsizetype blank = testo.indexOf(u' ', i);
        if (blank < 0)
            break;
        testo[blank] = u'\n';
        i = blank;
    }
    tasti(
        state,
        [](QWidget *&casella) {
            vel::F1OPERA::RigaCorrente = 0;
            auto f = std::make_unique<vel::F1OPERA>();
            mostra(*f, true);
            QTest::mouseClick(f->vOPDES->viewport(), Qt::LeftButton);
            casella = f->vOPDES;
            return f;
        },
        [&testo](QWidget *casella, int n) { premi(casella, testo[n]); }, static_cast<int>(testo.size()),
        static_cast<int>(testo.size()), "vOPDES");
}

// The stored name of 2,500 characters taken away key by key.
void BM_TastoNome(benchmark::State &state)
{
    tasti(
        state,
        [](QWidget *&casella) {
            auto f = std::make_unique<vel::F9ANA>();
            mostra(*f, false);
            QLineEdit *varag = f->editor()->varag;
            QTest::mouseClick(varag, Qt::LeftButton);
            QTest::keyClick(varag, Qt::Key_End);
            casella = varag;
            return f;
        },
        [](QWidget *casella, int) { QTest::keyClick(casella, Qt::Key_Backspace); },
        static_cast<int>(QString::fromStdString(testoVario(11)).size()), 0, "varag");
}

// The check list's name typed key by key.
void BM_TastoLista(benchmark::State &state)
{
    const QString testo = QString::fromStdString(testoVario(31));
    tasti(
        state,
        [](QWidget *&casella) {
            auto f = std::make_unique<vel::FFAS2>("");
            mostra(*f, false);
            QTest::mouseClick(f->NomeCli, Qt::LeftButton);
            casella = f->NomeCli;
            return f;
        },
        [&testo](QWidget *casella, int n) { premi(casella, testo[n]); }, static_cast<int>(testo.size()),
        static_cast<int>(testo.size()), "NomeCli");
}

} // namespace

BENCHMARK(BM_PerTasto)->Name("PerTasto")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_A2500)->Name("A2500")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Salva2500)->Name("Salva2500")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Esamina)->Name("Esamina")->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TastoDescrizione)->Name("Tasto/vOPDES")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TastoNome)->Name("Tasto/varag")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TastoLista)->Name("Tasto/NomeCli")->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    return velbench::eseguiBenchmark(argc, argv);
}

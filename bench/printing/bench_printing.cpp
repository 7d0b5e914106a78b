// Printing the documents of one party of an operation: each document on
// its own and the whole print run (cover, declaration, risk sheet, privacy
// notice, list check) as the print dialog's button runs it. The templates
// are the generated ones when the build has them, else blank A4 pages; the
// viewer and the list-check program are never started.
#include "common/caricatbris.h"
#include "common/dichiarazioni.h"
#include "pdf/core/ostrel.h"
#include "platform/launcher.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "printing/contesto_stampa.h"
#include "printing/documenti.h"
#include "printing/vista_operazioni.h"
#include "support/archivio_bench.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Answers every launch request with the same result {true, 0, {}} and starts nothing, so opening a
// finished document or running the list check never leaves the process or adds to the timings.
class LauncherMuto : public vel::Launcher {
public:
    vel::LaunchResult open(const std::string &) override { return {true, 0, {}}; }
    vel::LaunchResult runAndWait(const std::vector<std::string> &) override { return {true, 0, {}}; }
    vel::LaunchResult start(const std::vector<std::string> &) override { return {true, 0, {}}; }
};

// What the print run reports; the first failure skips the benchmark.
struct Rapporto : vel::RapportoStampa {
    // Each of the three failure callbacks overwrites errore, so after a run it holds the text of
    // the last failure reported; notes are dropped.
    void InUso(const std::filesystem::path &p) override { errore = "in uso: " + p.string(); }
    void NonScritto(Motivo, const std::string &testo) override { errore = testo; }
    void CartellaNonCreata(const std::string &descrizione, int) override { errore = descrizione; }
    void Nota(const std::string &) override {}
    std::string errore;
};

// One agency "01" with four customers, one operation and one collaborator, a throwaway program
// folder holding the templates, and the global declarations and view answers the print code reads;
// archivio() builds it once and every benchmark shares it.
struct Archivio : velbench::DatabaseBench {
    Archivio() : DatabaseBench("printing")
    {
        vel::db::Connection &c = db();
        c.execute("INSERT INTO AGENZIE (OCOD, ORAG, OCF, OPIVA, OINDI, OCAP, OLOCA, OPR) VALUES ('01', "
                  "'IMMOBILIARE CENTRO STORICO', '01234567890', '09876543210', 'VIA DEL CORSO 10', '00186', 'ROMA', "
                  "'RM')");
        vel::CaricaTBRIS(c, "01");
        // Inserts one customer with shared personal and risk data; fir is the signatory's code,
        // and only when it is non-empty is the signatory name "NERI PAOLA" (customer 000002)
        // written beside it; tit goes to ACDTIT1.
        auto cliente = [&](int prog, const char *acod, const char *atp, const char *rag, const char *fir,
                           const char *tit) {
            c.execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ATP, ARAG, ACF, ASEX, ANASDT, ANASLOCA, ARINDI, "
                      "ARCAP, ARLOCA, ARPR, ADOCTP, ADOCNUM, ADOCDT, ADOCAUT, APEP, ACDFIR, ACDFIRD, ACDTIT1, "
                      "ARA01, ARA02, ARA03, ARA04, ARA05, ARA01V, ARA02V, ARA03V, ARA04V, ARA05V) VALUES ('01', ?, "
                      "?, ?, ?, 'RSSMRA70D15F205X', 'M', '19700415', 'MILANO', 'PIAZZA NICCOLÒ TOMMASEO N° 4', "
                      "'20121', 'MILANO', 'MI', '01', 'AX123', '20200110', 'COMUNE DI MILANO', 0, ?, ?, ?, "
                      "'Persona Fisica', 'Italia', 'Nella norma', 'Operazioni Normali', 'Italia', '1', '1,5', '2', "
                      "'1,5', '3')",
                      {prog, acod, atp, rag, fir, fir[0] ? "NERI PAOLA" : "", tit});
        };
        // 000001 and 000002 are plain natural persons, 000003 a natural person signed for by
        // 000002, and 000010 a company signed for by 000002 whose ACDTIT1 names 000001.
        cliente(1, "000001", "PF", "ROSSI MARIO", "", "");
        cliente(2, "000002", "PF", "NERI PAOLA", "", "");
        cliente(3, "000003", "PF", "VERDI ANNA", "000002", "");
        cliente(4, "000010", "PNF", "SOCIETÀ IMMOBILIARE NORD S.R.L.", "000002", "000001");
        c.execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPDATA, OPDES) VALUES ('01', 1, '2106401', "
                  "'20210305', 'Vendita appartamento via Roma 12')");
        // The collaborator row matches the code, name and tax code that dati() puts in every
        // DatiStampa.
        c.execute("INSERT INTO PCOL (OCOD, CCOD, CNOME, CCF, CDATA, CREV) VALUES ('01', 'C01', 'NERI CARLO', "
                  "'NRCCRL80A01H501X', '01/01/2020', 'N')");

        // The process id in the name keeps two runs on one machine from sharing or deleting each
        // other's folder.
        cartella = fs::temp_directory_path() / ("vel-bench-printing-home-" + std::to_string(::getpid()));
        fs::create_directories(cartella / "stampe");
        fs::create_directories(cartella / "VORN");
        std::ofstream(cartella / "VORN" / "vorn") << "#!/bin/sh\n";
        vel::setProgramFolder(cartella);
        const fs::path generati = fs::path(VEL_PROGRAM_DATA_DIR) / "stampe";
        const std::pair<const char *, int> modelli[] = {{"AF.pdf", 1},      {"A1.pdf", 4},      {"basePF.pdf", 1},
                                                        {"basePG-N.pdf", 1}, {"basePG-S.pdf", 2}, {"basePFP.pdf", 1},
                                                        {"baseSAR.pdf", 1},  {"IP 02_18.pdf", 2}};
        for (const auto &[nome, pagine] : modelli) {
            // A generated template is copied, overwriting any copy left from an earlier run;
            // otherwise a blank document with that many pages is written in its place.
            if (fs::exists(generati / nome)) {
                fs::copy_file(generati / nome, cartella / "stampe" / nome, fs::copy_options::overwrite_existing);
                continue;
            }
            vel::Ostrel w;
            w.SetPaperSize(0);
            w.BeginDoc((cartella / "stampe" / nome).string());
            for (int p = 0; p < pagine; ++p)
                w.BeginPage();
            w.EndDoc();
        }
        // The label follows basePF.pdf alone, so a build holding only some generated templates is
        // reported by that one file.
        modelliGenerati = fs::exists(generati / "basePF.pdf");

        auto &d = vel::dich();
        d.CodAgenzia = "01";
        d.RagAgenzia = "IMMOBILIARE CENTRO STORICO";
        d.DataOggi = d.DataVerifica = "05/03/2021";
        d.DirAllegati = (cartella / "ALLEGATI").string();
        d.SoglieClassi = {0, 30, 31, 40, 41, 99};
        // The silent launcher is installed globally here and removed in the destructor before the
        // object that owns it goes away.
        vel::Launcher::setInstance(&launcher);
        vista.natura = "Mandato";
        vista.scopo = "Esigenze di famiglia";
        // Each of the eight risk questions, indexed 1 to 8, gets the same answer and one point.
        for (int i = 1; i <= 8; ++i) {
            vista.rischio[i] = "Risposta";
            vista.punti[i] = "1";
        }
    }
    // Undoes the constructor's global settings first, then deletes the folder; the error_code
    // overload keeps a failed removal from throwing at program exit.
    ~Archivio()
    {
        vel::Launcher::setInstance(nullptr);
        vel::setProgramFolder({});
        std::error_code ec;
        fs::remove_all(cartella, ec);
    }

    // Builds a fresh DatiStampa for one customer: the global subject code is set first, then the
    // rows are loaded and the operation, collaborator and view answers filled in before
    // PreimpostaFirma runs.
    vel::DatiStampa dati(const std::string &codice)
    {
        vel::dich().CodSoggetto = codice;
        vel::DatiStampa d;
        vel::CaricaRighe(d, 1, codice);
        d.DesOpe = d.operazione->OPDES;
        d.NomeCli = d.cliente->ARAG;
        d.OPNatura = vista.natura;
        d.OPScopo = vista.scopo;
        d.StampaCollaboratore = true;
        d.CmbCol = "NERI CARLO";
        d.colcd = "C01";
        d.colcf = "NRCCRL80A01H501X";
        d.Apri = true;
        d.vista = &vista;
        vel::PreimpostaFirma(d);
        d.TitEff = !d.cliente->ACDTIT[1].empty();
        // The documents are written to the attachment folder of operation 2106401, the OPNUM
        // inserted in the constructor.
        d.DirDoc = *vel::ContestoStampa().CreaAllegato("2106401");
        return d;
    }

    fs::path cartella;
    bool modelliGenerati = false;
    LauncherMuto launcher;
    vel::VistaOperazioniFissa vista;
};

// A function-local static: built on first use, that is by the first benchmark that runs, and
// destroyed at exit.
Archivio &archivio()
{
    static Archivio a;
    return a;
}

using Documento = void (*)(vel::ContestoStampa &, vel::DatiStampa &);

// Context and data are made once, outside the loop, so only doc is timed and every iteration
// prints into the same DatiStampa; a reported failure takes precedence over a message box when
// choosing the skip text.
void documento(benchmark::State &state, Documento doc, const char *codiceCliente)
{
    Archivio &a = archivio();
    vel::ScriptedMessages boxes;
    Rapporto rapporto;
    vel::ContestoStampa c(rapporto);
    vel::DatiStampa d = a.dati(codiceCliente);
    for (auto _ : state)
        doc(c, d);
    if (!rapporto.errore.empty())
        state.SkipWithError(rapporto.errore.c_str());
    else if (boxes.count() > 0)
        state.SkipWithError(boxes.lastText().c_str());
    state.SetLabel(a.modelliGenerati ? "generated templates" : "blank templates");
}

// The company 000010 serves the cover and the company declaration, 000003 (with a signatory) the
// procurator's declaration, and 000001 the natural-person documents.
void BM_Copertina(benchmark::State &s) { documento(s, vel::StampaFascicolo, "000010"); }
void BM_DichiarazionePF(benchmark::State &s) { documento(s, vel::StampaDPF, "000001"); }
void BM_DichiarazionePG(benchmark::State &s) { documento(s, vel::StampaDPG, "000010"); }
void BM_DichiarazioneProcuratore(benchmark::State &s) { documento(s, vel::StampaDPFP, "000003"); }
void BM_SchedaRischio(benchmark::State &s) { documento(s, vel::StampaSAR, "000001"); }
void BM_InformativaPrivacy(benchmark::State &s) { documento(s, vel::StampaINFP, "000001"); }
BENCHMARK(BM_Copertina)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DichiarazionePF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DichiarazionePG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DichiarazioneProcuratore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SchedaRischio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InformativaPrivacy)->Unit(benchmark::kMillisecond);

// The print button's run for a natural person: rows loaded, then cover,
// declaration, risk sheet, privacy notice and list check.
void BM_StampaCompleta(benchmark::State &state)
{
    // Unlike documento, the context and the data are rebuilt on every iteration, so loading the
    // rows is timed along with the whole run.
    Archivio &a = archivio();
    vel::ScriptedMessages boxes;
    // Eight flags passed as they stand to StampaDocumenti.
    const std::array<bool, 8> ck{true, true, false, false, true, true, true, false};
    Rapporto rapporto;
    for (auto _ : state) {
        vel::ContestoStampa c(rapporto);
        vel::DatiStampa d = a.dati("000001");
        vel::StampaDocumenti(c, d, ck);
    }
    if (!rapporto.errore.empty())
        state.SkipWithError(rapporto.errore.c_str());
    else if (boxes.count() > 0)
        state.SkipWithError(boxes.lastText().c_str());
    // The label is set even when the benchmark was skipped.
    state.SetLabel(a.modelliGenerati ? "generated templates" : "blank templates");
}
BENCHMARK(BM_StampaCompleta)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return velbench::eseguiBenchmark(argc, argv);
}

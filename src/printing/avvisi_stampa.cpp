// The print dialogs' boxes.
#include "printing/avvisi_stampa.h"

#include "common/funzioni.h"
#include "mainwindow/finestre.h"
#include "platform/launcher.h"
#include "platform/messagebox.h"

namespace vel {

void AvvisiStampa::InUso(const std::filesystem::path &percorso)
{
    MsgBox("Il documento: " + percorso.string() + "\n \nrisulta aperto: chiudere il documento e riprovare", vbOKOnly,
           "Errore stampa documento");
}

void AvvisiStampa::NonScritto(Motivo motivo, const std::string &testo)
{
    switch (motivo) {
    case Motivo::Rifiutata:
        MsgBox(testo, vbExclamation, "Stampa Documenti");
        break;
    case Motivo::ArchivioCambiato:
        MsgBox(testo, vbExclamation, "Stampa Documenti");
        // Whatever changed the archive under the dialog may have renamed the
        // agency: the windows behind it name it as it now is.
        AggiornaAgenziaCorrente();
        break;
    case Motivo::SenzaFirmatario:
        MsgBox(testo, vbCritical, "Firmatario non indicato");
        break;
    case Motivo::ModelloMancante:
        MsgBox(testo, vbExclamation, "Modello di stampa mancante");
        break;
    case Motivo::SoggettoMancante:
        MsgBox(testo, vbExclamation, "Stampa Documenti");
        break;
    case Motivo::Errore:
        MsgBox(testo, vbOKOnly);
        break;
    }
}

void AvvisiStampa::CartellaNonCreata(const std::string &descrizione, int passo)
{
    MsgBox(descrizione + "\nin VEL.Funzioni.CreaAllegato at line " + std::to_string(passo), vbExclamation,
           "Application Error");
}

void AvvisiStampa::Nota(const std::string &testo)
{
    MsgBox(testo);
}

namespace {

// Opens the documents' folder; a failure, now or later, is told.
void apriCartella(const std::filesystem::path &cartella, const std::string &titolo)
{
    auto nonAperta = [cartella, titolo](const LaunchResult &esito) {
        const std::string perche = MotivoApertura(esito);
        if (!perche.empty())
            MsgBox("Non è stato possibile aprire la cartella " + cartella.string() + ": " + perche + ".",
                   vbExclamation, titolo);
    };
    nonAperta(EsitoApertura(Launcher::instance().open(cartella.string()), nonAperta));
}

// A document written that could not be opened, and why.
struct NonAperto {
    std::filesystem::path percorso;
    std::string motivo;
};

// The box naming the documents written that could not be opened (and why
// the first of them was not), with their folder; it offers to open the
// folder where a program is registered for folders. Nothing when there is
// none.
void diNonAperti(const std::vector<NonAperto> &nonAperti, const std::string &titolo)
{
    if (nonAperti.empty())
        return;
    const std::filesystem::path cartella = nonAperti.front().percorso.parent_path();
    bool unaCartella = true;
    std::string elenco;
    for (const auto &n : nonAperti)
        unaCartella = unaCartella && n.percorso.parent_path() == cartella;
    for (const auto &n : nonAperti)
        elenco += (unaCartella ? n.percorso.filename() : n.percorso).string() + "\n";
    const bool uno = nonAperti.size() == 1;
    std::string testo = uno ? "Il documento\n" : "I documenti\n";
    testo += elenco;
    testo += uno ? "è stato scritto" : "sono stati scritti";
    testo += unaCartella ? " nella cartella\n" + cartella.string() + "\n" : "\n";
    testo += std::string("ma non è stato possibile ") + (uno ? "aprirlo" : "aprirli") + ": " +
             nonAperti.front().motivo + ".";
    // Opening the folder is offered only where a program is registered for
    // folders; otherwise the sentence naming the folder is all.
    if (!unaCartella || !Launcher::instance().canOpenFolders()) {
        MsgBox(testo, vbOKOnly | vbInformation, titolo);
        return;
    }
    if (MsgBox(testo + "\n\nAprire la cartella?", vbYesNo | vbInformation, titolo) == vbYes)
        apriCartella(cartella, titolo);
}

} // namespace

void AvvisiStampa::NonAperti(const std::vector<ContestoStampa::DocumentoScritto> &scritti, const std::string &titolo)
{
    std::vector<std::filesystem::path> percorsi;
    std::vector<LaunchResult> aperture;
    for (const auto &s : scritti) {
        if (!s.daAprire)
            continue;
        percorsi.push_back(s.percorso);
        aperture.push_back(s.apertura);
    }
    if (aperture.empty())
        return;
    // Every opening of the run was started without waiting; their outcomes
    // are followed together now: one box, now or when the last opener that
    // gives up late does, names every document of the run that did not
    // open.
    SeguiAperture(aperture, [percorsi, titolo](const std::vector<AperturaNonRiuscita> &nonRiuscite) {
        std::vector<NonAperto> nonAperti;
        for (const auto &n : nonRiuscite)
            nonAperti.push_back({percorsi[n.indice], MotivoApertura(n.esito)});
        diNonAperti(nonAperti, titolo);
    });
}

} // namespace vel

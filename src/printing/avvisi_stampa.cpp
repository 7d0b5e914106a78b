// The print dialogs' boxes.
#include "printing/avvisi_stampa.h"

#include "common/funzioni.h"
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
    case Motivo::SenzaFirmatario:
        MsgBox(testo, vbCritical, "Firmatario non indicato");
        break;
    case Motivo::ModelloMancante:
        MsgBox(testo, vbExclamation, "Modello di stampa mancante");
        break;
    case Motivo::Errore:
    case Motivo::SoggettoMancante:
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

void AvvisiStampa::NonAperti(const std::vector<ContestoStampa::DocumentoScritto> &scritti, const std::string &titolo)
{
    // Every opening of the run was started without waiting; their outcomes
    // are collected now, each within its grace period.
    std::vector<const ContestoStampa::DocumentoScritto *> nonAperti;
    std::string motivo;
    for (const auto &s : scritti) {
        if (!s.daAprire)
            continue;
        const std::string perche = MotivoApertura(s.apertura);
        if (perche.empty())
            continue;
        nonAperti.push_back(&s);
        if (motivo.empty())
            motivo = perche;
    }
    if (nonAperti.empty())
        return;
    const std::filesystem::path cartella = nonAperti.front()->percorso.parent_path();
    bool unaCartella = true;
    std::string elenco;
    for (const auto *s : nonAperti)
        unaCartella = unaCartella && s->percorso.parent_path() == cartella;
    for (const auto *s : nonAperti)
        elenco += (unaCartella ? s->percorso.filename() : s->percorso).string() + "\n";
    const bool uno = nonAperti.size() == 1;
    std::string testo = uno ? "Il documento\n" : "I documenti\n";
    testo += elenco;
    testo += uno ? "è stato scritto" : "sono stati scritti";
    testo += unaCartella ? " nella cartella\n" + cartella.string() + "\n" : "\n";
    testo += std::string("ma non è stato possibile ") + (uno ? "aprirlo" : "aprirli") + ": " + motivo + ".";
    // Opening the folder is offered only where a program is registered for
    // folders; otherwise the sentence naming the folder is all.
    if (!unaCartella || !Launcher::instance().canOpenFolders()) {
        MsgBox(testo, vbOKOnly | vbInformation, titolo);
        return;
    }
    if (MsgBox(testo + "\n\nAprire la cartella?", vbYesNo | vbInformation, titolo) != vbYes)
        return;
    const std::string perche = MotivoApertura(Launcher::instance().open(cartella.string()));
    if (!perche.empty())
        MsgBox("Non è stato possibile aprire la cartella " + cartella.string() + ": " + perche + ".", vbExclamation,
               titolo);
}

} // namespace vel

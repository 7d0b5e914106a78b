#pragma once
// How the print dialogs speak: the boxes of what a print run reported, and
// at the end of a run (or later, when an opener gives up late) the box
// naming the documents the viewer could not open.
#include <string>
#include <vector>

#include "printing/contesto_stampa.h"

namespace vel {

class AvvisiStampa : public RapportoStampa {
public:
    void InUso(const std::filesystem::path &percorso) override;
    void NonScritto(Motivo motivo, const std::string &testo) override;
    void CartellaNonCreata(const std::string &descrizione, int passo) override;
    void Nota(const std::string &testo) override;

    // Once per print run: when documents were written that could not be
    // opened, one box names them and their folder, and offers to open the
    // folder where a program is registered for folders. Nothing when every
    // document written was opened. An opener still running after its grace
    // period gives the window back; should one give up later, the box comes
    // once every opener of the run has ended or is taken for a viewer that
    // stays, naming every document of the run that did not open.
    static void NonAperti(const std::vector<ContestoStampa::DocumentoScritto> &scritti, const std::string &titolo);
};

} // namespace vel

#pragma once
// Pieces the document procedures share (not for other areas).
#include <filesystem>
#include <string>

#include "printing/documenti.h"

namespace vel {
class Ostrel;
namespace stampa {

// <program folder>/stampe/<nome>.
std::string Modello(const std::string &nome);
// The dialog document's path in DirDoc for a file-name suffix ("-DPF ").
std::filesystem::path PercorsoDocumento(const DatiStampa &d, const std::string &suffisso);
// ARINDI , ARCAP ARLOCA (ARPR)
std::string Indirizzo(const RigaStampa &r);
// <document type> Num. <number> Rilasciato il <date> da <authority>
std::string DocumentoIdentita(const RigaStampa &r);
// ANASLOCA, il dd/mm/yyyy
std::string Nascita(const RigaStampa &r);
// Text straight on a writer (UTF-8 in, Windows-1252 bytes to the font).
void Testo(Ostrel &w, float x, float y, const std::string &testo);
void Carattere(Ostrel &w, const std::string &famiglia, float punti, int stile);

} // namespace stampa
} // namespace vel

#pragma once
// What the source files of the customer editor share.

namespace vel::editorAnagrafica {

// The identity documents: the caption in the list, the code in the box.
inline constexpr const char *kTipiDocumento[][2] = {
    {"Carta d'Identità", "01"}, {"Patente di Guida", "02"}, {"Passaporto", "03"},
    {"Porto d'armi", "04"},     {"Tessera Postale", "05"},  {"Estremi Atto Notarile", "AN"},
    {"Permesso di Soggiorno", "PS"}, {"Altro", "06"},
};

} // namespace vel::editorAnagrafica

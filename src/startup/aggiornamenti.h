#pragma once
// Schema upgrades. A database made by an older release lacks some columns,
// has some text columns too narrow, lacks the register's search texts and
// has wrong birthplace codes for some foreign states; these upgrades, always
// run in this order, bring it up to date:
//
//   "001"   REGAUI gets OPNUM, RDTV, RDTIV; OPERAZIONI gets OPDATAV,
//           OPAUIDATAV; ANAGRAFE text columns widened; the dd/mm/yyyy copies
//           of the dates are filled.
//   "MEM3"  REGAUI gets RICAUI, OPERAZIONI gets RICOPE; both are filled.
//   "MEM2"  OPERAZIONI gets OPLOCAZ.
//   "CAUI"  the four party columns of REGAUI become long texts.
//   "CF25"  the foreign states of T_COMUNICF: one row each under the code in
//           use today (the former Soviet republics lose their superseded
//           codes, Z607 is French Guiana, Serbia, Montenegro, Kosovo, the
//           Palestinian territories and Zimbabwe are added), as a new
//           database has them.
//   "LIST"  the number indexes of OPERAZIONI and REGAUI follow the order of
//           the operations and register lists (number, then progressive),
//           and ANAGRAFE gets one in the customer list's order (name, then
//           progressive): the lists read the rows in order instead of
//           sorting them.
//
// Each upgrade leaves a marker row in TABELLE (TIPO "REL", COD = its code)
// and never runs again once the marker exists. An upgrade runs in one
// transaction and writes its marker last: when any of its statements fails,
// everything it did is rolled back, no marker is written and it runs again at
// the next start. A column that already exists is not added again, so a
// database whose columns exist but whose marker is missing is simply brought
// to the marked state.
//
// The guard query runs outside that protection: when it fails (no
// connection, no TABELLE) the error goes to the caller.

#include <string>

namespace vel::startup {

enum class EsitoAggiornamento {
    GiaEseguito, // the marker row was there: nothing done
    Eseguito,    // committed with its marker
    Fallito,     // rolled back, no marker
    Rinviato,    // the data does not allow it yet: partly done, no marker
};

EsitoAggiornamento AggiornaRel001();
EsitoAggiornamento AggiornaRelMEM3();
EsitoAggiornamento AggiornaRelMEM2();
EsitoAggiornamento AggiornaRelCAUI();
EsitoAggiornamento AggiornaRelCF25();
EsitoAggiornamento AggiornaRelLIST();

// "NUMU": the unique indexes of the active numbers, an operation number per
// agency among operations not annulled (OPERAZIONI_OPNUM_ATTIVO) and a
// register number per agency among rows in state "0" or "1"
// (REGAUI_RNUM_ATTIVO); empty numbers are left out. Data written before
// them may already hold two active rows with one number: nothing is
// renumbered (the numbers are on paper and in the register), the index the
// data allows is built, the other is left for a later start, no marker is
// written and Rinviato comes back with the duplicates named in `avviso`.
EsitoAggiornamento AggiornaRelNUMU(std::string *avviso = nullptr);

// Runs them in order, "NUMU" last (whose Rinviato is told to the user
// with MsgBox and does not stop the start). After a failed upgrade the later ones wait for the
// next start, so that added columns always come in the same order.
// Returns false when one failed.
bool AggiornaSchema();

} // namespace vel::startup

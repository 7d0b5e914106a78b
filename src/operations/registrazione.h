#pragma once
// The registration editor: the fields of one REGAUI row with their fixed
// value lists and amount boxes. Two windows show it: the registration tab of
// the operations window (Uso::Operazioni) and the register window F4AUI
// (Uso::Registro). The controls carry the names the two windows share; the
// few that differ are made for the window in use.
//
// The rules (validation, rectification, the saves, the annulment) are those
// of archivio/registro.h; the editor copies its boxes into a
// RegistroAUI::DatiRegistrazione and back, marks the field a check refused
// and shows the messages. "Registrazione AUI confermata" comes only after
// the commit.
//
// Use from the operations tab:
//     auto *reg = new Registrazione(Registrazione::Uso::Operazioni, frame);
//     reg->MostraLetta(reg->LeggiAttiva(opnum, opauidatav),  // the active row, if any,
//                      opnum, opdatav, locazione);            // else a new one
//     ... the tab fills IGVEN1 / IGCOM1 from its party trees ...
//     // bregistraAUI clicked:
//     if (reg->ControllaAUI(window) && reg->RegistraDaOperazione(op)) { tab reload; Lista(); }
#include "archivio/operazione.h"
#include "archivio/registro.h"
#include "common/caselle_mostrate.h"
#include "mainwindow/finestre.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace vel {

// What the operations tab hands to its save: the operation registered and
// the party texts its last save wrote (VenditoriSalvati, CompratoriSalvati,
// PrimoVenditoreSalvato, PrimoCompratoreSalvato).
struct OperazioneDaRegistrare {
    std::string OPNUM;      // vOPNUM
    int OPROG = 0;          // the operation marked (its key)
    std::string RCDV, RCDC, RCDV1D, RCDC1D;
};

class Registrazione : public QWidget {
    Q_OBJECT
public:
    enum class Uso { Operazioni, Registro };

    explicit Registrazione(Uso uso, QWidget *parent = nullptr);
    ~Registrazione() override;

    Uso uso() const { return uso_; }

    // ---- The controls (objectName = the same name) -------------------------
    QLineEdit *VDT = nullptr;      // objectName "VDT" in the tab, "vdt" in the register
    QLineEdit *vdti = nullptr;
    QLineEdit *VNUM = nullptr;     // disabled
    QLineEdit *vdiv = nullptr;
    QLineEdit *vdivd = nullptr;    // disabled
    QComboBox *vtipod = nullptr;   // drop-down list
    QComboBox *VCAU = nullptr;     // editable
    QLineEdit *vimp = nullptr;
    QLineEdit *vimpc = nullptr;
    QLineEdit *vtmp = nullptr;
    QLineEdit *vnote = nullptr;
    QLineEdit *vpra = nullptr;
    QLineEdit *vcsd = nullptr;     // disabled
    QLineEdit *vcsdt = nullptr;    // disabled
    QLineEdit *Vcs = nullptr;      // hidden
    QLineEdit *VRPROG = nullptr;   // hidden
    QLineEdit *oriNUM = nullptr;   // hidden; the tab keeps the number loaded here
    QTreeWidget *IGVEN1 = nullptr; // read-only party grids
    QTreeWidget *IGCOM1 = nullptr;
    QPushButton *bregistraAUI = nullptr;
    QLabel *lblCausale = nullptr;  // "ll(46)": "CAUSALE (TIPO CONTRATTO)" / "CAUSALE"; its hidden
                                   // unlock: a click enables the tab's dates, a double-click the
                                   // register's date, number and operation number
    QLabel *lblNumero = nullptr;   // "Numero Registrazione" / "N. Registrazione"
    QLabel *lblData = nullptr;     // "Data Registrazione"
    // Tab only (nullptr in the register window):
    QPushButton *pbNuovaAUI = nullptr; // " Nuova Registrazione"
    QPushButton *rdiv = nullptr;       // currency look-up
    // Register only (nullptr in the tab):
    QLineEdit *vOPNUM = nullptr;       // "N.Operazione", disabled until the unlock
    QPushButton *rdt = nullptr;        // "Calendario ", no action
    QPushButton *rdti = nullptr;

    // ---- Validation ------------------------------------------------------------
    // Set False when a validation begins, True when it passed.
    bool ControlloOK = false;
    // Trims every text box and combo box of the window the editor lives in
    // (`finestra`: the operations or register window; the editor itself
    // when none is given) and validates the registration shown
    // (RegistroAUI::ControllaAUI); the first failing check marks its field
    // with its message; the 30-day warning does not stop it. The trimmed
    // texts and the dates that passed, normalised, stay in the boxes.
    // Returns ControlloOK.
    bool ControllaAUI(QWidget *finestra = nullptr);

    // The registration shown, as the rules take it.
    RegistroAUI::DatiRegistrazione Dati() const;

    // ---- Loading -------------------------------------------------------------
    // What the register window shows of one row, read from the archive
    // before anything shows: the row, its currency's description and the
    // present names of its parties (customers without a name, or no longer
    // in the archive, are left out).
    struct LettaRegistro {
        RegistroAUI::Riga riga;
        std::string descrizioneDivisa;
        std::vector<std::string> venditori, compratori;
    };
    // Reads the current agency's row with that RPROG and what it names;
    // nothing when there is no such row. Nothing changes; errors reach the
    // caller.
    std::optional<LettaRegistro> LeggiRiga(int rprog) const;
    // Shows what LeggiRiga read, reading nothing: the register window also
    // fills vOPNUM, writes the causal followed by one blank, lists the
    // parties in the grids and remembers the number (dich().UltimoNumero).
    void MostraRiga(const LettaRegistro &letta);
    // What the tab shows for an operation, read from the archive before
    // anything shows: its active registration with the description of its
    // currency, or, when it has none, the key and the currency description
    // of a new one.
    struct Letta {
        std::optional<RegistroAUI::Riga> riga;
        int rprog = 0;              // the new registration's key (no row)
        std::string descrizioneDivisa;
    };
    // The tab: reads the operation's active registration (state "0" or "1",
    // number opnum, registration date opauidatav "dd/mm/yyyy"), else what
    // a new one needs. Nothing changes; errors reach the caller.
    Letta LeggiAttiva(const std::string &opnum, const std::string &opauidatav) const;
    // Shows what LeggiAttiva read: the registration, else the defaults of a
    // new registration of the operation (number := opnum, contract date :=
    // opdatav, causal for a lease when locazione). Reads nothing.
    void MostraLetta(const Letta &letta, const std::string &opnum, const std::string &opdatav, bool locazione);
    // The tab: the defaults of a new registration of the operation. The row
    // is new: its save adds it.
    void ImpostaPredefiniti(const std::string &opnum, const std::string &opdatav, bool locazione);
    // The tab's " Nuova Registrazione": defaults with today's next
    // registration number, then the amount marked without a message. What
    // it shows is read first: when it cannot be (the archive busy, the
    // day's numbers all taken), nothing changes, the user is told once and
    // the answer is false.
    bool NuovoAUI(const std::string &opdatav, bool locazione);
    // True while the fields hold a registration not yet in the database.
    bool nuova() const { return nuova_; }

    // What the user changed in the registration shown and has not saved:
    // the boxes they may change (dates, currency, type, causal, amounts,
    // means of payment, notes, file) that differ from what the registration
    // last showed (loaded or proposed), and which registration it is.
    struct Digitato {
        CaselleMostrate::Digitate scritte;
        bool nuova = false;
        std::optional<RegistroAUI::RigaCaricata> riga;
        bool cambiato() const { return !scritte.empty(); }
    };
    Digitato Digitati() const;
    // Puts what the user changed back over the registration shown now, box
    // by box, when it is the same registration (both not yet stored, or
    // the same row by number and date): true. False, changing nothing, when
    // it is another one.
    bool Ripristina(const Digitato &digitato);

    // The party texts of the row shown (the register window writes them back
    // unchanged).
    std::string RCDV, RCDC, RCDV1D, RCDC1D;

    // ---- Saving --------------------------------------------------------------
    // The tab's save: writes the registration shown in state "0" into its own
    // row (found by RPROG; a new registration adds a row, under a fresh key
    // when its proposed one was taken meanwhile, telling the user), computes
    // RICAUI and marks the operation with OPROG = op.OPROG (OPAUI "1" and the
    // registration date), all in one transaction; then the confirmation box
    // and ModoManutenzione := False. Returns false when nothing was written
    // (a database error was shown in the "Errore" box after the rollback).
    // A registration loaded from a row that is gone or replaced meanwhile, or
    // that another workstation changed after it was loaded, is not written:
    // rifiuto() says why, untold (the caller tells it once it shows the
    // archive as it now stands). Call ControllaAUI first.
    bool RegistraDaOperazione(const OperazioneDaRegistrare &op);
    // Why the last save or annulment was refused because the archive changed
    // under the registration shown, until the next save, annulment or load;
    // nothing when it was not.
    const std::optional<Rifiuto> &rifiuto() const { return rifiuto_; }

    // Sostituita: the row shown is gone or no longer the one loaded (an
    // import, a restore or another user replaced it); Modificata: it is, but
    // another workstation changed it after it was loaded. Either way nothing
    // is written, rifiuto() says why, and the caller shows the register
    // again.
    enum class Esito { NessunaRiga, Riscritta, Rettificata, Sostituita, Modificata, Errore };
    // The register window's save: the row with RPROG = VRPROG is rewritten in
    // place as "0", or, when RecordDiverso and not in maintenance mode,
    // becomes "3" and a substitute "1" with a new RPROG and the data shown is
    // added (VRPROG then holds it); the operation numbered vOPNUM is marked.
    // One transaction; then the confirmation box and ModoManutenzione :=
    // False; VRPROG and VNUM hold the row written, and the boxes what was
    // written (the window reads the row again whole to show it).
    // NessunaRiga: no such row, nothing written, nothing shown. Errore: a
    // database error, rolled back and shown in the "Errore" box.
    Esito RegistraDaRegistro();

    // The register window's annulment of the row RPROG = VRPROG: "2"
    // "Annullata" dated today, in one transaction, only while the row is
    // still as loaded (see RegistroAUI::Annulla; when it is not, rifiuto()
    // says why, untold); database errors propagate after the rollback.
    RegistroAUI::EsitoAnnullamento Annulla();

    // Enables the registration date, number and operation number (the
    // register window's hidden unlock).
    void Sblocca();

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    void costruisci();
    void creaCampi();
    void disponiCampi(QGridLayout *g);
    void disponiParti(QGridLayout *g);
    // The defaults of a new registration, the currency's description read
    // beforehand: shows them, reading nothing.
    void predefiniti(int rprog, const std::string &data, const std::string &opdatav, const std::string &numero,
                     bool locazione, const std::string &descrizioneDivisa);
    // What a new registration needs: its key and the default currency's
    // description. Errors reach the caller.
    Letta leggiNuova() const;
    // Shows a row read, with its currency's description read beforehand.
    void mostraRiga(const RegistroAUI::Riga &riga, const std::string &descrizioneDivisa);
    void impostaTipo(const std::string &testo);
    // The party grids of the register window, titled by the causal shown.
    void mostraParti(const std::vector<std::string> &venditori, const std::vector<std::string> &compratori);
    void lasciaData();
    void rinumera();
    // A save refused because the archive changed under the registration
    // shown: rifiuto_ says why, and true.
    bool rifiutato(const RegistroAUI::EsitoSalvataggio &esito);
    static void formattaImporto(QLineEdit *box);

    Uso uso_;
    bool nuova_ = false;
    std::optional<Rifiuto> rifiuto_;
    // The row the registration shown was loaded from (or last saved into).
    std::optional<RegistroAUI::RigaCaricata> caricata_;
    // The boxes the user may change, as the registration last showed them.
    CaselleMostrate mostrate_;
};

} // namespace vel

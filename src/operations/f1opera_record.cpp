// F1OPERA: the operation record in the header: copying it between the
// controls and an Operazioni::Operazione, loading, preparing a new one,
// saving, deleting or annulling it, and its day number. The rules are those
// of archivio/operazione.h; here are the questions and what is shown.
#include "operations/f1opera.h"
#include "operations/f1opera_detail.h"

#include "common/agenzia_in_archivio.h"
#include "common/cartelle_allegati.h"
#include "common/controlli.h"
#include "common/dichiarazioni.h"
#include "common/digitazione.h"
#include "common/errori.h"
#include "common/fcale.h"
#include "common/funzioni.h"
#include "common/funzioni_form.h"
#include "archivio/operazione.h"
#include "operations/registrazione.h"
#include "archivio/registro.h"
#include "platform/messagebox.h"
#include "platform/vbstring.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace vel {

using namespace finestreOperazioni;
using controlli::testo;
using controlli::imposta;

namespace {

// The key in a box: a whole number from 1 to 32767, else 0.
int chiave(const QLineEdit *casella)
{
    bool ok = false;
    const int v = casella->text().trimmed().toInt(&ok);
    return ok && v > 0 && v <= 32767 ? v : 0;
}

} // namespace

void F1OPERA::impostaCombo(QComboBox *combo, const std::string &t)
{
    combo->setCurrentIndex(-1);
    combo->setEditText(QString::fromStdString(t));
}

// ---- Form and record -------------------------------------------------------

Operazioni::Operazione F1OPERA::Record() const
{
    Operazioni::Operazione op;
    op.OPROG = chiave(vOPROG);
    op.OPDATAV = testoPulito(vOPDATA);
    op.OPNUM = testo(vOPNUM);
    op.OPNATURA = VOPNATURA->currentText().toStdString();
    op.OPSCOPO = vOPSCOPO->currentText().toStdString();
    op.OPDES = TestoRighe(vOPDES).toStdString();
    op.OPRB = IndiciRischio();
    op.OPLOCAZ = vOPLOCAZ->isChecked();
    op.OPCDV = ListaParti(IGVEN);
    op.OPCDV1D = PrimoNome(IGVEN);
    op.OPCDC = ListaParti(IGCOM);
    op.OPCDC1D = PrimoNome(IGCOM);
    op.caricata = RigaCaricata;
    return op;
}

void F1OPERA::Mostra(const Operazioni::Operazione &op, const Parti &venditori, const Parti &compratori)
{
    vOPROG->setText(QString::number(op.OPROG));
    imposta(vOPDATA, op.OPDATAV);
    imposta(vOPNUM, op.OPNUM);
    impostaCombo(VOPNATURA, " " + op.OPNATURA);
    impostaCombo(vOPSCOPO, " " + op.OPSCOPO);
    vOPDES->setPlainText(QString::fromStdString(op.OPDES));
    imposta(vOPAUIDATA, op.OPAUIDATAV);
    {
        const QSignalBlocker blocca(vOPLOCAZ);
        vOPLOCAZ->setChecked(op.OPLOCAZ);
    }
    impostaDidascalieLocazione(op.OPLOCAZ);
    RipristinaRischi(op.OPRB);
    mostraParti(IGVEN, venditori);
    mostraParti(IGCOM, compratori);
    ricordaParti(op);
    OperazioneNuova = false;
    RigaCaricata = op.caricata;
    testa_.ricorda();
    StampaCaricata = stampati::ValoriDi(Record());
}

void F1OPERA::ricordaParti(const Operazioni::Operazione &op)
{
    PartiVenditori = op.OPCDV;
    PartiCompratori = op.OPCDC;
    VenditoriSalvati = op.OPCDV;
    CompratoriSalvati = op.OPCDC;
    PrimoVenditoreSalvato = op.OPCDV1D;
    PrimoCompratoreSalvato = op.OPCDC1D;
}

// ---- Load, new, save, delete --------------------------------------------------

F1OPERA::Parti F1OPERA::leggiParti(const std::string &lista)
{
    Parti parti;
    for (const std::string &codice : Operazioni::CodiciParti(lista))
        if (auto parte = Operazioni::LeggiParte(connessione(), CodiceAgenzia(), codice))
            parti.push_back(std::move(*parte));
    return parti;
}

F1OPERA::Lettura F1OPERA::leggiOperazione(int prog)
{
    Lettura letta;
    if (!rischiLetti_)
        letta.rischi = leggiRischi();
    letta.op = Operazioni::Carica(connessione(), CodiceAgenzia(), prog);
    if (!letta.op)
        return letta;
    letta.venditori = leggiParti(letta.op->OPCDV);
    letta.compratori = leggiParti(letta.op->OPCDC);
    letta.registrazione = reg->LeggiAttiva(letta.op->OPNUM, letta.op->OPAUIDATAV);
    return letta;
}

void F1OPERA::mostraLettura(const Lettura &letta)
{
    if (!letta.op)
        return;
    LetturaIntera = false;
    if (letta.rischi)
        mostraRischi(*letta.rischi);
    Mostra(*letta.op, letta.venditori, letta.compratori);
    IGVEN->expandAll();
    IGCOM->expandAll();
    DidascaliaStampa(cmdax[7], PrimoNome(IGVEN));
    DidascaliaStampa(cmdax[8], PrimoNome(IGCOM));
    if (letta.registrazione)
        mostraRegistrazione(*letta.registrazione);
    dich().UltimoNumero = testo(vOPNUM);
    dich().ProgOperazione = chiave(vOPROG);
    LetturaIntera = true;
}

bool F1OPERA::caricaOperazione(int prog, const std::string &numero)
{
    Lettura letta;
    try {
        letta = leggiOperazione(prog);
    } catch (const std::exception &e) {
        LetturaNonRiuscita(e, "l'operazione " + numero, "Operazioni");
        return false;
    }
    if (!letta.op) {
        RecordEliminato("l'operazione " + numero, "Operazioni");
        return false;
    }
    mostraLettura(letta);
    return true;
}

void F1OPERA::NuovoRec()
{
    // What a new operation shows is read before anything changes: its key,
    // its number and, while the window has none, the risk tables its
    // combos offer. When they cannot be read the window stays as it was
    // and the user is told once.
    std::optional<TabelleRischio> rischi;
    int prog = 0;
    std::string numero, giornoCompleto;
    try {
        if (!rischiLetti_)
            rischi = leggiRischi();
        prog = Operazioni::NuovoProgressivo(connessione(), CodiceAgenzia(), Operazioni::Progressivo::Operazioni);
        try {
            numero = Operazioni::NuovoNumero(connessione(), CodiceAgenzia(), Operazioni::Numerazione::Operazioni,
                                             oggi());
        } catch (const ErroreNumerato &e) {
            // The day's numbers are all taken: told, the number left empty.
            giornoCompleto = errori::testo(e);
        }
    } catch (const std::exception &e) {
        nonLetto(e, "i dati per una nuova operazione");
        return;
    }
    if (rischi)
        mostraRischi(*rischi);
    Funzioni::PulisciCampi(this);
    vOPLOCAZ_Click();
    for (int i = 1; i <= 8; ++i)
        impostaRischio(i, DefaultRischio[i]);
    vOPROG->setText(QString::number(prog));
    imposta(vOPDATA, oggi());
    if (!giornoCompleto.empty())
        MsgBox(giornoCompleto, vbExclamation, "Numero Operazione");
    else
        liberaCartella(numero);
    imposta(vOPNUM, numero);
    impostaCombo(VOPNATURA, " Incarico ");
    impostaCombo(vOPSCOPO, " Esigenze aziendali ");
    ImpostaGrigliaParti(IGVEN);
    ImpostaGrigliaParti(IGCOM);
    // Its print buttons name no customer, as for empty grids.
    DidascaliaStampa(cmdax[7], "");
    DidascaliaStampa(cmdax[8], "");
    imposta(reg->vdiv, RegistroAUI::DivisaPredefinita);
    imposta(reg->vdivd, "EURO");
    reg->vdti->setText(vOPDATA->text());
    reg->vtipod->setCurrentIndex(0);
    reg->VCAU->setCurrentIndex(0);
    OperazioneNuova = true;
    LetturaIntera = false;
    RigaCaricata.reset();
    StampaCaricata.reset();
    testa_.dimentica();
    ImpostaBottoni(1);
}

bool F1OPERA::SalvaOperazione()
{
    // The save loads the operation again, with its registration tab.
    return conservaRegistrazione([this] { return salvaOperazione(); });
}

bool F1OPERA::salvaOperazione()
{
    NuovaRiga = false;
    // An operation of the archive is written only from a whole read of it:
    // never parties or boxes the window did not read over the archive's.
    // Nor risk answers from combos never filled.
    if ((!OperazioneNuova && !LetturaIntera) || !rischiLetti_) {
        MsgBox(elencoLetto_ ? MessaggioNonLetta : MessaggioNonAperta, vbExclamation, "Registra Operazione");
        return false;
    }
    const Operazioni::Operazione op = Record();
    if (op.OPROG > 0)
        dich().ProgOperazione = op.OPROG;
    // A description, nature or purpose typed longer than the documents print
    // whole, said by how much.
    if (const auto rifiuto = stampati::ControllaSalvataggio(stampati::Archivio::Operazioni, stampati::ValoriDi(op),
                                                            StampaCaricata ? &*StampaCaricata : nullptr)) {
        QWidget *casella = rifiuto->colonna == "OPNATURA" ? static_cast<QWidget *>(VOPNATURA)
                           : rifiuto->colonna == "OPSCOPO" ? static_cast<QWidget *>(vOPSCOPO)
                                                           : static_cast<QWidget *>(vOPDES);
        Funzioni::SegnalaErrore(casella, rifiuto->messaggio);
        return false;
    }
    Operazioni::EsitoSalvataggio esito;
    try {
        esito = Operazioni::Salva(connessione(), dich().CodAgenzia, op, OperazioneNuova);
    } catch (const AgenziaAssente &e) {
        // No agency to write under: told once, nothing written.
        errori::mostra(e);
        return false;
    }
    if (esito.rifiutata) {
        MsgBox(esito.errore, vbExclamation, "Errore");
        return false;
    }
    if (esito.sostituita || esito.modificata) {
        // Show what the archive holds now: another operation instead of the
        // vanished row, or this operation as another workstation saved it.
        ArchivioCambiatoDopoRifiuto(
            {esito.errore,
             esito.modificata ? Operazioni::MessaggioModificata(RigaCaricata->OPNUM, false) : esito.errore,
             vbExclamation, "Registra Operazione"},
            [this] { Lista(); });
        return false;
    }
    if (!esito.salvata) {
        errori::mostra(esito.errore);
        return false;
    }
    const int prog = esito.OPROG;
    NuovaRiga = esito.aggiunta;
    imposta(vOPNUM, esito.OPNUM);
    if (esito.chiaveCambiata) {
        vOPROG->setText(QString::number(prog));
        MsgBox(Operazioni::MessaggioChiaveCambiata(esito.chiaveProposta, prog), vbInformation, "Registra Operazione");
    }
    if (esito.numeroCambiato)
        MsgBox(Operazioni::MessaggioNumeroCambiato(esito.numeroProposto, esito.OPNUM), vbInformation,
               "Registra Operazione");
    if (!esito.avvisoCartella.empty())
        MsgBox(esito.avvisoCartella, vbInformation, "Registra Operazione");
    OperazioneNuova = false;
    LetturaIntera = true;   // what the window shows is what was written
    RigaCaricata = esito.riga;
    StampaCaricata = stampati::ValoriDi(Record());
    testa_.ricorda();
    ricordaParti(op);

    // The save has reloaded the operation: nothing else runs in between.
    dich().ProgOperazione = prog;
    const bool aggiunta = NuovaRiga;
    NuovaRiga = false;
    return mostraSalvata(prog, esito.OPNUM, aggiunta);
}

bool F1OPERA::mostraSalvata(int prog, const std::string &numero, bool rileggiLista)
{
    // The operation read again whole (and the list, which a new row or a
    // registration changed) before anything is shown.
    std::optional<ElencoOperazioni> lista;
    Lettura letta;
    try {
        if (rileggiLista)
            lista = leggiLista(std::string(), std::to_string(prog));
        letta = leggiOperazione(prog);
    } catch (const std::exception &e) {
        LetturaNonRiuscita(e, "l'operazione " + numero + " appena registrata", "Registra Operazione",
                           Rilettura::DiNuovo);
        return false;
    }
    if (!letta.op) {
        RecordEliminato("l'operazione " + numero, "Registra Operazione");
        return false;
    }
    mostraOperazioneInLista(lista ? &*lista : nullptr, letta);
    return true;
}

void F1OPERA::mostraOperazioneInLista(ElencoOperazioni *lista, const Lettura &letta)
{
    const int prog = letta.op->OPROG;
    if (lista)
        mostraLista(*lista, nullptr);
    vOPROG->setText(QString::number(prog));
    mostraLettura(letta);
    QTreeWidgetItem *riga = rigaDi(prog);
    if (riga && !lista) {
        // Its row as saved. The number and the date too: a date moved to
        // another day gives the operation another number.
        riga->setText(1, vOPNUM->text());
        riga->setText(2, vOPDATA->text());
        riga->setText(3, TestoRighe(vOPDES));
        riga->setText(4, QString::fromStdString(PrimoVenditoreSalvato));
        riga->setText(5, QString::fromStdString(PrimoCompratoreSalvato));
    }
    // Its row current when the search lists it, else none.
    rendiCorrente(riga, riga && !lista ? 2 : 1);
    if (riga)
        RigaCorrente = IGOPE->indexOfTopLevelItem(riga) + 1;
}

void F1OPERA::Elimina()
{
    const int prog = chiave(vOPROG);
    const std::string numero = testoPulito(vOPNUM);
    // The registration the question is asked on: the delete goes on only
    // while it is still as read now.
    Operazioni::RegistrazioneVista vista;
    try {
        vista = Operazioni::Registrazione(connessione(), dich().CodAgenzia, prog, numero);
    } catch (const std::exception &e) {
        errori::mostra(e);
        return;
    }
    const char *domanda = vista.registrata ? Operazioni::DomandaAnnulla : Operazioni::DomandaElimina;
    if (MsgBox(domanda, vbYesNo + vbDefaultButton2 + vbInformation, "Richiesta conferma") != vbYes)
        return;
    dich().ProgOperazione = prog;
    // An operation never saved has no row of its own: nothing is deleted.
    if (OperazioneNuova || !RigaCaricata) {
        Lista();
        return;
    }
    const Operazioni::EsitoEliminazione esito = Operazioni::Elimina(
        connessione(), dich().CodAgenzia, prog, numero, dich().ModoManutenzione, oggi(), RigaCaricata, vista);
    if (esito.sostituita || esito.modificata) {
        // The operation under the key as it now stands, or the first one.
        const std::string nonMostrata =
            esito.modificata ? Operazioni::MessaggioEliminazioneModificata(RigaCaricata->OPNUM, vista.registrata, false)
                             : esito.errore;
        ArchivioCambiatoDopoRifiuto({esito.errore, nonMostrata}, [this] { Lista(); });
        return;
    }
    if (!esito.fatta) {
        errori::mostra(esito.errore);
        return;
    }
    Lista();
    if (!esito.cartella.empty())
        MsgBox(esito.cartella, vbInformation);
}

std::string F1OPERA::NuovoNumero()
{
    try {
        const std::string numero = Operazioni::NuovoNumero(connessione(), dich().CodAgenzia,
                                                           Operazioni::Numerazione::Operazioni, testoPulito(vOPDATA));
        liberaCartella(numero);
        return numero;
    } catch (const std::exception &e) {
        MsgBox(errori::testo(e), vbExclamation, "Numero Operazione");
        return {};
    }
}

void F1OPERA::liberaCartella(const std::string &numero)
{
    // A folder left under the number by an operation that no longer exists
    // is not the new operation's.
    try {
        const std::string avviso = LiberaCartellaOperazione(dich().CodAgenzia, numero);
        if (!avviso.empty())
            MsgBox(avviso, vbInformation, "Numero Operazione");
    } catch (const std::exception &e) {
        MsgBox(errori::testo(e), vbExclamation, "Numero Operazione");
    }
}

void F1OPERA::RDATA_Click()
{
    Funzioni::ScegliData(vOPDATA);
    vOPDATA->setFocus();
}

void F1OPERA::vOPDATA_LostFocus()
{
    const Operazioni::DataControllata data = Operazioni::ControllaData(testo(vOPDATA), false);
    if (!data.valida) {
        Funzioni::SegnalaErrore(vOPDATA, "Data non valida");
        return;
    }
    const std::string &normale = data.normale;
    if (normale.empty())
        return;  // an empty date keeps the number
    imposta(vOPDATA, normale);
    // Renumber only when the number does not belong to the date's day.
    const std::string numero = testoPulito(vOPNUM);
    const std::string prefisso = Operazioni::PrefissoGiorno(normale);
    if (numero.empty() || numero.compare(0, 5, prefisso) != 0 || numero.size() != 7)
        imposta(vOPNUM, NuovoNumero());
}

void F1OPERA::vOPLOCAZ_Click()
{
    impostaDidascalieLocazione(vOPLOCAZ->isChecked());
}

void F1OPERA::impostaDidascalieLocazione(bool locazione)
{
    cmdax[1]->setText(locazione ? "LOCATORI" : "VENDITORI");
    cmdax[4]->setText(locazione ? "CONDUTTORI" : "COMPRATORI");
    PB[1]->setText(locazione ? "Locatori e Conduttori" : "Venditori e Compratori");
}

} // namespace vel

// F1OPERA: the operation record: loading it, preparing a new one, saving,
// deleting or annulling it, and its day number.
//
// Rules the save keeps:
//   * the row is found by agency and key (vOPROG); without a key nothing is
//     written, so a failed key allocation never overwrites the operation
//     shown before;
//   * a new operation whose key was taken meanwhile gets a fresh key;
//   * OPANN is written "0" only when the row is added: saving an annulled
//     operation never makes it active again;
//   * the search text RICOPE is computed from the row as written.
#include "operations/f1opera.h"
#include "operations/f1opera_detail.h"

#include "common/dichiarazioni.h"
#include "common/fcale.h"
#include "common/funzioni.h"
#include "common/funzioni_form.h"
#include "common/ricerca.h"
#include "platform/db/database.h"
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

using namespace operazioni;

namespace {

const db::Updatable tabellaOperazioni{"OPERAZIONI", {"OCOD", "OPROG"}};
const db::Updatable tabellaRegistrazioni{"REGAUI", {"OCOD", "RPROG"}};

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

void F1OPERA::Dettaglio()
{
    const int prog = chiave(vOPROG);
    dich().ProgOperazione = prog;
    try {
        db::Connection &c = conn();
        dich().StrSql = "SELECT * FROM OPERAZIONI WHERE OCOD = ? AND OPROG = ?";
        db::Recordset rs = c.open(dich().StrSql, {dich().CodAgenzia, prog});
        if (!rs.eof()) {
            using Funzioni::TogliNull;
            vOPROG->setText(QString::fromStdString(TogliNull(rs.field("OPROG"))));
            scrivi(vOPDATA, TogliNull(rs.field("OPDATAV")));
            scrivi(vOPNUM, TogliNull(rs.field("OPNUM")));
            impostaCombo(VOPNATURA, " " + TogliNull(rs.field("OPNATURA")));
            impostaCombo(vOPSCOPO, " " + TogliNull(rs.field("OPSCOPO")));
            vOPDES->setPlainText(QString::fromStdString(rs.field("OPDES").toText()));
            scrivi(vOPAUIDATA, TogliNull(rs.field("OPAUIDATAV")));
            const bool locazione = TogliNull(rs.field("OPLOCAZ")) == "1";
            {
                const QSignalBlocker blocca(vOPLOCAZ);
                vOPLOCAZ->setChecked(locazione);
            }
            impostaDidascalieLocazione(locazione);
            RipristinaRischi(TogliNull(rs.field("OPRB")));
            const std::string venditori = TogliNull(rs.field("OPCDV"));
            const std::string compratori = TogliNull(rs.field("OPCDC"));
            ImpostaGrigliaParti(IGVEN);
            ImpostaGrigliaParti(IGCOM);
            PartiVenditori.clear();
            PartiCompratori.clear();
            caricaParti(IGVEN, venditori);
            caricaParti(IGCOM, compratori);
            PartiVenditori = venditori;
            PartiCompratori = compratori;
            // The copies the registration takes follow the operation shown.
            VenditoriSalvati = venditori;
            CompratoriSalvati = compratori;
            PrimoVenditoreSalvato = TogliNull(rs.field("OPCDV1D"));
            PrimoCompratoreSalvato = TogliNull(rs.field("OPCDC1D"));
            OperazioneNuova = false;
        }
    } catch (const std::exception &e) {
        mostraErrore(e);
    }
    IGVEN->expandAll();
    IGCOM->expandAll();
    DidascaliaStampa(cmdax[7], PrimoNome(IGVEN));
    DidascaliaStampa(cmdax[8], PrimoNome(IGCOM));
    dich().UltimoNumero = testo(vOPNUM);
    dich().ProgOperazione = chiave(vOPROG);
}

void F1OPERA::NuovoRec()
{
    Funzioni::PulisciCampi(this);
    vOPLOCAZ_Click();
    for (int i = 1; i <= 8; ++i)
        impostaRischio(i, DefaultRischio[i]);
    try {
        vOPROG->setText(QString::number(Funzioni::NuovoProgressivo("OPERAZIONI", "OPROG")));
    } catch (const std::exception &e) {
        vOPROG->clear();
        mostraErrore(e);
    }
    scrivi(vOPDATA, oggi());
    scrivi(vOPNUM, NuovoNumero());
    impostaCombo(VOPNATURA, " Incarico ");
    impostaCombo(vOPSCOPO, " Esigenze aziendali ");
    ImpostaGrigliaParti(IGVEN);
    ImpostaGrigliaParti(IGCOM);
    scrivi(vdiv, "242");
    scrivi(vdivd, "EURO");
    vdti->setText(vOPDATA->text());
    vtipod->setCurrentIndex(0);
    VCAU->setCurrentIndex(0);
    OperazioneNuova = true;
    ImpostaBottoni(1);
}

bool F1OPERA::SalvaOperazione()
{
    NuovaRiga = false;
    int prog = chiave(vOPROG);
    if (prog == 0) {
        MsgBox("Impossibile salvare l'operazione: manca il suo progressivo.", vbExclamation, "Errore");
        return false;
    }
    dich().ProgOperazione = prog;
    const std::string venditori = ListaParti(IGVEN);
    const std::string compratori = ListaParti(IGCOM);
    const std::string primoVenditore = PrimoNome(IGVEN);
    const std::string primoCompratore = PrimoNome(IGCOM);
    try {
        db::Connection &c = conn();
        db::Transaction t(c);
        const std::string sql = "SELECT * FROM OPERAZIONI WHERE OCOD = ? AND OPROG = ?";
        dich().StrSql = sql;
        db::Recordset rs = c.open(sql, {dich().CodAgenzia, prog}, tabellaOperazioni);
        if (!rs.eof() && OperazioneNuova) {
            // Another save took the key this operation was given: never
            // overwrite that row.
            const int vecchio = prog;
            prog = Funzioni::NuovoProgressivo("OPERAZIONI", "OPROG");
            vOPROG->setText(QString::number(prog));
            MsgBox("Il progressivo " + std::to_string(vecchio) + " è già stato usato: l'operazione è salvata con il "
                   "progressivo " + std::to_string(prog) + ".",
                   vbInformation, "Registra Operazione");
            rs = c.open(sql, {dich().CodAgenzia, prog}, tabellaOperazioni);
        }
        if (rs.eof()) {
            rs.addNew();
            rs.set("OPAUI", "0");
            rs.set("OPAUIDATA", "");
            rs.set("OPANN", "0");
            NuovaRiga = true;
        }
        const std::string data = testoPulito(vOPDATA);
        CampiOperazione campi;
        campi.OPNUM = testo(vOPNUM);
        campi.OPDATA = Funzioni::InvertiData(data);
        campi.OPNatura = VOPNATURA->currentText().toStdString();
        campi.OPScopo = vOPSCOPO->currentText().toStdString();
        campi.OPDES = vOPDES->toPlainText().toStdString();
        campi.OPCDV = venditori;
        campi.OPCDC = compratori;
        rs.set("OPROG", prog);
        rs.set("OCOD", dich().CodAgenzia);
        rs.set("OPDATA", campi.OPDATA);
        rs.set("OPDATAV", data);
        rs.set("OPNUM", campi.OPNUM);
        rs.set("OPNATURA", campi.OPNatura);
        rs.set("OPSCOPO", campi.OPScopo);
        rs.set("OPDES", campi.OPDES);
        rs.set("OPRB", IndiciRischio());
        rs.set("OPCOL", "");
        rs.set("OPLOCAZ", vOPLOCAZ->isChecked() ? "1" : "0");
        rs.set("OPCDV", venditori);
        rs.set("OPCDV1D", primoVenditore);
        rs.set("OPCDC", compratori);
        rs.set("OPCDC1D", primoCompratore);
        rs.set("RICOPE", TestoRicercaOperazione(campi, ClientiDaDatabase(c, dich().CodAgenzia)));
        rs.update();
        t.commit();
    } catch (const std::exception &e) {
        NuovaRiga = false;
        mostraErrore(e);
        return false;
    }
    OperazioneNuova = false;
    VenditoriSalvati = venditori;
    CompratoriSalvati = compratori;
    PrimoVenditoreSalvato = primoVenditore;
    PrimoCompratoreSalvato = primoCompratore;
    PartiVenditori = venditori;
    PartiCompratori = compratori;

    if (!NuovaRiga) {
        // Refresh the operation's row of the list and load it again.
        for (int r = 0; r < IGOPE->topLevelItemCount(); ++r) {
            QTreeWidgetItem *riga = IGOPE->topLevelItem(r);
            if (riga->text(0).toInt() != prog)
                continue;
            riga->setText(3, vOPDES->toPlainText());
            riga->setText(4, QString::fromStdString(PrimoVenditoreSalvato));
            riga->setText(5, QString::fromStdString(PrimoCompratoreSalvato));
            RigaCorrente = r + 1;
            caricamento_ = true;
            IGOPE->setCurrentItem(riga, 2);
            caricamento_ = false;
            IGOPE_RowChange();
            break;
        }
    }
    QCoreApplication::processEvents();
    dich().ProgOperazione = prog;
    if (NuovaRiga)
        Lista();
    return true;
}

void F1OPERA::Elimina()
{
    const int prog = chiave(vOPROG);
    const std::string numero = testoPulito(vOPNUM);
    try {
        db::Connection &c = conn();
        dich().StrSql = "SELECT * FROM OPERAZIONI WHERE OCOD = ? AND OPROG = ?";
        db::Recordset op = c.open(dich().StrSql, {dich().CodAgenzia, prog}, tabellaOperazioni);
        const bool marcata = !op.eof() && Funzioni::TogliNull(op.field("OPAUI")) == "1";
        // The operation's active registrations: rows that name it as their
        // operation, or (rows older than that column) carry its number.
        db::Recordset reg;
        bool registrata = marcata;
        if (!numero.empty()) {
            dich().StrSql = "SELECT * FROM REGAUI WHERE OCOD = ? AND RCS IN ('0','1') AND (OPNUM = ? OR "
                            "(RNUM = ? AND (OPNUM IS NULL OR OPNUM = ''))) ORDER BY RPROG";
            reg = c.open(dich().StrSql, {dich().CodAgenzia, numero, numero}, tabellaRegistrazioni);
            registrata = registrata || !reg.eof();
        }
        const std::string domanda = registrata
            ? "Per questa operazione è stato registrato l'Archivio Unico. Confermi l'annullamento?"
            : "Confermi l'Eliminazione di questa operazione?";
        dich().RispostaMsg = MsgBox(domanda, vbYesNo + vbInformation, "Richiesta conferma");
        if (dich().RispostaMsg == vbNo)
            return;

        db::Transaction t(c);
        for (reg.moveFirst(); !reg.eof(); reg.moveNext()) {
            if (dich().ModoManutenzione) {
                reg.deleteCurrent();
            } else {
                reg.set("RCS", "2");
                reg.set("RCSD", "Annullata");
                reg.set("RCSDT", oggi());
                reg.update();
            }
        }
        dich().ProgOperazione = prog;
        if (!op.eof()) {
            if (registrata) {
                op.set("OPANN", "1");
                op.update();
            } else {
                op.deleteCurrent();
            }
        }
        t.commit();
    } catch (const std::exception &e) {
        mostraErrore(e);
        return;
    }
    Lista();
}

std::string F1OPERA::NuovoNumero()
{
    try {
        return Funzioni::NuovoNumeroGiorno("OPERAZIONI", "OPNUM", testoPulito(vOPDATA));
    } catch (const std::exception &e) {
        MsgBox(e.what(), vbExclamation, "Numero Operazione");
        return {};
    }
}

void F1OPERA::RDATA_Click()
{
    Funzioni::ScegliData(vOPDATA);
    vOPDATA->setFocus();
}

void F1OPERA::vOPDATA_LostFocus()
{
    std::string data = testo(vOPDATA);
    const int esito = Funzioni::ControllaData(data, false);
    if (esito != Funzioni::DataValida) {
        Funzioni::SegnalaErrore(vOPDATA, "Data non valida");
        return;
    }
    const std::string normale = dich().DataNormalizzata;
    if (normale.empty())
        return;  // an empty date keeps the number
    scrivi(vOPDATA, normale);
    // Renumber only when the number does not belong to the date's day.
    const std::string numero = testoPulito(vOPNUM);
    const std::string prefisso = Funzioni::PrefissoGiorno(normale);
    if (numero.empty() || numero.compare(0, 5, prefisso) != 0 || numero.size() != 7)
        scrivi(vOPNUM, NuovoNumero());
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

// F1OPERA: the registration tab. The fields belong to the registration
// editor (operations/registrazione.h), the checks and the save of the REGAUI
// row to archivio/registro.h; the tab decides what it shows (the
// operation's active registration or the defaults of a new one), copies the
// party trees into its grids and hands the editor the operation to mark.
//
// The parties written into the register row are those of the operation
// being registered as its row stands in the archive, read when the user
// confirms; never those of another operation saved earlier.
#include "operations/f1opera.h"
#include "operations/f1opera_detail.h"
#include "operations/registrazione.h"

#include "common/controlli.h"
#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "archivio/operazione.h"
#include "archivio/registro.h"
#include "platform/messagebox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace vel {

using namespace finestreOperazioni;
using controlli::testo;

QWidget *F1OPERA::costruisciAUI()
{
    reg = new Registrazione(Registrazione::Uso::Operazioni, this);
    reg->setObjectName("Registrazione");
    if (reg->lblData)
        reg->lblData->setToolTip("Entro 30 giorni dalla data di stipula del CONTRATTO");
    connect(reg->bregistraAUI, &QPushButton::clicked, this, [this] { ConfermaAUI(); });
    if (reg->pbNuovaAUI)
        connect(reg->pbNuovaAUI, &QPushButton::clicked, this, [this] { NuovoAUI(); });
    return reg;
}

void F1OPERA::mostraRegistrazione(const Registrazione::Letta &letta)
{
    reg->MostraLetta(letta, testoPulito(vOPNUM), testo(vOPDATA), vOPLOCAZ->isChecked());
    copiaParti(IGVEN, reg->IGVEN1, true);
    copiaParti(IGCOM, reg->IGCOM1, false);
    const QString causale = reg->VCAU->currentText();
    reg->VCAU->setCurrentIndex(-1);
    reg->VCAU->setEditText(causale);
}

void F1OPERA::copiaParti(QTreeWidget *da, QTreeWidget *a, bool venditori)
{
    ImpostaGrigliaParti(a);
    for (int i = 0; i < da->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *r = da->topLevelItem(i);
        if (r->text(3).isEmpty())
            continue;
        auto *n = new QTreeWidgetItem(a);
        n->setText(1, r->text(1));
        n->setText(3, r->text(3));
    }
    const bool locazione = vOPLOCAZ->isChecked();
    a->headerItem()->setText(1, venditori ? (locazione ? "Locatori" : "Venditori")
                                          : (locazione ? "Conduttori" : "Compratori"));
    a->headerItem()->setText(2, QString());
    a->setColumnHidden(0, true);
    a->setColumnHidden(2, true);
    a->setColumnWidth(1, 250);
    a->setRootIsDecorated(false);
}

bool F1OPERA::ControllaAUI()
{
    ControlloOK = reg->ControllaAUI(this);
    return ControlloOK;
}

OperazioneDaRegistrare F1OPERA::DatiOperazione()
{
    OperazioneDaRegistrare op;
    op.OPNUM = testoPulito(vOPNUM);
    bool ok = false;
    op.OPROG = vOPROG->text().trimmed().toInt(&ok);
    if (!ok)
        op.OPROG = 0;
    // The parties as the operation's row stores them; the trees shown when
    // the operation has no row yet.
    if (const auto parti = Operazioni::PartiSalvate(connessione(), dich().CodAgenzia, op.OPROG)) {
        op.RCDV = parti->OPCDV;
        op.RCDC = parti->OPCDC;
        op.RCDV1D = parti->OPCDV1D;
        op.RCDC1D = parti->OPCDC1D;
    } else {
        op.RCDV = ListaParti(IGVEN);
        op.RCDC = ListaParti(IGCOM);
        op.RCDV1D = PrimoNome(IGVEN);
        op.RCDC1D = PrimoNome(IGCOM);
    }
    return op;
}

bool F1OPERA::RegistraAUI()
{
    OperazioneDaRegistrare op;
    try {
        // The operation shown must still be the one in the archive: a
        // registration never marks an operation that replaced it.
        if (!OperazioneNuova && !Operazioni::AncoraCaricata(connessione(), dich().CodAgenzia,
                                                               vOPROG->text().trimmed().toInt(), RigaCaricata)) {
            const std::string motivo =
                Operazioni::MessaggioSostituita(RigaCaricata ? RigaCaricata->OPNUM : testoPulito(vOPNUM));
            ArchivioCambiatoDopoRifiuto({motivo, motivo, vbExclamation, RegistroAUI::TitoloConferma},
                                        [this] { Lista(); });
            return false;
        }
        op = DatiOperazione();
    } catch (const std::exception &e) {
        errori::mostra(e);
        return false;
    }
    if (!reg->RegistraDaOperazione(op))
        return false;
    VenditoriSalvati = op.RCDV;
    CompratoriSalvati = op.RCDC;
    PrimoVenditoreSalvato = op.RCDV1D;
    PrimoCompratoreSalvato = op.RCDC1D;
    // The operation now carries this registration's date; the caller shows
    // it again as saved.
    vOPAUIDATA->setText(reg->VDT->text());
    return true;
}

void F1OPERA::NuovoAUI()
{
    reg->NuovoAUI(testo(vOPDATA), vOPLOCAZ->isChecked());
}

void F1OPERA::ConfermaAUI()
{
    if (!ControllaAUI())
        return;
    // A registration whose row vanished meanwhile was not written: the list
    // shows what the archive holds now.
    const bool registrata = RegistraAUI();
    if (const std::optional<Rifiuto> &rifiuto = reg->rifiuto())
        ArchivioCambiatoDopoRifiuto(*rifiuto, [this] { Lista(); });
    else if (registrata)
        // The operation it marked stays shown, listed or not.
        mostraSalvata(vOPROG->text().trimmed().toInt(), testoPulito(vOPNUM), true);
}

} // namespace vel

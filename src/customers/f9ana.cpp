// The customer record dialog: opening on a customer or a new one, the keys,
// the save buttons, the size rule and giving FormAttivo back.
#include "customers/f9ana.h"

#include "common/cform.h"
#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "common/funzioni.h"
#include "common/osserva.h"
#include "customers/editor_anagrafica.h"
#include "customers/fanomc.h"
#include "mainwindow/finestre.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace vel {

F9ANA::F9ANA(QWidget *parent) : QDialog(parent)
{
    setObjectName("F9ANA");
    setWindowTitle("DETTAGLIO ANAGRAFICA");
    setModal(true);
    auto *l = new QVBoxLayout(this);
    editor_ = new EditorAnagrafica(EditorAnagrafica::Modo::Dialogo, this);
    l->addWidget(editor_);
    move(0, 0);
    auto *cform = new CForm;
    cform->SetVbForm(this);
    connect(this, &QObject::destroyed, [cform] { delete cform; });

    auto &d = dich();
    formPrecedente_ = d.FormAttivo;
    d.FormAttivo = "F9ANA";
    editor_->CodiceCFAccettato.clear();
    Dimensiona();
    connect(editor_, &EditorAnagrafica::salvaRichiesto, this, [this] { Salva(); });
    connect(editor_, &EditorAnagrafica::anomalieRichieste, this, [this] { anomalie(); });
    connect(editor_->PushButton1, &QPushButton::clicked, this, [this] { Dimensiona(); });
    for (QWidget *w : findChildren<QWidget *>())
        osserva(w, this);

    // The customer named, or a new one, read whole with the risk lists
    // before any of it is shown; a read that fails leaves the dialog empty
    // (the user is told so, and to close it and open it again), and its
    // save refuses.
    editor_->apertura = true;
    try {
        if (!d.AnaCod.empty())
            editor_->caricaCodice(d.AnaCod);
        else
            NuovoRec();
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
    editor_->apertura = false;
}

F9ANA::~F9ANA()
{
    if (!chiuso_)
        done(QDialog::Rejected);
}

bool F9ANA::Dettaglio() { return editor_->Dettaglio(); }

void F9ANA::NuovoRec()
{
    if (!editor_->NuovoRecord(dich().DataOperazione))
        return;
    Registra();
    nuovoNonSalvato_ = true;
    setWindowTitle(QString::fromStdString("Immissione Nuova Anagrafica - Codice " + editor_->vACOD->text().toStdString()));
}

void F9ANA::Registra() { editor_->Registra(); }

void F9ANA::controlla() { editor_->controlla(); }

bool F9ANA::Salva()
{
    bool salvata = false;
    try {
        if (editor_->RifiutaSenzaLettura())
            return false;
        editor_->controlla();
        if (!editor_->ControlloOK)
            return false;
        // False: changed meanwhile, the dialog shows it as it now stands.
        salvata = editor_->Registra();
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
    // Whatever changed the archive under the customer may have renamed the
    // agency: the windows behind the dialog name it as it now is.
    if (editor_->archivioCambiato())
        AggiornaAgenziaCorrente();
    if (!salvata)
        return false;
    nuovoNonSalvato_ = false;
    accept();
    return true;
}

void F9ANA::Dimensiona()
{
    if (width() <= Larghezza)
        resize(Larghezza, Altezza);
}

void F9ANA::anomalie()
{
    FANOMC f(this);
    f.exec();
}

void F9ANA::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Salva();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool F9ANA::eventFilter(QObject *watched, QEvent *event)
{
    if (!intero(watched))   // an object being destroyed: nothing of it is called
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Escape) {
            keyPressEvent(k);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void F9ANA::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Dimensiona();
    QDialog::changeEvent(event);
}

void F9ANA::done(int r)
{
    if (!chiuso_) {
        chiuso_ = true;
        auto &d = dich();
        // A new customer never saved by the user leaves no blank row and
        // hands nothing back to the caller.
        if (nuovoNonSalvato_) {
            try {
                if (const auto riga = editor_->record().riga; d.Conn && riga)
                    Anagrafe::EliminaVuota(connessione(), d.CodAgenzia, *riga);
            } catch (const std::exception &) {
                // the list window purges blank records when it opens
            }
            Funzioni::PulisciAnagrafe();
            d.CodSoggetto.clear();
        }
        d.FormAttivo = formPrecedente_;
    }
    QDialog::done(r);
}

} // namespace vel

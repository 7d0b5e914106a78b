// The version box.
#include "agencies/fver.h"
#include "common/controlli.h"
#include "common/errori.h"

#include <QGridLayout>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "common/dichiarazioni.h"
#include "common/miscellanea.h"
#include "platform/launcher.h"
#include "platform/messagebox.h"
#include "platform/settings.h"

namespace vel {

using controlli::etichetta;
using controlli::q;
using controlli::tahoma;

FVer::FVer(QWidget *parent) : QDialog(parent)
{
    setObjectName("FVer");
    setWindowTitle("Versione");
    // CustomizeWindowHint with only the title and close hints leaves the frame without minimize or
    // maximize buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    // Edition and release are read from dich() once, here, when the box is built.
    auto *versione = etichetta(this, "Versione", q(dich().Versione));
    versione->setFont(tahoma(14.25, true));
    versione->setAlignment(Qt::AlignCenter);
    auto *nrel = etichetta(this, "Nrel", q(dich().Release));
    nrel->setFont(tahoma(9.75, true));
    nrel->setAlignment(Qt::AlignCenter);
    auto *contatti = etichetta(this, "Label1", "Contatti ");
    contatti->setFont(tahoma(14.25, true));
    contatti->setAlignment(Qt::AlignCenter);

    // These two reads only caption the buttons; the click handlers below read the settings again
    // at click time.
    const std::string commerciale = setting(Setting::MailCommerciale);
    const std::string tecnico = setting(Setting::MailAssistenza);
    auto *pulsante1 = new QPushButton(q(commerciale), this);
    pulsante1->setObjectName("PushButton1");
    // With autoDefault off on every button, none becomes the dialog's default, so Enter alone
    // neither starts a mail nor closes the box.
    pulsante1->setAutoDefault(false);
    auto *pulsante2 = new QPushButton(q(tecnico), this);
    pulsante2->setObjectName("PushButton2");
    pulsante2->setAutoDefault(false);
    auto *chiudi = new QPushButton(this);
    chiudi->setObjectName("command1");
    chiudi->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    chiudi->setAutoDefault(false);

    auto *griglia = new QGridLayout;
    griglia->addWidget(etichetta(this, "Label2", "Ufficio Commerciale:"), 0, 0);
    griglia->addWidget(pulsante1, 0, 1);
    griglia->addWidget(etichetta(this, "Label12", "Ufficio Tecnico:"), 1, 0);
    griglia->addWidget(pulsante2, 1, 1);
    griglia->addWidget(etichetta(this, "Label9", "Telefono: "), 2, 0);
    griglia->addWidget(etichetta(this, "Label13", q(setting(Setting::Telefono))), 2, 1);
    griglia->setColumnStretch(1, 1);

    auto *colonna = new QVBoxLayout(this);
    colonna->addWidget(versione);
    colonna->addWidget(nrel);
    colonna->addSpacing(12);
    colonna->addWidget(contatti);
    colonna->addLayout(griglia);
    colonna->addSpacing(8);
    colonna->addWidget(chiudi, 0, Qt::AlignRight);
    // SetFixedSize gives the box the layout's preferred size and keeps the user from resizing it.
    colonna->setSizeConstraint(QLayout::SetFixedSize);

    // The flag passed tells ScriviMail which setting to name when the address read at click time
    // is empty.
    connect(pulsante1, &QPushButton::clicked, this, [] { ScriviMail(setting(Setting::MailCommerciale), true); });
    connect(pulsante2, &QPushButton::clicked, this, [] { ScriviMail(setting(Setting::MailAssistenza), false); });
    connect(chiudi, &QPushButton::clicked, this, &QDialog::accept);
}

// An empty address stops at the not-configured notice for the setting chosen by `commerciale`.
// Otherwise the address and OggettoMail become the link Launcher opens. Any exception on the way
// is shown by errori::mostra and goes no further.
void FVer::ScriviMail(const std::string &indirizzo, bool commerciale)
{
    try {
        if (indirizzo.empty()) {
            Miscellanea::AvvisoNonConfigurato(commerciale ? Setting::MailCommerciale : Setting::MailAssistenza);
            return;
        }
        auto nonAperta = [](const LaunchResult &r) {
            // Only a start failure or a positive exit code is reported, with the reason from
            // motivoPosta; an exit code of 0 or below shows nothing.
            if (!r.started || r.exitCode > 0)
                MsgBox("Errore Creazione Email: " + DORV_BASE::motivoPosta(r));
        };
        nonAperta(EsitoApertura(Launcher::instance().open(DORV_BASE::IndirizzoMail(indirizzo, OggettoMail)),
                                nonAperta));
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
}

void FVer::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centring runs after the base show event; centrata_ is the flag handed to the helper and kept
    // across later shows.
    controlli::centraAllaPrimaApertura(this, centrata_);
}

} // namespace vel

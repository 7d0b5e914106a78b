// FTBRIS2: the risk-class bounds of the current agency.
#include "agencies/ftbris2.h"

#include "agencies/lista_letta.h"
#include "common/agenzia_in_archivio.h"
#include "common/controlli.h"
#include "common/errori.h"
#include "common/dichiarazioni.h"
#include "common/funzioni.h"
#include "common/funzioni_form.h"
#include "common/osserva.h"
#include "mainwindow/agenzia_corrente.h"
#include "mainwindow/finestre.h"
#include "platform/db/database.h"
#include "platform/formats.h"
#include "platform/messagebox.h"
#include "platform/vbstring.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>
#include <optional>

namespace vel {

using namespace controlli;

namespace {

QLabel *classe(QWidget *parent, const char *nome, const QString &testo, const QColor &colore)
{
    QLabel *l = etichetta(parent, nome, testo);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, colore);
    l->setPalette(p);
    return l;
}

// A bound as the loaders read it: a whole number within 16 bits.
std::optional<int> interoValido(const std::string &testo)
{
    const std::optional<long long> n = fmt::leggiInteroClassico(vb::Trim(testo));
    if (!n || *n < std::numeric_limits<short>::min() || *n > std::numeric_limits<short>::max())
        return std::nullopt;
    return static_cast<int>(*n);
}

} // namespace

FTBRIS2::FTBRIS2(QWidget *parent) : FinestraTabella(parent, "FTBRIS2", "Tabella Classi di Rischio")
{

    vrag = casellaGialla(this, "vrag");
    for (int i = 0; i < 6; ++i) {
        const std::string nome = "vcr(" + std::to_string(i) + ")";
        vcr[i] = casella(this, nome.c_str(), i == 0 ? 1 : 0);
        osserva(vcr[i], this);
    }
    creaRegistraChiudi();

    auto *testa = new QHBoxLayout;
    testa->addWidget(etichetta(this, "Label1", "Operatore:"));
    testa->addWidget(vrag, 1);

    auto *griglia = new QGridLayout;
    griglia->addWidget(etichetta(this, "Label3", "Minimo"), 0, 1);
    griglia->addWidget(etichetta(this, "Label4", "Massimo"), 0, 2);
    griglia->addWidget(classe(this, "Label5", "Rischio BASSO", QColor(192, 255, 192)), 1, 0);
    griglia->addWidget(classe(this, "Label6", "Rischio MEDIO", QColor(255, 255, 192)), 2, 0);
    griglia->addWidget(classe(this, "Label7", "Rischio ALTO", QColor(255, 192, 192)), 3, 0);
    for (int i = 0; i < 6; ++i)
        griglia->addWidget(vcr[i], 1 + i / 2, 1 + i % 2);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(Bconferma);
    pulsanti->addWidget(bannulla);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(testa);
    layout->addWidget(etichetta(this, "Label2", "Indicare le classi di valori per l'attribuzione del rischio "));
    layout->addLayout(griglia);
    layout->addLayout(pulsanti);

    // Loading.
    imposta(vrag, dich().RagAgenzia);
    try {
        leggiSoglie()();
    } catch (const std::exception &e) {
        AperturaVuota(e, "le classi di rischio", "Tabelle Rischio - Classi", windowTitle().toStdString());
    }
}

std::function<void()> FTBRIS2::leggiSoglie()
{
    TabelleRischio::Soglie lette = TabelleRischio::CaricaSoglie(connessione(), CodiceAgenzia());
    return [this, lette = std::move(lette)] {
        caricate_ = lette;
        for (std::size_t i = 0; i < vcr.size(); ++i)
            imposta(vcr[i], caricate_.valori[i].value_or(std::to_string(SoglieClassiIniziali[i])));
        LetturaIntera = true;
    };
}

bool FTBRIS2::Aggiorna()
{
    // Never under an empty agency code: with none in use nothing is written.
    if (vb::Trim(dich().CodAgenzia).empty()) {
        errori::mostra(AgenziaAssente({}));
        return false;
    }
    // The six rows are all written: only over bounds the window read.
    if (!lettaPerIntero(MessaggioNonAperta))
        return false;
    std::array<int, 6> soglie{};
    for (int i = 0; i < 6; ++i) {
        const std::optional<int> v = interoValido(testo(vcr[i]));
        if (!v) {
            Funzioni::SegnalaErrore(vcr[i], "Indicare un numero intero.");
            return false;
        }
        soglie[i] = *v;
    }
    try {
        Dichiarazioni &d = dich();
        std::optional<TabelleRischio::Soglie> scritte =
            TabelleRischio::SalvaSoglie(connessione(), d.CodAgenzia, soglie, caricate_);
        if (!scritte) {
            // The bounds as the other workstation saved them, told in one
            // box. Whatever changed the bounds may have renamed the agency:
            // the agency and its bounds as the archive now holds them.
            MostraDopoRifiuto(TabelleRischio::MsgSoglieModificate, TabelleRischio::MsgSoglieModificateNonMostrate,
                              windowTitle().toStdString(), [this] {
                                  RileggiAgenziaETitoli();
                                  std::function<void()> soglie = leggiSoglie();
                                  return [this, soglie] {
                                      imposta(vrag, dich().RagAgenzia);
                                      soglie();
                                  };
                              });
            return false;
        }
        caricate_ = std::move(*scritte);
        // These are the current agency's bounds: they are in use from now on.
        d.SoglieClassi = soglie;
    } catch (const std::exception &e) {
        errori::mostra(e);
        // The agency gone meanwhile is named no more.
        imposta(vrag, dich().RagAgenzia);
        return false;
    }
    MsgBox("Tabella Classi di rischio aggiornata", vbOKOnly | vbInformation, "Aggiornamento");
    return true;
}

void FTBRIS2::Bconferma_Click()
{
    Aggiorna();
}

bool FTBRIS2::eventFilter(QObject *watched, QEvent *event)
{
    if (!intero(watched))   // an object being destroyed: nothing of it is called
        return QDialog::eventFilter(watched, event);
    coloraFuoco(watched, event);
    return QDialog::eventFilter(watched, event);
}

} // namespace vel

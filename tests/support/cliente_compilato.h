#pragma once
// A customer of Milan, born in Rome, with a valid tax code and an identity
// document: every box the customer editor's check asks for, filled.
#include "common/codice_fiscale.h"
#include "customers/editor_anagrafica.h"

#include <QComboBox>
#include <QLineEdit>
#include <QString>

#include <string>

namespace veltest {

inline void compilaCliente(vel::EditorAnagrafica &e)
{
    const std::string primi15 = "RSSMRA80E52H501";
    e.varag->setText("ROSSI MARIA");
    e.vacf->setText(QString::fromStdString(primi15 + vel::codice_fiscale::CarattereControllo(primi15)));
    e.varindi->setText("VIA ROMA 1");
    e.varloca->setText("MILANO");
    e.varpr->setText("MI");
    e.varcap->setText("20100");
    e.VANASDT->setText("12/05/1980");
    e.vanasloca->setText("ROMA (RM)");
    e.vasex->setEditText("F");
    e.vadocnum->setText("AB123");
    e.VADOCDT->setText("01/02/2015");
    e.VADOCDTSC->setText("");
    e.vadocaut->setText("Comune di MILANO");
}

} // namespace veltest

#pragma once
// Registers the customer windows with the main window (mainwindow/finestre.h):
// the archive "F2ANALISTA" and the dialogs "F9ANA" and "FANOMC"; a name that
// already has a window (a test's fake) keeps it. Also makes the look-up
// list's "Crea NUOVA Anagrafica" open the record dialog for a new customer.
namespace vel {

void RegistraFinestreClienti();

} // namespace vel

#pragma once
// Registers the printing windows with the main window (mainwindow/finestre.h):
// the dialog "F3STAMPA", opened over the operations window for the party and
// operation in the shared state; the customer's document list "FFAS2",
// opened over the print dialog; and the list printing window "FStampa". A
// name that already has a window (a test's fake) keeps it.
namespace vel {

void RegistraFinestreStampa();

} // namespace vel

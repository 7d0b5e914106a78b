#pragma once
// Registers the windows of the agency administration with the main window
// (mainwindow/finestre.h): the archive "FAGENZIA" and the dialogs "FTBRIS",
// "FTBRIS2", "FTABCOL" and "FAllegati". A name that already has a window
// (a test's fake) keeps it. Also lets a double click in the agencies list
// switch the main window to the operations window.
namespace vel {

void RegistraFinestreAgenzie();

} // namespace vel

#pragma once
// Registers the utilities window "FUTILE" with the main window's dialog
// registry (a name that already has a window keeps it), with the two
// actions it takes on the agencies and operations windows.
namespace vel {

void RegistraFinestreUtilita();

} // namespace vel

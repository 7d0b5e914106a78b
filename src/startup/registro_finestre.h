#pragma once
// The windows of every area, registered by name with the window registry
// (mainwindow/finestre.h) so that the main window can open them without
// knowing them.
namespace vel {

// Registers every window of the program that has landed. The start-up calls
// it before it makes the main window; a name that already has a window (a
// test's fake) keeps it.
void RegistraFinestre();

} // namespace vel

#pragma once
// A caption that turns bold (a ticked document box, the tab button in use)
// moves nothing else: its control takes the width of its bold caption from
// the start, so the controls beside it keep their places under the pointer.
class QWidget;

namespace vel {

// The control's caption bold or not. Its width is that of the bold caption
// in both states (its minimum width, measured again at each call, so a
// caption changed meanwhile is measured as it now reads).
void impostaGrassetto(QWidget *controllo, bool grassetto);

} // namespace vel

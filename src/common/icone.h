#pragma once
// The style's standard icons, looked up once per style and kept for the
// run. A style builds a standard icon afresh at every request, reading its
// pictures from the resources; the archive windows, built anew each time
// the user opens them, take theirs from here.
#include <QIcon>
#include <QStyle>

class QWidget;

namespace vel {

// The standard icon of the widget's style.
QIcon iconaStandard(const QWidget *widget, QStyle::StandardPixmap icona);

} // namespace vel

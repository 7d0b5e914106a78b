// Bold captions that keep their width.
#include "common/grassetto.h"

#include <QFont>
#include <QWidget>

namespace vel {

void impostaGrassetto(QWidget *controllo, bool grassetto)
{
    if (!controllo)
        return;
    QFont f = controllo->font();
    f.setBold(true);
    controllo->setFont(f);
    // The size hint of the caption in bold, whatever the style adds to it.
    controllo->setMinimumWidth(controllo->sizeHint().width());
    if (!grassetto) {
        f.setBold(false);
        controllo->setFont(f);
    }
}

} // namespace vel

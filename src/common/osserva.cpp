// The class of a watched object as it was when its filter was installed.
#include "common/osserva.h"

#include <QHash>
#include <QMetaObject>

namespace vel {

namespace {

// Every watched object, by address, with its meta-object at installation;
// an object leaves it when its QObject part goes (after its last event), so
// an address used again by a new object is not mistaken for the old one.
// The GUI thread's only; never destroyed, as objects may outlive statics.
QHash<const QObject *, const QMetaObject *> &classi()
{
    static auto *c = new QHash<const QObject *, const QMetaObject *>;
    return *c;
}

} // namespace

void osserva(QObject *oggetto, QObject *filtro)
{
    if (!oggetto || !filtro)
        return;
    auto &c = classi();
    if (!c.contains(oggetto))
        QObject::connect(oggetto, &QObject::destroyed, [oggetto] { classi().remove(oggetto); });
    c.insert(oggetto, oggetto->metaObject());
    oggetto->installEventFilter(filtro);
}

bool intero(const QObject *ricevente)
{
    // While a destructor of a class runs, the object is of that class: its
    // meta-object is that class's, no longer the one noted.
    const QMetaObject *classe = classi().value(ricevente, nullptr);
    return classe && ricevente->metaObject() == classe;
}

} // namespace vel

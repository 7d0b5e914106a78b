// Qt's Italian texts and the working folder.
#include "startup/ambiente.h"

#include "platform/settings.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <system_error>

namespace vel::startup {

bool CaricaTraduzioniQt()
{
    static QTranslator *traduttore = nullptr;
    if (traduttore)
        return true;
    if (!QCoreApplication::instance())
        return false;
    auto *t = new QTranslator(QCoreApplication::instance());
    if (!t->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    traduttore = t;
    return true;
}

bool EntraNellaCartellaProgramma()
{
    std::error_code ec;
    std::filesystem::current_path(programFolder(), ec);
    return !ec;
}

} // namespace vel::startup

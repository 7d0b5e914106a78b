// Qt's texts in Italian: Debian's catalogue, ours for its gaps, the default
// locale and the file dialogs' columns.
#include "platform/traduzioni_qt.h"

#include "platform/dialoghi_file.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstring>
#include <utility>

namespace vel::traduzioniQt {

namespace {

struct Voce {
    const char *contesto;   // a context of Qt's, or a prefix of its ("QPrint")
    bool prefisso;
    const char *inglese;
    const char *italiano;
};

// The texts of Qt's dialogs that its Italian catalogue leaves in English.
constexpr Voce kVoci[] = {
    // The type of a folder and of a drive in a file dialog's list.
    {"QAbstractFileIconProvider", false, "Folder", "Cartella"},
    {"QAbstractFileIconProvider", false, "Drive", "Unità"},
    // The print dialogs.
    {"QPrint", true, "Pages", "Pagine"},
    {"QPrint", true,
     "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. "
     "E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
     "Indicare le pagine o gli intervalli separati da virgole; un intervallo è dato da due numeri separati da "
     "un trattino. Per esempio 3,5-7,9 stampa le pagine 3, 5, 6, 7 e 9."},
    {"QPrint", true, "Double Sided Printing", "Stampa fronte-retro"},
    {"QPrint", true, "Off", "No"},
    {"QPrint", true, "Long side binding", "Rilegatura sul lato lungo"},
    {"QPrint", true, "Short side binding", "Rilegatura sul lato corto"},
    {"QPrint", true, "Advanced", "Avanzate"},
    {"QPrint", true, "There are conflicts in some options. Please fix them.",
     "Alcune opzioni sono in conflitto: correggerle."},
};

// Called from the thread that reads a file dialog's folder too (a folder's
// type): it keeps no state.
class TraduzioniMancanti : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char *contesto, const char *testo, const char *, int) const override
    {
        const char *t = traduzione(contesto, testo);
        return *t ? QString::fromUtf8(t) : QString();
    }
    bool isEmpty() const override { return false; }
};

} // namespace

const char *traduzione(const char *contesto, const char *testo)
{
    if (!contesto || !testo)
        return "";
    for (const Voce &v : kVoci) {
        const bool nelContesto = v.prefisso ? std::strncmp(contesto, v.contesto, std::strlen(v.contesto)) == 0
                                            : std::strcmp(contesto, v.contesto) == 0;
        if (nelContesto && std::strcmp(testo, v.inglese) == 0)
            return v.italiano;
    }
    return "";
}

void installaTraduzioniMancanti()
{
    static bool fatto = false;
    if (fatto || !QCoreApplication::instance())
        return;
    fatto = true;
    QCoreApplication::installTranslator(new TraduzioniMancanti(QCoreApplication::instance()));
}

bool installaItaliano()
{
    if (!QCoreApplication::instance())
        return false;
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    dialoghiFile::italianizzaOgniDialogo();
    static bool catalogo = false;
    if (!catalogo) {
        auto *t = new QTranslator(QCoreApplication::instance());
        if (t->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(t);
            catalogo = true;
        } else {
            delete t;
        }
    }
    // Ours gives only texts the catalogue lacks: the order does not matter.
    installaTraduzioniMancanti();
    return catalogo;
}

} // namespace vel::traduzioniQt

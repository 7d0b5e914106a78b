#pragma once
// Whether a window fits the screen it lives on: every visible control lies
// wholly inside its window (inside each of its parents, in fact, so nothing
// is cut by a frame or a tab page) and is not squeezed below the size its
// text needs (a wrapping label not below the height of its lines), and the
// window lies inside the area it was given (frame included).
//
//     auto fuori = veltest::fuoriMisura(&finestra, QRect(0, 0, 1280, 800));
//
// Tests linked with vel_test_main_schermo run on a 1280 x 800 offscreen
// screen whose windows have frames (support/test_main_schermo.cpp).
//     EXPECT_TRUE(fuori.empty()) << veltest::elenca(fuori);
//
// The window must be shown (its layout done) before the check. Only what is
// visible is checked: switch tabs, tick boxes, fill lists first to check
// what they show. What scrolls inside a list or a scroll area is left to
// the scroll bars; the list itself is checked. titoliTagliati() adds the
// column titles a list header cuts.
#include "platform/db/database.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHeaderView>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace veltest {

// How a control is named in the report: its objectName, else its class and
// the name of the nearest named parent.
inline std::string nomeControllo(const QWidget *w)
{
    if (!w->objectName().isEmpty())
        return w->objectName().toStdString();
    std::string nome = w->metaObject()->className();
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (!p->objectName().isEmpty())
            return nome + " in " + p->objectName().toStdString();
    return nome;
}

namespace dettaglio {

// True when w lies inside a scroll area's viewport (its place there is the
// scroll bars' business).
inline bool inAreaScorrevole(const QWidget *w, const QWidget *finestra)
{
    for (const QWidget *p = w->parentWidget(); p && p != finestra; p = p->parentWidget()) {
        const QWidget *nonno = p->parentWidget();
        if (const auto *area = qobject_cast<const QAbstractScrollArea *>(nonno); area && area->viewport() == p)
            return true;
    }
    return false;
}

// A caption that needs more room than its control has is cut; a control
// squeezed to nothing is gone.
inline bool schiacciato(const QWidget *w)
{
    if (w->width() <= 0 || w->height() <= 0)
        return true;
    // A label that wraps its caption needs the height of its lines.
    if (const auto *l = qobject_cast<const QLabel *>(w); l && l->wordWrap() && !l->text().isEmpty())
        return l->height() < l->heightForWidth(l->width());
    // Another control whose height follows its width wraps its caption.
    if (w->sizePolicy().hasHeightForWidth())
        return false;
    if (const auto *b = qobject_cast<const QAbstractButton *>(w)) {
        const int testo = b->text().isEmpty() ? 0 : b->fontMetrics().horizontalAdvance(b->text());
        const int icona = b->icon().isNull() ? 0 : b->iconSize().width();
        // A button that wraps or elides its own caption says so by needing
        // less room than the caption: it is held to what it needs.
        const int serve = std::min(testo + icona + 4, b->minimumSizeHint().width());
        return b->width() < serve || b->height() < b->fontMetrics().height();
    }
    if (const auto *l = qobject_cast<const QLabel *>(w); l && !l->wordWrap()) {
        const QSize minimo = l->minimumSizeHint();
        return l->width() < minimo.width() || l->height() < minimo.height();
    }
    return false;
}

} // namespace dettaglio

// The controls of `finestra` that do not fit, by name (see nomeControllo);
// the window's own name when its frame is not inside `area` (screen
// coordinates). Empty when everything fits.
inline std::vector<std::string> fuoriMisura(QWidget *finestra, const QRect &area)
{
    std::vector<std::string> fuori;
    const QRect cornice = finestra->isWindow()
        ? finestra->frameGeometry()
        : QRect(finestra->mapToGlobal(QPoint(0, 0)), finestra->size());
    if (!area.contains(cornice))
        fuori.push_back(nomeControllo(finestra));
    for (QWidget *w : finestra->findChildren<QWidget *>()) {
        if (w->isWindow() || !w->isVisibleTo(finestra) || dettaglio::inAreaScorrevole(w, finestra))
            continue;
        bool dentro = true;
        // Inside its parent, and so on up to the window.
        for (const QWidget *c = w; c != finestra && dentro; c = c->parentWidget())
            dentro = QRect(QPoint(0, 0), c->parentWidget()->size()).contains(c->geometry());
        if (!dentro || dettaglio::schiacciato(w))
            fuori.push_back(nomeControllo(w));
    }
    return fuori;
}

// The list headers of `finestra` whose visible sections are narrower than
// their titles ("Ragione S" for "Ragione Sociale"), as "list: title".
inline std::vector<std::string> titoliTagliati(QWidget *finestra)
{
    std::vector<std::string> tagliati;
    for (QHeaderView *testata : finestra->findChildren<QHeaderView *>()) {
        if (!testata->isVisibleTo(finestra) || testata->orientation() != Qt::Horizontal)
            continue;
        const QAbstractItemModel *modello = testata->model();
        for (int c = 0; modello && c < testata->count(); ++c) {
            if (testata->isSectionHidden(c) || testata->sectionSize(c) == 0)
                continue;
            const QString titolo = modello->headerData(c, Qt::Horizontal).toString().trimmed();
            if (titolo.isEmpty())
                continue;
            if (testata->sectionSize(c) < testata->fontMetrics().horizontalAdvance(titolo) + 8)
                tagliati.push_back(nomeControllo(testata) + ": " + titolo.toStdString());
        }
    }
    return tagliati;
}

// The names one a line, for a test's failure message.
inline std::string elenca(const std::vector<std::string> &nomi)
{
    std::string s;
    for (const auto &n : nomi)
        s += n + "\n";
    return s;
}

// A text of exactly n characters: `inizio` followed by words, for the long
// names, descriptions and towns a window must show without growing.
inline std::string testoLungo(const std::string &inizio, std::size_t n)
{
    static const char *const parole[] = {" IMMOBILIARE", " COSTRUZIONI", " GESTIONI", " PARTECIPAZIONI", " SERVIZI"};
    std::string t = inizio;
    for (std::size_t i = 0; t.size() < n; ++i)
        t += parole[i % 5];
    return t.substr(0, n);
}

// Customers 11 to 16 of agency "01": companies with names of 120
// characters, each with a signatory and two owners whose names have
// `lunghezzaParti` characters. Returns the companies' names in order.
inline std::vector<std::string> inserisciSocietaLunghe(vel::db::Connection &c, std::size_t lunghezzaParti)
{
    std::vector<std::string> nomi;
    for (int i = 11; i <= 16; ++i) {
        char codice[8];
        std::snprintf(codice, sizeof codice, "%06d", i);
        nomi.push_back(testoLungo("SOCIETA " + std::to_string(i) + " S.R.L.", 120));
        c.execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG, ACDFIRD, ACDTIT1D, ACDTIT2D) "
                  "VALUES ('01', ?, ?, ?, ?, ?, ?)",
                  {i, codice, nomi.back(), testoLungo("FIRMATARIO " + std::to_string(i), lunghezzaParti),
                   testoLungo("TITOLARE UNO", lunghezzaParti), testoLungo("TITOLARE DUE", lunghezzaParti)});
    }
    return nomi;
}

} // namespace veltest

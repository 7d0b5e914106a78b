#pragma once
// The line under a box hides nothing of its window: every box of the window
// that has a line is given the focus in turn (on every page of its tabs) and
// the user types into it, key by key, the values that give the line its
// texts: a long value as agencies write them (120 characters, accents and
// "€"), one of the widest glyphs ("Troppo lungo di N caratteri per il
// documento ...") and one holding a letter the documents cannot print ("Il
// carattere «Ș» non si può stampare nei documenti"), the red texts being
// wider than the room left. After each value the line must lie inside the
// window, over no visible control or label, no group box's title (drawn by
// the group box itself) and not over its own box, whose text it would hide
// while the user types. The frames that only hold others are no obstacle.
// Each box gets its value back, set by code, before the next one takes the
// focus.
#include "common/caratteri_disponibili.h"
#include "support/digita.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace veltest {

namespace linee_libere {

inline QRect rettangolo(const QWidget *finestra, const QWidget *w)
{
    return QRect(w->mapTo(finestra, QPoint(0, 0)), w->size());
}

// A control or a label: a visible widget that holds no visible widget.
inline bool foglia(const QWidget *w)
{
    for (const QWidget *f : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (f->isVisible() && !f->isWindow() && !f->objectName().endsWith("_disponibili"))
            return false;
    return true;
}

// Where a group box draws its title (and its tick, when it has one), in the
// window's coordinates, as its style lays them out.
inline QRect titoloGruppo(const QWidget *finestra, const QGroupBox *g)
{
    QStyleOptionGroupBox o;
    o.initFrom(g);
    o.text = g->title();
    o.lineWidth = 1;
    o.textAlignment = g->alignment();
    o.features = g->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
    o.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    if (g->isCheckable())
        o.subControls |= QStyle::SC_GroupBoxCheckBox;
    QRect r = g->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, g);
    if (g->isCheckable())
        r |= g->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxCheckBox, g);
    return QRect(g->mapTo(finestra, r.topLeft()), r.size());
}

// Values as agencies type them: 120 characters with accents, an apostrophe
// and "€"; the widest glyph; a name with letters outside the documents'
// fonts.
inline const QString &valoreLungo()
{
    static const QString v = QString::fromUtf8("SOCIETÀ IMMOBILIARE SANT'ANDREA DI NICOLÒ & FIGLI S.R.L. – "
                                               "FORLÌ, VIA DEI MILLE 123 – CAPITALE SOCIALE € 120.000,00 I.V.");
    return v;
}
inline QString valoreLargo() { return QString(120, u'W'); }
inline QString valoreStraniero() { return QString::fromUtf8("ȘTEFĂNESCU ȘI ASOCIAȚII S.R.L. – BUCUREȘTI"); }

inline QString valoreDi(const QWidget *casella)
{
    if (const auto *e = qobject_cast<const QLineEdit *>(casella))
        return e->text();
    if (const auto *c = qobject_cast<const QComboBox *>(casella))
        return c->currentText();
    if (const auto *t = qobject_cast<const QPlainTextEdit *>(casella))
        return t->toPlainText();
    return {};
}

inline void rimetti(QWidget *casella, const QString &valore)
{
    if (auto *e = qobject_cast<QLineEdit *>(casella))
        e->setText(valore);
    else if (auto *c = qobject_cast<QComboBox *>(casella))
        c->setEditText(valore);
    else if (auto *t = qobject_cast<QPlainTextEdit *>(casella))
        t->setPlainText(valore);
}

// The line of the box with the focus, where it lies now.
inline void controlla(QWidget *finestra, QWidget *casella, const QLabel *l)
{
    const QRect r = rettangolo(finestra, l);
    const std::string chi = casella->objectName().toStdString() + ": " + l->text().toStdString();
    EXPECT_TRUE(finestra->rect().contains(r)) << chi;
    EXPECT_FALSE(r.intersects(rettangolo(finestra, casella))) << chi << " copre la propria casella";
    for (const QWidget *w : finestra->findChildren<QWidget *>()) {
        if (w == l || !w->isVisible() || w->isWindow() || w->objectName().endsWith("_disponibili") ||
            w == casella || casella->isAncestorOf(w))
            continue;
        if (const auto *g = qobject_cast<const QGroupBox *>(w); g && !g->title().isEmpty()) {
            EXPECT_FALSE(r.intersects(titoloGruppo(finestra, g)))
                << chi << " copre il titolo del gruppo «" << g->title().toStdString() << "»";
        }
        if (w->isAncestorOf(casella) || !foglia(w))
            continue;
        EXPECT_FALSE(r.intersects(rettangolo(finestra, w)))
            << chi << " copre " << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
}

inline int provaLinee(QWidget *finestra, std::set<std::string> *testi)
{
    int viste = 0;
    for (QObject *i : finestra->findChildren<QObject *>("indicatoreCaratteri")) {
        auto *casella = qobject_cast<QWidget *>(i->parent());
        if (!casella || !casella->isVisible() || !casella->isEnabled())
            continue;
        const QString prima = valoreDi(casella);
        casella->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QWidget *fuoco = QApplication::focusWidget();
        if (!fuoco || (fuoco != casella && !casella->isAncestorOf(fuoco))) {
            ADD_FAILURE() << casella->objectName().toStdString() << " non prende il fuoco";
            continue;
        }
        bool vista = false;
        for (const QString &valore : {valoreLungo(), valoreLargo(), valoreStraniero()}) {
            QTest::keyClick(fuoco, Qt::Key_A, Qt::ControlModifier);
            digita(fuoco, valore);
            QCoreApplication::processEvents();
            const QLabel *l = vel::EtichettaDisponibili(casella);
            if (!l || !l->isVisible())
                continue;
            vista = true;
            if (testi)
                testi->insert(l->text().toStdString());
            controlla(finestra, casella, l);
        }
        viste += vista ? 1 : 0;
        rimetti(casella, prima);
    }
    return viste;
}

} // namespace linee_libere

// Returns how many boxes showed their line; `testi`, when given, gathers
// the texts the lines showed.
inline int LineeNonCopronoNulla(QWidget *finestra, std::set<std::string> *testi = nullptr)
{
    int viste = linee_libere::provaLinee(finestra, testi);
    for (QTabWidget *t : finestra->findChildren<QTabWidget *>()) {
        if (!t->isVisible())
            continue;
        for (int p = 0; p < t->count(); ++p) {
            t->setCurrentIndex(p);
            QCoreApplication::processEvents();
            viste += linee_libere::provaLinee(finestra, testi);
        }
        t->setCurrentIndex(0);
    }
    return viste;
}

} // namespace veltest

#pragma once
// Typing as a keyboard does, one key press per character, any character:
// QTest::keyClicks takes ASCII only, and the names users type carry
// accents, apostrophes and the euro sign.
#include <QString>
#include <QTest>
#include <QWidget>

namespace veltest {

inline void digita(QWidget *w, const QString &testo)
{
    for (const QChar c : testo) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Clicks into a box and types over what it holds, as a user replaces a
// value: Ctrl+A, then the text key by key.
inline void riscrivi(QWidget *casella, const QString &testo)
{
    QTest::mouseClick(casella, Qt::LeftButton);
    QTest::keyClick(casella, Qt::Key_A, Qt::ControlModifier);
    digita(casella, testo);
}

} // namespace veltest

// The real message box: Italian button texts, the default button, and the
// result of the button pressed.
#include "platform/messagebox.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vel;

namespace {

// Filled from inside the timer while the box is still open. width is the frame width that
// larghezzaTitolo is compared with.
struct Seen {
    QString title, text;
    QStringList buttons;
    QString defaultButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int width = 0;
};

// Shows a box, reads it when it appears and presses the named button (or
// Esc when the name is empty).
int showAndPress(const std::string &text, int style, const QString &press, Seen &seen,
                 const std::string &title = "VEL")
{
    // With no service set, MsgBox shows the Qt box that the timer below looks for.
    setMessageService(nullptr);
    // A zero-delay timer runs only once MsgBox's modal loop is spinning. Capturing by reference
    // holds because MsgBox does not return before the box closes.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no box";
            return;
        }
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.width = box->frameGeometry().width();
        if (box->defaultButton())
            seen.defaultButton = box->defaultButton()->text();
        QAbstractButton *target = nullptr;
        for (QAbstractButton *b : box->buttons()) {
            seen.buttons << b->text();
            if (b->text() == press)
                target = b;
        }
        if (target) {
            target->click();
        } else {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &esc);
        }
    });
    const int result = MsgBox(text, style, title);
    // the order of the buttons follows the desktop's convention
    seen.buttons.sort();
    return result;
}

} // namespace

TEST(QtMessageService, ShowsItalianButtonsAndReturnsThePressedOne)
{
    Seen seen;
    // vbDefaultButton2 makes the second button, "No", the default, and the "\r\n" in the text is
    // shown as "\n".
    EXPECT_EQ(showAndPress("Confermi?\r\nRiga 2", vbYesNo + vbQuestion + vbDefaultButton2, "Sì", seen), vbYes);
    EXPECT_EQ(seen.title, "VEL");
    EXPECT_EQ(seen.text, "Confermi?\nRiga 2");
    EXPECT_EQ(seen.buttons, (QStringList{"No", "Sì"}));
    EXPECT_EQ(seen.defaultButton, "No");
    EXPECT_EQ(seen.icon, QMessageBox::Question);

    Seen cancel;
    EXPECT_EQ(showAndPress("Salvare?", vbYesNoCancel + vbExclamation, "", cancel), vbCancel);   // Esc
    EXPECT_EQ(cancel.buttons, (QStringList{"Annulla", "No", "Sì"}));
    EXPECT_EQ(cancel.icon, QMessageBox::Warning);

    Seen ok;
    EXPECT_EQ(showAndPress("Fatto", vbOKOnly + vbInformation, "OK", ok), vbOK);
    EXPECT_EQ(ok.buttons, QStringList{"OK"});
    EXPECT_EQ(ok.icon, QMessageBox::Information);
}

// The message "Ok." is short, so the box's width has to come from the title: the frame must be at
// least larghezzaTitolo(title) wide.
TEST(QtMessageService, ANarrowBoxIsAsWideAsItsTitle)
{
    for (const std::string title : {"VEL", "Dati Agenzia Non compilati", "Esegui come Amministratore",
                                    "Errore nella registrazione dei dati da conservare"}) {
        SCOPED_TRACE(title);
        Seen seen;
        EXPECT_EQ(showAndPress("Ok.", vbOKOnly, "OK", seen, title), vbOK);
        EXPECT_EQ(seen.title.toStdString(), title);
        EXPECT_GE(seen.width, larghezzaTitolo(title));
    }
}

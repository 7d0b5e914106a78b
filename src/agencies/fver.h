#pragma once
// "Versione": the small modal box that shows the edition and release
// running and the maker's contact points (sales and support mailboxes, which
// start a new mail, and the telephone number). The addresses and the number
// are settings; an empty mailbox says it is not configured.
#include <QDialog>

class QLabel;
class QPushButton;

namespace vel {

class FVer : public QDialog {
    Q_OBJECT
public:
    explicit FVer(QWidget *parent = nullptr);

    // The subject of the mails the two buttons start.
    static inline const char *OggettoMail = "Utente VEL Versione 1.0";

    // Starts a new, unsent mail to the address with the subject above, in
    // the desktop's mail program. An empty address says the setting is not
    // configured; a mail program that cannot be reached is reported.
    static void ScriviMail(const std::string &indirizzo, bool commerciale);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool centrata_ = false;
};

} // namespace vel

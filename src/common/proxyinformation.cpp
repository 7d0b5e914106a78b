// The proxy dialog ProxyInformation.
#include "common/proxyinformation.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace vel {

// Builds the controls and the grid and connects the buttons, but loads nothing. The caller sets
// DiscoveryResult and the Reg* members after construction, and showEvent loads them on the first
// show.
ProxyInformation::ProxyInformation(QWidget *parent) : QDialog(parent)
{
    setObjectName("ProxyInformation");
    setWindowTitle("Proxy");
    setModal(true);

    // The two boxes start with the placeholder texts "ProxyAddress" and "ProxyPort". These stay
    // unless carica finds DiscoveryResult set and overwrites them.
    ProxyAddressTextBox = new QLineEdit("ProxyAddress", this);
    ProxyAddressTextBox->setObjectName("ProxyAddressTextBox");
    ProxyPortTextBox = new QLineEdit("ProxyPort", this);
    ProxyPortTextBox->setObjectName("ProxyPortTextBox");
    auto *avviso = new QLabel("Connessione col server fallita.     Verificare indirizzo e porta del proxy", this);
    avviso->setWordWrap(true);
    ProxyInputOkButton = new QPushButton("OK", this);
    ProxyInputOkButton->setObjectName("ProxyInputOkButton");
    // Neither button becomes the default on focus, so Enter in a box does not press OK or Cancel.
    ProxyInputOkButton->setAutoDefault(false);
    ProxyInputCancelButton = new QPushButton("Cancel", this);
    ProxyInputCancelButton->setObjectName("ProxyInputCancelButton");
    ProxyInputCancelButton->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Indirizzo Proxy", this), 0, 0);
    grid->addWidget(new QLabel("Porta Proxy", this), 0, 1);
    grid->addWidget(ProxyAddressTextBox, 1, 0);
    grid->addWidget(ProxyPortTextBox, 1, 1);
    grid->addWidget(avviso, 2, 0, 1, 2);
    grid->addWidget(ProxyInputOkButton, 3, 0);
    grid->addWidget(ProxyInputCancelButton, 3, 1);

    connect(ProxyInputOkButton, &QPushButton::clicked, this, [this] { ProxyInputOkButton_Click(); });
    connect(ProxyInputCancelButton, &QPushButton::clicked, this, [this] { ProxyInputCancelButton_Click(); });
}

void ProxyInformation::carica()
{
    // Each load clears the earlier answer, so a dialog closed any way other than OK reports no
    // confirmation.
    UserConfirmation = false;
    if (DiscoveryResult) {
        ProxyAddressTextBox->setText(QString::fromStdString(RegProxyAddr));
        ProxyPortTextBox->setText(QString::fromStdString(RegProxyPort));
    }
}

void ProxyInformation::showEvent(QShowEvent *event)
{
    // Loads only on the first show, so showing the dialog again keeps what the user typed.
    if (!caricato_) {
        caricato_ = true;
        carica();
    }
    // On every show, centres the dialog on the available area of its current screen.
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void ProxyInformation::ProxyInputOkButton_Click()
{
    // The confirmation and the three strings are set before accept(), so they are ready when
    // exec() returns. For example, "proxy" and "3128" give UserProxyServer "proxy:3128".
    UserConfirmation = true;
    UserProxyAddress = ProxyAddressTextBox->text().toStdString();
    UserProxyPort = ProxyPortTextBox->text().toStdString();
    UserProxyServer = UserProxyAddress + ":" + UserProxyPort;
    accept();
}

void ProxyInformation::ProxyInputCancelButton_Click()
{
    // Cancel leaves UserConfirmation false, as carica set it, and the User* strings as they were.
    reject();
}

} // namespace vel

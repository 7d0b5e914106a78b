#pragma once
// ProxyInformation, "Proxy": asks for a proxy address and port after a
// failed connection. Nothing in the program opens it yet. A caller would
// set DiscoveryResult, RegProxyAddr and RegProxyPort, run it modally and
// read UserConfirmation and the User* members.
#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;

namespace vel {

class ProxyInformation : public QDialog {
    Q_OBJECT
public:
    explicit ProxyInformation(QWidget *parent = nullptr);

    // Prepared by the caller.
    bool DiscoveryResult = false;     // the caller found proxy settings of its own
    std::string RegProxyAddr;
    std::string RegProxyPort;
    // The answer.
    bool UserConfirmation = false;    // the user confirmed with OK
    std::string UserProxyAddress;
    std::string UserProxyPort;
    std::string UserProxyServer;      // address ":" port

    // The events, callable as the controls raise them.
    void ProxyInputOkButton_Click();
    void ProxyInputCancelButton_Click();

    QLineEdit *ProxyAddressTextBox = nullptr;
    QLineEdit *ProxyPortTextBox = nullptr;
    QPushButton *ProxyInputOkButton = nullptr;
    QPushButton *ProxyInputCancelButton = nullptr;

protected:
    // The window loads when it is first shown, so that the caller can
    // prepare it after building it.
    void showEvent(QShowEvent *event) override;

private:
    void carica();
    bool caricato_ = false;
};

} // namespace vel

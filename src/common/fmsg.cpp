// The anomaly reminder FMsg.
#include "common/fmsg.h"

#include "common/dichiarazioni.h"
#include "platform/clock.h"
#include "platform/messagebox.h"
#include "platform/settings.h"

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

namespace vel {

namespace {

// Each hook is a function-local static, created on first use and shared by every FMsg.
FMsg::ApriCheckList &checkListCliente()
{
    static FMsg::ApriCheckList f;
    return f;
}

FMsg::ApriCheckList &checkListOperazione()
{
    static FMsg::ApriCheckList f;
    return f;
}

// 9.75 points is the only size used here; the bold face is used for the checkbox.
QFont tahoma(bool grassetto)
{
    QFont f("Tahoma");
    f.setPointSizeF(9.75);
    f.setBold(grassetto);
    return f;
}

// Writes the file with one line; "" when it worked, else the reason.
std::string scriviMemoria(const std::filesystem::path &file, const std::string &riga)
{
    // errno is zeroed first, so a failure that sets no errno reports the generic message instead
    // of a stale error.
    errno = 0;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) {
        // One line ended by CR LF; binary mode writes these two bytes exactly as given.
        out << riga << "\r\n";
        out.flush();
        // The stream is checked after the flush, so a failed write shows up here and not only when
        // the file closes.
        if (out)
            return {};
    }
    return errno != 0 ? std::generic_category().message(errno) : std::string("errore di scrittura");
}

} // namespace

// Both hooks are replaced together; passing empty functions turns both buttons into no-ops.
void FMsg::impostaCheckList(ApriCheckList cliente, ApriCheckList operazione)
{
    checkListCliente() = std::move(cliente);
    checkListOperazione() = std::move(operazione);
}

FMsg::FMsg(QWidget *parent) : QDialog(parent)
{
    setObjectName("FMsg");
    setWindowTitle("Attenzione!!");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    // 450 by 143 pixels, the twip sizes divided by 15.
    setFixedSize(6750 / 15, 2145 / 15);

    Label1 = new QLabel("Prima di stampare è consigliato consultare l'elenco Anomalie", this);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setFont(tahoma(false));
    Command1 = new QPushButton("Anomalie Cliente", this);
    Command1->setObjectName("Command1");
    Command1->setAutoDefault(false);
    Command2 = new QPushButton("Anomalie Operazione", this);
    Command2->setObjectName("Command2");
    Command2->setAutoDefault(false);
    basta = new QCheckBox("Non ricordarmelo più, grazie", this);
    basta->setObjectName("basta");
    basta->setFont(tahoma(true));
    CCHIUDI = new QPushButton("Chiudi", this);
    CCHIUDI->setObjectName("CCHIUDI");
    CCHIUDI->setAutoDefault(false);

    // Label1 spans both columns; the two check-list buttons share row 1, and the checkbox and
    // Chiudi share row 2.
    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(Command1, 1, 0);
    grid->addWidget(Command2, 1, 1);
    grid->addWidget(basta, 2, 0);
    grid->addWidget(CCHIUDI, 2, 1);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(basta, &QCheckBox::clicked, this, [this] { basta_Click(); });
    connect(CCHIUDI, &QPushButton::clicked, this, [this] { CCHIUDI_Click(); });
}

// The dialog is centred on its own screen's available area each time it is shown, before the
// default handling.
void FMsg::showEvent(QShowEvent *event)
{
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void FMsg::Command1_Click()
{
    if (checkListCliente())
        checkListCliente()(this);
}

void FMsg::Command2_Click()
{
    if (checkListOperazione())
        checkListOperazione()(this);
}

// Unticking does nothing. A No to the confirmation leaves the box ticked and the reminder open.
void FMsg::basta_Click()
{
    if (!basta->isChecked())
        return;
    if (MsgBox("Confermi di NON voler più questo messaggio di avviso?", vbYesNo, "Non ricordarmelo più") != vbYes)
        return;
    const std::filesystem::path file = programPath("MemAnomalie.txt");
    // Today's date in dd/MM/yyyy form is the one line written.
    const std::string oggi = Clock::today().toString("dd/MM/yyyy").toStdString();
    const std::string errore = scriviMemoria(file, oggi);
    // The choice could not be kept; the reminder closes all the same, since
    // nothing reads the file.
    if (!errore.empty())
        MsgBox("Impossibile scrivere il file " + file.string() + ": " + errore, vbExclamation, "Errore");
    accept();
}

void FMsg::CCHIUDI_Click()
{
    accept();
}

} // namespace vel

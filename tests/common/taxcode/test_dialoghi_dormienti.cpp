// The wait box, the anomaly reminder and the proxy dialog: nobody opens
// them, but they open, answer and close.
#include "common/fmsg.h"
#include "common/fwait.h"
#include "common/proxyinformation.h"

#include "common/dichiarazioni.h"
#include "fixture.h"
#include "platform/clock.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using vel::dich;

// The check-list callbacks are static on FMsg, so TearDown clears them; otherwise the lambdas of
// FMsgApreLeCheckListEChiude, which capture locals, would reach later tests.
class Dormienti : public taxcode::Test {
protected:
    void TearDown() override
    {
        vel::FMsg::impostaCheckList(nullptr, nullptr);
        taxcode::Test::TearDown();
    }
    // The file under the test home where the reminder writes the date once the user confirms not
    // to be reminded again.
    std::filesystem::path memoria() const { return home() / "MemAnomalie.txt"; }
    std::string leggi(const std::filesystem::path &p) const
    {
        // Read in binary so the "\r\n" line ending is compared exactly as written.
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(Dormienti, FWait)
{
    vel::FWait f;
    EXPECT_EQ(f.windowTitle(), "Attendere, prego....");
    // The wait box has no close, minimise or maximise buttons.
    EXPECT_FALSE(f.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_EQ(f.size(), QSize(511, 105));
    f.show();
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.lab->text().isEmpty());
    EXPECT_FALSE(f.PERC->isVisible());
    EXPECT_TRUE(f.Pbar1->isVisible());
    f.close();
    EXPECT_FALSE(f.isVisible());
}

TEST_F(Dormienti, FMsgNonRicordarmeloRispostaNo)
{
    vel::FMsg f;
    f.show();
    EXPECT_EQ(f.windowTitle(), "Attenzione!!");
    EXPECT_EQ(f.Label1->text(), "Prima di stampare è consigliato consultare l'elenco Anomalie");

    // Two rounds show that No leaves the box ticked, the window open and no file written, and that
    // unticking asks nothing, so the next tick asks again.
    for (int volta = 1; volta <= 2; ++volta) {
        boxes.answerNext(vel::vbNo);
        f.basta->click();
        EXPECT_EQ(boxes.count(), volta);
        EXPECT_EQ(boxes.lastText(), "Confermi di NON voler più questo messaggio di avviso?");
        EXPECT_EQ(boxes.lastTitle(), "Non ricordarmelo più");
        EXPECT_TRUE(f.basta->isChecked());
        EXPECT_TRUE(f.isVisible());
        EXPECT_FALSE(std::filesystem::exists(memoria()));
        f.basta->click();   // unticking asks nothing
        EXPECT_EQ(boxes.count(), volta);
    }
}

TEST_F(Dormienti, FMsgNonRicordarmeloRispostaSiScriveLaData)
{
    for (int giorno : {15, 16}) {
        // A fixed clock makes the written date known; the second day's run leaves only its own
        // date, so the file is rewritten, not appended to.
        vel::Clock::setFixed(2025, 6, giorno);
        vel::FMsg f;
        f.show();
        boxes.answerNext(vel::vbYes);
        f.basta->click();
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(leggi(memoria()), std::to_string(giorno) + "/06/2025\r\n");
    }
}

TEST_F(Dormienti, FMsgFileNonScrivibileSegnalaEProsegue)
{
    // A folder in place of the file makes the write fail: a second box titled "Errore" names the
    // file, and the dialog still closes.
    std::filesystem::create_directory(memoria());   // a folder where the file should go
    vel::FMsg f;
    f.show();
    boxes.answerNext(vel::vbYes);
    f.basta->click();
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.lastTitle(), "Errore");
    EXPECT_NE(boxes.lastText().find("MemAnomalie.txt"), std::string::npos);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(Dormienti, FMsgApreLeCheckListEChiude)
{
    vel::FMsg f;
    f.show();
    f.Command1->click();   // nothing installed: nothing happens
    EXPECT_TRUE(f.isVisible());

    QWidget *padreCliente = nullptr;
    int operazione = 0;
    // The first callback receives the dialog as parent for the check list; the second runs on
    // Command2.
    vel::FMsg::impostaCheckList([&](QWidget *p) { padreCliente = p; }, [&](QWidget *) { ++operazione; });
    f.Command1->click();
    f.Command2->click();
    EXPECT_EQ(padreCliente, &f);
    EXPECT_EQ(operazione, 1);
    EXPECT_TRUE(f.isVisible());   // the reminder stays behind them

    f.CCHIUDI->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(Dormienti, ProxySenzaPreparazione)
{
    vel::ProxyInformation p;
    p.show();
    EXPECT_EQ(p.windowTitle(), "Proxy");
    EXPECT_EQ(p.ProxyAddressTextBox->text(), "ProxyAddress");
    EXPECT_EQ(p.ProxyPortTextBox->text(), "ProxyPort");
    // Without preparation the boxes hold placeholder words; OK copies them and joins address and
    // port with a colon.
    p.ProxyInputOkButton->click();
    EXPECT_TRUE(p.UserConfirmation);
    EXPECT_EQ(p.UserProxyAddress, "ProxyAddress");
    EXPECT_EQ(p.UserProxyPort, "ProxyPort");
    EXPECT_EQ(p.UserProxyServer, "ProxyAddress:ProxyPort");
    EXPECT_FALSE(p.isVisible());
}

TEST_F(Dormienti, ProxyPreparatoEAnnullato)
{
    vel::ProxyInformation p;
    // Preset to true to show that showing the dialog resets the confirmation; DiscoveryResult true
    // makes the boxes take RegProxyAddr and RegProxyPort.
    p.UserConfirmation = true;
    p.DiscoveryResult = true;
    p.RegProxyAddr = "10.0.0.1";
    p.RegProxyPort = "3128";
    p.show();
    EXPECT_FALSE(p.UserConfirmation);
    EXPECT_EQ(p.ProxyAddressTextBox->text(), "10.0.0.1");
    EXPECT_EQ(p.ProxyPortTextBox->text(), "3128");
    p.ProxyPortTextBox->setText("8080");
    // Cancelling discards the edited port and leaves the server string empty.
    p.ProxyInputCancelButton->click();
    EXPECT_FALSE(p.UserConfirmation);
    EXPECT_EQ(p.UserProxyServer, "");
    EXPECT_FALSE(p.isVisible());
}

} // namespace

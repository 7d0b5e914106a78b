// The password dialog in its four modes, and the program password kept as
// a PBKDF2 hash with the old scrambled form accepted once.
#include "common/fpass.h"

#include "common/cifra.h"
#include "common/dichiarazioni.h"
#include "common/digitazione.h"
#include "common/fpass_password.h"
#include "fixture.h"
#include "platform/db/database.h"
#include "platform/settings.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using vel::dich;
namespace pp = vel::PasswordProgramma;

// Each test opens the database, since the administrator password lives in the TABELLE row with
// TIPO 'SEC' and COD '1'.
class Password : public taxcode::Test {
protected:
    void SetUp() override
    {
        taxcode::Test::SetUp();
        apriDatabase();
    }

    // DES of the "SEC" row, or nullopt without a row.
    std::optional<std::string> sec()
    {
        auto rs = dich().Conn->open("SELECT DES FROM TABELLE WHERE TIPO='SEC' AND COD='1'");
        if (rs.eof())
            return std::nullopt;
        return rs.field("DES").toText();
    }
    void scriviSec(const std::string &des)
    {
        // Delete then insert keeps a single SEC row; the value is bound as a parameter, so any
        // bytes can be stored.
        dich().Conn->execute("DELETE FROM TABELLE WHERE TIPO='SEC'");
        dich().Conn->execute("INSERT INTO TABELLE (TIPO, COD, DES) VALUES ('SEC', '1', ?)", {des});
    }
    // The old form: the password scrambled with the program-password key.
    static std::string vecchiaForma(const std::string &password)
    {
        // Cifra with "Scrivi" and the key from ChiavePasswordProgramma produces the old scrambled
        // form that the tests store.
        return vel::Funzioni::Cifra(password, "Scrivi", vel::settingInt(vel::Setting::ChiavePasswordProgramma));
    }

    std::unique_ptr<vel::FPass> apri(const std::string &modo)
    {
        auto f = std::make_unique<vel::FPass>(modo);
        f->show();
        return f;
    }
    // Types a password, leaves the box and clicks CONFERMA.
    void conferma(vel::FPass &f, const std::string &password)
    {
        f.Password->setText(QString::fromStdString(password));
        // setText does not move the focus, so the leave-the-box handler is called directly; it
        // upper-cases and trims the text and gives the length warning.
        f.Password_LostFocus();
        f.Command1_Click();
    }
};

TEST_F(Password, OPGConfermaSenzaBadareAlleMaiuscole)
{
    auto f = apri("OPG");
    EXPECT_FALSE(f->passOK());
    EXPECT_EQ(f->windowTitle(), "Conferma Password");
    EXPECT_EQ(f->Label2->text(), "Confermare la password di gestione dell'operatore");
    // In OPG mode the password box is disabled and ConPwd shown; the comparison ignores case, so
    // segreto123 matches SEGRETO123.
    EXPECT_FALSE(f->Password->isEnabled());
    EXPECT_FALSE(f->ConPwd->isHidden());
    f->Password->setText("SEGRETO123");

    f->ConPwd->setText("SEGRETO124");
    f->Command1_Click();
    EXPECT_TRUE(f->isVisible());   // differs: stays open, says nothing
    EXPECT_FALSE(f->passOK());
    EXPECT_EQ(boxes.count(), 0);

    f->ConPwd->setText("segreto123");
    f->Command1_Click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(f->passOK());
}

TEST_F(Password, ChiusaSenzaConfermaNonAccetta)
{
    // In every mode, closing without confirming rejects the dialog and leaves passOK false.
    for (const char *modo : {"OPG", "ADM", "ADG", "OPE"}) {
        auto f = apri(modo);
        f->close();
        EXPECT_FALSE(f->passOK()) << modo;
        EXPECT_EQ(f->result(), QDialog::Rejected) << modo;
    }
}

TEST_F(Password, LunghezzaMinimaAvvisaSenzaBloccare)
{
    const struct {
        bool ripetizione;
        const char *digitata;
        const char *dopo;
        bool avviso;
    } casi[] = {
        {false, "  corta", "CORTA", true},
        {false, "!?", "!?", false},          // the master value is exempt
        {false, "lunga123", "LUNGA123", false},
        {true, "!?", "!?", true},            // not in the repeat box
        {true, "corta", "CORTA", true},
    };
    // Traced: "  corta" becomes "CORTA", five characters, under eight, so a warning; "!?" is
    // exempt only in the main box.
    for (const auto &c : casi) {
        boxes.clear();
        auto f = apri("ADM");
        QLineEdit *box = c.ripetizione ? f->ConPwd : f->Password;
        box->setText(c.digitata);
        c.ripetizione ? f->ConPwd_LostFocus() : f->Password_LostFocus();
        EXPECT_EQ(box->text().toStdString(), c.dopo) << c.digitata;
        ASSERT_EQ(boxes.count(), c.avviso ? 1 : 0) << c.digitata;
        if (c.avviso) {
            EXPECT_EQ(boxes.lastText(), "La lunghezza minima della password è di 8 caratteri");
            EXPECT_EQ(boxes.lastTitle(), "Immissione Password");
        }
    }
    // The boxes never take more than 16 characters from the user.
    auto f = apri("ADM");
    // Typing is capped at 16 characters in both boxes.
    EXPECT_EQ(vel::limiteDigitazione(f->Password), 16);
    EXPECT_EQ(vel::limiteDigitazione(f->ConPwd), 16);
}

// The length is judged when the user leaves the box for another box of the
// dialog (Tab, a click), never when another window takes the focus nor when
// Esc closes the dialog.
TEST_F(Password, LunghezzaGiudicataSoloUscendoVersoUnAltraCasella)
{
    auto f = apri("ADM");
    f->activateWindow();
    // Waiting for activation matters because focus moves only inside the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    f->Password->setFocus();
    QTest::keyClicks(f->Password, "corta");

    // Another window of the desktop comes forward, then the dialog again.
    QWidget altra;
    altra.setWindowTitle("Altra finestra");
    altra.resize(300, 200);
    altra.show();
    altra.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&altra));
    EXPECT_FALSE(f->Password->hasFocus());
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    EXPECT_TRUE(f->Password->hasFocus());
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();

    // Tab to the next box: judged once.
    QTest::keyClick(f->Password, Qt::Key_Tab);
    EXPECT_FALSE(f->Password->hasFocus());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), "La lunghezza minima della password è di 8 caratteri");
    EXPECT_EQ(boxes.lastTitle(), "Immissione Password");
    EXPECT_EQ(f->Password->text().toStdString(), "CORTA");

    // Back in the box, Esc closes the dialog and judges nothing.
    boxes.clear();
    f->Password->setFocus();
    ASSERT_TRUE(f->Password->hasFocus());
    QTest::keyClick(f->Password, Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(f->passOK());
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
}

TEST_F(Password, ADMSenzaRigaUsaLaPasswordPredefinita)
{
    // Without a SEC row the built-in password is accepted in any case; a wrong one is refused
    // without echoing it, and nothing is stored.
    ASSERT_FALSE(sec());
    auto f = apri("ADM");
    conferma(*f, "PASSWORDERRATA");
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(boxes.lastText(), "Password di amministratore non valida");
    EXPECT_FALSE(boxes.anyContains("PASSWORDERRATA"));
    EXPECT_FALSE(f->passOK());

    conferma(*f, "quercetobalzin");
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(f->passOK());
    EXPECT_FALSE(sec());   // nothing is written
}

TEST_F(Password, ADMValoreMasterEPasswordDalleImpostazioni)
{
    auto f = apri("ADM");
    conferma(*f, "!?");
    EXPECT_TRUE(f->passOK());

    // Settings values replace both the built-in password and "!?", each still matched regardless
    // of case.
    impostazioni("PasswordAmministratore=AltraPassword\r\nPasswordMaster=APRITI");
    f = apri("ADM");
    conferma(*f, "!?");
    EXPECT_FALSE(f->passOK());
    conferma(*f, "QUERCETOBALZIN");
    EXPECT_FALSE(f->passOK());
    conferma(*f, "apriti");
    EXPECT_TRUE(f->passOK());
    f = apri("ADM");
    conferma(*f, "altrapassword");
    EXPECT_TRUE(f->passOK());
}

TEST_F(Password, ADMConHashMemorizzato)
{
    // Registra stores a hash in the SEC row; the upper-cased password does not appear in it.
    pp::Registra("Amministra1");
    ASSERT_TRUE(sec());
    EXPECT_TRUE(pp::EHash(*sec()));
    EXPECT_EQ(sec()->find("AMMINISTRA1"), std::string::npos);

    auto f = apri("ADM");
    conferma(*f, "QUERCETOBALZIN");   // the built-in value no longer counts
    EXPECT_FALSE(f->passOK());
    conferma(*f, "amministra1");
    EXPECT_TRUE(f->passOK());
}

TEST_F(Password, VecchiaFormaAccettataUnaVoltaERiscritta)
{
    const std::string vecchia = vecchiaForma("VECCHIAPWD");
    scriviSec(vecchia);

    auto f = apri("ADM");
    conferma(*f, "SBAGLIATA1");
    EXPECT_FALSE(f->passOK());
    EXPECT_EQ(sec(), vecchia);   // a wrong password rewrites nothing

    conferma(*f, "vecchiapwd");
    EXPECT_TRUE(f->passOK());
    ASSERT_TRUE(sec());
    EXPECT_TRUE(pp::EHash(*sec()));
    EXPECT_TRUE(pp::VerificaHash("VECCHIAPWD", *sec()));

    // From now on the hash answers, and still for the same password.
    EXPECT_EQ(pp::VerificaAmministratore("VecchiaPwd"), pp::Verifica::Valida);
    EXPECT_EQ(pp::VerificaAmministratore("QUERCETOBALZIN"), pp::Verifica::NonValida);
}

TEST_F(Password, ValoriMemorizzatiVuotiOIllegibiliNonAccettanoNulla)
{
    // Empty values, bytes that cannot be unscrambled and a broken hash all refuse every password;
    // a NULL value is checked after the loop.
    const struct {
        const char *des;
        const char *digitata;
    } casi[] = {
        {"", ""},
        {"", "QUERCETOBALZIN"},
        {"\x01\x02", "QUALSIASI"},                        // cannot be unscrambled
        {"$pbkdf2-sha256$abc$AAAA$AAAA", "QUALSIASI"},    // a broken hash
    };
    for (const auto &c : casi) {
        scriviSec(c.des);
        EXPECT_EQ(pp::VerificaAmministratore(c.digitata), pp::Verifica::NonValida) << c.des;
    }
    dich().Conn->execute("UPDATE TABELLE SET DES=NULL WHERE TIPO='SEC'");
    EXPECT_EQ(pp::VerificaAmministratore(""), pp::Verifica::NonValida);
}

TEST_F(Password, ADGCambiaLaPassword)
{
    // ADG first checks the current administrator password with ConPwd hidden; once accepted it
    // empties Password and shows ConPwd for the new one typed twice.
    auto f = apri("ADG");
    EXPECT_EQ(f->windowTitle(), "Cambio Password Amministratore");
    EXPECT_TRUE(f->ConPwd->isHidden());

    conferma(*f, "NONQUELLA");
    EXPECT_EQ(boxes.lastText(), "Password di amministratore non valida");
    EXPECT_TRUE(f->ConPwd->isHidden());

    conferma(*f, "QUERCETOBALZIN");
    EXPECT_FALSE(f->ConPwd->isHidden());
    EXPECT_TRUE(f->Password->text().isEmpty());
    EXPECT_TRUE(f->isVisible());

    f->Password->setText("NUOVAPWD1");
    f->ConPwd->setText("NUOVAPWD2");
    f->Command1_Click();
    EXPECT_EQ(boxes.lastText(), "Le due password inserite sono diverse");
    EXPECT_FALSE(sec());

    // Too short to become the administrator password.
    f->Password->setText("CORTA");
    f->ConPwd->setText("corta");
    f->Command1_Click();
    EXPECT_EQ(boxes.lastText(), "La lunghezza minima della password è di 8 caratteri");
    EXPECT_FALSE(sec());
    EXPECT_TRUE(f->isVisible());

    // Differing only in case, the two entries match; a hash is stored, the message never shows the
    // password, and passOK stays false because this mode changes the password.
    f->Password->setText("NuovaPwd1");
    f->ConPwd->setText("NUOVAPWD1");
    f->Command1_Click();
    EXPECT_EQ(boxes.lastText(), "Nuova password di amministratore registrata");
    EXPECT_FALSE(boxes.anyContains("NUOVAPWD1"));
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(f->passOK());
    ASSERT_TRUE(sec());
    EXPECT_TRUE(pp::EHash(*sec()));

    EXPECT_EQ(pp::VerificaAmministratore("nuovapwd1"), pp::Verifica::Valida);
    EXPECT_EQ(pp::VerificaAmministratore("QUERCETOBALZIN"), pp::Verifica::NonValida);
}

TEST_F(Password, ADGDallaVecchiaForma)
{
    scriviSec(vecchiaForma("VECCHIAPWD"));
    auto f = apri("ADG");
    conferma(*f, "VECCHIAPWD");
    EXPECT_FALSE(f->ConPwd->isHidden());
    // The old form is turned into a hash at the first accepted check, even in ADG mode.
    EXPECT_TRUE(pp::EHash(*sec()));   // rewritten at the first acceptance
}

TEST_F(Password, OPEAmministratoreOOperatore)
{
    // OPE accepts the administrator password or PasswordOperatore, each regardless of case.
    auto f = apri("OPE");
    // Nothing assigns the operator password: an empty one never matches.
    conferma(*f, "");
    EXPECT_FALSE(f->passOK());
    EXPECT_EQ(boxes.lastText(), "Password operatore non valida");

    conferma(*f, "QUERCETOBALZIN");
    EXPECT_TRUE(f->passOK());

    dich().PasswordOperatore = "Operatore1";
    f = apri("OPE");
    conferma(*f, "OPERATORE1");
    EXPECT_TRUE(f->passOK());
}

TEST_F(Password, SenzaDatabaseMostraErroreENonAccetta)
{
    // Without a connection the check shows an error box and the window stays open.
    dich().Conn.reset();
    auto f = apri("ADM");
    conferma(*f, "QUERCETOBALZIN");
    EXPECT_FALSE(f->passOK());
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(boxes.lastTitle(), "Errore");
}

TEST_F(Password, FormaDellHash)
{
    const std::string a = pp::CreaHash("SEGRETO1");
    const std::string b = pp::CreaHash("SEGRETO1");
    EXPECT_NE(a, b);   // a fresh salt every time
    // The prefix shows 1000 iterations in effect here, whereas IterazioniPredefinite shows that
    // setting 0 gives 600000.
    EXPECT_EQ(a.rfind("$pbkdf2-sha256$1000$", 0), 0u) << a;
    EXPECT_TRUE(pp::VerificaHash("SEGRETO1", a));
    EXPECT_TRUE(pp::VerificaHash("SEGRETO1", b));
    EXPECT_FALSE(pp::VerificaHash("SEGRETO2", a));
    EXPECT_FALSE(pp::VerificaHash("segreto1", a));   // callers upper-case first

    // Rejected: empty text, no prefix, zero or huge iteration counts, an empty salt, a short hash,
    // a non-base64 character and an extra field.
    const std::string malformati[] = {
        "",
        "SEGRETO1",
        "$pbkdf2-sha256$",
        "$pbkdf2-sha256$0$c2FsZQ==$" + std::string(44, 'A'),
        "$pbkdf2-sha256$99999999$c2FsZQ==$" + std::string(43, 'A') + "=",
        "$pbkdf2-sha256$1000$$" + std::string(43, 'A') + "=",
        "$pbkdf2-sha256$1000$c2FsZQ==$QUJD",          // too short a hash
        "$pbkdf2-sha256$1000$c2F*ZQ==$" + std::string(43, 'A') + "=",
        a + "$extra",
    };
    for (const auto &m : malformati) {
        EXPECT_FALSE(pp::EHash(m)) << m;
        EXPECT_FALSE(pp::VerificaHash("SEGRETO1", m)) << m;
    }
}

TEST_F(Password, IterazioniPredefinite)
{
    pp::impostaIterazioni(0);
    const std::string h = pp::CreaHash("SEGRETO1");
    EXPECT_EQ(h.rfind("$pbkdf2-sha256$600000$", 0), 0u) << h;
}

} // namespace

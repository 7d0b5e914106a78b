// The text scrambler: shifts, round trips, the backup-line shift and the
// refusals that replace a silent wrap.
#include "common/cifra.h"

#include "common/dichiarazioni.h"
#include "fixture.h"
#include "platform/settings.h"
#include "platform/vbstring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace vel::Funzioni;
using vel::dich;

class Cifratura : public taxcode::Test {};

TEST_F(Cifratura, CifraSpostaDiChiavePiuPosizione)
{
    EXPECT_EQ(Cifra("AAA", "Scrivi", 11), "MNO");   // 'A' + 12, + 13, + 14
    EXPECT_EQ(Cifra("MNO", "Leggi", 11), "AAA");
    EXPECT_EQ(Cifra("AAA", "Scrivi", 0), "BCD");
    // The same character in different places scrambles differently.
    const std::string s = Cifra("ZZZZ", "Scrivi", 13);
    EXPECT_NE(s[0], s[1]);
}

TEST_F(Cifratura, AndataERitorno)
{
    const char *testi[] = {"QUERCETOBALZIN", "password di prova", "CITTÀ PERCHÉ", "C:\\Programmi\\Liste", "!?", "a"};
    for (int chiave : {0, 11, 13, 17, 40}) {
        for (const char *t : testi) {
            const std::string cifrato = Cifra(t, "Scrivi", chiave);
            EXPECT_EQ(vel::vb::Len(cifrato), vel::vb::Len(t));
            EXPECT_EQ(Cifra(cifrato, "Leggi", chiave), t) << t << " " << chiave;
        }
    }
}

TEST_F(Cifratura, TestoVuotoEModoSconosciuto)
{
    for (const char *modo : {"Scrivi", "Leggi", "", "scrivi", "Altro"}) {
        EXPECT_EQ(Cifra("", modo, 11), "") << modo;
        EXPECT_EQ(CifraSalva("", modo), "") << modo;
    }
    // Another mode gives the text back, characters outside the code page
    // becoming "?".
    EXPECT_EQ(Cifra("ABC€è", "scrivi", 11), "ABC€è");
    EXPECT_EQ(Cifra("AДB", "Nessuno", 11), "A?B");
}

TEST_F(Cifratura, ChiaveSalvaRicomincia)
{
    const int ciclo = vel::settingInt(vel::Setting::CicloSalva);
    ASSERT_GE(ciclo, 2);
    const struct {
        long riga;
        int spostamento;
    } casi[] = {{0, 0}, {1, 1}, {2, 2}, {ciclo, ciclo}, {ciclo + 1, 1}, {2L * ciclo + 3, 3}, {100L * ciclo, ciclo}};
    for (const auto &c : casi) {
        dich().NumRigaSalva = c.riga;
        EXPECT_EQ(ChiaveSalva(), c.spostamento) << c.riga;
    }
}

TEST_F(Cifratura, CicloDalleImpostazioni)
{
    impostazioni("CicloSalva=5");
    dich().NumRigaSalva = 7;
    EXPECT_EQ(ChiaveSalva(), 2);
    // A cycle that is no positive number falls back to the default.
    impostazioni("CicloSalva=0");
    dich().NumRigaSalva = 1000;
    const int predefinito = std::stoi(vel::settingDefault(vel::Setting::CicloSalva));
    EXPECT_EQ(ChiaveSalva(), (1000 - 1) % predefinito + 1);
}

TEST_F(Cifratura, PrimaRigaDiUnSalvataggio)
{
    // The first line of a backup: the separator (byte A6) and "AGENZIE".
    dich().NumRigaSalva = 1;
    const EsitoCifra e = CifraSalvaByte("\xA6" "AGENZIE\xA6" "001", "Scrivi");
    ASSERT_TRUE(e.ok()) << e.errore;
    EXPECT_EQ(e.testo.substr(0, 8), "\xA7\x42\x48\x46\x4F\x5B\x4A\x46");
    // Every character of a line moves by the same amount.
    dich().NumRigaSalva = 3;
    EXPECT_EQ(CifraSalva("AAA", "Scrivi"), "DDD");
    EXPECT_EQ(CifraSalva("DDD", "Leggi"), "AAA");
    // The text-level form speaks UTF-8: "¦" is byte A6 in the code page.
    dich().NumRigaSalva = 1;
    EXPECT_EQ(CifraSalva("¦AGE", "Scrivi"), "§BHF");
}

// Every code that scrambles comes back; the ones that cannot are refused
// instead of wrapping around.
TEST_F(Cifratura, OgniByteTornaOppureVieneRifiutato)
{
    const int ciclo = vel::settingInt(vel::Setting::CicloSalva);
    for (long riga = 1; riga <= ciclo; ++riga) {
        dich().NumRigaSalva = riga;
        for (int c = 0; c < 256; ++c) {
            const std::string b(1, static_cast<char>(c));
            const EsitoCifra s = CifraSalvaByte(b, "Scrivi");
            const bool ammesso = c + riga <= 255 && c + riga >= 32;
            ASSERT_EQ(s.ok(), ammesso) << c << " riga " << riga;
            if (!ammesso)
                continue;
            ASSERT_GE(static_cast<unsigned char>(s.testo[0]), 32u);
            const EsitoCifra l = CifraSalvaByte(s.testo, "Leggi");
            ASSERT_TRUE(l.ok());
            ASSERT_EQ(l.testo, b);
        }
    }
}

// Backup lines carry Italian text: with the default cycle every accented
// letter of the language scrambles on every line of the cycle.
TEST_F(Cifratura, LettereAccentateNeiSalvataggi)
{
    const int ciclo = vel::settingInt(vel::Setting::CicloSalva);
    const std::string riga = "¦ANAGRAFE¦perché però più città così ÀÈÉÌÒÙ àèéìòù «€»";
    for (long n = 1; n <= ciclo; ++n) {
        dich().NumRigaSalva = n;
        const std::string cifrata = CifraSalva(riga, "Scrivi");
        EXPECT_EQ(CifraSalva(cifrata, "Leggi"), riga) << n;
    }
}

TEST_F(Cifratura, RifiutiConMessaggio)
{
    const struct {
        std::string byte;
        const char *modo;
        int chiave;
        const char *frammento;
    } casi[] = {
        {"AB\xFF", "Scrivi", 0, "posizione 3 supererebbe il codice 255"},
        {"\xF0", "Scrivi", 16, "posizione 1 supererebbe"},
        {"A\tB", "Scrivi", 0, "posizione 2 diventerebbe un carattere di controllo"},  // tab + 2: VT
        {"\x01", "Scrivi", 5, "carattere di controllo"},
        {"zA", "Leggi", 70, "posizione 2 non risulta cifrato con questa chiave"},
        {"\x01", "Leggi", 11, "non risulta cifrato"},
    };
    for (const auto &c : casi) {
        const EsitoCifra e = CifraByte(c.byte, c.modo, c.chiave);
        EXPECT_FALSE(e.ok()) << c.frammento;
        EXPECT_NE(e.errore.find(c.frammento), std::string::npos) << e.errore;
        EXPECT_TRUE(e.testo.empty());
    }
    // A tab far enough from the control characters is scrambled and comes back.
    const EsitoCifra tab = CifraByte("\t", "Scrivi", 30);
    ASSERT_TRUE(tab.ok());
    EXPECT_EQ(CifraByte(tab.testo, "Leggi", 30).testo, "\t");
}

TEST_F(Cifratura, IlTestoRifiutatoSollevaErrore5SenzaMostrareIlCarattere)
{
    try {
        Cifra("SEGRETOÿ", "Scrivi", 11);
        FAIL() << "nessun errore";
    } catch (const vel::ErroreNumerato &e) {
        EXPECT_EQ(e.numero(), 5);
        EXPECT_EQ(std::string(e.what()).find("ÿ"), std::string::npos);
        EXPECT_EQ(std::string(e.what()).find("SEGRETO"), std::string::npos);
    }
    dich().NumRigaSalva = 1;
    EXPECT_THROW(CifraSalva("città ÿ", "Scrivi"), vel::ErroreNumerato);
}

} // namespace

// The batch inserts of the customer, operation and register records: what
// each row holds as stored (Null where the record says so, dates turned,
// search texts), batches larger than one statement, and the value check
// that refuses a row. SQLite and PostgreSQL.
#include "archivio/anagrafica_inserimenti.h"
#include "archivio/operazione_inserimenti.h"
#include "archivio/registro_inserimenti.h"

#include "platform/db/db_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace An = vel::Anagrafe;
namespace Op = vel::Operazioni;
namespace Re = vel::RegistroAUI;

namespace veltest {

namespace {

// About 120 characters, accents and the euro sign.
std::string nomeLungo(int i)
{
    std::string s = "IMMOBILIARE SANT'ANDREA & FIGLI S.R.L. – città di Forlì, più di 1.000 € n. " + std::to_string(i);
    while (s.size() < 118)
        s += " È";
    return s;
}

An::AnagraficaInLotto cliente(int prog)
{
    An::AnagraficaInLotto c;
    An::Anagrafica &a = c.record;
    a.APROG = prog;
    a.ACOD = An::CodiceDi(prog);
    a.ATI = "A";
    a.ARAG = nomeLungo(prog);
    a.AIDT = "05/03/2021";
    a.ANASDT = "29/02/1980";
    a.ADOCDT = "";
    a.ATP = "PF";
    a.ACF = "RSSMRA80B69H501Z";
    a.ARLOCA = "Forlì";
    a.ACDFIR = "000002";
    a.ACDFIRD = "BIANCHI ÀNGELO";
    a.ACDTIT[3] = "000003";
    a.ACDTITD[3] = "VERDI LUCÌA";
    a.ARA[5] = "2";
    a.ARAV[5] = "1,5";
    c.ACS = "1";
    return c;
}

vel::TrovaCliente nomi()
{
    return [](const std::string &acod) -> std::optional<vel::NomiCliente> {
        if (acod == "000001")
            return vel::NomiCliente{"ROSSI MARÌA €", {}, {}, {}, {}};
        return std::nullopt;
    };
}

} // namespace

using InserimentiTest = SchemaDbTest;

// Customers: every value in its column, the record's Null texts and state
// columns Null, dates as "yyyymmdd", the empty expiry Null; 300 rows (more
// parameters than one statement takes on either engine) all written.
TEST_P(InserimentiTest, CustomersAreWrittenAsTheRecordsSay)
{
    An::InserimentoAnagrafiche ins(*db, "01");
    for (int i = 1; i <= 300; ++i) {
        An::AnagraficaInLotto c = cliente(i);
        if (i == 2) {
            c.nulli = {&An::Anagrafica::ACF, &An::Anagrafica::ATI};
            c.ACS.reset();
            c.record.ADOCDTSC = "31/12/2030";
        }
        ins.aggiungi(c);
    }
    ins.svuota();
    EXPECT_EQ(count("FROM ANAGRAFE WHERE OCOD = '01'"), 300);

    auto rs = db->open("SELECT * FROM ANAGRAFE WHERE OCOD = '01' AND APROG = 1");
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.field("ACOD").toText(), "000001");
    EXPECT_EQ(rs.field("ARAG").toText(), nomeLungo(1));
    EXPECT_EQ(rs.field("AIDT").toText(), "20210305");
    EXPECT_EQ(rs.field("ANASDT").toText(), "19800229");
    EXPECT_EQ(rs.field("ADOCDT").toText(), "");
    EXPECT_TRUE(rs.field("ADOCDTSC").isNull());
    EXPECT_EQ(rs.field("ACS").toText(), "1");
    EXPECT_TRUE(rs.field("ACSD").isNull());
    EXPECT_EQ(rs.field("ACF").toText(), "RSSMRA80B69H501Z");
    EXPECT_EQ(rs.field("ARLOCA").toText(), "Forlì");
    EXPECT_EQ(rs.field("ACDFIRD").toText(), "BIANCHI ÀNGELO");
    EXPECT_EQ(rs.field("ACDTIT3D").toText(), "VERDI LUCÌA");
    EXPECT_EQ(rs.field("ACDTIT1").toText(), "");
    EXPECT_FALSE(rs.field("ACDTIT1").isNull());
    EXPECT_EQ(rs.field("ARA05V").toText(), "1,5");
    EXPECT_EQ(rs.field("APEP").toInt(), 0);

    auto due = db->open("SELECT ACF, ATI, ACS, ADOCDTSC, ARLOCA FROM ANAGRAFE WHERE OCOD = '01' AND APROG = 2");
    EXPECT_TRUE(due.field("ACF").isNull());
    EXPECT_TRUE(due.field("ATI").isNull());
    EXPECT_TRUE(due.field("ACS").isNull());
    EXPECT_EQ(due.field("ADOCDTSC").toText(), "20301231");
    EXPECT_EQ(due.field("ARLOCA").toText(), "Forlì");

    auto ultimo = db->open("SELECT ACOD, ARAG FROM ANAGRAFE WHERE OCOD = '01' AND APROG = 300");
    EXPECT_EQ(ultimo.field("ACOD").toText(), "000300");
    EXPECT_EQ(ultimo.field("ARAG").toText(), nomeLungo(300));
}

// Operations: OPDATA and OPAUIDATA from the dates shown, OPCOL empty, a
// text the record names Null, and the search text with the parties' names.
TEST_P(InserimentiTest, OperationsCarryTheirDatesAndSearchText)
{
    Op::InserimentoOperazioni ins(*db, "01", nomi());
    for (int i = 1; i <= 150; ++i) {
        Op::OperazioneInLotto o;
        o.record.OPROG = i;
        o.record.OPNUM = std::to_string(2106400 + i);
        o.record.OPDATAV = "05/03/2021";
        o.record.OPAUIDATAV = i == 1 ? "06/03/2021" : "";
        o.record.OPNATURA = "Prestazione";
        o.record.OPSCOPO = "Esigenze di famiglia";
        o.record.OPDES = "  COMPRAVENDITA €  ";
        o.record.OPRB = "|1|2|1|1|1|2|1|1";
        o.record.OPCDV = "|000001";
        o.record.OPCDV1D = "ROSSI MARÌA €";
        o.record.OPAUI = "1";
        o.record.OPANN = "0";
        if (i != 1)
            o.nulli.push_back(&Op::Operazione::OPAUIDATAV);
        ins.aggiungi(o);
    }
    ins.svuota();
    EXPECT_EQ(count("FROM OPERAZIONI WHERE OCOD = '01'"), 150);

    auto rs = db->open("SELECT * FROM OPERAZIONI WHERE OCOD = '01' AND OPROG = 1");
    EXPECT_EQ(rs.field("OPDATA").toText(), "20210305");
    EXPECT_EQ(rs.field("OPDATAV").toText(), "05/03/2021");
    EXPECT_EQ(rs.field("OPAUIDATA").toText(), "20210306");
    EXPECT_EQ(rs.field("OPAUIDATAV").toText(), "06/03/2021");
    EXPECT_EQ(rs.field("OPCOL").toText(), "");
    EXPECT_EQ(rs.field("OPDES").toText(), "  COMPRAVENDITA €  ");
    EXPECT_EQ(rs.field("OPCDV1D").toText(), "ROSSI MARÌA €");
    EXPECT_EQ(rs.field("RICOPE").toText(),
              "210640120210305PrestazioneEsigenze di famigliaCOMPRAVENDITA €ROSSI MARÌA €");

    auto due = db->open("SELECT OPAUIDATA, OPAUIDATAV, OPCDC FROM OPERAZIONI WHERE OCOD = '01' AND OPROG = 2");
    EXPECT_EQ(due.field("OPAUIDATA").toText(), "");
    EXPECT_FALSE(due.field("OPAUIDATA").isNull());
    EXPECT_TRUE(due.field("OPAUIDATAV").isNull());
    EXPECT_EQ(due.field("OPCDC").toText(), "");
}

// Register rows: Null amounts and texts stay Null, dates kept both ways,
// the search text from the trimmed texts.
TEST_P(InserimentiTest, RegisterRowsKeepNullsAndTheirSearchText)
{
    Re::InserimentoRighe ins(*db, "01", nomi());
    Re::RigaInLotto r;
    r.RPROG = 7;
    r.RNUM = "2106401";
    r.RIMP = 1234.5;
    r.RTMP = "  BONIFICO ";
    r.RCAU = "8202 Contratto DEFINITIVO ";
    r.OPNUM = "2106401";
    r.RDT = "05/03/2021";
    r.RDTI = "01/03/2021";
    r.RCSDT = "";
    r.RTIPOD = "0=Normale";
    r.RDEFI = "1";
    r.RCDV = "|000001";
    r.RCDV1D = "ROSSI MARÌA €";
    ins.aggiungi(r);
    Re::RigaInLotto vuota;
    vuota.RPROG = 8;
    ins.aggiungi(vuota);
    ins.svuota();

    auto rs = db->open("SELECT * FROM REGAUI WHERE OCOD = '01' AND RPROG = 7");
    EXPECT_EQ(rs.field("RNUM").toText(), "2106401");
    EXPECT_DOUBLE_EQ(rs.field("RIMP").toDouble(), 1234.5);
    EXPECT_TRUE(rs.field("RIMPC").isNull());
    EXPECT_TRUE(rs.field("RDIV").isNull());
    EXPECT_EQ(rs.field("RDT").toText(), "20210305");
    EXPECT_EQ(rs.field("RDTV").toText(), "05/03/2021");
    EXPECT_EQ(rs.field("RDTI").toText(), "20210301");
    EXPECT_EQ(rs.field("RDTIV").toText(), "01/03/2021");
    EXPECT_EQ(rs.field("RCSDT").toText(), "");
    EXPECT_EQ(rs.field("RICAUI").toText(),
              "2106401202103058202 Contratto DEFINITIVO1234,5BONIFICOROSSI MARÌA €");

    auto v = db->open("SELECT RNUM, RIMP, RCAU, RICAUI FROM REGAUI WHERE OCOD = '01' AND RPROG = 8");
    EXPECT_TRUE(v.field("RNUM").isNull());
    EXPECT_TRUE(v.field("RIMP").isNull());
    EXPECT_TRUE(v.field("RCAU").isNull());
    EXPECT_EQ(v.field("RICAUI").toText(), "");
}

// The check sees each value with its column and declared type; a value it
// refuses keeps the whole row out, and the rows before it are written.
TEST_P(InserimentiTest, ARefusedValueKeepsItsRowOut)
{
    An::InserimentoAnagrafiche ins(*db, "01");
    std::vector<std::string> viste;
    const vel::archivio::ControlloValore controlla = [&](const std::optional<vel::db::ColumnType> &tipo,
                                                         const std::string &colonna, const vel::db::Value &v) {
        viste.push_back(colonna);
        if (colonna == "ARAG" && tipo && tipo->maxChars > 0 && v.toText().size() > 200)
            throw std::runtime_error("troppo lungo");
    };
    ins.aggiungi(cliente(1), controlla);
    EXPECT_EQ(viste.front(), "OCOD");
    EXPECT_EQ(viste.size(), 51u);
    An::AnagraficaInLotto lungo = cliente(2);
    lungo.record.ARAG = std::string(300, 'X');
    EXPECT_THROW(ins.aggiungi(lungo, controlla), std::runtime_error);
    ins.svuota();
    EXPECT_EQ(count("FROM ANAGRAFE WHERE OCOD = '01'"), 1);
}

INSTANTIATE_TEST_SUITE_P(Motori, InserimentiTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL), dbKindName);

} // namespace veltest

// The Jet source through mdbtools, on the one Jet file Debian ships
// (package fp-units-db), decompressed into a temporary folder.
#include "fixture.h"
#include "support/installati.h"

#include <zlib.h>

using namespace veltest;
namespace u = vel::utilita;

namespace {

const char *const kCampione = "/usr/share/doc/fp-units-db/3.2.2/examples/odbc/testodbc.mdb.gz";

bool decomprimi(const std::filesystem::path &da, const std::filesystem::path &a)
{
    gzFile in = gzopen(da.c_str(), "rb");
    if (!in)
        return false;
    std::ofstream out(a, std::ios::binary);
    char buf[8192];
    int n = 0;
    while ((n = gzread(in, buf, sizeof buf)) > 0)
        out.write(buf, n);
    gzclose(in);
    return n == 0 && out.good();
}

class SorgenteMdb : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(kCampione))
            VEL_MANCA(kCampione << " (package fp-units-db)");
        ASSERT_TRUE(decomprimi(kCampione, cartella_.percorso() / "Prova.MDB"));
        u::istruzioniInviateMdb();
        try {
            src_ = u::apriSorgente(cartella_.percorso() / "Prova.MDB");
        } catch (const vel::db::DbError &e) {
            VEL_MANCA("the mdbtools ODBC driver (odbc-mdbtools): " << e.what());
        }
    }
    void TearDown() override
    {
        src_.reset();
        // Only ever the one query the driver understands.
        for (const std::string &sql : u::istruzioniInviateMdb()) {
            EXPECT_EQ(sql.rfind("SELECT * FROM ", 0), 0u) << sql;
            EXPECT_EQ(sql.find('?'), std::string::npos) << sql;
            EXPECT_EQ(sql.find("ORDER"), std::string::npos) << sql;
            EXPECT_EQ(sql.find("WHERE"), std::string::npos) << sql;
        }
    }
    CartellaTemporanea cartella_{"vel-mdb"};
    std::unique_ptr<u::SorgenteDati> src_;
};

} // namespace

TEST_F(SorgenteMdb, ReadsAWholeTableByAnyCaseOfItsName)
{
    EXPECT_EQ(src_->tipo(), "mdb");
    EXPECT_TRUE(src_->haTabella("fpdev"));
    EXPECT_FALSE(src_->haTabella("OPE"));
    const u::TabellaSorgente t = src_->leggi("FPDEV");
    EXPECT_EQ(t.righe(), 8u);
    ASSERT_EQ(t.colonne().size(), 3u);
    // Columns answer to any case of their names.
    std::string nome = t.colonne()[1];
    for (char &c : nome)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(t.indice(nome), 1);
    for (std::size_t r = 0; r < t.righe(); ++r)
        EXPECT_FALSE(t.valore(r, 1).toText().empty());
    EXPECT_THROW(src_->leggi("FPdev; DROP"), vel::db::DbError);
    EXPECT_EQ(u::istruzioniInviateMdb(false), (std::vector<std::string>{"SELECT * FROM FPdev"}));
}

// An import from a Jet file that is no sibling database: refused with its
// reason, the target untouched, and nothing but "SELECT *" sent.
TEST_F(SorgenteMdb, AnImportFromAForeignFileChangesNothing)
{
    BaseUtilitaPubblica base;
    base.apri();
    const Istantanea prima = base.foto();
    u::ParametriImport p;
    p.agenzia = "01";
    const u::EsitoImport e = u::ImportaNuva(*vel::dich().Conn, *src_, p);
    EXPECT_EQ(e.tipo, u::EsitoImport::Tipo::Errore);
    EXPECT_NE(e.testo.find("OPE"), std::string::npos) << e.testo;
    EXPECT_EQ(base.foto(), prima);
    base.chiudi();
}

// A template damaged in place after it served, with its size and times put
// back as they were: the next print reads it again, names it and writes no
// declaration without it.
#include "printing/fixture.h"

#include <QTest>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace veltest {
namespace {

class ModelloAlteratoTest : public StampaTest {
protected:
    // Prints the ticked boxes for the party through the dialog's button.
    void stampa(const std::string &codice, std::initializer_list<int> spunte) { stampaSpuntati(codice, spunte); }
};

TEST_F(ModelloAlteratoTest, ATemplateRewrittenInPlaceWithItsTimesRestoredIsReadAgain)
{
    const fs::path pf = home.percorso() / "stampe" / "basePF.pdf";
    const std::string dpf = "VENDITAAPPARTAMENTOVIAROMA-DPF ROSSIMARIO.PDF";
    // The template was installed a while ago: its check is kept.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    stampa("000001", {1});
    ASSERT_EQ(boxes.count(), 0) << boxes.lastText();
    ASSERT_EQ(file(cartellaOperazione()), std::vector<std::string>{dpf});
    fs::remove_all(cartellaOperazione());

    // Damaged in place: its second half overwritten, the same size, the
    // same inode, and its modification time set back (as touch -r does).
    struct stat prima {};
    ASSERT_EQ(::stat(pf.c_str(), &prima), 0);
    const int fd = ::open(pf.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const std::string guasto(static_cast<std::size_t>(prima.st_size / 2), ' ');
    ASSERT_EQ(::pwrite(fd, guasto.data(), guasto.size(), prima.st_size - static_cast<off_t>(guasto.size())),
              static_cast<ssize_t>(guasto.size()));
    const struct timespec tempi[2] = {prima.st_atim, prima.st_mtim};
    ASSERT_EQ(::futimens(fd, tempi), 0);
    ::close(fd);
    struct stat dopo {};
    ASSERT_EQ(::stat(pf.c_str(), &dopo), 0);
    ASSERT_EQ(dopo.st_size, prima.st_size);
    ASSERT_EQ(dopo.st_ino, prima.st_ino);
    ASSERT_EQ(dopo.st_mtim.tv_sec, prima.st_mtim.tv_sec);
    ASSERT_EQ(dopo.st_mtim.tv_nsec, prima.st_mtim.tv_nsec);

    stampa("000001", {1});
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, "Modello di stampa mancante");
    EXPECT_EQ(boxes.lastText(), "Il modello \"basePF.pdf\" manca o non è leggibile: il file è danneggiato o non è un "
                                "PDF.\nÈ atteso in: " + pf.string() + "\nIl documento non è stato scritto.");
    EXPECT_TRUE(file(cartellaOperazione()).empty());
}

} // namespace
} // namespace veltest

// The lock of the attachment folders while another program holds it: it is
// waited for a while, never for ever; an operation that must move folders
// then gives up with one sentence of its own.
#include "common/errori.h"
#include "common/giornale_cartelle.h"
#include "platform/settings.h"
#include "support/blocco_altrui.h"
#include "support/cartella_temporanea.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace vel;
namespace C = vel::cartelle;

namespace {

class BloccoCartelle : public ::testing::Test {
protected:
    void SetUp() override { setProgramFolder(home.percorso()); }
    void TearDown() override
    {
        C::ImpostaAttesaBlocco(std::chrono::milliseconds::zero());
        setProgramFolder({});
    }
    std::filesystem::path file() const { return home.percorso() / "CartelleAllegati.lock"; }

    veltest::CartellaTemporanea home{"vel-blocco"};
};

} // namespace

// Another program keeps the lock: each way of taking it ends (after the
// wait, or at once when only a free lock will do), the windows' timers run
// meanwhile, and the one that must have it says so in the user's words.
TEST_F(BloccoCartelle, AnotherProgramKeepingItIsWaitedForAWhileThenTold)
{
    veltest::BloccoAltrui altro(file());
    ASSERT_TRUE(altro.preso());
    EXPECT_EQ(C::AttesaBlocco(), std::chrono::seconds(5));
    {
        bool scattato = false;
        QTimer::singleShot(0, [&] { scattato = true; });
        C::Blocco b;
        EXPECT_FALSE(b.preso());
        EXPECT_TRUE(b.occupato());
        EXPECT_TRUE(scattato) << "the windows stood still while it waited";
    }
    {
        C::Blocco b{C::Blocco::SeLibero{}};
        EXPECT_FALSE(b.preso());
        EXPECT_TRUE(b.occupato());
    }
    C::ImpostaAttesaBlocco(std::chrono::milliseconds(200));
    try {
        C::Blocco b{C::Blocco::Necessario{}};
        ADD_FAILURE() << "taken while another program holds it";
    } catch (const C::CartelleOccupate &e) {
        EXPECT_EQ(errori::testo(e), "Un'altra postazione sta spostando le cartelle degli allegati: non è stato "
                                    "modificato nulla, riprovare tra qualche istante.");
    }
    altro.rilascia();
    C::Blocco b{C::Blocco::Necessario{}};
    EXPECT_TRUE(b.preso());
    EXPECT_FALSE(b.occupato());
    // It nests within this program.
    C::Blocco dentro{C::Blocco::SeLibero{}};
    EXPECT_TRUE(dentro.preso());
}

// A program that lets go while this one waits: the lock is taken then.
TEST_F(BloccoCartelle, ALockReleasedDuringTheWaitIsTaken)
{
    veltest::BloccoAltrui altro(file());
    ASSERT_TRUE(altro.preso());
    std::thread rilascio([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        altro.rilascia();
    });
    C::Blocco b{C::Blocco::Necessario{}};
    rilascio.join();
    EXPECT_TRUE(b.preso());
}

// A program folder where the lock file cannot be made holds nobody: the
// work goes on without it.
TEST_F(BloccoCartelle, NoLockFileHoldsNobody)
{
    setProgramFolder(home.percorso() / "manca");
    C::Blocco b{C::Blocco::Necessario{}};
    EXPECT_FALSE(b.preso());
    EXPECT_FALSE(b.occupato());
}

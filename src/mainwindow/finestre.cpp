// The registry of the windows the main window opens by name.
#include "mainwindow/finestre.h"

#include "common/agenzia_in_archivio.h"
#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "mainwindow/agenzia_corrente.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "platform/vbstring.h"

#include <QApplication>
#include <QWidget>

#include <exception>
#include <map>

namespace vel {

namespace {

struct Registro {
    std::map<std::string, WindowRegistry::ArchiveFactory> archivi;
    std::map<std::string, WindowRegistry::DialogOpener> dialoghi;
};

Registro &registro()
{
    static Registro r;
    return r;
}

FinestraPrincipale *g_principale = nullptr;
// Windows opened empty so far (AperturaVuota).
int g_aperteVuote = 0;

} // namespace

std::string ArchiveWindow::testoCercaArchivio() const
{
    if (const FinestraPrincipale *f = FinestraPrincipale::istanza())
        return f->testoRicerca();
    return NessunFiltro;
}

namespace {

// Every caption naming the agency, the main window's with the archive
// shown maximised inside it.
void aggiornaTitoli()
{
    for (QWidget *w : QApplication::allWidgets())
        if (auto *archivio = dynamic_cast<ArchiveWindow *>(w))
            archivio->AggiornaTitolo();
}

} // namespace

void AggiornaAgenziaCorrente()
{
    try {
        RileggiAgenziaCorrente();
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
    aggiornaTitoli();
}

void RileggiAgenziaETitoli()
{
    RileggiAgenziaCorrente();
    aggiornaTitoli();
}

void RinfrescaNomeAgenzia()
{
    const Dichiarazioni &d = dich();
    if (!d.Conn || d.Conn->inTransaction())
        return;
    try {
        // Read in passing: while another workstation holds the table the
        // names stay, and the user is not kept waiting for them.
        const db::NoLockWait subito(*d.Conn);
        if (!RileggiNomeAgenzia())
            return;
    } catch (const std::exception &) {
        // Told by whatever the user does next on the archive.
        return;
    }
    aggiornaTitoli();
}

void AgenziaAssenteDetta(const AgenziaAssente &e)
{
    if (!e.codice().empty() && vb::Trim(dich().CodAgenzia) == e.codice()) {
        NessunaAgenziaCorrente();
        aggiornaTitoli();
    }
    MsgBox(e.what(), vbExclamation);
}

namespace {

// Told by this area's box wherever the error is shown.
[[maybe_unused]] const bool g_agenziaAssente = [] {
    ImpostaDopoAgenziaAssente(&AgenziaAssenteDetta);
    return true;
}();

} // namespace

bool AgenziaInUso(const std::string &titolo)
{
    if (!vb::Trim(dich().CodAgenzia).empty())
        return true;
    MsgBox(MsgSceltaAgenzia, vbExclamation, titolo);
    return false;
}

void ArchivioCambiato()
{
    AggiornaAgenziaCorrente();
    if (FinestraPrincipale *f = FinestraPrincipale::istanza())
        f->ArchivioCambiato();
}

namespace {

bool occupato(const std::exception &e)
{
    const auto *d = dynamic_cast<const db::DbError *>(&e);
    return d && d->kind() == db::DbError::Kind::Busy;
}

// While it lives, the boxes that only tell (an OK button alone) are kept
// instead of shown; the others (questions) go to the service in use before,
// which is back when it ends.
class BoxTrattenuti : public MessageService {
public:
    BoxTrattenuti() : prima_(messageService()) { setMessageService(this); }
    ~BoxTrattenuti() override { setMessageService(&prima_); }
    BoxTrattenuti(const BoxTrattenuti &) = delete;
    BoxTrattenuti &operator=(const BoxTrattenuti &) = delete;

    int show(const MessageBoxRequest &r) override
    {
        if (r.buttons != vbOKOnly)
            return prima_.show(r);
        testi_ += (testi_.empty() ? "" : "\r\n") + r.text;
        return vbOK;
    }
    // What the kept boxes said, one after the other ("" when none).
    const std::string &testi() const { return testi_; }

private:
    MessageService &prima_;
    std::string testi_;
};

} // namespace

void ArchivioCambiatoDopoRifiuto(Rifiuto rifiuto, const std::function<void()> &ricarica)
{
    // What a read that failed told: the windows are as it says.
    std::string nonRiletto;
    {
        const BoxTrattenuti trattenuti;
        try {
            RileggiAgenziaETitoli();
        } catch (const std::exception &e) {
            nonRiletto = NonRiletto(e);
        }
        if (nonRiletto.empty() && ricarica)
            ricarica();
        if (nonRiletto.empty() && trattenuti.testi().empty())
            if (FinestraPrincipale *f = FinestraPrincipale::istanza())
                f->ArchivioCambiato();
        if (nonRiletto.empty())
            nonRiletto = trattenuti.testi();
    }
    if (nonRiletto.empty())
        MsgBox(rifiuto.mostrato, rifiuto.icona, rifiuto.titolo);
    else
        MsgBox(rifiuto.nonMostrato + " " + nonRiletto, rifiuto.icona, rifiuto.titolo);
}

std::string NonRiletto(const std::exception &e)
{
    return std::string(occupato(e) ? "L'archivio è occupato da un altro utente e non si è potuto leggere di nuovo: la "
                                     "finestra è rimasta come era e nulla di quanto scritto è andato perso. Riprovare "
                                     "tra qualche istante.\r\n"
                                   : "Non si è potuto leggere di nuovo l'archivio: la finestra è rimasta come era e "
                                     "nulla di quanto scritto è andato perso.\r\n") +
           e.what();
}

void ArchivioNonRiletto(const std::exception &e)
{
    MsgBox(std::string(occupato(e) ? "L'archivio è occupato da un altro utente e non si è potuto leggere di nuovo"
                                   : "Non si è potuto leggere di nuovo l'archivio") +
               ": le finestre sono rimaste come erano e nulla di quanto scritto è andato perso. Premere di nuovo "
               "«Crea Documenti» per riprovare.\r\n" + e.what(),
           vbExclamation, "Stampa Documenti");
}

namespace {

// "si è potuto leggere" agreeing with what was not read, by its article:
// "l'operazione" (è potuto), "le anagrafiche" (sono potute), "i dati"
// (sono potuti).
std::string potutoLeggere(const std::string &cosa)
{
    const auto inizia = [&cosa](const char *articolo) { return cosa.rfind(articolo, 0) == 0; };
    if (inizia("le "))
        return "si sono potute leggere";
    if (inizia("i ") || inizia("gli "))
        return "si sono potuti leggere";
    return "si è potuto leggere";
}

// Nothing read because no agency is in use (AgenziaAssente): the box
// `senzaAgenzia`, titled `titolo`, or the one of an agency gone. False for
// any other error.
bool agenziaAssente(const std::exception &e, const char *senzaAgenzia, const std::string &titolo)
{
    const auto *a = dynamic_cast<const AgenziaAssente *>(&e);
    if (!a)
        return false;
    if (a->codice().empty())
        MsgBox(senzaAgenzia, vbExclamation, titolo);
    else
        AgenziaAssenteDetta(*a);
    return true;
}

} // namespace

void LetturaNonRiuscita(const std::exception &e, const std::string &cosa, const std::string &titolo,
                        Rilettura rilettura)
{
    if (agenziaAssente(e, MsgSceltaAgenzia, titolo))
        return;
    const std::string leggere = potutoLeggere(cosa) + (rilettura == Rilettura::DiNuovo ? " di nuovo" : "");
    const std::string esito = ": la finestra è rimasta come era e nulla di quanto scritto è andato perso.";
    MsgBox(occupato(e) ? "L'archivio è occupato da un altro utente e non " + leggere + " " + cosa + esito +
                             " Riprovare tra qualche istante.\r\n" + e.what()
                       : "Non " + leggere + " dall'archivio " + cosa + esito + "\r\n" + e.what(),
           vbExclamation, titolo);
}

void AperturaVuota(const std::exception &e, const std::string &cosa, const std::string &comando,
                   const std::string &titolo)
{
    // A window opened by a command names it; a dialog opened from another
    // window is closed and opened again the same way.
    ++g_aperteVuote;
    if (agenziaAssente(e, MsgFinestraSenzaAgenzia, titolo))
        return;
    const std::string riaprirla = comando.empty() ? "Chiuderla e riaprirla" : "Riaprirla con «" + comando + "»";
    MsgBox(occupato(e) ? "L'archivio è occupato da un altro utente e non " + potutoLeggere(cosa) + " " + cosa +
                             ": la finestra è vuota. " + riaprirla +
                             " tra qualche istante, quando l'archivio sarà libero.\r\n" + e.what()
                       : "Non " + potutoLeggere(cosa) + " dall'archivio " + cosa + ": la finestra è vuota. " +
                             riaprirla + " per riprovare.\r\n" + e.what(),
           vbExclamation, titolo);
}

void RecordEliminato(const std::string &cosa, const std::string &titolo)
{
    const auto inizia = [&cosa](const char *articolo) { return cosa.rfind(articolo, 0) == 0; };
    std::string frase = cosa;
    if (!frase.empty() && frase[0] >= 'a' && frase[0] <= 'z')
        frase[0] = static_cast<char>(frase[0] - 'a' + 'A');
    MsgBox(frase + " non si trova più nell'archivio: un altro utente l'ha eliminat" +
               (inizia("il ") || inizia("lo ") ? "o." : "a."),
           vbExclamation, titolo);
}

FinestraPrincipale::FinestraPrincipale()
{
    g_principale = this;
}

FinestraPrincipale::~FinestraPrincipale()
{
    if (g_principale == this)
        g_principale = nullptr;
}

FinestraPrincipale *FinestraPrincipale::istanza()
{
    return g_principale;
}

void WindowRegistry::registerArchive(const std::string &name, ArchiveFactory factory)
{
    registro().archivi[name] = std::move(factory);
}

void WindowRegistry::registerDialog(const std::string &name, DialogOpener opener)
{
    registro().dialoghi[name] = std::move(opener);
}

void WindowRegistry::registerArchiveDefault(const std::string &name, ArchiveFactory factory)
{
    registro().archivi.try_emplace(name, std::move(factory));
}

void WindowRegistry::registerDialogDefault(const std::string &name, DialogOpener opener)
{
    registro().dialoghi.try_emplace(name, std::move(opener));
}

bool WindowRegistry::hasArchive(const std::string &name)
{
    const auto it = registro().archivi.find(name);
    return it != registro().archivi.end() && it->second;
}

bool WindowRegistry::hasDialog(const std::string &name)
{
    const auto it = registro().dialoghi.find(name);
    return it != registro().dialoghi.end() && it->second;
}

QWidget *WindowRegistry::createArchive(const std::string &name, QWidget *parent)
{
    if (!hasArchive(name))
        return nullptr;
    // A copy: the factory may register windows itself.
    const ArchiveFactory factory = registro().archivi[name];
    const int vuote = g_aperteVuote;
    QWidget *finestra = factory(parent);
    if (g_aperteVuote == vuote)
        RinfrescaNomeAgenzia();
    return finestra;
}

bool WindowRegistry::openDialog(const std::string &name, QWidget *parent)
{
    if (!hasDialog(name))
        return false;
    const DialogOpener opener = registro().dialoghi[name];
    RinfrescaNomeAgenzia();
    opener(parent);
    RinfrescaNomeAgenzia();
    return true;
}

void WindowRegistry::unregister(const std::string &name)
{
    registro().archivi.erase(name);
    registro().dialoghi.erase(name);
}

void WindowRegistry::clear()
{
    registro().archivi.clear();
    registro().dialoghi.clear();
}

namespace {

template <class T>
const T *vistaDa(const QWidget *finestra)
{
    if (!finestra)
        return nullptr;
    for (const QWidget *w = finestra; w; w = w->parentWidget())
        if (const T *v = dynamic_cast<const T *>(w))
            return v;
    for (const QWidget *w : finestra->window()->findChildren<const QWidget *>())
        if (const T *v = dynamic_cast<const T *>(w))
            return v;
    return nullptr;
}

} // namespace

const VistaOperazioni *vistaOperazioniDa(const QWidget *finestra)
{
    return vistaDa<VistaOperazioni>(finestra);
}

const VistaCliente *vistaClienteDa(const QWidget *finestra)
{
    return vistaDa<VistaCliente>(finestra);
}

} // namespace vel

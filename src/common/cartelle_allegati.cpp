// The names and paths of the attachment folders, and the folders set apart.
#include "common/cartelle_allegati.h"

#include "common/controlli.h"
#include "common/dichiarazioni.h"
#include "common/giornale_cartelle.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/settings.h"

#include <QDateTime>

#include <algorithm>
#include <fstream>
#include <system_error>

namespace vel {

namespace fs = std::filesystem;

namespace {

// Builds the path of an attachment folder as one entry under dich().DirAllegati; it gives nullopt
// when no root is set, when either code fails CodiceCartellaValido, or when the path fails either
// containment test (it must lie within the root, and the root must not lie within it, which rules
// out a name that resolves to the root itself).
std::optional<fs::path> sottoCartella(const std::string &ocod, const std::string &codice, const std::string &nome)
{
    const std::string &radice = dich().DirAllegati;
    if (radice.empty() || !CodiceCartellaValido(ocod) || !CodiceCartellaValido(codice))
        return std::nullopt;
    // With codes free of separators the name is one folder directly under
    // the root; the check below also catches a link that leads elsewhere.
    const fs::path percorso = fs::path(radice) / nome;
    if (!isInside(radice, percorso) || isInside(percorso, radice))
        return std::nullopt;
    return percorso;
}

// A text as a backup gives it back: Windows-1252, every control character
// a blank, blanks trimmed at both ends.
std::string comeSalvato(const std::string &testo)
{
    // The round trip through Windows-1252 leaves a text as a backup would store it. Bytes of
    // multibyte UTF-8 characters are 128 or more, so only real control characters turn into
    // blanks; for example, "  AB\tC  " becomes "AB C".
    std::string s = cp1252::toUtf8(cp1252::fromUtf8(testo));
    for (char &ch : s) {
        if (static_cast<unsigned char>(ch) < 32)
            ch = ' ';
    }
    const std::size_t a = s.find_first_not_of(' ');
    // A text that is empty or all blanks comes back empty.
    if (a == std::string::npos)
        return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// This must be the exact first line of every marker file: LeggiContrassegno rejects a file whose
// first line differs in any character.
constexpr const char *kTestaContrassegno = "VEL cartella degli allegati messa da parte";

std::string oggi()
{
    return Clock::today().toString("yyyyMMdd").toStdString();
}

std::string adesso()
{
    return Clock::now().toString("yyyyMMddHHmmss").toStdString();
}

} // namespace

// For example, ocod "001" and acod "42" give "OP001A42", and operation "7" of the same agency
// gives "OP001OP7". Every such name starts with "OP", and CartelleDaParte skips entries with that
// prefix when it looks for folders set apart.
std::string NomeCartellaCliente(const std::string &ocod, const std::string &acod)
{
    return "OP" + ocod + "A" + acod;
}

std::string NomeCartellaOperazione(const std::string &ocod, const std::string &opnum)
{
    return "OP" + ocod + "OP" + opnum;
}

bool CodiceCartellaValido(const std::string &codice)
{
    return controlli::partePercorsoValida(codice);
}

std::optional<fs::path> CartellaCliente(const std::string &ocod, const std::string &acod)
{
    return sottoCartella(ocod, acod, NomeCartellaCliente(ocod, acod));
}

std::optional<fs::path> CartellaOperazione(const std::string &ocod, const std::string &opnum)
{
    return sottoCartella(ocod, opnum, NomeCartellaOperazione(ocod, opnum));
}

// symlink_status makes a link to a folder count as absent. An empty optional, or an error while
// reading the status, also gives false.
bool CartellaPresente(const std::optional<fs::path> &cartella)
{
    std::error_code ec;
    return cartella && fs::is_directory(fs::symlink_status(*cartella, ec));
}

// ---- Folders set apart ------------------------------------------------------------------

bool Titolare::stessoDi(const Titolare &o) const
{
    // Both sides are compared as a backup gives them back, so a holder read back from a backup
    // still matches the live record. The agency, type and code must agree; then a customer record
    // compares its name and codice fiscale, and an operation compares its date, description,
    // sellers and buyers.
    auto uguali = [](const std::string &a, const std::string &b) { return comeSalvato(a) == comeSalvato(b); };
    if (tipo != o.tipo || !uguali(agenzia, o.agenzia) || !uguali(codice, o.codice))
        return false;
    if (tipo == Tipo::Anagrafica)
        return uguali(nome, o.nome) && uguali(codiceFiscale, o.codiceFiscale);
    return uguali(data, o.data) && uguali(descrizione, o.descrizione) && uguali(venditori, o.venditori)
        && uguali(compratori, o.compratori);
}

std::string NomeCartella(const Titolare &t)
{
    return t.tipo == Titolare::Tipo::Anagrafica ? NomeCartellaCliente(t.agenzia, t.codice)
                                                : NomeCartellaOperazione(t.agenzia, t.codice);
}

// The text is the header line followed by KEY=value lines, with every value passed through
// cartelle::protetto; LeggiContrassegno reverses this with sprotetto. A marker with no holders
// gets TITOLARE=SCONOSCIUTO. Otherwise each holder opens with its own TITOLARE line, and that
// holder's fields follow it.
std::string TestoContrassegno(const Contrassegno &c)
{
    std::string t = std::string(kTestaContrassegno) + "\n";
    auto riga = [&t](const char *chiave, const std::string &valore) { t += std::string(chiave) + "=" + cartelle::protetto(valore) + "\n"; };
    riga("CARTELLA", c.cartella);
    riga("AGENZIA", c.agenzia);
    riga("MOTIVO", c.motivo);
    riga("QUANDO", c.quando);
    if (c.titolari.empty())
        riga("TITOLARE", "SCONOSCIUTO");
    for (const Titolare &x : c.titolari) {
        if (x.tipo == Titolare::Tipo::Anagrafica) {
            riga("TITOLARE", "ANAGRAFICA");
            riga("CODICE", x.codice);
            riga("NOME", x.nome);
            riga("CODICE FISCALE", x.codiceFiscale);
        } else {
            riga("TITOLARE", "OPERAZIONE");
            riga("NUMERO", x.codice);
            riga("DATA", x.data);
            riga("DESCRIZIONE", x.descrizione);
            riga("VENDITORI", x.venditori);
            riga("COMPRATORI", x.compratori);
        }
    }
    return t;
}

// A line without '=' is skipped. Holder fields that come before any TITOLARE line, or after a
// TITOLARE line of an unknown kind, are dropped because corrente is null at that point. CODICE and
// NUMERO both fill codice.
std::optional<Contrassegno> LeggiContrassegno(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::string riga;
    if (!std::getline(in, riga) || riga != kTestaContrassegno)
        return std::nullopt;
    Contrassegno c;
    Titolare *corrente = nullptr;
    bool sconosciuto = false;
    while (std::getline(in, riga)) {
        const std::size_t uguale = riga.find('=');
        if (uguale == std::string::npos)
            continue;
        const std::string chiave = riga.substr(0, uguale), valore = cartelle::sprotetto(riga.substr(uguale + 1));
        if (chiave == "CARTELLA")
            c.cartella = valore;
        else if (chiave == "AGENZIA")
            c.agenzia = valore;
        else if (chiave == "MOTIVO")
            c.motivo = valore;
        else if (chiave == "QUANDO")
            c.quando = valore;
        else if (chiave == "TITOLARE") {
            corrente = nullptr;
            if (valore == "ANAGRAFICA" || valore == "OPERAZIONE") {
                Titolare t;
                t.tipo = valore == "ANAGRAFICA" ? Titolare::Tipo::Anagrafica : Titolare::Tipo::Operazione;
                // This copy may still be empty if AGENZIA comes later in the file, which is why
                // every holder's agency is set again once the whole file has been read.
                t.agenzia = c.agenzia;
                c.titolari.push_back(t);
                corrente = &c.titolari.back();
            } else {
                sconosciuto = true;
            }
        } else if (corrente) {
            if (chiave == "CODICE" || chiave == "NUMERO")
                corrente->codice = valore;
            else if (chiave == "NOME")
                corrente->nome = valore;
            else if (chiave == "CODICE FISCALE")
                corrente->codiceFiscale = valore;
            else if (chiave == "DATA")
                corrente->data = valore;
            else if (chiave == "DESCRIZIONE")
                corrente->descrizione = valore;
            else if (chiave == "VENDITORI")
                corrente->venditori = valore;
            else if (chiave == "COMPRATORI")
                corrente->compratori = valore;
        }
    }
    // A marker with no CARTELLA is refused, and so is one that mixes an unknown holder with known
    // ones. A marker holding only SCONOSCIUTO gives an empty holder list.
    if (c.cartella.empty() || (sconosciuto && !c.titolari.empty()))
        return std::nullopt;
    for (Titolare &t : c.titolari)
        t.agenzia = c.agenzia;
    return c;
}

// The group folder is reason_agency_date; MettiDaParte passes the date as yyyyMMdd, so one group
// folder gathers all folders set apart for one reason and one agency on one day.
std::string NomeCartellaDaParte(std::string_view perche, const std::string &agenzia, const std::string &data)
{
    return std::string(perche) + "_" + agenzia + "_" + data;
}

// The candidates are tried in order nome, nome_2, nome_3 and so on. A candidate is skipped if it
// is in presi, if an entry of that name already exists (a link counts), or if its marker file
// already exists.
std::string VoceLibera(const fs::path &parte, const std::string &nome, const std::set<std::string> &presi)
{
    std::string voce = nome;
    std::error_code ec;
    for (int n = 2; presi.count(voce) || fs::exists(fs::symlink_status(parte / voce, ec))
                    || fs::exists(fs::symlink_status(parte / (voce + std::string(EstensioneContrassegno)), ec));
         ++n)
        voce = nome + "_" + std::to_string(n);
    return voce;
}

// The scan looks at the direct subfolders of the root that are not links and whose names do not
// start with "OP". Inside each, it keeps every file named with the marker extension plus something
// more, whose marker reads correctly, belongs to the agency, and sits beside a real folder of the
// same name. An unreadable root gives an empty list. Results are sorted by their relative path,
// for example "group/OP001A42".
std::vector<CartellaDaParte> CartelleDaParte(const fs::path &radice, const std::string &agenzia)
{
    std::vector<CartellaDaParte> v;
    std::error_code ec;
    for (const auto &parte : fs::directory_iterator(radice, ec)) {
        const std::string nome = parte.path().filename().string();
        std::error_code e2;
        if (nome.rfind("OP", 0) == 0 || !parte.is_directory(e2) || parte.is_symlink(e2))
            continue;
        for (const auto &voce : fs::directory_iterator(parte.path(), e2)) {
            const std::string file = voce.path().filename().string();
            const std::string estensione(EstensioneContrassegno);
            if (file.size() <= estensione.size() || file.compare(file.size() - estensione.size(), estensione.size(), estensione) != 0)
                continue;
            std::optional<Contrassegno> c = LeggiContrassegno(voce.path());
            if (!c || c->agenzia != agenzia)
                continue;
            const std::string cartella = file.substr(0, file.size() - estensione.size());
            std::error_code e3;
            if (!fs::is_directory(fs::symlink_status(parte.path() / cartella, e3)))
                continue;
            v.push_back(CartellaDaParte{nome + "/" + cartella, std::move(*c)});
        }
    }
    std::sort(v.begin(), v.end(), [](const CartellaDaParte &a, const CartellaDaParte &b) { return a.relativa < b.relativa; });
    return v;
}

// The lock is held for the whole move. A missing source folder gives nullopt without setting
// errore. The marker is written before the rename, so a folder that moves always has its marker
// beside it. Each failure undoes the steps already done, in reverse order.
std::optional<fs::path> MettiDaParte(const fs::path &radice, const std::string &nome, std::string_view perche,
                                     const Contrassegno &contrassegno, std::string *errore)
{
    auto fallisce = [&](const std::string &perche) -> std::optional<fs::path> {
        if (errore)
            *errore = perche;
        return std::nullopt;
    };
    cartelle::Blocco blocco{cartelle::Blocco::Necessario{}};
    std::error_code ec;
    const fs::path da = radice / nome;
    if (!fs::is_directory(fs::symlink_status(da, ec)))
        return std::nullopt;
    if (!CodiceCartellaValido(contrassegno.agenzia))
        return fallisce("codice dell'agenzia non valido");
    const fs::path parte = radice / NomeCartellaDaParte(perche, contrassegno.agenzia, oggi());
    if (!isInside(radice, parte))
        return fallisce("codice dell'agenzia non valido");
    // nuova is recorded before the group folder is created, so that a rollback removes only a
    // group folder that this call made, never one that already held other folders.
    const bool nuova = !fs::exists(parte, ec);
    fs::create_directory(parte, ec);
    if (ec && !fs::is_directory(parte))
        return fallisce(ec.message());
    const std::string voce = VoceLibera(parte, nome);
    const fs::path a = parte / voce, marcatore = parte / (voce + std::string(EstensioneContrassegno));
    Contrassegno c = contrassegno;
    // When no time is given, the marker records the current time as yyyyMMddHHmmss.
    if (c.quando.empty())
        c.quando = adesso();
    if (!cartelle::ScriviFileIntero(marcatore, TestoContrassegno(c), false)) {
        if (nuova)
            fs::remove(parte, ec);
        return fallisce("il file " + marcatore.string() + " non può essere scritto");
    }
    ec = cartelle::RinominaSenzaSostituire(da, a);
    if (ec) {
        std::error_code e2;
        fs::remove(marcatore, e2);
        if (nuova)
            fs::remove(parte, e2);
        return fallisce(ec.message());
    }
    return a;
}

namespace {

// Why a folder could not move: another program kept the lock of the folders.
constexpr const char *OccupateDaAltri = "un'altra postazione sta spostando le cartelle degli allegati";

// A folder that is already present under a code being given to a new record is moved aside under
// daparte::Orfane, so the new record does not inherit its documents. The function returns the
// message for the user, or an empty text when no such folder exists.
std::string liberaCartella(const std::optional<fs::path> &cartella, const std::string &ocod, const std::string &nome,
                           const std::string &chi, const std::string &nuovo)
{
    std::error_code ec;
    if (!cartella || !fs::is_directory(fs::symlink_status(*cartella, ec)))
        return {};
    Contrassegno c;
    c.cartella = nome;
    c.agenzia = ocod;
    c.motivo = "Cartella trovata senza " + chi + " quando il suo codice è stato dato a " + nuovo + ".";
    std::string errore;
    const std::optional<fs::path> dove = MettiDaParte(dich().DirAllegati, nome, daparte::Orfane, c, &errore);
    if (!dove)
        return "La cartella degli allegati " + cartella->string() + ", rimasta da " + chi
            + " che non esiste più, non può essere spostata (" + errore + "): i suoi documenti non appartengono a "
            + nuovo + "; spostarla a mano.";
    return "La cartella degli allegati " + cartella->string() + ", rimasta da " + chi
        + " che non esiste più, è stata spostata in " + dove->string() + ": " + nuovo + " non ne eredita i documenti.";
}

} // namespace

std::string LiberaCartellaCliente(const std::string &ocod, const std::string &acod)
{
    return liberaCartella(CartellaCliente(ocod, acod), ocod, NomeCartellaCliente(ocod, acod), "un'anagrafica",
                          "la nuova anagrafica " + acod);
}

std::string LiberaCartellaOperazione(const std::string &ocod, const std::string &opnum)
{
    return liberaCartella(CartellaOperazione(ocod, opnum), ocod, NomeCartellaOperazione(ocod, opnum),
                          "un'operazione", "l'operazione numero " + opnum);
}

std::string SeguiNumeroOperazione(const std::string &ocod, const std::string &da, const std::string &a)
{
    const std::optional<fs::path> vecchia = CartellaOperazione(ocod, da), nuova = CartellaOperazione(ocod, a);
    if (!vecchia || !nuova || da == a)
        return {};
    // The lock is taken here, but occupato() is only checked after the old folder is known to
    // exist, so a renumbering with no folder never reports a busy lock.
    cartelle::Blocco blocco;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(*vecchia, ec)))
        return {};
    if (blocco.occupato())
        return "La cartella degli allegati dell'operazione, " + vecchia->string() + ", non può prendere il nuovo numero "
            + a + " (" + OccupateDaAltri + "): i suoi documenti restano lì; spostarla a mano in " + nuova->string()
            + ".";
    std::string avviso;
    // A leftover folder already holding the new number is moved aside first, because
    // RinominaSenzaSostituire will not replace an existing target. Its notice is joined with CRLF
    // to any rename failure.
    if (fs::exists(fs::symlink_status(*nuova, ec)))
        avviso = liberaCartella(nuova, ocod, NomeCartellaOperazione(ocod, a), "un'operazione", "l'operazione numero " + a);
    ec = cartelle::RinominaSenzaSostituire(*vecchia, *nuova);
    if (!ec)
        return avviso;
    if (!avviso.empty())
        avviso += "\r\n";
    return avviso + "La cartella degli allegati dell'operazione, " + vecchia->string()
        + ", non può prendere il nuovo numero " + a + " (" + ec.message() + "): i suoi documenti restano lì; "
        + "spostarla a mano in " + nuova->string() + ".";
}

// When a record is deleted, its folder is moved under daparte::Eliminate with that record as
// holder, so that whoever later receives the same code starts without its documents. If the lock
// is held by another program, the CartelleOccupate exception becomes a message for the user. When
// the record has no folder, the result is empty.
std::string CartellaEliminata(const Titolare &t)
{
    const bool cliente = t.tipo == Titolare::Tipo::Anagrafica;
    const std::optional<fs::path> cartella =
        cliente ? CartellaCliente(t.agenzia, t.codice) : CartellaOperazione(t.agenzia, t.codice);
    std::error_code ec;
    if (!cartella || !fs::is_directory(fs::symlink_status(*cartella, ec)))
        return {};
    Contrassegno c;
    c.cartella = NomeCartella(t);
    c.agenzia = t.agenzia;
    c.motivo = cliente ? "Anagrafica " + t.codice + " " + t.nome + " eliminata."
                       : "Operazione numero " + t.codice + " eliminata.";
    c.titolari = {t};
    std::string errore;
    std::optional<fs::path> dove;
    try {
        dove = MettiDaParte(dich().DirAllegati, c.cartella, daparte::Eliminate, c, &errore);
    } catch (const cartelle::CartelleOccupate &) {
        errore = OccupateDaAltri;
    }
    const std::string di = cliente ? "dell'anagrafica eliminata" : "dell'operazione eliminata";
    if (!dove)
        return "La cartella degli allegati " + di + ", " + cartella->string() + ", non può essere messa da parte ("
            + errore + "): spostarla a mano, perché i suoi documenti non passino a chi riceverà lo stesso codice.";
    return "I documenti " + di + " sono stati spostati in " + dove->string() + ".";
}

} // namespace vel

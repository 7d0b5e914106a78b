// Folders, the shared folder, the maker's pages and mailbox, the user name.
#include "common/miscellanea.h"

#include "common/errori.h"
#include "common/funzioni.h"
#include "platform/launcher.h"
#include "platform/messagebox.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vel::Miscellanea {

// ScriviLog writes only while this is exactly "1" and FileLog is not empty; any other value, such
// as "0" or "", keeps the log off.
std::string LogAttivo;
std::string FileLog;

namespace {

fs::path percorsoDi(const std::string &testo)
{
    return fs::path(testo);
}

std::string descrizione(const std::error_code &ec)
{
    return ec.message();
}

// Creates the folder with its parents; an error code when it cannot.
std::error_code creaCartelle(const fs::path &cartella)
{
    // The error-code forms of the filesystem calls keep a missing or unreadable path from
    // throwing: is_directory then returns false, and the error is reported through ec instead.
    std::error_code ec;
    if (fs::is_directory(cartella, ec))
        return {};
    fs::create_directories(cartella, ec);
    // A path that is still not a folder after creation, such as an existing regular file of that
    // name, is reported as not_a_directory, so success always means a folder is there.
    if (!ec && !fs::is_directory(cartella, ec))
        ec = std::make_error_code(std::errc::not_a_directory);
    return ec;
}

std::error_code esegui(const Comando &c)
{
    // Only MD creates a folder; every other command type takes the copy path below.
    if (c.tipo == Comando::Tipo::MD)
        return creaCartelle(percorsoDi(c.percorso));
    // XCOPY /s: the files of the source and of its subfolders
    std::error_code ec;
    const fs::path da = percorsoDi(c.percorso);
    const fs::path a = percorsoDi(c.destinazione);
    if (!fs::is_directory(da, ec))
        return ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory);
    // fs::equivalent needs both paths to exist, so the existence check comes first; the same
    // folder reached through two paths is not copied.
    if (fs::exists(a, ec) && fs::equivalent(da, a, ec))
        return {}; // a folder copied onto itself is already there
    if (auto e = creaCartelle(a))
        return e;
    // skip_existing leaves files already in the destination untouched, so running the same copy
    // again overwrites nothing.
    fs::copy(da, a, fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
    return ec;
}

} // namespace

std::string CartellaComune()
{
    return (fs::path(setting(Setting::PUBLIC)) / NomeCartellaComune).string();
}

void CreaPercorso(const std::string &percorso)
{
    // Failures to create are dropped here; callers that need to know use CreaDir or Fai.
    if (percorso.empty())
        return;
    (void)creaCartelle(percorsoDi(percorso));
}

std::string DividiPercorso(std::string_view percorso, bool cartella)
{
    // Either separator counts. Example: "a/b\c.txt" gives "a/b" with cartella true and "c.txt"
    // with false; "c.txt" gives "" and "c.txt"; "/c.txt" with false comes back whole, because the
    // separator is at position 0.
    const std::size_t ultimo = percorso.find_last_of("\\/");
    if (cartella)
        return ultimo == std::string_view::npos ? std::string() : std::string(percorso.substr(0, ultimo));
    if (ultimo == std::string_view::npos || ultimo == 0)
        return std::string(percorso);
    return std::string(percorso.substr(ultimo + 1));
}

std::string CartellaPadre(std::string_view percorso)
{
    return DividiPercorso(percorso, true);
}

bool EsisteFile(const std::string &percorso)
{
    std::error_code ec;
    // Only a regular file counts: an empty text, a folder or an unreadable path give false.
    return !percorso.empty() && fs::is_regular_file(percorsoDi(percorso), ec);
}

bool cartellaConFile(const std::filesystem::path &cartella)
{
    std::error_code ec;
    if (!fs::is_directory(cartella, ec))
        return false;
    // Names starting with a dot are skipped, so a folder holding only such files counts as empty;
    // the first iteration error ends the scan with false.
    for (fs::directory_iterator it(cartella, ec), fine; !ec && it != fine; it.increment(ec)) {
        const std::string nome = it->path().filename().string();
        if (!nome.empty() && nome.front() != '.' && it->is_regular_file(ec))
            return true;
    }
    return false;
}

Comando Comando::MD(std::string cartella)
{
    Comando c;
    c.tipo = Tipo::MD;
    c.percorso = std::move(cartella);
    return c;
}

Comando Comando::XCOPY(std::string da, std::string a)
{
    Comando c;
    c.tipo = Tipo::XCOPY;
    c.percorso = std::move(da);
    c.destinazione = std::move(a);
    return c;
}

std::string Comando::testo() const
{
    if (tipo == Tipo::MD)
        return "MD " + Funzioni::Virgolette(percorso);
    // This text is only logged and shown in messages; esegui does the work with std::filesystem,
    // not by running it.
    return "XCOPY " + percorso + " /s  " + destinazione;
}

bool Fai(const Comando &comando)
{
    ScriviLog("FAI " + comando.testo());
    if (auto ec = esegui(comando)) {
        MsgBox("Err FAI: " + descrizione(ec));
        return false;
    }
    return true;
}

bool FaiComando(const Comando &comando)
{
    ScriviLog("FAI " + comando.testo());
    if (auto ec = esegui(comando)) {
        // Unlike Fai, the message also names the command that failed.
        MsgBox("Err FAI: " + comando.testo() + " " + descrizione(ec));
        return false;
    }
    return true;
}

void CreaDir(const std::string &percorso)
{
    std::error_code ec;
    // An existing folder returns quietly; the box appears only when creation fails.
    if (fs::is_directory(percorsoDi(percorso), ec))
        return;
    if (auto e = esegui(Comando::MD(percorso))) {
        MsgBox(descrizione(e) + "\r\nin VEL.Miscellanea.CreaDir " + percorso + "at line 106", vbExclamation,
               "Application Error");
    }
}

void MigraCartellaComune()
{
    const std::string nuova = CartellaComune();
    const std::string vecchia = (fs::path(setting(Setting::PROGRAMDATA)) / NomeCartellaComune).string();
    std::error_code ec;
    // Migration runs only while the new folder is missing. The new folder is created even when
    // there is no old one, so later calls return here and never copy.
    if (fs::is_directory(nuova, ec))
        return;
    CreaPercorso(nuova);
    if (!fs::is_directory(vecchia, ec))
        return;
    Fai(Comando::XCOPY(vecchia, nuova));
}

void AvvisoNonConfigurato(Setting s)
{
    MsgBox("Indirizzo non configurato: impostare la voce \"" + std::string(settingName(s))
               + "\" nella sezione [" + SettingsSection + "] di configurazione.ini.",
           vbExclamation);
}

void AssistenzaRemota()
{
    const int risposta = MsgBox("Controllo ed Esecuzione programma di Assistenza Remota. \r\n  \r\nConfermi?  "
                                "\r\n  \r\nPotrebbe essere necessario attendere qualche istante... ",
                                vbYesNo + vbInformation, "Richiesta Conferma");
    // Only an explicit Yes continues; closing the box counts as No.
    if (risposta != vbYes)
        return;
    const std::string pagina = setting(Setting::UrlAssistenzaRemota);
    if (pagina.empty()) {
        AvvisoNonConfigurato(Setting::UrlAssistenzaRemota);
        return;
    }
    // Esegui throws when the page cannot be opened at once; nothing here catches it, so the error
    // reaches this function's caller.
    DORV_BASE::Esegui(pagina);
}

void ScriviLog(const std::string &testo)
{
    if (LogAttivo != "1" || FileLog.empty())
        return;
    // The file is opened in append mode for each line, and binary mode keeps the "\r\n" endings as
    // written; a file that cannot be opened gets nothing, with no message.
    std::ofstream out(FileLog, std::ios::app | std::ios::binary);
    out << testo << "\r\n";
}

void ApriGuida(const std::string &nomeFile)
{
    const fs::path guida = programPath("Help/" + nomeFile);
    if (!EsisteFile(guida.string())) {
        MsgBox("La guida non è installata: manca il file " + guida.string() + ".", vbInformation);
        return;
    }
    // Without a PDF viewer (or with one that fails, however late) the user
    // is told where the guide is, rather than left with a command that does
    // nothing.
    auto nonAperta = [guida = guida.string()](const LaunchResult &r) {
        // Only a positive exit code or a launch that never started counts as failure.
        if (!r.started || r.exitCode > 0)
            MsgBox("Impossibile aprire la guida: sul computer non c'è un programma che apra i file PDF, "
                   "oppure non è riuscito ad aprirla.\r\nLa guida è il file " + guida
                       + "; per leggerla installare un visualizzatore di PDF.",
                   vbInformation);
    };
    // The same check runs on the result returned now and, through the callback passed to
    // EsitoApertura, on a result that arrives later.
    nonAperta(EsitoApertura(Launcher::instance().open(guida.string()), nonAperta));
}

} // namespace vel::Miscellanea

namespace vel::DORV_BASE {

namespace {

// Percent-encodes everything but the unreserved characters (and those in
// keep), so that no text can add headers or recipients to the address.
std::string codifica(std::string_view s, std::string_view keep)
{
    static const char *hex = "0123456789ABCDEF";
    std::string r;
    for (unsigned char c : s) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '-' || c == '.' || c == '_' || c == '~';
        // Bytes of 0x80 and above are always encoded, even when listed in keep. Example: a space
        // becomes "%20", a line break "%0A", and the UTF-8 "è" becomes "%C3%A8".
        if (unreserved || (c < 0x80 && keep.find(static_cast<char>(c)) != std::string_view::npos)) {
            r.push_back(static_cast<char>(c));
        } else {
            r.push_back('%');
            r.push_back(hex[c >> 4]);
            r.push_back(hex[c & 15]);
        }
    }
    return r;
}

} // namespace

std::string IndirizzoMail(const std::string &destinatario, const std::string &oggetto)
{
    // The recipient keeps '@' and '+' readable; the subject keeps nothing but the unreserved
    // characters. Example: subject "a b" becomes "a%20b".
    return "mailto:" + codifica(destinatario, "@+") + "?subject=" + codifica(oggetto, "");
}

void RichiestaAssistenza(const std::string &indirizzo, const std::string &utente)
{
    if (indirizzo.empty()) {
        Miscellanea::AvvisoNonConfigurato(Setting::MailAssistenza);
        return;
    }
    auto nonAperta = [](const LaunchResult &r) {
        if (!r.started || r.exitCode > 0)
            MsgBox("Errore Creazione Email: " + motivoPosta(r));
    };
    nonAperta(EsitoApertura(
        Launcher::instance().open(IndirizzoMail(indirizzo, "RICHIESTA ASSISTENZA Utente VEL: " + utente)), nonAperta));
}

std::string motivoPosta(const LaunchResult &r)
{
    // The launcher's own error text wins; otherwise the message names the exit code.
    return !r.error.empty() ? r.error
                            : "il programma di posta non si è aperto (codice " + std::to_string(r.exitCode) + ")";
}

int Esegui(const std::string &destinazione)
{
    auto errore = [destinazione](const LaunchResult &r) {
        const std::string motivo = !r.error.empty() ? r.error : "apertura non riuscita";
        return ErroreNumerato(53, "Impossibile aprire " + destinazione + ": " + motivo);
    };
    // An opener that gives up after the command came back is told as the
    // command's own failure would have been.
    const LaunchResult r = EsitoApertura(Launcher::instance().open(destinazione), [errore](const LaunchResult &tardi) {
        if (!tardi.started || tardi.exitCode > 0)
            errori::mostra(errore(tardi));
    });
    // A failure known now is thrown as the numbered error built by errore.
    if (!r.started || r.exitCode > 0)
        throw errore(r);
    return 1;
}

std::string NomeUtente()
{
    std::string nome;
    // The password-database entry of the effective user comes first; the USER environment variable
    // is used only when there is no such entry or it has no name.
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name)
        nome = pw->pw_name;
    else if (const char *u = std::getenv("USER"))
        nome = u;
    // The name is cut to its first 31 characters, so a 40-character name keeps 31.
    if (nome.size() > 31)
        nome.resize(31);
    return nome;
}

} // namespace vel::DORV_BASE

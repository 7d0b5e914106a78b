// The start-up sequence and its two failure boxes.
#include "startup/avvio.h"

#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "common/giornale_cartelle.h"
#include "common/miscellanea.h"
#include "mainwindow/f0.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "platform/vbstring.h"
#include "startup/aggiornamenti.h"
#include "startup/ambiente.h"
#include "startup/registro_finestre.h"

#include <QCoreApplication>

#include <filesystem>
#include <regex>
#include <system_error>

namespace vel::startup {

namespace {

const char *const TestoRelease = "Release 2.7.53 - 25 Novembre 2021";

// The error number the start-up box shows for an error of the database
// provider (connection refused, file missing, table missing).
constexpr int ErroreProvider = -2147467259;

struct ErroreAvvio {
    int numero = 0;
    std::string descrizione;
};

// The error number of a failed folder operation:
// 76 when a part of the path is missing, 75 for every other refusal
// (permissions, read-only medium, a file in the way).
ErroreAvvio erroreCartella(const std::error_code &ec)
{
    if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)
        return {76, "Impossibile trovare il percorso"};
    return {75, "Errore di accesso al percorso/file"};
}

ErroreAvvio classifica(std::exception_ptr ep)
{
    try {
        std::rethrow_exception(ep);
    } catch (const ErroreNumerato &e) {
        return {e.numero(), e.what()};
    } catch (const std::filesystem::filesystem_error &e) {
        return erroreCartella(e.code());
    } catch (const db::DbError &e) {
        return {ErroreProvider, NascondiPassword(e.what())};
    } catch (const std::bad_alloc &) {
        return {7, "Memoria esaurita"};
    } catch (const std::exception &e) {
        return {5, NascondiPassword(e.what())};
    } catch (...) {
        return {5, "Chiamata di routine o argomento non validi"};
    }
}

void mostraErrore(const ErroreAvvio &err)
{
    const auto &d = dich();
    if (err.numero == 75 || err.numero == 76) {
        MsgBox("Errore Apertura: è necessario eseguire il programma  COME AMMINISTRATORE\r\n"
               " \r\n"
               "Seleziona l'icona del programma con il TASTO DESTRO e poi scegli la voce\r\n"
               " \r\n"
               "Esegui come Amministratore",
               vbInformation, "Esegui come Amministratore");
        return;
    }
    MsgBox("Errore Dichiarazioni num. " + std::to_string(err.numero) + " " + err.descrizione +
               "\r\n  \r\n StrConn " + NascondiPassword(d.StrConn) + "\r\n TipoDb " + d.TipoDb,
           vbOKOnly);
}

// A value of the "opzioni" section, read whole. One the program does not
// take (longer than its key's limit, or with a control character) ends the
// start-up, naming its key, rather than being cut: a connection string cut
// short, by us or by a driver that stops at a NUL, loses its password, a
// folder its last part.
std::string leggiValore(const char *chiave)
{
    const std::string valore = vb::Trim(dich().LeggiIni("opzioni", chiave));
    if (const std::string perche = profileValueRefused("opzioni", chiave, valore); !perche.empty())
        throw ErroreNumerato(5, std::string("Il valore di \"") + chiave + "\" nel file configurazione.ini " + perche +
                                    ". Correggere il file.");
    return valore;
}

// Opens the connection of the edition letter. The letters are tested one
// after the other ("X", "S", "M"); at most one matches, and with none the
// connection stays unset.
void apriConnessione()
{
    auto &d = dich();
    if (d.TipoDb == "X") {
        d.StrConn = leggiValore("StrConn");
        d.Conn = db::Connection::openOdbc(d.StrConn);
        d.Versione = "Versione 1.0 - Client/Server ExtConn";
        d.TipoDb = "S";
        return;
    }
    if (d.TipoDb == "S") {
        // The data source with no user and password of its own: those
        // the data source keeps apply.
        d.StrConn = "dsn=VEL; UID=; PWD=";
        d.Conn = db::Connection::openOdbc("DSN=VEL");
        d.Versione = "Versione 1.0 - Client/Server";
        return;
    }
    if (d.TipoDb == "M") {
        const std::filesystem::path file = programPath("DataBase/VEL.db");
        d.StrConn = file.string();
        d.Conn = db::Connection::openSqlite(file.string(), false);
        d.Versione = "Versione 1.0 - Monoutente";
    }
}

// Creates the attachments folder when it is missing.
void creaCartellaAllegati()
{
    auto &d = dich();
    const std::filesystem::path cartella = programPath("ALLEGATI");
    d.DirAllegati = cartella.string();
    std::error_code ec;
    if (std::filesystem::is_directory(cartella, ec))
        return;
    if (!std::filesystem::create_directory(cartella, ec) && !std::filesystem::is_directory(cartella)) {
        if (!ec)
            ec = std::make_error_code(std::errc::file_exists);
        throw std::filesystem::filesystem_error("ALLEGATI", cartella, ec);
    }
}

void sequenza()
{
    auto &d = dich();
    // Qt's own texts in Italian; without the translations they stay English.
    CaricaTraduzioniQt();
    // Relative names and file dialogs start in the program folder.
    EntraNellaCartellaProgramma();
    d.Release = TestoRelease;
    d.FileIni = configFile().string();
    // Temporary files of settings writers killed before their rename (when
    // no other program is writing the file).
    removeProfileLeftovers(configFile());
    // The "connessione"/"log" option has no effect and is not read. There is
    // no context-help file to register: the help commands open the guides
    // under Help/ themselves.
    d.TipoDb = vb::Left(d.LeggiIni("opzioni", "TipoDb"), 1);
    d.PCDirF = leggiValore("PCDirF");

    d.EdizioneTolve = false;
    {
        std::error_code ec;
        const auto marker = programPath("FasTolve.txt");
        if (std::filesystem::exists(marker, ec) && !std::filesystem::is_directory(marker, ec))
            d.EdizioneTolve = true;
    }

    d.FlagDebug = false;
    if (vb::Trim(vb::Left(d.LeggiIni("opzioni", "DEBUG"), 1)) == "1")
        d.FlagDebug = true;

    apriConnessione();

    d.GiorniMese = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    d.DataOggi = Clock::today().toString("dd/MM/yyyy").toStdString();

    Miscellanea::MigraCartellaComune();
    creaCartellaAllegati();
    d.ApriComuni();
    AggiornaSchema();
    // Moves of attachment folders a program of this folder did not finish
    // (a renumbering, an import, a restore): completed or undone as their
    // transaction went; what cannot be done now is told and kept.
    if (d.Conn) {
        const std::string avviso = cartelle::CompletaGiornali(*d.Conn);
        if (!avviso.empty())
            MsgBox(avviso, vbExclamation);
    }

    RegistraFinestre();
    auto *f0 = new F0;
    f0->setAttribute(Qt::WA_DeleteOnClose);
    // Closing the main window ends the program, whatever else is open.
    QObject::connect(f0, &QObject::destroyed, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    f0->show();
}

} // namespace

std::string NascondiPassword(const std::string &connessione)
{
    static const std::regex chiave(R"((^|;)(\s*(?:pwd|password)\s*=\s*)(\{[^}]*\}?|[^;\s][^;]*))",
                                   std::regex::icase);
    return std::regex_replace(connessione, chiave, "$1$2****");
}

bool Main()
{
    try {
        sequenza();
        return true;
    } catch (...) {
        mostraErrore(classifica(std::current_exception()));
        return false;
    }
}

} // namespace vel::startup

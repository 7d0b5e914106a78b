#pragma once
// The program-wide state that the modules share: the database connection,
// the start-up settings, the current agency and its risk defaults, the
// archive window in use, the values one window hands to the next (the
// selected customer, the look-up and tax-code hand-overs, the backup and
// password modes) and the print date.
//
// Everything else travels as arguments and return values: queries are built
// where they run, answers to message boxes and checked dates are returned to
// the caller.
//
// One instance lives for the whole run, reached through dich(); the
// connection through connessione(). It is plain, unguarded state used by the
// GUI thread only. Tests start from a fresh one with resetDichiarazioni().
//
// Initial values: texts empty, numbers 0, flags false, recordsets and the
// connection unset; fixed arrays have their full bounds (index 0 included,
// where the used range starts at 1 index 0 stays unused).

#include "common/errori.h"   // connessione() throws ErroreNumerato

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vel::db {
class Connection;
class Recordset;
} // namespace vel::db

namespace vel {

// Hand-over to and from the tax-code dialogs.
struct CodiceFiscaleDati {
    std::string Nome;
    std::string Cognome;
    std::string DataNascita;
    std::string LuogoNascita;
    std::string Sesso;           // "M" or "F"
    std::string CodiceCalcolato;
    std::string CodiceAttuale;
    bool EstraiDati = false;     // the extract choice was taken; callers never reset it
};

class Dichiarazioni {
public:
    Dichiarazioni();
    ~Dichiarazioni();
    Dichiarazioni(const Dichiarazioni &) = delete;
    Dichiarazioni &operator=(const Dichiarazioni &) = delete;

    // ---- Start-up and configuration (set by the start-up sequence) ----
    std::unique_ptr<db::Connection> Conn; // the one connection, never closed; read it through connessione()
    std::string StrConn;                  // connection string of the edition
    std::string TipoDb;                   // "M" or "S" ("X" becomes "S")
    std::string Versione;                 // edition text
    std::string Release;                  // "Release 2.7.53 - 25 Novembre 2021"
    std::string FileIni;                  // full path of configurazione.ini
    std::string PCDirF;                   // "PCDirF" option; "PGM" replaced by CartellaPC
    bool FlagDebug = false;               // "DEBUG" option is "1"
    bool EdizioneTolve = false;           // FasTolve.txt exists in the program folder
    std::string DataOggi;                 // today at launch, dd/mm/yyyy
    std::array<int, 13> GiorniMese{};     // days per month, 1..12 used, February 28
    std::string DirAllegati;              // <program folder>/ALLEGATI
    std::unique_ptr<db::Recordset> RsComuni;   // T_COMUNI by COMUNE, open for the run
    bool ComuniAperti = false;
    std::unique_ptr<db::Recordset> RsComuniCF; // T_COMUNICF by DESCRIZION, opened on first need
    bool ComuniCFAperti = false;

    // ---- The list-view filler ----
    std::unique_ptr<db::Recordset> RsLista;   // the rows of the last fill
    int ColonnaOrdinata = 0;              // 1-based column last sorted, 0 after a fill

    // ---- Current agency and its risk settings ----
    std::string CodAgenzia;
    std::string RagAgenzia;
    std::string PivaAgenzia;
    std::string LocalitaAgenzia;
    std::array<int, 6> SoglieClassi{};        // risk-class bounds 0..5 (loaded with the agency)
    std::array<std::string, 6> DefIndiceA;    // 1..5 used
    std::array<std::string, 6> DefValoreA;    // 1..5 used
    std::array<std::string, 9> DefIndiceB;    // 1..8 used

    // ---- Archive window and hand-over between windows ----
    std::string FormAttivo;               // "FAGENZIA", "F1OPERA", "F2ANALISTA", "F4AUI", "F9ANA"
    std::string AnaCod, AnaRag;
    std::string AnaFirCod, AnaFirDes;
    std::string AnaTit1Cod, AnaTit1Des;
    std::string AnaTit2Cod, AnaTit2Des;
    std::string AnaTit3Cod, AnaTit3Des;
    std::string CodSoggetto;
    int ProgOperazione = 0;               // OPROG of the operation shown
    std::string DataOperazione;           // dd/mm/yyyy, set by the party buttons
    std::string AllegatiCod, AllegatiNome;
    std::string UltimoNumero;
    std::vector<std::string> ColonneRitorno;  // resized by their users
    std::vector<std::string> ValoriRitorno;
    std::string FiltroLista;              // pending search text of the list-view filler
    std::string ModoSalva;                // "S" backup, "R" restore
    long NumRigaSalva = 0;
    std::string PasswordOperatore;        // never assigned
    bool ModoManutenzione = false;
    std::string NomeCliente;              // never assigned: always empty
    std::string NomeServer;               // never assigned: always empty
    CodiceFiscaleDati codice_fiscale;

    // ---- Printing ----
    // The print date the documents carry; the writers and the rows they
    // print belong to the print run.
    std::string DataVerifica;

    // ---- Procedures of the module ----

    // One key of the settings file named by FileIni; empty when the file,
    // section or key is missing; read whole, however long.
    std::string LeggiIni(const std::string &sezione, const std::string &chiave) const;

    // Opens T_COMUNI ordered by COMUNE into RsComuni. Errors go to the caller.
    void ApriComuni();
    // Opens T_COMUNICF ordered by DESCRIZION into RsComuniCF. Errors go to the caller.
    void ApriComuniCF();

    // Folder under which the outside list-checking program keeps its
    // configuration: the Windows-folder setting when PCDirF is empty, else
    // PCDirF ("PGM" meaning the program folder) with a SYSTEM subfolder
    // created when missing.
    std::string CartellaPC();
};

Dichiarazioni &dich();
void resetDichiarazioni();

// The one way to the shared connection dich().Conn; ErroreNumerato 91 when
// none is open.
db::Connection &connessione();

} // namespace vel

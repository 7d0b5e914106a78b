#pragma once
// The shared procedures of the module Funzioni that need no window: reading
// values without tripping over Null, dates, pieces of SQL text, typed-text
// cleaning, numbers for file names, keys and day numbers, the selected
// customer and the code tables.
//
// Queries bind every value; Apici and Contiene remain for code that shows
// or compares SQL text.
#include <QDate>

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/database.h"

class QWidget;

namespace vel::Funzioni {

// ---- Values -------------------------------------------------------------------

// "" for Null, else the value as text with blanks trimmed. Whole numbers
// read as digits; other numbers with a decimal comma and no thousands
// separator ("1234,5"), so Valore reads them back.
std::string TogliNull(const db::Value &valore);
std::string TogliNull(const std::string &valore);
std::string TogliNull(const char *valore);

// Field-type codes of TogliNullTipo.
inline constexpr int adDate = 7;
inline constexpr int adVarWChar = 202;

// For Null: "" (type 202), "00:00:00" (type 7) or the number 0 (any other
// type); any other value as TogliNull gives it.
db::Value TogliNullTipo(int tipo, const db::Value &valore);

// The zero date (30/12/1899) when TogliNull of the value is "", else the
// value read as a date ("dd/mm/yyyy", "d/m/yyyy" or "yyyymmdd"). A text that
// is no date throws ErroreNumerato 13.
QDate ValData(const db::Value &valore);

// TogliNull of the value without any "/".
std::string TogliBarre(const db::Value &valore);

// A number typed by the user (Italian forms, see fmt::leggiNumero); 0 for a
// blank text. A text that is no number throws ErroreNumerato 13.
double Valore(std::string_view testo);

// The trimmed value with leading zeros up to conta characters; a conta of 0
// means 6. A trimmed value longer than conta throws ErroreNumerato 5.
std::string Zeri(std::string_view valore, int conta = 6);
// Zeri with the count 2: "" -> "00", "7" -> "07".
std::string DueCifre(std::string_view valore);
std::string DueCifre(int valore);

// The present moment (Clock) as yyyymmdd_hhnnss.
std::string DataOraFile();

// ---- Dates ----------------------------------------------------------------------

// Results of NormalizzaData.
inline constexpr int DataVuota = 0;      // empty and required, or Null
inline constexpr int DataNonValida = 1;
inline constexpr int DataValida = 2;     // also an empty value that is not required

// A typed date checked: one of the results above and, for a valid date,
// its "dd/mm/yyyy" form (empty otherwise, and for an empty date that is not
// required).
struct EsitoData {
    int esito = DataVuota;
    std::string data;
};

// Checks a typed date. Digits are collected whatever the separators; six
// digits read as ddmmyy (20yy when not after the current year, else 19yy),
// eight as ddmmyyyy; any other count of digits is refused. 29/02 passes in
// leap years only. Null gives DataVuota.
EsitoData NormalizzaData(const std::string &valore, bool obbligatorio);
EsitoData NormalizzaData(const db::Value &valore, bool obbligatorio);
inline EsitoData NormalizzaData(const char *valore, bool obbligatorio)
{
    return NormalizzaData(std::string(valore), obbligatorio);
}

// "dd/mm/yyyy" <-> "yyyymmdd" (decided by a "/" in third place); "" for a
// blank text. No other check: other shapes give whatever the positions hold.
std::string InvertiData(std::string_view testo);

// ---- SQL and command-line text --------------------------------------------------

// The text between apostrophes, an apostrophe inside it doubled, as SQL
// writes one. Kept for text that is shown; queries bind their values.
std::string Apici(std::string_view testo);
// Every apostrophe of typed text turned into a back-quote.
std::string TogliApici(std::string_view testo);
// The LIKE pattern that finds the text anywhere: '%text%' (apostrophes
// doubled). Queries use db::Connection::containsPattern instead.
std::string Contiene(std::string_view testo);
// The text between double quotes.
std::string Virgolette(std::string_view testo);

// ---- Typed text -------------------------------------------------------------------

// Upper-cased, trimmed, punctuation turned into blanks and accented capitals
// into a letter and "´"; the result is also left in the argument.
std::string NormalizzaIndirizzo(std::string &valore);
// The first conta letters A-Z of the upper-cased, trimmed text; the argument
// becomes the upper-cased, trimmed text.
std::string SoloLettere(std::string &testo, int conta);
// Splits dich().codice_fiscale.Cognome into surname and given names when
// Nome is empty ("Rossi Mario Luigi" -> "ROSSI" and "MARIO LUIGI").
void DividiNominativo();

// ---- Keys and day numbers -----------------------------------------------------

// The highest key of the table within the current agency plus one (1 when
// none), never below NuovoCodiceAnagrafe(). Table and column are names of
// the schema (letters, digits, "_"); anything else throws ErroreNumerato 5.
// A key beyond 32767 throws ErroreNumerato 6 with a message that says so.
int NuovoProgressivo(const std::string &tabella, const std::string &colonna);
// The agency's highest customer code plus one, 0 without customers. Only
// codes made of digits count.
int NuovoCodiceAnagrafe();
// The same on a given connection for the agency ocod (the forms above use
// the shared connection and the current agency).
int NuovoProgressivo(db::Connection &c, const std::string &ocod, const std::string &tabella,
                     const std::string &colonna);
int NuovoCodiceAnagrafe(db::Connection &c, const std::string &ocod);

// "yyddd" of a "dd/mm/yyyy" date, days of the year counted with
// dich().GiorniMese (February 28 days); "" when the date does not have that
// shape or its month or day is out of range.
std::string PrefissoGiorno(std::string_view data);
// The next day number of the date among the numbers in colonna of tabella
// for the current agency: the highest seven-digit number of that day plus
// one, else prefix & "01". Numbers of other shapes are skipped. Throws
// ErroreNumerato 5 for a date PrefissoGiorno refuses and ErroreNumerato 6
// when the day already has its 99th number.
std::string NuovoNumeroGiorno(const std::string &tabella, const std::string &colonna,
                              std::string_view data);
std::string NuovoNumeroGiorno(db::Connection &c, const std::string &ocod, const std::string &tabella,
                              const std::string &colonna, std::string_view data);
// The same for the day prefisso ("yyddd", as PrefissoGiorno gives); data
// names the day in the message of a full day.
std::string ProssimoNumeroGiorno(db::Connection &c, const std::string &ocod, const std::string &tabella,
                                 const std::string &colonna, const std::string &prefisso, std::string_view data);
// The next register number (REGAUI.RNUM) of the date; "" on any failure.
// A day that already has 99 numbers shows a message and gives "".
std::string NuovoNumeroAUI(std::string_view data);

// The message of a day whose 99 numbers are taken.
std::string MessaggioGiornoCompleto(std::string_view data);

// ---- Customers and code tables --------------------------------------------------

// Empties the ten selected-customer variables of dich().
void PulisciAnagrafe();
// Fills them from the current agency's customer with that code (ACOD);
// empties them first; "" runs no query.
void LeggiAnagrafe(const std::string &codice);
// The description of a code of TABELLE of that kind (TBTPI for "TIPO"), or
// with mode "D" the code of a description; "" when the value is empty or
// not found.
std::string Decodifica(const std::string &tipo, const std::string &valore, const std::string &modo = "");
// True when the table holds a customer of the current agency with that
// code (and, unless tipo is "P", that ATIPO).
bool EsisteAnagrafica(const std::string &tabella, const std::string &codice, const std::string &tipo);
// The same on a given connection for the agency ocod.
bool EsisteAnagrafica(db::Connection &c, const std::string &ocod, const std::string &tabella,
                      const std::string &codice, const std::string &tipo);

// A bar followed by the values of controlli[1..n] joined with bars; element
// 0 is not used. Mode "T" the upper-cased text, "V" the upper-cased value
// (a check box gives "0", "1" or "2"), "L" the list position (-1 when none);
// an empty mode becomes "T". A missing control, another kind of control or
// another mode leaves its value empty.
std::string UnisciValori(const std::vector<QWidget *> &controlli, int n, std::string &modo);

} // namespace vel::Funzioni

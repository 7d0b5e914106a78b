#pragma once
// Numbers and dates in the two forms the program needs:
//  * Italian forms for the user ("1.234,50", "05/03/2021"), the same whatever
//    the process locale says;
//  * the classic form ("1234.5") for files, SQL and PDF, written and read
//    with std::to_chars / std::from_chars, which never look at the locale.
#include <QDate>

#include <optional>
#include <string>
#include <string_view>

namespace vel::fmt {

// ---- Italian forms, for the user -----------------------------------------

// Grouped thousands and a decimal comma, as the pattern "###,###,##0.00"
// gives them in Italian settings: 1234.5 -> "1.234,50", 0 -> "0,00",
// -0.004 -> "0,00", -1234.567 -> "-1.234,57". Halves round away from zero
// on the number as it reads in decimal (2.345 -> "2,35").
std::string numeroItaliano(double value, int decimals = 2);

// Whole number with grouped thousands: 1234567 -> "1.234.567".
std::string interoItaliano(long long value);

// A number as text the way the classic text conversion shows it in Italian
// settings: no grouping, a decimal comma, no trailing zeros: 1234.5 ->
// "1234,5", 3 -> "3", 0.1 -> "0,1".
std::string numeroTesto(double value);

// Reads a number typed by an Italian user. Blanks around it and a leading
// "+" or "-" are allowed.
//  * With a comma, the comma is the decimal mark and dots group thousands:
//    "1.234,50" -> 1234.5, "1234,5" -> 1234.5, ",5" -> 0.5.
//  * Without a comma, dots that group digits by three are thousands
//    ("1.234" -> 1234, "1.234.567" -> 1234567); a single other dot is a
//    decimal point ("1234.50" -> 1234.5, "1.5" -> 1.5), so classic numbers
//    read back as themselves.
// Anything else (letters, two commas, "1.23.4") gives nullopt.
std::optional<double> leggiNumero(std::string_view text);

// "dd/mm/yyyy" of a date; "" for an invalid date.
std::string dataItaliana(const QDate &date);
// A "dd/mm/yyyy" text (exactly that shape) to a date; invalid when the text
// is not a real date.
QDate leggiDataItaliana(std::string_view text);
// "yyyymmdd" of a date, and back.
std::string dataArchivio(const QDate &date);
QDate leggiDataArchivio(std::string_view text);

// ---- Classic forms, for files, SQL and PDF ---------------------------------

// Shortest text that reads back as the same double: 1234.5 -> "1234.5",
// 3 -> "3", 1e21 -> "1e+21".
std::string classico(double value);
// Fixed number of decimals: (0.5, 2) -> "0.50".
std::string classico(double value, int decimals);
std::string classico(long long value);
// Reads a classic number (the whole text, no blanks); nullopt otherwise.
std::optional<double> leggiClassico(std::string_view text);
std::optional<long long> leggiInteroClassico(std::string_view text);

} // namespace vel::fmt

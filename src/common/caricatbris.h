#pragma once
// The copy of the risk-table template to an agency.
//
// The template rows of TBRIS live under the reserved agency code "BASETAB":
// the answers of the customer tables A1-A5, of the operation tables B1-B8
// and the class bounds CR. Every agency that is saved (and every agency an
// import creates) receives them with CaricaTBRIS.
//
// The copy adds every template row the agency does not have yet, matched by
// TRTIPO and TRCOD, and leaves every row the agency already has exactly as
// it is (texts, indexes, default marks and bounds the agency changed stay
// changed; rows of its own beyond the template stay too). So an agency with
// leftovers of an earlier life, or with rows deleted by the user, ends with
// complete tables either way.
//
// All rows go in one transaction, and only while the agency is in the
// archive (RichiediAgenzia: AgenziaAssente otherwise): a failure leaves the
// agency's rows as they were and throws db::DbError. Inside a transaction of the caller the copy
// nests (a savepoint), so the caller may join it to its own writes.
#include <string>

namespace vel {

namespace db {
class Connection;
}

// The reserved agency code of the template rows.
inline constexpr const char *CodiceModelloTBRIS = "BASETAB";

// Copies the missing template rows to the agency; returns how many rows were
// added. The template itself is never a target: for the code "BASETAB" it
// adds nothing.
int CaricaTBRIS(db::Connection &conn, const std::string &codiceAgenzia);
// The same on the shared connection, connessione() (ErroreNumerato 91
// without one).
int CaricaTBRIS(const std::string &codiceAgenzia);

} // namespace vel

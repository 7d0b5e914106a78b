#pragma once
// The records that own attachment folders, as the markers of folders set
// apart name them (common/cartelle_allegati.h): a customer by its code,
// name and tax code, an operation by its number, date, description and
// parties.
#include "common/cartelle_allegati.h"
#include "platform/db/database.h"

#include <map>
#include <string>
#include <vector>

namespace vel::archivio {

// Folder name -> the records of the agency that own that folder (more than
// one only where older data gave two operations one number).
using TitolariPerCartella = std::map<std::string, std::vector<Titolare>>;

// Every customer and operation of the agency whose code can name a folder.
TitolariPerCartella TitolariCartelle(db::Connection &c, const std::string &agenzia);

// The customer with the code, and the operation with the key; empty when
// there is none.
std::vector<Titolare> TitolariCliente(db::Connection &c, const std::string &agenzia, const std::string &acod);
std::vector<Titolare> TitolariOperazione(db::Connection &c, const std::string &agenzia, int oprog);

// Two lists of owners of one folder name the same records (in any order).
bool StessiTitolari(const std::vector<Titolare> &a, const std::vector<Titolare> &b);

} // namespace vel::archivio

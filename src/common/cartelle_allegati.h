#pragma once
// The attachment folders: one per customer and one per operation, under the
// attachments root dich().DirAllegati.
//
//   customer   "OP" & agency code & "A" & customer code    OP01A000001
//   operation  "OP" & agency code & "OP" & operation number OP01OP2107701
//
// The codes come from the archive and, in the end, from what users typed,
// so a folder is only ever reached through CartellaAllegati, which refuses
// a code that could lead anywhere but one folder directly under the root.
#include <filesystem>
#include <optional>
#include <string>

namespace vel {

std::string NomeCartellaCliente(const std::string &ocod, const std::string &acod);
std::string NomeCartellaOperazione(const std::string &ocod, const std::string &opnum);

// True when a code can be part of a folder name: not empty, not "." or
// "..", without "/", "\" or control characters.
bool CodiceCartellaValido(const std::string &codice);

// The full path of the folder of the agency's customer or operation under
// dich().DirAllegati, or nothing when the root is not set or a code is not
// valid (CodiceCartellaValido) or the path would leave the root.
std::optional<std::filesystem::path> CartellaCliente(const std::string &ocod, const std::string &acod);
std::optional<std::filesystem::path> CartellaOperazione(const std::string &ocod, const std::string &opnum);

} // namespace vel

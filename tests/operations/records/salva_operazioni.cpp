// A user at work for the tests of several users at once
// (support/utente_rilasciato.h): through the record modules as the operations
// window does, begins operations (key and number shown when begun), saves
// them, registers every other one and deletes every fourth right after saving
// it, with the number it showed when begun:
//
//   vel_test_salva_operazioni DATABASE SCHEMA TAG N RELEASE
//
// The agency is "AG1". Output, one line per save or delete reported done:
//   "OP OPROG OPNUM DESCRIPTION"   an operation saved and kept
//   "REG RPROG RNUM OPNUM"         a registration of such an operation
//   "DEL OPROG"                    an operation saved, then deleted
//   "ERR text"                     anything that failed
// Exit status 0 when nothing failed.
#include "iniziate.h"

#include "archivio/operazione.h"
#include "archivio/registro.h"
#include "platform/db/database.h"
#include "support/utente_rilasciato.h"

#include <exception>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

namespace O = vel::Operazioni;
namespace R = vel::RegistroAUI;

namespace {

constexpr const char *AG = "AG1";
const char *const kDate[] = {"16/03/2021", "17/03/2021", "18/03/2021"};

void lavora(vel::db::Connection &c, const std::string &tag, int i)
{
    const std::string data = kDate[i % 3];
    O::Operazione op = veltest::operazioneIniziata(c, tag + " OP " + std::to_string(i), data);
    op.OPNATURA = " Incarico ";
    op.OPSCOPO = " Esigenze aziendali ";
    op.OPCDV = "|000001";
    op.OPCDV1D = "ROSSI MARIO";
    const std::string mostrato = op.OPNUM;
    const O::EsitoSalvataggio e = O::Salva(c, AG, op, true);
    if (!e.salvata)
        throw std::runtime_error("salvataggio di " + op.OPDES + ": " + e.errore);
    if (i % 4 == 3) {
        const O::EsitoEliminazione d = O::Elimina(c, AG, e.OPROG, mostrato, false, "18/03/2021");
        if (!d.fatta || d.annullata)
            throw std::runtime_error("eliminazione di " + op.OPDES + ": " + (d.fatta ? "annullata" : d.errore));
        std::cout << "DEL " << e.OPROG << "\n";
        return;
    }
    std::cout << "OP " << e.OPROG << " " << e.OPNUM << " " << op.OPDES << "\n";
    if (i % 2 != 0)
        return;
    R::DatiRegistrazione r = veltest::registrazioneIniziata(c, e.OPNUM, data);
    // The operation's own number, or one asked for the registration date.
    r.VNUM = i % 4 == 0 ? e.OPNUM : O::NuovoNumero(c, AG, O::Numerazione::Registro, r.VDT);
    r.RCDV = op.OPCDV;
    r.RCDV1D = op.OPCDV1D;
    const R::EsitoSalvataggio g = R::RegistraDaOperazione(c, AG, r, true, O::ChiaveOperazione::Progressivo(e.OPROG));
    if (!g.salvata())
        throw std::runtime_error("registrazione di " + op.OPDES + ": " + g.errore);
    std::cout << "REG " << g.RPROG << " " << g.RNUM << " " << e.OPNUM << "\n";
}

} // namespace

int main(int argc, char **argv)
{
    std::optional<veltest::UtenteRilasciato> u = veltest::attendiRilascio(argc, argv);
    if (!u)
        return 2;

    int falliti = 0;
    for (int i = 0; i < u->n; ++i) {
        try {
            lavora(*u->c, u->tag, i);
        } catch (const std::exception &e) {
            ++falliti;
            std::cout << "ERR " << e.what() << "\n";
        }
    }
    std::cout.flush();
    return falliti == 0 ? 0 : 1;
}

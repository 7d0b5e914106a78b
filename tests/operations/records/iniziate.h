#pragma once
// An operation and a registration of agency "AG1" begun as the operations
// window begins them, for the tests of several users at once and the program
// that plays the second user.
#include "archivio/operazione.h"
#include "archivio/registro.h"
#include "platform/db/database.h"

#include <string>

namespace veltest {

// A new operation of the date: key and number taken when it is begun.
inline vel::Operazioni::Operazione operazioneIniziata(vel::db::Connection &c, const std::string &des,
                                                      const std::string &data)
{
    namespace O = vel::Operazioni;
    O::Operazione op;
    op.OPROG = O::NuovoProgressivo(c, "AG1", O::Progressivo::Operazioni);
    op.OPDATAV = data;
    op.OPNUM = O::NuovoNumero(c, "AG1", O::Numerazione::Operazioni, data);
    op.OPDES = des;
    op.OPRB = "|0|0|0|0|0|0|0|0";
    return op;
}

// A registration of 18/03/2021 of the operation numbered `opnum` of the date
// `dataOperazione`, with its key taken when it is begun; its number is left
// to the caller.
inline vel::RegistroAUI::DatiRegistrazione registrazioneIniziata(vel::db::Connection &c, const std::string &opnum,
                                                                 const std::string &dataOperazione)
{
    vel::RegistroAUI::DatiRegistrazione r;
    r.RPROG = vel::Operazioni::NuovoProgressivo(c, "AG1", vel::Operazioni::Progressivo::Registro);
    r.VDT = "18/03/2021";
    r.vdti = dataOperazione;
    r.vOPNUM = opnum;
    r.vdiv = "242";
    r.vtipod = "0=Normale";
    r.VCAU = "8202 Contratto DEFINITIVO";
    r.vimp = "1000";
    r.vimpc = "0";
    r.vtmp = "BONIFICO";
    return r;
}

} // namespace veltest

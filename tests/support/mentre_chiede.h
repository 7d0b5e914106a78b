#pragma once
// The message boxes while another workstation is at work: when the box
// `domanda` shows, `intanto` runs once (the user has not answered yet);
// then the scripted boxes answer it and record it. Installed while the
// object lives.
//
//   MentreChiede mentre(boxes, vel::RegistroAUI::Confermata, [&] { tenuta.tieni("ANAGRAFE"); });
#include "platform/messagebox.h"
#include "support/tabella_tenuta.h"

#include <functional>
#include <string>
#include <utility>

namespace veltest {

class MentreChiede : public vel::MessageService {
public:
    MentreChiede(vel::ScriptedMessages &boxes, std::string domanda, std::function<void()> intanto)
        : boxes_(boxes), domanda_(std::move(domanda)), intanto_(std::move(intanto))
    {
        vel::setMessageService(this);
    }
    ~MentreChiede() override { vel::setMessageService(&boxes_); }
    int show(const vel::MessageBoxRequest &r) override
    {
        if (intanto_ && r.text == domanda_)
            std::exchange(intanto_, nullptr)();
        return boxes_.show(r);
    }

private:
    vel::ScriptedMessages &boxes_;
    std::string domanda_;
    std::function<void()> intanto_;
};

// What follows a refusal told in one box when the window could not read the
// archive again because another workstation holds it (the engine's text
// comes after).
inline const std::string NonRilettoOccupato =
    "L'archivio è occupato da un altro utente e non si è potuto leggere di nuovo: la finestra è rimasta come era e "
    "nulla di quanto scritto è andato perso. Riprovare tra qualche istante.\r\n";

// The user's `azione`, to be refused in the box `rifiuto`, while another
// workstation holds a table: `tenutaPrima` from before it when `prima`, else
// `tenutaDopo` taken as the box shows (the window has read the archive again
// by then). The table is let go after.
inline void RifiutoConTenuta(vel::ScriptedMessages &boxes, TabellaTenuta &tenuta, bool prima,
                             const std::string &tenutaPrima, const std::string &tenutaDopo,
                             const std::string &rifiuto, const std::function<void()> &azione)
{
    if (prima) {
        tenuta.tieni(tenutaPrima);
        azione();
    } else {
        MentreChiede mentre(boxes, rifiuto, [&] { tenuta.tieni(tenutaDopo); });
        azione();
    }
    tenuta.lascia();
}

} // namespace veltest

#pragma once
// The message boxes while another workstation is at work: when the box
// `domanda` shows, `intanto` runs once (the user has not answered yet);
// then the scripted boxes answer it and record it. Installed while the
// object lives.
//
//   MentreChiede mentre(boxes, vel::RegistroAUI::Confermata, [&] { tenuta.tieni("ANAGRAFE"); });
#include "platform/messagebox.h"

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

} // namespace veltest

#pragma once
// The boxes of a benchmark answered as a test answers them, the moment the
// first one showed remembered (clear `prima` before each round).
#include "platform/messagebox.h"

#include <chrono>
#include <optional>

namespace velbench {

class BoxCronometrate : public vel::ScriptedMessages {
public:
    int show(const vel::MessageBoxRequest &richiesta) override
    {
        if (!prima)
            prima = std::chrono::steady_clock::now();
        return ScriptedMessages::show(richiesta);
    }
    std::optional<std::chrono::steady_clock::time_point> prima;
};

} // namespace velbench

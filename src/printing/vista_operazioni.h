#pragma once
// Fixed answers for the operations window's view (mainwindow/finestre.h):
// tests, benchmarks, printing without a window.
#include "mainwindow/finestre.h"

#include <array>
#include <optional>
#include <string>

namespace vel {

struct VistaOperazioniFissa : VistaOperazioni {
    std::string natura, scopo;
    std::array<std::string, 9> rischio{}, punti{}; // 1..8 used
    std::optional<OperazioneMostrata> mostrata;

    std::optional<OperazioneMostrata> Mostrata() const override { return mostrata; }
    std::string Natura() const override { return natura; }
    std::string Scopo() const override { return scopo; }
    std::string TestoRischio(int i) const override { return i >= 1 && i <= 8 ? rischio[i] : std::string(); }
    std::string PuntiMostrati(int i) const override { return i >= 1 && i <= 8 ? punti[i] : std::string(); }
};

} // namespace vel

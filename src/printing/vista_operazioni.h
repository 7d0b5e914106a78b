#pragma once
// What the printing dialog and the risk-analysis sheet read of the
// operations window below them: the nature and purpose as shown, and the
// eight risk factors with the answer chosen in each combo and the points
// shown in the label beside it. Read when asked, so a document sees the
// window as it stands at that moment.
#include <array>
#include <optional>
#include <string>

class QWidget;

namespace vel {

// The operation a window shows: its key (OPROG, "" when the window does not
// say), number and description as they stand in the window.
struct OperazioneMostrata {
    std::string OPROG, OPNUM, OPDES;
};

class VistaOperazioni {
public:
    virtual ~VistaOperazioni() = default;
    // The operation shown; nothing when the window does not say.
    virtual std::optional<OperazioneMostrata> Mostrata() const { return std::nullopt; }
    virtual std::string Natura() const = 0;
    virtual std::string Scopo() const = 0;
    // The answer of factor i (1..8) as its combo shows it; "" outside 1..8.
    virtual std::string TestoRischio(int i) const = 0;
    // The caption of the points label of factor i (1..8); "" outside 1..8.
    virtual std::string PuntiMostrati(int i) const = 0;
};

// Fixed values (tests, benchmarks, printing without a window).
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

// The live operations window, its controls found by objectName:
// "VOPNATURA", "vOPSCOPO", "rb(1)".."rb(8)" (combo boxes) and
// "LB(1)".."LB(8)" (labels). A control that is missing reads as "".
class VistaFinestraOperazioni : public VistaOperazioni {
public:
    explicit VistaFinestraOperazioni(const QWidget *finestra) : finestra_(finestra) {}
    // The key, number and description the operations window shows (its
    // boxes "vOPROG", "vOPNUM", "vOPDES"); nothing when the window has no
    // key box.
    std::optional<OperazioneMostrata> Mostrata() const override;
    std::string Natura() const override;
    std::string Scopo() const override;
    std::string TestoRischio(int i) const override;
    std::string PuntiMostrati(int i) const override;

private:
    std::string testo(const std::string &nome) const;
    const QWidget *finestra_;
};

} // namespace vel

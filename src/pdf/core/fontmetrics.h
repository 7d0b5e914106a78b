#pragma once
// Width tables of the PDF writer's standard fonts (thousandths of the font
// size, by character code 0 to 255): Arial and TimesNewRoman laid out by
// Windows-1252 code, Symbol and ZapfDingbats by their built-in encodings.
// CourierNew is 600 at every code. The tables are generated once by
// scripts/gen_font_metrics.py into fontmetrics.cpp.
#include <array>
#include <cstdint>

namespace vel::pdf::fontmetrics {

extern const std::array<int16_t, 256> ArialRegular;
extern const std::array<int16_t, 256> ArialBold;
extern const std::array<int16_t, 256> ArialItalic;
extern const std::array<int16_t, 256> ArialBoldItalic;
extern const std::array<int16_t, 256> TimesRegular;
extern const std::array<int16_t, 256> TimesBold;
extern const std::array<int16_t, 256> TimesItalic;
extern const std::array<int16_t, 256> TimesBoldItalic;
extern const std::array<int16_t, 256> Symbol;
extern const std::array<int16_t, 256> ZapfDingbats;

} // namespace vel::pdf::fontmetrics

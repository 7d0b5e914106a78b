#pragma once
// The row height the archive grids are given: 270 twips converted to pixels
// at 15 twips a pixel, plus one (19 pixels), every row alike whatever it
// shows (a bold row, an icon, a smaller font).
class QTreeView;

namespace vel {

inline constexpr int kTwipRigaGriglia = 270;

// The height in pixels of a grid row of `twip` twips.
constexpr int AltezzaRigaGriglia(int twip = kTwipRigaGriglia)
{
    return (twip + 7) / 15 + 1;
}

// Gives every row of the grid that height.
void ImpostaAltezzaRighe(QTreeView *griglia, int twip = kTwipRigaGriglia);

} // namespace vel

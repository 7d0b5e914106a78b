// Ostrel members of the document outline: AddBookmark adds an entry to the
// bookmark table (entry 1 is always the document title, made by Abort);
// WriteOutlines writes the outline root and one object per entry when the
// document ends.
#include "pdf/core/ostrel.h"

#include <algorithm>

namespace vel {

std::string Ostrel::AddBookmark(const std::string &Caption, int16_t Level, int32_t TypeOfBookmark,
                                float x, float Y, float Width, float Height, float Zoom,
                                const std::string &Color, int32_t FontStyle)
{
    // Resolve the level against the last entry: -1 one deeper, 0 the same,
    // never more than one step deeper.
    int32_t level = Level;
    if (BookmarkCount < 1) {
        level = 0;
    } else {
        int32_t last = Bookmarks[BookmarkCount].Level;
        if (Level == -1)
            level = last + 1;
        else if (Level == 0)
            level = last;
        else if (Level > last + 1)
            level = last + 1;
    }
    // Only the title entry stands at level 0: an entry after it that would
    // resolve to level 0 or below would have no parent in the outline, and
    // is lifted to level 1 under the title.
    if (BookmarkCount >= 1 && level < 1)
        level = 1;
    if (level >= 255)
        return {};

    // The colour first: a colour that cannot be read leaves the table as it
    // was.
    std::string rgb;
    if (!Color.empty()) {
        std::string color = Color;
        std::string base;
        ParseColor(color, base);
        rgb = ColorToRGB(color);
    }

    ++BookmarkCount;
    GrowTable(Bookmarks, BookmarkCount);
    BookmarkRecord &b = Bookmarks[BookmarkCount];
    b = BookmarkRecord{};
    b.Title = Caption;
    b.Level = static_cast<int16_t>(level);
    b.Page = PageCount >= 1 ? PageCount : 1;
    b.Dest = DestinationText(TypeOfBookmark, x * ScaleFactor, PaperHeight - Y * ScaleFactor,
                             Width, Height, Zoom);
    if (!Color.empty()) {
        b.Color = rgb;
        RequireVersion(1);
    }
    if (FontStyle != 0) {
        int16_t style = 0;
        if (FontStyle & 2)
            style += 1;
        if (FontStyle & 1)
            style += 2;
        b.Style = style;
        RequireVersion(1);
    }
    return "@" + std::to_string(BookmarkCount);
}

int32_t Ostrel::WriteOutlines()
{
    if (BookmarkCount < 2)
        return 0;
    const int32_t R = LastObject + 1;
    for (int32_t j = 1; j <= BookmarkCount; ++j) {
        BookmarkRecord &b = Bookmarks[j];
        b.ObjNum = R + j;
        b.ParentObj = b.FirstObj = b.LastObj = b.NextObj = b.PrevObj = 0;
    }
    Bookmarks[1].ParentObj = R;

    // Link the entries: the parent of an entry is the latest entry one level
    // up; siblings are the later entries of the same level before any entry
    // of a lower level.
    std::array<int32_t, 256> slot{};
    slot[0] = 1;
    int32_t levelOne = 0;
    for (int32_t j = 2; j <= BookmarkCount; ++j) {
        BookmarkRecord &b = Bookmarks[j];
        // AddBookmark keeps every entry after the title at levels 1 to 254,
        // never more than one below the entry before it.
        const int32_t level = b.Level < 1 ? 1 : b.Level;
        slot[size_t(level)] = j;
        int32_t parent = slot[size_t(level - 1)];
        if (parent < 1)
            parent = 1;
        BookmarkRecord &p = Bookmarks[parent];
        b.ParentObj = p.ObjNum;
        if (p.FirstObj == 0)
            p.FirstObj = b.ObjNum;
        p.LastObj = b.ObjNum;
        if (level == 1)
            ++levelOne;
        for (int32_t k = j + 1; k <= BookmarkCount; ++k) {
            BookmarkRecord &s = Bookmarks[k];
            if (s.Level < b.Level)
                break;
            if (s.Level == b.Level) {
                b.NextObj = s.ObjNum;
                s.PrevObj = b.ObjNum;
                break;
            }
        }
    }

    WriteObjBegin(R);
    WriteLine("<< /Count 1 /First " + std::to_string(R + 1) + " 0 R /Last "
              + std::to_string(R + 1) + " 0 R >>");
    WriteObjEnd();

    const char CR = '\r';
    for (int32_t j = 1; j <= BookmarkCount; ++j) {
        const BookmarkRecord &b = Bookmarks[j];
        WriteObjBegin(R + j);
        std::string d = "<< /Title " + PdfTextString(b.Title) + CR;
        d += "/Parent " + std::to_string(b.ParentObj) + " 0 R" + CR;
        if (b.FirstObj)
            d += "/First " + std::to_string(b.FirstObj) + " 0 R" + CR;
        if (b.LastObj)
            d += "/Last " + std::to_string(b.LastObj) + " 0 R" + CR;
        if (b.PrevObj)
            d += "/Prev " + std::to_string(b.PrevObj) + " 0 R" + CR;
        if (b.NextObj)
            d += "/Next " + std::to_string(b.NextObj) + " 0 R" + CR;
        if (j == 1 && levelOne > 0)
            d += "/Count " + std::to_string(levelOne) + CR;
        if (!b.Dest.empty()) {
            // Entries point at pages begun before them, all ended by now.
            const int32_t p = std::clamp(b.Page, 1, std::max(PageCount, 1));
            const int32_t page = p < int32_t(PageObjects.size()) ? PageObjects[p] : 0;
            d += "/Dest [" + std::to_string(page) + " 0 R " + b.Dest + "]" + CR;
        }
        if (!b.Color.empty())
            d += "/C [" + b.Color + "]" + CR;
        if (b.Style != 0)
            d += "/F " + std::to_string(b.Style) + CR;
        d += ">>";
        WriteLine(d);
        WriteObjEnd();
    }
    return R;
}

} // namespace vel

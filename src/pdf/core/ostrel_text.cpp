// Ostrel members that put text on the page: the line writer PutTextLine,
// DrawText, the word-wrapped DrawTextBox, running text (WriteText,
// WriteTextLn) and the text-state setters.
//
// Every text line is one text object "BT" .. "ET" naming its own font, size
// and matrix. The matrix "1 0 0 -1 x y Tm" flips the glyphs upright again in
// the page's y-down space. The text colour is set as fill colour before the
// object and the kept fill colour after it; underline, overline and
// strike-through are stroked between "q" and "Q".
#include "pdf/core/ostrel.h"

namespace vel {

namespace {

// True for an empty string and for one made only of spaces; tabs and other blanks count as text.
bool isBlank(const std::string &text)
{
    return text.find_first_not_of(' ') == std::string::npos;
}

} // namespace

// Flags picks the alignment (2 right, 4 centre, 64 justified, 128 shrink to fit, 256 fit both
// ways), Width is the width to align in, and Extra is an indent. PosX and PosY end in scaled
// units, after the text or, with NewLine, at the start of the next line.
void Ostrel::PutTextLine(float X, float Y, float Width, const std::string &Text, float Extra,
                         int32_t Flags, bool NewLine)
{
    float W = 0;
    float A = 0;
    if (isBlank(Text)) {
        // Nothing is drawn; a new line still advances by one line, so that
        // WriteTextLn("") works as a line break.
        if (NewLine)
            A = TextHeight() * ScaleFactor * LineSpacing;
    } else {
        // The font is checked only when there is something to draw, so blank text never raises.
        if (FontIndex < 1 || FontIndex > FontCount || FontIndex >= int32_t(Fonts.size()))
            Raise(ostrel_err::SubscriptOutOfRange);
        const FontRecord &font = Fonts[FontIndex];
        const float keptScaling = HorizScaling;
        // Only the single values 2, 4, 64, 128 and 256 choose a case below; any other value, such
        // as 1 or 66, leaves the offset O at 0, which is left alignment.
        const int32_t mode = Flags & 455;

        // Measure.
        float C = 0;
        float SW = 0;
        int64_t blanks = 0;
        // Justified text is measured as words without their blanks (C), plus one space width per
        // blank for W. For example, three words give two blanks.
        if (Flags & 64) {
            std::vector<std::string> words;
            Split(Text, words, " ");
            blanks = int64_t(words.size()) - 1;
            for (const auto &w : words)
                C += TextLength(w);
            SW = TextLength(" ");
            W = C + float(blanks) * SW;
        } else {
            // HorizScaling is held at 100 for the measurement and put back from keptScaling after
            // the text object.
            if (Flags & (128 | 256))
                HorizScaling = 100;
            C = W = TextLength(Text);
        }
        // The indent counts as used width, so right, centred and fitted lines leave room for it.
        if (Extra != 0)
            C += Extra;

        // Align.
        float O = 0;
        std::string prefix;
        std::string suffix;
        switch (mode) {
        case 2: O = Width - C; break;
        case 4: O = (Width - C) / 2; break;
        case 64:
            if (blanks >= 1) {
                // F is the width left over, shared out as word spacing. For example, Width 100, C
                // 70, two blanks and SW 3 give F 24, so each blank gets 12 more. W grows by F so
                // the rules under the text span the stretched line.
                float F = Width - C - float(blanks) * SW;
                prefix = UnitsToText(F / float(blanks)) + " Tw ";
                suffix = " " + NumberToText(WordSpacing) + " Tw";
                W += F;
            }
            break;
        case 128:
        case 256:
            // 128 only compresses a line that is too wide; 256 also stretches a short one. For
            // example, Width 80 and C 100 give "80 Tz". The suffix restores the kept scaling
            // inside the same text object.
            if (C > Width) {
                prefix = NumberToText(Width * 100 / C) + " Tz ";
                suffix = " " + NumberToText(keptScaling) + " Tz";
            } else if (mode == 256) {
                // A zero width falls back to 100 percent rather than dividing by zero.
                prefix = NumberToText(C != 0 ? Width * 100 / C : 100) + " Tz ";
                suffix = "  " + NumberToText(keptScaling) + " Tz";
            }
            break;
        default: break;
        }
        // The indent shifts the start to the right after alignment is chosen.
        if (Extra != 0)
            O += Extra;

        const float TH = TextHeight();
        const float D = FontSize * float(font.Descent) / 1000.0f;
        // y1 is the bottom of the line in the page's y-up space, which SetLastRect expects; D
        // comes from the font's Descent per 1000 units of FontSize.
        const float y1 = PaperHeight - Y * ScaleFactor + D;
        SetLastRect((O + X) * ScaleFactor, y1, (O + X + C) * ScaleFactor,
                    y1 + TH * LineSpacing * ScaleFactor);
        A = TH * ScaleFactor * LineSpacing;
        const float XS = (O + X) * ScaleFactor;
        const std::string size = NumberToText(FontSize);
        const std::string ys = UnitsToText(Y);

        // The text colour is set as fill colour only for this object; the kept fill colour is put
        // back so later shapes keep their own.
        const std::string keptFill = FillColor;
        const std::string keptFillPattern = FillPatternColor;
        SetColorFill(TextColor + ";" + TextPatternColor);
        PutContent("BT");
        PutContent("/" + FontResource + " " + size + " Tf " + size + " TL");
        PutContent("1 0 0 -1 " + NumberToText(XS) + " " + ys + " Tm");
        PutContent(prefix + "(" + EscapeString(Text) + ") Tj" + suffix);
        PutContent("ET");
        SetColorFill(keptFill + ";" + keptFillPattern);
        HorizScaling = keptScaling;

        // Style bits 4, 8 and 16 each stroke a rule at an offset from the baseline, with the
        // origin moved to the line start. Positive offsets lie below the baseline in the y-down
        // space. Each rule is W long.
        if (FontStyle & (4 | 8 | 16)) {
            const std::string keptLine = LineColor;
            const std::string keptLinePattern = LinePatternColor;
            PutContent("q");
            SetColorLine(TextColor + ";" + TextPatternColor);
            PutContent(NumberToText(FontSize / 16) + " w ");
            PutContent("1 0 0 1 " + NumberToText(XS) + " " + ys + " cm");
            const std::string width = UnitsToText(W);
            auto rule = [&](float d) {
                const std::string ds = NumberToText(d);
                PutContent("0 " + ds + " m " + width + " " + ds + " l S");
            };
            if (FontStyle & 4)
                rule(FontSize / 8);
            if (FontStyle & 8)
                rule(-0.8f * FontSize);
            if (FontStyle & 16)
                rule(-0.3f * FontSize);
            SetColorLine(keptLine + ";" + keptLinePattern);
            PutContent("Q");
        }
    }

    // Blank text leaves W at 0, so without NewLine PosX ends at X.
    if (NewLine) {
        PosX = 0;
        PosY = Y * ScaleFactor + A;
    } else {
        PosX = (W + X) * ScaleFactor;
        PosY = Y * ScaleFactor;
    }
}

void Ostrel::DrawText(float x, float Y, const std::string &Text, int32_t Align)
{
    // Width 0 makes right alignment end the text at x (O = -C) and centring centre it on x; Align
    // & 7 drops the justify and fit bits.
    PutTextLine(x, Y, 0, Text, 0, Align & 7, false);
}

std::string Ostrel::DrawTextBox(float x, float Y, float Width, float Height,
                                const std::string &Text, float Indentation, int32_t Align,
                                int32_t Options)
{
    if (FontIndex < 1 || FontIndex > FontCount || FontIndex >= int32_t(Fonts.size()))
        Raise(ostrel_err::SubscriptOutOfRange);

    std::string text = Text;
    bool continuation = false;
    // A leading '\0' marks the rest of a paragraph that an earlier call cut off, so its first line
    // gets no indent.
    if (!text.empty() && text[0] == '\0') {
        text.erase(0, 1);
        continuation = true;
    }
    const float LH = TextHeight() * ScaleFactor * LineSpacing;
    const float SW = TextLength(" ");

    if (Align & 64)
        while (text.find("  ") != std::string::npos)
            text = Replace(text, "  ", " ");
    // Each empty paragraph becomes a single space so it still takes a line; the loop repeats
    // because one pass can leave new "\r\n\r\n" pairs.
    while (text.find("\r\n\r\n") != std::string::npos)
        text = Replace(text, "\r\n\r\n", "\r\n \r\n");
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        text += ' ';

    std::vector<std::string> paragraphs;
    Split(text, paragraphs, "\r\n");

    // Options 1 draws no box; any other value paints the box rectangle through PaintPath.
    if (Options != 1) {
        PutContent(UnitsToText(x) + " " + UnitsToText(Y) + " " + UnitsToText(Width) + " "
                   + UnitsToText(Height) + " re");
        PaintPath(Options);
    }

    struct Line {
        std::string text;
        bool paragraphStart;
        bool paragraphEnd;
    };
    std::vector<Line> lines;
    std::string remainder;
    const bool oneLinePerParagraph = (Align & (128 | 256)) != 0;
    const float bottom = Height * ScaleFactor;
    // The first line always fits, and a Height of 0 or less sets no limit. For example, LH 12 and
    // a box 40 high take three lines: 36 <= 40, then 48 > 40 stops.
    auto fits = [&]() {
        if (lines.empty() || Height <= 0)
            return true;
        return float(lines.size() + 1) * LH <= bottom;
    };

    bool stopped = false;
    for (size_t p = 0; p < paragraphs.size() && !stopped; ++p) {
        std::vector<std::string> words;
        Split(paragraphs[p], words, " ");
        std::vector<float> widths(words.size());
        for (size_t i = 0; i < words.size(); ++i)
            widths[i] = TextLength(words[i]);

        size_t wi = 0;
        bool firstLine = true;
        while (wi < words.size()) {
            if (!fits()) {
                // The cut: the rest of this paragraph (marked as continued
                // when the cut fell inside it), then the later paragraphs.
                if (wi > 0) {
                    // The returned rest begins with '\0', so passing it back to DrawTextBox
                    // continues the paragraph without an indent.
                    remainder = std::string(1, '\0');
                    for (size_t j = wi; j < words.size(); ++j) {
                        if (j > wi)
                            remainder += ' ';
                        remainder += words[j];
                    }
                } else {
                    remainder = paragraphs[p];
                }
                for (size_t q = p + 1; q < paragraphs.size(); ++q) {
                    if (!remainder.empty())
                        remainder += "\r\n";
                    remainder += paragraphs[q];
                }
                stopped = true;
                break;
            }
            float measured = widths[wi] + (wi == 0 ? Indentation : 0);
            std::string lineText = words[wi];
            ++wi;
            int64_t k = 0;
            while (wi < words.size()) {
                // k counts the blanks already on the line. A first word wider than Width still
                // gets a line of its own, and fitted paragraphs put all their words on one line.
                float candidate = float(k + 1) * SW + measured + widths[wi];
                if (candidate > Width && !oneLinePerParagraph)
                    break;
                lineText += ' ';
                lineText += words[wi];
                measured += widths[wi];
                ++k;
                ++wi;
            }
            lines.push_back({std::move(lineText), firstLine && !continuation, wi == words.size()});
            firstLine = false;
            continuation = false;
        }
    }

    const float n = float(lines.size());
    const float D = FontSize * float(Fonts[FontIndex].Descent) / 1000.0f;
    float start;
    // start is the first baseline in scaled units: 32 centres the n lines in the box, 16 puts the
    // last line at the bottom edge, and otherwise the first line sits one line below Y.
    if (Align & 32)
        start = LH / 2 * (2 - n) + (Y + Height / 2) * ScaleFactor;
    else if (Align & 16)
        start = (Y + Height) * ScaleFactor - LH * (n - 1);
    else
        start = Y * ScaleFactor + LH;
    start += D;

    for (size_t k = 0; k < lines.size(); ++k) {
        const Line &l = lines[k];
        // The last line of a justified paragraph is drawn left-aligned, so it is not stretched.
        int32_t flags = (l.paragraphEnd && (Align & 64)) ? 1 : Align;
        PutTextLine(x, (float(k) * LH + start) / ScaleFactor, Width, l.text,
                    l.paragraphStart ? Indentation : 0, flags, false);
    }

    SetLastRect(x * ScaleFactor, PaperHeight - Y * ScaleFactor, (x + Width) * ScaleFactor,
                PaperHeight - Y * ScaleFactor - LH * n);
    // The cursor moves below the lines drawn, not below the box.
    SetXY(x, Y + LH * n / ScaleFactor);
    return remainder;
}

void Ostrel::WriteText(const std::string &Text, int32_t TextStyle, float PercenteSize)
{
    const float keptY = PosY;
    const float keptSize = FontSize;
    float y = PosY;
    // A TextStyle of 0 draws at the cursor in the current size, and PercenteSize is then ignored.
    if (TextStyle != 0) {
        if (FontIndex < 1 || FontIndex > FontCount || FontIndex >= int32_t(Fonts.size()))
            Raise(ostrel_err::SubscriptOutOfRange);
        const float TH = TextHeight();
        const float descent = std::fabs(float(Fonts[FontIndex].Descent));
        const float S0 = FontSize;
        FontSize = FontSize * PercenteSize / 100;
        const float S1 = FontSize;
        // Style 2 moves the baseline down by the descent of both sizes; style 1 moves it by the
        // smaller descent less half the line height.
        if (TextStyle == 2)
            y = PosY + (S0 + S1) * descent / 1000;
        else if (TextStyle == 1)
            y = PosY + S1 * descent / 1000 - TH * ScaleFactor / 2;
        // 3, and any other style, keeps the baseline and only resizes.
    }
    // FontSize and PosY are put back whether or not drawing throws; PosX keeps the end of the
    // text, so calls run on along one line.
    try {
        PutTextLine(PosX / ScaleFactor, y / ScaleFactor, 0, Text, 0, 1, false);
    } catch (...) {
        FontSize = keptSize;
        PosY = keptY;
        throw;
    }
    FontSize = keptSize;
    PosY = keptY;
}

void Ostrel::WriteTextLn(const std::string &Text)
{
    // Draws at the cursor, then moves to the start of the next line; blank text only moves the
    // cursor.
    PutTextLine(PosX / ScaleFactor, PosY / ScaleFactor, 0, Text, 0, 1, true);
}

void Ostrel::SetCharSpacing(float w)
{
    CharSpacing = w;
    PutContent(NumberToText(w) + " Tc");
}

void Ostrel::SetWordSpacing(float w)
{
    WordSpacing = w;
    // The stored value is the spacing that justified lines restore after their own "Tw".
    PutContent(NumberToText(w) + " Tw");
}

void Ostrel::SetTextHorizontalScaling(float Percent)
{
    HorizScaling = Percent;
    PutContent(NumberToText(Percent) + " Tz");
}

void Ostrel::SetTextLineSpacing(float Value)
{
    // A negative spacing is ignored and the old value kept.
    if (Value >= 0)
        LineSpacing = Value;
}

void Ostrel::SetTextMode(int32_t Mode)
{
    // Modes outside the 16-bit range raise Overflow before any output.
    if (Mode < -32768 || Mode > 32767)
        Raise(ostrel_err::Overflow);
    PutContent(std::to_string(Mode) + " Tr");
}

} // namespace vel

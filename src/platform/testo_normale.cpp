#include "platform/testo_normale.h"

#include "platform/cp1252.h"

#include <QChar>
#include <QList>
#include <QString>

#include <cstdio>

namespace vel::testo {

namespace {

bool asciiPulito(std::string_view s, bool righe)
{
    for (unsigned char c : s) {
        if (c >= 0x80)
            return false;
        if (c < 0x20 || c == 0x7F) {
            if (!(righe && c == '\n'))
                return false;
        }
    }
    return true;
}

// Calls f with every code point of a valid UTF-8 text until f says false;
// false when the text is not valid UTF-8 or f stopped.
template <typename F>
bool ogniCarattere(std::string_view s, F f)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        std::size_t n;
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if ((c & 0xE0) == 0xC0 && c >= 0xC2) {
            cp = c & 0x1F;
            n = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            n = 3;
        } else {
            return false; // four bytes and anything else: the slow road
        }
        if (i + n > s.size())
            return false;
        for (std::size_t k = 1; k < n; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if ((n == 3 && cp < 0x800) || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (!f(cp))
            return false;
        i += n;
    }
    return true;
}

// True when the text is as Normalizza leaves it, told without Qt for the
// letters of Europe's alphabets: below U+0300 no character is composed
// with another or replaced by NFC.
bool giaNormale(std::string_view s, bool righe)
{
    return ogniCarattere(s, [righe](char32_t cp) {
        if (cp >= 0x20 && cp < 0x7F)
            return true;
        if (righe && cp == '\n')
            return true;
        return cp >= 0xA0 && cp < 0x300 && !Ignorabile(cp);
    });
}

// A line break: CR, LF, next line, the line and paragraph separators.
bool aCapo(QChar c)
{
    return c == u'\r' || c == u'\n' || c == QChar(0x0085) || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

std::string normalizza(std::string_view utf8, bool righe)
{
    if (asciiPulito(utf8, righe) || giaNormale(utf8, righe))
        return std::string(utf8);
    QString s = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (aCapo(c)) {
            // CR LF is one line break: one "\n", or one blank.
            if (c == u'\r' && i + 1 < s.size() && s.at(i + 1) == u'\n')
                ++i;
            out += righe ? u'\n' : u' ';
        } else if (c.category() == QChar::Other_Control) {
            out += u' ';
        } else if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            const char32_t cp = QChar::surrogateToUcs4(c, s.at(i + 1));
            ++i;
            if (Ignorabile(cp))
                continue;
            out += c;
            out += s.at(i);
        } else if (Ignorabile(c.unicode())) {
            // Shows nothing (a soft hyphen, a zero-width space, a direction
            // mark, a variation selector...): nobody meant it.
            continue;
        } else if (c.category() == QChar::Separator_Space && c != u' ' && c != QChar(0x00A0)) {
            // A blank the documents' code page does not have.
            out += u' ';
        } else {
            out += c;
        }
    }
    return out.normalized(QString::NormalizationForm_C).toStdString();
}

} // namespace

std::string Normalizza(std::string_view utf8) { return normalizza(utf8, false); }
std::string NormalizzaRighe(std::string_view utf8) { return normalizza(utf8, true); }

bool Normale(std::string_view utf8) { return asciiPulito(utf8, false) || Normalizza(utf8) == utf8; }

namespace {

// A tab, CR and LF print: as a blank, or as a line break where the text's
// room has more lines (printing/testo_adatto.h); so does a line or
// paragraph separator stored before the boxes made it a line break.
bool aCapoOTab(char32_t cp)
{
    return cp == '\t' || cp == '\n' || cp == '\r' || Separatore(cp);
}

} // namespace

bool Ignorabile(char32_t cp)
{
    // Below U+0300 (the letters of Europe's alphabets) only the soft hyphen.
    if (cp < 0x300)
        return cp == 0xAD;
    if (QChar::category(cp) == QChar::Other_Format)
        return true;
    return cp == 0x034F || cp == 0x115F || cp == 0x1160 || cp == 0x3164 || cp == 0xFFA0 ||
           (cp >= 0x17B4 && cp <= 0x17B5) || (cp >= 0x180B && cp <= 0x180F) || (cp >= 0xFE00 && cp <= 0xFE0F) ||
           (cp >= 0xFFF0 && cp <= 0xFFF8) || (cp >= 0x1BCA0 && cp <= 0x1BCA3) ||
           (cp >= 0xE0000 && cp <= 0xE0FFF);
}

bool Invisibile(char32_t cp)
{
    switch (QChar::category(cp)) {
    case QChar::Other_Control:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return Ignorabile(cp);
    }
}

std::string NonStampabile(std::string_view utf8)
{
    bool ascii = true;
    for (unsigned char c : utf8)
        if (c >= 0x80 || ((c < 0x20 || c == 0x7F) && !aCapoOTab(c))) {
            ascii = false;
            break;
        }
    if (ascii)
        return {};
    // Every character a letter, sign or blank of the code page: the common case.
    if (ogniCarattere(utf8, [](char32_t cp) {
            return aCapoOTab(cp) ||
                   (cp >= 0x20 && (cp < 0x7F || cp >= 0xA0) && !Ignorabile(cp) && cp1252::fromUnicode(cp) >= 0);
        }))
        return {};
    // Decoded by hand: Qt would drop a byte-order mark at the start.
    char32_t prima = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        std::size_t n = cp1252::decodeUtf8(utf8, i, cp);
        if (n == 0) {   // not UTF-8: it would print as "?"
            cp = 0xFFFD;
            n = 1;
        }
        i += n;
        const bool controllo = cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
        // The code page has a byte for the soft hyphen, which prints as a
        // hyphen: it shows nothing, like the others, and does not print.
        const bool stampa = aCapoOTab(cp) || (!controllo && !Ignorabile(cp) && cp1252::fromUnicode(cp) >= 0);
        if (!stampa) {
            // A combining mark is shown on the letter it sits on.
            std::string r;
            if (prima != 0 && QChar::category(cp) == QChar::Mark_NonSpacing && !Invisibile(prima))
                cp1252::appendUtf8(r, prima);
            cp1252::appendUtf8(r, cp);
            return r;
        }
        prima = cp;
    }
    return {};
}

namespace {

// The last code point of the text: the one that does not print.
bool ultimo(std::string_view carattere, char32_t &cp)
{
    std::size_t i = carattere.size();
    while (i > 0 && (static_cast<unsigned char>(carattere[i - 1]) & 0xC0) == 0x80)
        --i;
    return i > 0 && cp1252::decodeUtf8(carattere, i - 1, cp) != 0;
}

} // namespace

std::string Codice(std::string_view carattere)
{
    char32_t cp = 0;
    if (!ultimo(carattere, cp))
        cp = 0xFFFD;
    char codice[16];
    std::snprintf(codice, sizeof codice, "U+%04X", static_cast<unsigned>(cp));
    return codice;
}

std::string NomeCarattere(std::string_view carattere)
{
    char32_t cp = 0;
    if (ultimo(carattere, cp) && Invisibile(cp))
        return Codice(carattere) + " (invisibile)";
    return "«" + std::string(carattere) + "»";
}

std::string MessaggioCarattere(std::string_view carattere)
{
    return "Il carattere " + NomeCarattere(carattere) + " non si può stampare nei documenti";
}

} // namespace vel::testo

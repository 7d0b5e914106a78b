#include "platform/testo_normale.h"

#include "platform/cp1252.h"

#include <QChar>
#include <QList>
#include <QString>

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
        return cp >= 0xA0 && cp < 0x300 && cp != 0xAD;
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
        } else if (c == QChar(0x00AD)) {
            continue;
        } else if (c.category() == QChar::Other_Control) {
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

std::string NonStampabile(std::string_view utf8)
{
    bool ascii = true;
    for (unsigned char c : utf8)
        if (c >= 0x80 || c < 0x20 || c == 0x7F) {
            ascii = false;
            break;
        }
    if (ascii)
        return {};
    // Every character a letter, sign or blank of the code page: the common case.
    if (ogniCarattere(utf8, [](char32_t cp) { return cp >= 0x20 && (cp < 0x7F || cp >= 0xA0) && cp1252::fromUnicode(cp) >= 0; }))
        return {};
    const QString s = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    const auto cps = s.toUcs4();
    for (qsizetype i = 0; i < cps.size(); ++i) {
        const char32_t cp = cps[i];
        const bool controllo = cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
        const bool stampa = !controllo && cp1252::fromUnicode(cp) >= 0;
        if (stampa)
            continue;
        // A combining mark is shown on the letter it sits on.
        QString r;
        if (i > 0 && QChar::category(cp) == QChar::Mark_NonSpacing)
            r += QString::fromUcs4(reinterpret_cast<const char32_t *>(&cps[i - 1]), 1);
        r += QString::fromUcs4(reinterpret_cast<const char32_t *>(&cps[i]), 1);
        return r.toStdString();
    }
    return {};
}

std::string MessaggioCarattere(std::string_view carattere)
{
    return "Il carattere «" + std::string(carattere) + "» non si può stampare nei documenti";
}

} // namespace vel::testo

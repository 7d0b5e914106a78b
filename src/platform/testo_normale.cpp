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

// A line break: CR, LF, next line, the line and paragraph separators.
bool aCapo(QChar c)
{
    return c == u'\r' || c == u'\n' || c == QChar(0x0085) || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

std::string normalizza(std::string_view utf8, bool righe)
{
    if (asciiPulito(utf8, righe))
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
            r += QString::fromUcs4(&cps[i - 1], 1);
        r += QString::fromUcs4(&cps[i], 1);
        return r.toStdString();
    }
    return {};
}

std::string MessaggioCarattere(std::string_view carattere)
{
    return "Il carattere «" + std::string(carattere) + "» non si può stampare nei documenti";
}

} // namespace vel::testo

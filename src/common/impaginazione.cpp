// Texts laid out in their rooms: lines broken at blanks, sizes brought down
// to the floor, widths from the writer's font tables.
#include "common/impaginazione.h"

#include "pdf/core/fontmetrics.h"
#include "platform/cp1252.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

namespace vel::stampa {

namespace {

constexpr float kTolleranza = 1e-4f;

// The text with its line breaks as blanks: how it prints where its room has
// one line, or where its lines as broken do not fit.
std::string Piatto(std::string_view testo)
{
    std::string s(testo);
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

// The text's lines at the width `larghezza`, broken at blanks; a word wider
// than a whole line is broken where the line is full. `misura` gives a
// piece's width. False when more than `massimo` lines are needed (0: any
// number).
template <class Misura>
bool PerParole(std::string_view testo, float larghezza, Misura misura, size_t massimo,
               std::vector<std::string> &righe)
{
    righe.clear();
    std::string riga;
    auto chiudi = [&] {
        righe.push_back(riga);
        riga.clear();
        return massimo == 0 || righe.size() <= massimo;
    };
    size_t p = testo.find_first_not_of(' ');
    while (p != std::string_view::npos) {
        size_t fine = testo.find(' ', p);
        if (fine == std::string_view::npos)
            fine = testo.size();
        std::string_view parola = testo.substr(p, fine - p);
        p = testo.find_first_not_of(' ', fine);
        if (!riga.empty()) {
            const std::string unita = riga + " " + std::string(parola);
            if (misura(unita) <= larghezza + kTolleranza) {
                riga = unita;
                continue;
            }
            if (!chiudi())
                return false;
        }
        // The word begins a line: as much of it as the line holds.
        while (misura(parola) > larghezza + kTolleranza) {
            size_t n = 1;
            while (n < parola.size() && misura(parola.substr(0, n + 1)) <= larghezza + kTolleranza)
                ++n;
            riga = std::string(parola.substr(0, n));
            if (!chiudi())
                return false;
            parola.remove_prefix(n);
        }
        riga = std::string(parola);
    }
    if (!riga.empty() && !chiudi())
        return false;
    return true;
}

// The text's lines filled character by character: a line ends where the
// next character no longer fits, whatever it is, and no line begins or
// ends with a blank.
template <class Misura>
bool PerCaratteri(std::string_view testo, float larghezza, Misura misura, size_t massimo,
                  std::vector<std::string> &righe)
{
    righe.clear();
    size_t p = testo.find_first_not_of(' ');
    while (p != std::string_view::npos) {
        size_t n = 1;
        while (p + n < testo.size() && misura(testo.substr(p, n + 1)) <= larghezza + kTolleranza)
            ++n;
        std::string riga(testo.substr(p, n));
        while (!riga.empty() && riga.back() == ' ')
            riga.pop_back();
        righe.push_back(riga);
        if (massimo != 0 && righe.size() > massimo)
            return false;
        p = testo.find_first_not_of(' ', p + n);
    }
    return true;
}

// The lines of a text whose line breaks hold: each of its paragraphs laid
// out by `disponi` (PerParole or PerCaratteri, on as many lines as it
// takes), an empty one as an empty line. False when more than `massimo`
// lines are needed.
template <class Disponi>
bool PerParagrafi(std::string_view testo, size_t massimo, std::vector<std::string> &righe, Disponi disponi)
{
    righe.clear();
    std::vector<std::string> parte;
    for (size_t da = 0;;) {
        const size_t a = std::min(testo.find('\n', da), testo.size());
        disponi(testo.substr(da, a - da), parte);
        if (parte.empty())
            righe.emplace_back();
        for (std::string &r : parte)
            righe.push_back(std::move(r));
        if (massimo != 0 && righe.size() > massimo)
            return false;
        if (a == testo.size())
            return true;
        da = a + 1;
    }
}

const std::array<int16_t, 256> &Tabella(Famiglia famiglia, int stile)
{
    namespace m = vel::pdf::fontmetrics;
    const bool grassetto = stile & 1;
    const bool corsivo = stile & 2;
    if (famiglia == Famiglia::Times)
        return grassetto ? (corsivo ? m::TimesBoldItalic : m::TimesBold) : (corsivo ? m::TimesItalic : m::TimesRegular);
    return grassetto ? (corsivo ? m::ArialBoldItalic : m::ArialBold) : (corsivo ? m::ArialItalic : m::ArialRegular);
}


// Centimetres of a sum of widths (thousandths of the size) at `punti`
// points, as the writer sums them.
inline float Centimetri(int64_t somma, float punti)
{
    return float(somma) * punti / 1000.0f / (72.0f / 2.54f);
}

// The layout of the judgement and of the catalogue's texts, on the writer's
// own widths: the same lines, size and verdict as Impagina with a measure
// of Larghezza, found without measuring a piece twice. A piece's width is a
// difference of two sums of the table's integers, so that every comparison
// with the room is one of integers: at the size p a piece fits when its sum
// is at most Massimo(p), the largest sum whose centimetres at p, computed as
// Impagina computes them, stay within the room.
//
// A text with line breaks (as ComeStampa leaves it) is laid out as Impagina
// lays it out: at a size whose room has more than one line, first with its
// breaks holding, then with them as blanks. The sums are those of the text
// with its breaks as blanks: a piece laid out between two breaks never
// holds one.
class Veloce {
public:
    Veloce(std::string_view testo, const Carattere &c, float x, float y, const Spazio &spazio)
        : originale_(testo), aCapo_(testo.find('\n') != std::string_view::npos),
          piatto_(aCapo_ ? Piatto(testo) : std::string()), testo_(aCapo_ ? std::string_view(piatto_) : testo),
          tab_(Tabella(c.famiglia, c.stile)), punti_(c.punti), x_(x), y_(y), spazio_(spazio),
          larghezza_(spazio.limite - x), somme_(buffer())
    {
        int64_t parola = 0;
        for (const char ch : testo_) {
            const int16_t w = tab_[static_cast<unsigned char>(ch)];
            totale_ += w;
            if (ch != ' ') {
                pieni_ += w;
                parola += w;
                parolaMax_ = std::max(parolaMax_, parola);
            } else {
                parola = 0;
            }
            largoMax_ = std::max<int64_t>(largoMax_, w);
        }
    }

    // Impagina's answer; `soloEsito`: only whether it holds its room (no
    // lines are made).
    Impaginato impagina(bool soloEsito)
    {
        Impaginato r;
        r.punti = punti_;
        // The room at the text's own size, as Impagina measures it.
        if (!aCapoA(punti_) && Centimetri(totale_, punti_) <= larghezza_ + kTolleranza) {
            if (!soloEsito)
                r.righe.emplace_back(testo_);
            return r;
        }
        if (soloEsito) {
            // Whether some size holds it: the floor does whenever a larger
            // size does. A smaller size widens every line (its widest sum
            // only grows) and gives the room as many lines or more, and a
            // line filled as far as it goes from a later start, or with a
            // wider measure, ends no earlier: so the floor needs no more
            // lines than a larger size does, and has no fewer. The same
            // holds of every paragraph of a text whose breaks hold.
            const float p = std::min(punti_, kCorpoMinimo);
            const int64_t massimo = Massimo(p);
            const size_t righe = righeA(p);
            if (!possibile(massimo, righe)) {
                r.oltre = true;
                return r;
            }
            if (certo(massimo, righe))
                return r;
            somma();
            const bool aCapo = aCapoA(p);
            r.oltre = !(aCapo && perParole(massimo, righe, nullptr, true)) &&
                      !perParole(massimo, righe, nullptr, false) &&
                      !(aCapo && perCaratteri(massimo, righe, nullptr, true)) &&
                      !perCaratteri(massimo, righe, nullptr, false);
            return r;
        }
        // The sizes tried, their widest lines and their numbers of lines.
        thread_local std::vector<float> corpi;
        thread_local std::vector<int64_t> massimi;
        thread_local std::vector<size_t> righe;
        thread_local std::vector<char> prova;
        corpi.clear();
        for (float p = punti_; p > kCorpoMinimo + kTolleranza; p -= 0.5f)
            corpi.push_back(p);
        corpi.push_back(std::min(punti_, kCorpoMinimo));
        std::vector<std::string> linee;
        std::vector<std::string> *uscita = &linee;
        auto esito = [&](float p, bool oltre) {
            r.righe = std::move(linee);
            r.punti = p;
            r.interlinea = interlinea(p);
            r.oltre = oltre;
            return r;
        };
        // A size at which the letters alone fill more than its lines is
        // not tried.
        massimi.resize(corpi.size());
        righe.resize(corpi.size());
        prova.resize(corpi.size());
        bool qualcuna = false;
        for (size_t i = 0; i < corpi.size(); ++i) {
            massimi[i] = Massimo(corpi[i]);
            righe[i] = righeA(corpi[i]);
            prova[i] = possibile(massimi[i], righe[i]);
            qualcuna = qualcuna || prova[i];
        }
        somma();
        if (qualcuna) {
            for (size_t i = 0; i < corpi.size(); ++i)
                if (prova[i] && ((aCapoA(corpi[i]) && perParole(massimi[i], righe[i], uscita, true)) ||
                                 perParole(massimi[i], righe[i], uscita, false)))
                    return esito(corpi[i], false);
            for (size_t i = 0; i < corpi.size(); ++i)
                if (prova[i] && ((aCapoA(corpi[i]) && perCaratteri(massimi[i], righe[i], uscita, true)) ||
                                 perCaratteri(massimi[i], righe[i], uscita, false)))
                    return esito(corpi[i], false);
        }
        const float p = corpi.back();
        perParole(massimi.back(), 0, uscita, false);
        return esito(p, true);
    }

private:
    // The sums of the widths of the text's first 0, 1, 2... bytes: made
    // only for a text that needs laying out, in a buffer kept for the next.
    static std::vector<int64_t> &buffer()
    {
        thread_local std::vector<int64_t> b;
        return b;
    }
    void somma()
    {
        somme_.resize(testo_.size() + 1);
        somme_[0] = 0;
        for (size_t i = 0; i < testo_.size(); ++i)
            somme_[i + 1] = somme_[i] + tab_[static_cast<unsigned char>(testo_[i])];
    }
    int64_t largo(size_t da, size_t a) const { return somme_[a] - somme_[da]; }

    // The largest sum of widths that fits the room at the size p: the
    // centimetres grow with the sum, so the sums that fit are those up to
    // one.
    int64_t Massimo(float p) const
    {
        auto entra = [&](int64_t s) { return Centimetri(s, punti_) * p / punti_ <= larghezza_ + kTolleranza; };
        if (!entra(0))
            return -1;
        // Near it by the centimetres' own formula, then exactly, by the
        // comparison Impagina makes.
        const double stima = (double(larghezza_) + kTolleranza) * punti_ / p * (72.0 / 2.54) * 1000.0 / punti_;
        int64_t s = std::max<int64_t>(0, static_cast<int64_t>(std::floor(stima)));
        while (s > 0 && !entra(s))
            --s;
        while (entra(s + 1))
            ++s;
        return s;
    }

    float interlinea(float p) const
    {
        if (spazio_.fondo > 0 || spazio_.interlinea <= 0)
            return kInterlineaRelativa * p * kCmPerPunto;
        return std::max(spazio_.interlinea * p / punti_, p * kCmPerPunto);
    }

    size_t righeA(float p) const
    {
        const float fascia = spazio_.fondo > 0 ? spazio_.fondo - y_ - kDiscesa * p * kCmPerPunto
                                               : static_cast<float>(std::max(1, spazio_.righe) - 1) * spazio_.interlinea;
        if (fascia <= 0)
            return 1;
        return 1 + static_cast<size_t>(std::floor(fascia / interlinea(p) + kTolleranza));
    }

    // True when the text's line breaks may hold at the size p: it has some,
    // and its room has more than one line there.
    bool aCapoA(float p) const { return aCapo_ && righeA(p) >= 2; }

    // False when no layout can hold the text on that many lines: each line
    // holds at most `massimo`, and the lines hold every letter that is not
    // a blank (unless a single letter is wider than a line, which a line
    // then takes alone).
    bool possibile(int64_t massimo, size_t righe) const
    {
        if (largoMax_ > massimo)
            return true;
        return pieni_ <= massimo * static_cast<int64_t>(righe);
    }

    // True when wrapping at blanks surely holds the text on that many lines:
    // no word is wider than a line, and a line closes only when the next
    // word does not fit, so every closed line holds more than `massimo`
    // less the widest word and a blank, and the line's last blank is not
    // printed; a text needing more lines would be wider than `righe` times
    // `massimo` less the widest word.
    bool certo(int64_t massimo, size_t righe) const
    {
        return parolaMax_ <= massimo && totale_ <= static_cast<int64_t>(righe) * (massimo - parolaMax_);
    }

    // The lines of the paragraphs between the text's line breaks, each laid
    // out by `disponi(da, a, righe)`, an empty one as an empty line: as
    // PerParagrafi.
    template <class Disponi>
    bool perParagrafi(size_t righeMax, std::vector<std::string> *uscita, Disponi disponi) const
    {
        size_t righe = 0;
        for (size_t da = 0;;) {
            const size_t a = std::min(originale_.find('\n', da), originale_.size());
            const size_t prima = righe;
            if (!disponi(da, a, righe))
                return false;
            if (righe == prima) {
                ++righe;
                if (uscita)
                    uscita->emplace_back();
                if (righeMax != 0 && righe > righeMax)
                    return false;
            }
            if (a == originale_.size())
                return true;
            da = a + 1;
        }
    }

    // PerParole, on sums; `aCapo`: with the text's line breaks holding.
    bool perParole(int64_t massimo, size_t righeMax, std::vector<std::string> *uscita, bool aCapo) const
    {
        if (uscita)
            uscita->clear();
        if (aCapo)
            return perParagrafi(righeMax, uscita, [&](size_t da, size_t a, size_t &righe) {
                return paroleIn(da, a, massimo, righeMax, uscita, righe);
            });
        size_t righe = 0;
        return paroleIn(0, testo_.size(), massimo, righeMax, uscita, righe);
    }

    // The words of the bytes [da, a) onto lines, counted on from `righe`.
    bool paroleIn(size_t da, size_t a, int64_t massimo, size_t righeMax, std::vector<std::string> *uscita,
                  size_t &righe) const
    {
        const std::string_view t = testo_.substr(0, a);
        const int64_t blank = tab_[static_cast<unsigned char>(' ')];
        std::string riga;
        bool vuota = true;
        int64_t somma = 0;
        auto chiudi = [&] {
            ++righe;
            if (uscita)
                uscita->push_back(std::move(riga));
            riga.clear();
            vuota = true;
            somma = 0;
            return righeMax == 0 || righe <= righeMax;
        };
        size_t p = t.find_first_not_of(' ', da);
        while (p != std::string_view::npos) {
            size_t fine = t.find(' ', p);
            if (fine == std::string_view::npos)
                fine = t.size();
            size_t inizio = p;
            p = t.find_first_not_of(' ', fine);
            if (!vuota) {
                const int64_t unita = somma + blank + largo(inizio, fine);
                if (unita <= massimo) {
                    somma = unita;
                    if (uscita) {
                        riga += ' ';
                        riga.append(t.substr(inizio, fine - inizio));
                    }
                    continue;
                }
                if (!chiudi())
                    return false;
            }
            // The word begins a line: as much of it as the line holds.
            while (largo(inizio, fine) > massimo) {
                size_t n = 1;
                while (n < fine - inizio && largo(inizio, inizio + n + 1) <= massimo)
                    ++n;
                if (uscita)
                    riga.assign(t.substr(inizio, n));
                vuota = false;
                if (!chiudi())
                    return false;
                inizio += n;
            }
            if (uscita)
                riga.assign(t.substr(inizio, fine - inizio));
            vuota = inizio == fine;
            somma = largo(inizio, fine);
        }
        if (!vuota && !chiudi())
            return false;
        return true;
    }

    // PerCaratteri, on sums; `aCapo`: with the text's line breaks holding.
    bool perCaratteri(int64_t massimo, size_t righeMax, std::vector<std::string> *uscita, bool aCapo) const
    {
        if (uscita)
            uscita->clear();
        if (aCapo)
            return perParagrafi(righeMax, uscita, [&](size_t da, size_t a, size_t &righe) {
                return caratteriIn(da, a, massimo, righeMax, uscita, righe);
            });
        size_t righe = 0;
        return caratteriIn(0, testo_.size(), massimo, righeMax, uscita, righe);
    }

    bool caratteriIn(size_t da, size_t a, int64_t massimo, size_t righeMax, std::vector<std::string> *uscita,
                     size_t &righe) const
    {
        const std::string_view t = testo_.substr(0, a);
        size_t p = t.find_first_not_of(' ', da);
        while (p != std::string_view::npos) {
            size_t n = 1;
            while (p + n < t.size() && largo(p, p + n + 1) <= massimo)
                ++n;
            if (uscita) {
                std::string riga(t.substr(p, n));
                while (!riga.empty() && riga.back() == ' ')
                    riga.pop_back();
                uscita->push_back(std::move(riga));
            }
            ++righe;
            if (righeMax != 0 && righe > righeMax)
                return false;
            p = t.find_first_not_of(' ', p + n);
        }
        return true;
    }

    std::string_view originale_;   // with its line breaks
    bool aCapo_;
    std::string piatto_;
    std::string_view testo_;       // the breaks as blanks
    const std::array<int16_t, 256> &tab_;
    float punti_;
    float x_, y_;
    Spazio spazio_;
    float larghezza_;
    std::vector<int64_t> &somme_;
    int64_t totale_ = 0;
    int64_t pieni_ = 0;
    int64_t largoMax_ = 0;
    int64_t parolaMax_ = 0;  // the widest run of letters between blanks
};

} // namespace

float Capienza(const Carattere &carattere, float x, float y, const Spazio &spazio)
{
    // As the layout counts the lines of its room at the floor.
    const float p = std::min(carattere.punti, kCorpoMinimo);
    const float interlinea = (spazio.fondo > 0 || spazio.interlinea <= 0)
                                 ? kInterlineaRelativa * p * kCmPerPunto
                                 : std::max(spazio.interlinea * p / carattere.punti, p * kCmPerPunto);
    const float fascia = spazio.fondo > 0 ? spazio.fondo - y - kDiscesa * p * kCmPerPunto
                                          : static_cast<float>(std::max(1, spazio.righe) - 1) * spazio.interlinea;
    const size_t righe = fascia <= 0 ? 1 : 1 + static_cast<size_t>(std::floor(fascia / interlinea + kTolleranza));
    return static_cast<float>(righe) * std::max(0.0f, spazio.limite - x);
}

namespace {

Impaginato ImpaginaVeloce(std::string_view byte, const Carattere &carattere, float x, float y, const Spazio &spazio,
                          bool soloEsito)
{
    std::string copia;
    byte = ComeStampa(byte, copia);
    // A room that holds nothing, or no size: the plain layout, which knows
    // what to do with them.
    if (carattere.punti <= 0 || spazio.limite - x + kTolleranza < 0) {
        return Impagina(byte, x, y, carattere.punti, spazio, [&carattere](std::string_view pezzo) {
            return Larghezza(carattere.famiglia, carattere.stile, carattere.punti, pezzo);
        });
    }
    return Veloce(byte, carattere, x, y, spazio).impagina(soloEsito);
}

} // namespace

std::string_view ComeStampa(std::string_view testo, std::string &copia)
{
    // (Two searches for one byte each: far quicker than one for either.)
    if (testo.find('\t') != std::string_view::npos || testo.find('\r') != std::string_view::npos) {
        copia.clear();
        copia.reserve(testo.size());
        for (size_t i = 0; i < testo.size(); ++i) {
            const char c = testo[i];
            if (c == '\t') {
                copia += ' ';
            } else if (c == '\r') {
                copia += '\n';
                if (i + 1 < testo.size() && testo[i + 1] == '\n')
                    ++i;
            } else {
                copia += c;
            }
        }
        testo = copia;
    }
    while (!testo.empty() && (testo.back() == ' ' || testo.back() == '\n'))
        testo.remove_suffix(1);
    const size_t parola = testo.find_first_not_of(" \n");
    if (parola != std::string_view::npos && testo.substr(0, parola).find('\n') != std::string_view::npos)
        testo.remove_prefix(parola);
    return testo;
}

std::string SuUnaRiga(std::string_view testo)
{
    std::string copia;
    return Piatto(ComeStampa(testo, copia));
}

namespace {

// The bytes of a control character at i of a UTF-8 text, other than a
// tab, CR or line break (C0, DEL, and C1 as C2 80..9F); 0 when none.
std::size_t controllo(std::string_view t, std::size_t i)
{
    const auto c = static_cast<unsigned char>(t[i]);
    if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F)
        return 1;
    if (c == 0xC2 && i + 1 < t.size() && static_cast<unsigned char>(t[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(t[i + 1]) < 0xA0)
        return 2;
    return 0;
}

// The bytes of a line or paragraph separator at i of a UTF-8 text (U+2028
// as E2 80 A8, U+2029 as E2 80 A9); 0 when none.
std::size_t separatore(std::string_view t, std::size_t i)
{
    return t.size() - i >= 3 && t[i] == '\xE2' && t[i + 1] == '\x80' && (t[i + 2] == '\xA8' || t[i + 2] == '\xA9')
               ? 3
               : 0;
}

} // namespace

std::string_view SeparatoriACapo(std::string_view utf8, std::string &copia)
{
    // Only a lead byte E2 may begin one: most texts have none.
    std::size_t primo = utf8.find('\xE2');
    while (primo != std::string_view::npos && separatore(utf8, primo) == 0)
        primo = utf8.find('\xE2', primo + 1);
    if (primo == std::string_view::npos)
        return utf8;
    copia.assign(utf8.substr(0, primo));
    for (std::size_t i = primo; i < utf8.size();) {
        if (const std::size_t n = separatore(utf8, i)) {
            copia += '\n';
            i += n;
        } else {
            copia += utf8[i++];
        }
    }
    return copia;
}

std::string_view Letto(std::string_view utf8, std::string &copia, bool unaRiga)
{
    // Most texts hold no control character nor separator: found in one
    // quick pass.
    std::size_t primo = 0;
    for (; primo < utf8.size(); ++primo) {
        const auto c = static_cast<unsigned char>(utf8[primo]);
        if ((c < 0x20 || c == 0x7F || c == 0xC2 || c == 0xE2) &&
            (controllo(utf8, primo) != 0 || separatore(utf8, primo) != 0))
            break;
    }
    if (primo == utf8.size())
        return unaRiga ? std::string_view(copia = SuUnaRiga(utf8)) : ComeStampa(utf8, copia);
    // A blank for each control character, a line break for each separator.
    std::string pulito(utf8.substr(0, primo));
    pulito.reserve(utf8.size());
    for (std::size_t i = primo; i < utf8.size();) {
        if (const std::size_t n = controllo(utf8, i)) {
            pulito += ' ';
            i += n;
        } else if (const std::size_t m = separatore(utf8, i)) {
            pulito += '\n';
            i += m;
        } else {
            pulito += utf8[i++];
        }
    }
    if (unaRiga)
        return copia = SuUnaRiga(pulito);
    std::string altra;
    copia = std::string(ComeStampa(pulito, altra));
    return copia;
}

float Larghezza(Famiglia famiglia, int stile, float punti, std::string_view byteTesto)
{
    const auto &t = Tabella(famiglia, stile);
    int64_t somma = 0;
    for (const char c : byteTesto)
        somma += t[static_cast<unsigned char>(c)];
    // As the writer sums it: thousandths of the size, points to centimetres.
    return Centimetri(somma, punti);
}

Impaginato Impagina(std::string_view testo, float x, float y, float punti, const Spazio &spazio, const Misura &misura)
{
    // Blanks and line breaks at the end print nothing and take no room.
    std::string copia;
    testo = ComeStampa(testo, copia);
    // Its line breaks hold where the room has more than one line and the
    // text so broken fits; elsewhere they print as blanks.
    const bool aCapo = testo.find('\n') != std::string_view::npos;
    const std::string piatto = aCapo ? Piatto(testo) : std::string();
    const std::string_view unaRiga = aCapo ? std::string_view(piatto) : testo;

    Impaginato r;
    r.punti = punti;
    const float larghezza = spazio.limite - x;
    // The distance of the lines and how many the room holds at the size p.
    auto interlinea = [&](float p) {
        if (spazio.fondo > 0 || spazio.interlinea <= 0)
            return kInterlineaRelativa * p * kCmPerPunto;
        return std::max(spazio.interlinea * p / punti, p * kCmPerPunto);
    };
    auto righeA = [&](float p) -> size_t {
        // The room below the first base line: down to the floor of the room
        // less the letters' descent, or the lines asked for.
        const float fascia = spazio.fondo > 0 ? spazio.fondo - y - kDiscesa * p * kCmPerPunto
                                              : static_cast<float>(std::max(1, spazio.righe) - 1) * spazio.interlinea;
        if (fascia <= 0)
            return 1;
        return 1 + static_cast<size_t>(std::floor(fascia / interlinea(p) + kTolleranza));
    };
    if (punti <= 0 || ((!aCapo || righeA(punti) < 2) && misura(unaRiga) <= larghezza + kTolleranza)) {
        r.righe.emplace_back(unaRiga);
        return r;
    }
    // The width of a piece at the size p, from its width at the text's size.
    auto misuraA = [&misura, punti](float p) {
        return [&misura, p, punti](std::string_view pezzo) { return misura(pezzo) * p / punti; };
    };
    // The sizes tried: the text's own, then half a point smaller each time,
    // down to the floor.
    std::vector<float> corpi;
    for (float p = punti; p > kCorpoMinimo + kTolleranza; p -= 0.5f)
        corpi.push_back(p);
    corpi.push_back(std::min(punti, kCorpoMinimo));
    auto esito = [&](float p, std::vector<std::string> &&linee, bool oltre) {
        r.righe = std::move(linee);
        r.punti = p;
        r.interlinea = interlinea(p);
        r.oltre = oltre;
        return r;
    };
    std::vector<std::string> linee;
    // The largest size whose room holds the text laid out by `disponi`
    // (PerParole or PerCaratteri): with its line breaks holding where the
    // room has more than one line, else with them as blanks.
    const auto primoCorpo = [&](auto disponi) -> std::optional<float> {
        for (const float p : corpi) {
            const auto m = misuraA(p);
            if (aCapo && righeA(p) >= 2 &&
                PerParagrafi(testo, righeA(p), linee, [&](std::string_view par, std::vector<std::string> &out) {
                    return disponi(par, larghezza, m, 0, out);
                }))
                return p;
            if (disponi(unaRiga, larghezza, m, righeA(p), linee))
                return p;
        }
        return std::nullopt;
    };
    // Broken at the blanks, on the lines of the room; then character by
    // character, which holds a long word the blanks could not.
    if (const auto p = primoCorpo([](auto &&...a) { return PerParole(a...); }))
        return esito(*p, std::move(linee), false);
    if (const auto p = primoCorpo([](auto &&...a) { return PerCaratteri(a...); }))
        return esito(*p, std::move(linee), false);
    // Too long for its room: at the floor, on the lines it would need.
    const float p = corpi.back();
    PerParole(unaRiga, larghezza, misuraA(p), 0, linee);
    return esito(p, std::move(linee), true);
}

Impaginato Impagina(const std::string &testo, const Carattere &carattere, float x, float y, const Spazio &spazio)
{
    std::string copia;
    const std::string byte = cp1252::fromUtf8(SeparatoriACapo(testo, copia));
    return ImpaginaVeloce(byte, carattere, x, y, spazio, false);
}

int64_t SommaLarghezze(const Carattere &carattere, std::string_view byteTesto)
{
    const auto &tab = Tabella(carattere.famiglia, carattere.stile);
    int64_t somma = 0;
    // A tab, CR or line break takes a blank's room on one line.
    for (const char ch : byteTesto)
        somma += tab[static_cast<unsigned char>(ch == '\t' || ch == '\r' || ch == '\n' ? ' ' : ch)];
    return somma;
}

bool EntraInUnaRiga(int64_t somma, const Carattere &carattere, float x, const Spazio &spazio)
{
    // The rooms the layout leaves to its plain form are not judged here.
    if (carattere.punti <= 0 || spazio.limite - x + kTolleranza < 0)
        return false;
    return Centimetri(somma, carattere.punti) <= spazio.limite - x + kTolleranza;
}

bool Entra(std::string_view byteTesto, const Carattere &carattere, float x, float y, const Spazio &spazio)
{
    return !ImpaginaVeloce(byteTesto, carattere, x, y, spazio, true).oltre;
}

} // namespace vel::stampa

#pragma once
// The layout of a printed list, once for every output: the columns' widths,
// the wrapping of the cells, the rows on each page, the page header and the
// footer (see printing/impaginatore_elenco.h for what a page holds).
//
// The engine works in the units of the output it is given and asks it only
// to measure and to draw: the painter of a printer or the preview
// (impaginatore_elenco.cpp) and our PDF writer (elenco_pdf.cpp). Each output
// measures a text with the same font it draws it in, so a text that fits
// its column when laid out fits it on paper.
//
// An output S provides:
//   S::Testo                  a text as the output draws it
//   Testo testo(utf8)         a text of the list turned into one
//   unique_ptr<S::Stile> stile(points, bold, italic, line spacing)
//   double larghezza(), altezza()   the printable area
//   double daPunti(points)    the output's units in a number of points
//   void inizia(), nuovaPagina(), fine()
//   void linea(x1, y1, x2, y2)      a thin rule
// and S::Stile, a font on the output:
//   double altezza, ascesa    line height (spacing included) and ascent
//   double larghezza(t), larghezza(t, linea)
//   void righe(t, room, lines)      wraps the text (see spezza below)
//   void accoda(x, top, t, linea)   queues a line of the text
//   void scarica()                  draws what was queued on the page
#include "common/impaginazione.h"
#include "printing/impaginatore_elenco.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vel::elenco::motore {

// One line of a wrapped text: where it starts and how many characters.
struct Linea {
    int inizio, lunghezza;
};

// Breaks a text of n characters into lines no wider than `spazio`: at
// blanks, inside a word only when the word alone is wider, and at every
// line break (aCapo(i)), which begins a new line (an empty one after
// another break). The blank or line break at a break is dropped; every
// other character is kept. avanzo(i) is the width of character i,
// blank(i) tells a blank.
template <class Avanzo, class Blank, class ACapo>
void spezza(int n, double spazio, Avanzo avanzo, Blank blank, ACapo aCapo, std::vector<Linea> &linee)
{
    linee.clear();
    int da = 0;
    const double margine = spazio + 0.01;
    while (da < n) {
        double w = 0;
        int i = da, ultimo = -1;
        bool forzata = false;
        for (; i < n; ++i) {
            if (aCapo(i)) {
                forzata = true;
                break;
            }
            const double a = avanzo(i);
            if (w + a > margine && i > da)
                break;
            if (blank(i))
                ultimo = i;
            w += a;
        }
        if (forzata) {
            linee.push_back({da, i - da});
            da = i + 1;
            continue;
        }
        if (i == n) {
            linee.push_back({da, n - da});
            break;
        }
        if (blank(i)) {
            linee.push_back({da, i - da});
            da = i + 1;
        } else if (ultimo > da) {
            linee.push_back({da, ultimo - da});
            da = ultimo + 1;
        } else {
            linee.push_back({da, i - da});
            da = i;
        }
    }
    if (linee.empty())
        linee.push_back({0, 0});
}

template <class S> class Impaginatore {
public:
    using Testo = typename S::Testo;
    using Stile = typename S::Stile;

    Impaginatore(const Elenco &e, S &s, const std::string &data)
        : e_(e), s_(s), data_(data), titolo_(s.stile(12, true, false, 1.0)), colonne_(s.stile(8, true, false, 1.3)),
          piede_(s.stile(8, false, false, 1.0))
    {
        larghezza_ = s.larghezza();
        altezza_ = s.altezza();
        margine_ = s.daPunti(2);   // 2 points inside each column
        testi();
        w_ = larghezze();
        double x = 0;
        for (double w : w_) {
            x_.push_back(x);
            x += w;
        }
        testoTitolo_ = unaRiga(e_.titolo);
        titolo_->righe(testoTitolo_, larghezza_, titoloLinee_);
        int lineeTitoli = 1;
        std::vector<Linea> l;
        for (std::size_t c = 0; c < e_.colonne.size(); ++c) {
            colonne_->righe(titoliColonne_[c], spazio(c), l);
            lineeTitoli = std::max(lineeTitoli, static_cast<int>(l.size()));
        }
        lineeTitoli_ = e_.colonne.empty() ? 0 : lineeTitoli;
        testata_ = titolo_->altezza * (static_cast<double>(titoloLinee_.size()) + 0.5) +
                   colonne_->altezza * lineeTitoli_;
        fondo_ = piede_->altezza * 1.5;
    }

    // Lays the list out and draws it; returns the number of pages.
    int esegui()
    {
        impagina();
        const int pagine = static_cast<int>(inizi_.size());
        s_.inizia();
        for (int n = 0; n < pagine; ++n) {
            if (n > 0)
                s_.nuovaPagina();
            const std::size_t da = inizi_[n];
            const std::size_t a = n + 1 < pagine ? inizi_[n + 1] : pezzi_.size();
            pagina(da, a, n + 1, pagine);
        }
        s_.fine();
        return pagine;
    }

    // Where each column lies, in points from the left edge of the
    // printable area.
    std::vector<Fascia> fasce() const
    {
        const double punti = 1.0 / s_.daPunti(1);
        std::vector<Fascia> f;
        for (std::size_t c = 0; c < x_.size(); ++c)
            f.push_back({x_[c] * punti, w_[c] * punti});
        return f;
    }

private:
    // A piece of a row on a page: the row and the run of its lines drawn
    // there (all of them unless the row is taller than a page).
    struct Pezzo {
        std::size_t riga;
        int prima, linee;
    };

    double spazio(std::size_t colonna) const { return w_[colonna] - 2 * margine_; }

    // A text of one line, as it prints, in the output's own.
    Testo unaRiga(const std::string &t) const
    {
        std::string copia;
        return s_.testo(std::string(stampa::Letto(t, copia, true)));
    }

    // Every text of the list turned once into the output's own.
    void testi()
    {
        for (const Colonna &c : e_.colonne)
            titoliColonne_.push_back(unaRiga(c.titolo));
        inizioRiga_.reserve(e_.righe.size() + 1);
        std::size_t n = 0;
        for (const Riga &r : e_.righe)
            n += r.celle.size();
        celle_.reserve(n);
        aCapo_.reserve(n);
        for (const Riga &r : e_.righe) {
            inizioRiga_.push_back(celle_.size());
            for (const std::string &c : r.celle) {
                // As it prints: tabs and controls as blanks, CR LF as line breaks.
                std::string copia;
                const std::string_view t = stampa::Letto(c, copia);
                celle_.push_back(t.empty() ? Testo() : s_.testo(std::string(t)));
                aCapo_.push_back(t.find('\n') != std::string_view::npos);
            }
        }
        inizioRiga_.push_back(celle_.size());
    }

    // True when the cell's text holds a line break.
    bool aCapoIn(std::size_t riga, std::size_t c) const { return aCapo_[inizioRiga_[riga] + c]; }

    // The width of a text on one line, or of its widest line where it holds
    // line breaks.
    double larghezzaNaturale(Stile &s, const Testo &t, bool aCapo)
    {
        if (!aCapo)
            return s.larghezza(t);
        s.righe(t, 1e30, linee_);
        double w = 0;
        for (const Linea &l : linee_)
            w = std::max(w, s.larghezza(t, l));
        return w;
    }

    std::size_t quanteCelle(std::size_t riga) const { return inizioRiga_[riga + 1] - inizioRiga_[riga]; }
    const Testo &cellaDi(std::size_t riga, std::size_t c) const { return celle_[inizioRiga_[riga] + c]; }

    // The width of each column. A column of codes, dates or amounts is as
    // wide as its longest text; the others share what is left in proportion
    // to their widths, clamped between their title's room and their longest
    // text's room; room left over is shared in proportion. When even the
    // whole columns do not fit, every column wraps.
    std::vector<double> larghezze()
    {
        const std::size_t n = e_.colonne.size();
        std::vector<double> titolo(n), massimo(n), w(n);
        if (n == 0)
            return w;
        for (std::size_t i = 0; i < n; ++i)
            titolo[i] = colonne_->larghezza(titoliColonne_[i]) + 2 * margine_;
        massimo = titolo;
        for (std::size_t r = 0; r < e_.righe.size(); ++r) {
            Stile &s = stile(e_.righe[r]);
            const std::size_t celle = std::min(quanteCelle(r), n);
            for (std::size_t i = 0; i < celle; ++i) {
                const Testo &t = cellaDi(r, i);
                if (t.size() == 0)
                    continue;
                const double l = larghezzaNaturale(s, t, aCapoIn(r, i)) + 2 * margine_;
                if (l > massimo[i])
                    massimo[i] = l;
            }
        }
        const auto somma = [](const std::vector<double> &v) {
            double t = 0;
            for (double x : v)
                t += x;
            return t;
        };
        std::vector<double> minimo(n), pesi(n);
        for (std::size_t i = 0; i < n; ++i) {
            const bool intera = e_.colonne[i].intera;
            minimo[i] = intera ? massimo[i] : std::min(titolo[i], massimo[i]);
            pesi[i] = intera ? 0 : std::max(e_.colonne[i].larghezza, 1);
        }
        if (somma(minimo) > larghezza_) {
            for (std::size_t i = 0; i < n; ++i) {
                minimo[i] = 0;
                pesi[i] = std::max(e_.colonne[i].larghezza, 1);
            }
        }
        double sommaPesi = somma(pesi);
        if (sommaPesi <= 0) {   // only whole columns: the room left goes to all
            for (std::size_t i = 0; i < n; ++i)
                pesi[i] = std::max(e_.colonne[i].larghezza, 1);
            sommaPesi = somma(pesi);
        }
        const double sommaMassimi = somma(massimo);
        if (sommaMassimi <= larghezza_) {
            for (std::size_t i = 0; i < n; ++i)
                w[i] = massimo[i] + (larghezza_ - sommaMassimi) * pesi[i] / sommaPesi;
            return w;
        }
        // The share per unit of width that fills the page, by bisection.
        const auto riempie = [&](double t) {
            double tot = 0;
            for (std::size_t i = 0; i < n; ++i)
                tot += std::clamp(t * pesi[i], minimo[i], massimo[i]);
            return tot >= larghezza_;
        };
        double basso = 0, alto = 1;
        while (!riempie(alto))
            alto *= 2;
        for (int k = 0; k < 60; ++k) {
            const double t = (basso + alto) / 2;
            (riempie(t) ? alto : basso) = t;
        }
        for (std::size_t i = 0; i < n; ++i)
            w[i] = std::clamp(basso * pesi[i], minimo[i], massimo[i]);
        return w;
    }

    Stile &stile(const Riga &r)
    {
        if (ultimo_ && ultimaChiave_ == std::make_pair(r.punti, r.corsivo))
            return *ultimo_;
        const auto chiave = std::make_pair(r.punti, r.corsivo);
        auto it = stili_.find(chiave);
        if (it == stili_.end())
            it = stili_.emplace(chiave, s_.stile(r.punti, false, r.corsivo, 1.2)).first;
        ultimaChiave_ = chiave;
        ultimo_ = it->second.get();
        return *ultimo_;
    }

    int linee(std::size_t riga)
    {
        Stile &s = stile(e_.righe[riga]);
        int massimo = 1;
        const std::size_t celle = std::min(quanteCelle(riga), w_.size());
        for (std::size_t c = 0; c < celle; ++c) {
            const Testo &t = cellaDi(riga, c);
            if (t.size() == 0)
                continue;
            // One line when it fits: the common case, measured once.
            if (!aCapoIn(riga, c) && s.larghezza(t) <= spazio(c) + 0.01)
                continue;
            s.righe(t, spazio(c), linee_);
            massimo = std::max(massimo, static_cast<int>(linee_.size()));
        }
        return massimo;
    }

    // The pieces of rows on every page, and the first piece of each page;
    // one page at least. A row goes whole onto the page where it starts
    // unless it is taller than a page.
    void impagina()
    {
        inizi_.assign(1, 0);
        const double spazio = altezza_ - testata_ - fondo_;
        double usato = 0;
        const auto nuovaPagina = [&] {
            inizi_.push_back(pezzi_.size());
            usato = 0;
        };
        for (std::size_t i = 0; i < e_.righe.size(); ++i) {
            const double h = stile(e_.righe[i]).altezza;
            const int tutte = linee(i);
            const int perPagina = std::max(1, static_cast<int>(std::floor(spazio / h)));
            int prima = 0;
            while (prima < tutte) {
                const int resto = tutte - prima;
                const int posto = static_cast<int>(std::floor((spazio - usato) / h + 1e-9));
                if (resto <= posto) {
                    pezzi_.push_back({i, prima, resto});
                    usato += resto * h;
                    break;
                }
                if (usato > 0 && (posto <= 0 || resto <= perPagina)) {
                    nuovaPagina();
                    continue;
                }
                const int qui = std::max(1, posto);
                pezzi_.push_back({i, prima, qui});
                prima += qui;
                nuovaPagina();
            }
        }
    }

    // Queues the lines [prima, prima + n) of a cell's text from y down.
    void cella(Stile &s, std::size_t colonna, double y, const Testo &t, bool aDestra, int prima, int n,
               bool aCapo = false)
    {
        if (t.size() == 0 || colonna >= w_.size())
            return;
        if (prima == 0 && n >= 1 && !aDestra && !aCapo && s.larghezza(t) <= spazio(colonna) + 0.01) {
            s.accoda(x_[colonna] + margine_, y, t, Linea{0, static_cast<int>(t.size())});
            return;
        }
        s.righe(t, spazio(colonna), linee_);
        const int fine = std::min(prima + n, static_cast<int>(linee_.size()));
        for (int k = prima; k < fine; ++k, y += s.altezza) {
            const Linea l = linee_[k];
            const double x =
                aDestra ? x_[colonna] + w_[colonna] - margine_ - s.larghezza(t, l) : x_[colonna] + margine_;
            s.accoda(x, y, t, l);
        }
    }

    void pagina(std::size_t da, std::size_t a, int numero, int pagine)
    {
        double y = 0;
        for (const Linea &l : titoloLinee_) {
            titolo_->accoda(0, y, testoTitolo_, l);
            y += titolo_->altezza;
        }
        titolo_->scarica();
        y += titolo_->altezza / 2;

        for (std::size_t c = 0; c < e_.colonne.size(); ++c)
            cella(*colonne_, c, y, titoliColonne_[c], e_.colonne[c].aDestra, 0, lineeTitoli_);
        colonne_->scarica();
        y += colonne_->altezza * lineeTitoli_;
        if (!e_.colonne.empty())
            s_.linea(0, y, larghezza_, y);

        for (std::size_t i = da; i < a; ++i) {
            const Pezzo &z = pezzi_[i];
            Stile &s = stile(e_.righe[z.riga]);
            const std::size_t celle = quanteCelle(z.riga);
            for (std::size_t c = 0; c < celle; ++c) {
                const Testo &t = cellaDi(z.riga, c);
                if (t.size() != 0)
                    cella(s, c, y, t, c < e_.colonne.size() && e_.colonne[c].aDestra, z.prima, z.linee,
                          aCapoIn(z.riga, c));
            }
            y += s.altezza * z.linee;
        }
        for (auto &[chiave, s] : stili_)
            s->scarica();

        const double yPiede = altezza_ - piede_->altezza;
        s_.linea(0, yPiede - piede_->altezza / 4, larghezza_, yPiede - piede_->altezza / 4);
        const Testo sinistra = unaRiga("Date: " + data_);
        piede_->accoda(0, yPiede, sinistra, Linea{0, static_cast<int>(sinistra.size())});
        const Testo destra = unaRiga("Pagina  " + std::to_string(numero) + " of " + std::to_string(pagine));
        const Linea tutta{0, static_cast<int>(destra.size())};
        piede_->accoda(larghezza_ - piede_->larghezza(destra), yPiede, destra, tutta);
        piede_->scarica();
    }

    const Elenco &e_;
    S &s_;
    std::string data_;
    std::unique_ptr<Stile> titolo_, colonne_, piede_;
    std::map<std::pair<double, bool>, std::unique_ptr<Stile>> stili_;
    std::pair<double, bool> ultimaChiave_{};
    Stile *ultimo_ = nullptr;
    double larghezza_ = 0, altezza_ = 0, margine_ = 0;
    double testata_ = 0, fondo_ = 0;
    Testo testoTitolo_;
    std::vector<Linea> titoloLinee_;
    int lineeTitoli_ = 0;
    std::vector<Testo> titoliColonne_;
    std::vector<Testo> celle_;
    std::vector<char> aCapo_;
    std::vector<std::size_t> inizioRiga_;
    std::vector<double> x_, w_;
    std::vector<Linea> linee_;
    std::vector<Pezzo> pezzi_;
    std::vector<std::size_t> inizi_;
};

} // namespace vel::elenco::motore

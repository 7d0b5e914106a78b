// Pages of a printed list.
//
// Texts are measured and drawn glyph by glyph from one table per font
// (glyph and advance of every character met so far), with kerning off, so
// the width the layout measures is the width drawn, and a list of tens of
// thousands of distinct names costs one table look-up per character. A text
// with a character the font lacks is measured and drawn by Qt's own text
// layout, which finds a font that has it.
#include "printing/impaginatore_elenco.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QRawFont>
#include <QString>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace vel::elenco {

namespace {

QFont carattere(double punti, bool grassetto = false, bool corsivo = false)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(punti);
    f.setBold(grassetto);
    f.setItalic(corsivo);
    f.setKerning(false);
    // Latin text needs no shaping: no ligatures, and faster.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

// One line of a wrapped text: where it starts and how many characters.
struct Linea {
    int inizio, lunghezza;
};

// A font on the device: its metrics, the height of a line in it, and the
// glyph table; queues glyphs and draws them in one run.
class Stile {
public:
    Stile(const QFont &f, QPaintDevice *d, double interlinea)
        : font(f), metriche(f, d), altezza(metriche.height() * interlinea), ascesa(metriche.ascent())
    {
        raw_ = QRawFont::fromFont(f);
        raw_.setPixelSize(f.pointSizeF() * d->logicalDpiY() / 72.0);
        glifi_.assign(0x10000, Glifo{});
    }

    QFont font;
    QFontMetricsF metriche;
    double altezza, ascesa;

    // False when some character of the text is missing from the font (or
    // lies outside the basic plane): the text then goes through Qt's layout.
    bool semplice(const QString &t)
    {
        for (QChar c : t)
            if (!glifo(c).indice)
                return false;
        return true;
    }

    double larghezza(const QString &t, int da, int n, bool semplice)
    {
        if (!semplice)
            return metriche.horizontalAdvance(t.mid(da, n));
        double w = 0;
        for (int i = da; i < da + n; ++i)
            w += glifo(t[i]).avanzo;
        return w;
    }

    // Breaks the text into lines no wider than `spazio`: at blanks, inside a
    // word only when the word alone is wider. The blank at a break is
    // dropped; every other character is kept.
    void righe(const QString &t, double spazio, std::vector<Linea> &linee)
    {
        linee.clear();
        const bool s = semplice(t);
        const int n = static_cast<int>(t.size());
        int da = 0;
        const double margine = spazio + 0.01;
        while (da < n) {
            double w = 0;
            int i = da, blank = -1;
            for (; i < n; ++i) {
                const double a = s ? glifo(t[i]).avanzo : metriche.horizontalAdvance(t.mid(i, 1));
                if (w + a > margine && i > da)
                    break;
                if (t[i] == u' ')
                    blank = i;
                w += a;
            }
            if (i == n) {
                linee.push_back({da, n - da});
                break;
            }
            if (t[i] == u' ') {
                linee.push_back({da, i - da});
                da = i + 1;
            } else if (blank > da) {
                linee.push_back({da, blank - da});
                da = blank + 1;
            } else {
                linee.push_back({da, i - da});
                da = i;
            }
        }
        if (linee.empty())
            linee.push_back({0, 0});
    }

    // Queues a line of the text with its top-left corner at the point.
    void accoda(const QPointF &punto, const QString &t, Linea l, bool semplice)
    {
        if (l.lunghezza <= 0)
            return;
        if (!semplice) {
            composti_.push_back({QPointF(punto.x(), punto.y() + ascesa), t.mid(l.inizio, l.lunghezza)});
            return;
        }
        double x = punto.x();
        const double y = punto.y() + ascesa;
        for (int i = l.inizio; i < l.inizio + l.lunghezza; ++i) {
            const Glifo &g = glifo(t[i]);
            if (t[i] != u' ') {
                indici_.push_back(g.indice);
                posizioni_.push_back(QPointF(x, y));
            }
            x += g.avanzo;
        }
    }

    void scarica(QPainter &p)
    {
        if (!indici_.isEmpty()) {
            QGlyphRun g;
            g.setRawFont(raw_);
            g.setGlyphIndexes(indici_);
            g.setPositions(posizioni_);
            p.drawGlyphRun(QPointF(0, 0), g);
            indici_.clear();
            posizioni_.clear();
        }
        if (!composti_.empty()) {
            p.setFont(font);
            for (const auto &[punto, testo] : composti_)
                p.drawText(punto, testo);
            composti_.clear();
        }
    }

private:
    struct Glifo {
        quint32 indice = 0;
        float avanzo = 0;
        bool noto = false;
    };

    const Glifo &glifo(QChar c)
    {
        Glifo &g = glifi_[c.unicode()];
        if (!g.noto) {
            g.noto = true;
            if (!c.isSurrogate()) {
                const QList<quint32> i = raw_.glyphIndexesForString(QString(c));
                if (i.size() == 1 && i[0]) {
                    g.indice = i[0];
                    g.avanzo = static_cast<float>(raw_.advancesForGlyphIndexes(i, QRawFont::UseDesignMetrics)[0].x());
                }
            }
        }
        return g;
    }

    QRawFont raw_;
    std::vector<Glifo> glifi_;
    QList<quint32> indici_;
    QList<QPointF> posizioni_;
    std::vector<std::pair<QPointF, QString>> composti_;
};

// A piece of a row on a page: the row and the run of its lines drawn there
// (all of them unless the row is taller than a page).
struct Pezzo {
    std::size_t riga;
    int prima, linee;
};

class Impaginatore {
public:
    Impaginatore(const Elenco &e, QPagedPaintDevice &d, const std::string &data)
        : e_(e), d_(d), data_(QString::fromStdString(data)), titolo_(carattere(12, true), &d, 1.0),
          colonne_(carattere(8, true), &d, 1.3), piede_(carattere(8), &d, 1.0)
    {
        larghezza_ = d.width();
        altezza_ = d.height();
        margine_ = d.logicalDpiX() * 2.0 / 72.0;   // 2 points inside each column
        w_ = larghezze();
        double x = 0;
        for (double w : w_) {
            x_.push_back(x);
            x += w;
        }
        titoloLinee_ = [&] {
            std::vector<Linea> l;
            testoTitolo_ = QString::fromStdString(e_.titolo);
            titolo_.righe(testoTitolo_, larghezza_, l);
            return l;
        }();
        int lineeTitoli = 1;
        std::vector<Linea> l;
        for (std::size_t c = 0; c < e_.colonne.size(); ++c) {
            colonne_.righe(QString::fromStdString(e_.colonne[c].titolo), spazio(c), l);
            lineeTitoli = std::max(lineeTitoli, static_cast<int>(l.size()));
        }
        lineeTitoli_ = e_.colonne.empty() ? 0 : lineeTitoli;
        testata_ = titolo_.altezza * (static_cast<double>(titoloLinee_.size()) + 0.5) + colonne_.altezza * lineeTitoli_;
        fondo_ = piede_.altezza * 1.5;
    }

    int esegui()
    {
        impagina();
        const int pagine = static_cast<int>(inizi_.size());
        QPainter p;
        if (!p.begin(&d_))
            throw std::runtime_error("La stampante non è disponibile.");
        for (int n = 0; n < pagine; ++n) {
            if (n > 0 && !d_.newPage())
                throw std::runtime_error("La stampante non accetta una nuova pagina.");
            const std::size_t da = inizi_[n];
            const std::size_t a = n + 1 < pagine ? inizi_[n + 1] : pezzi_.size();
            pagina(p, da, a, n + 1, pagine);
        }
        if (!p.end())
            throw std::runtime_error("La stampa non si è conclusa.");
        return pagine;
    }

    std::vector<double> x() const { return x_; }
    std::vector<double> w() const { return w_; }

private:
    double spazio(std::size_t colonna) const { return w_[colonna] - 2 * margine_; }

    // The width of each column (see the header). Columns that wrap share
    // what the whole ones leave in proportion to their widths, clamped
    // between their title's room and their longest text's room; room left
    // over is shared in proportion.
    std::vector<double> larghezze()
    {
        const std::size_t n = e_.colonne.size();
        std::vector<double> titolo(n), massimo(n), w(n);
        if (n == 0)
            return w;
        for (std::size_t i = 0; i < n; ++i) {
            const QString t = QString::fromStdString(e_.colonne[i].titolo);
            titolo[i] = colonne_.larghezza(t, 0, static_cast<int>(t.size()), colonne_.semplice(t)) + 2 * margine_;
        }
        massimo = titolo;
        for (const Riga &r : e_.righe) {
            Stile &s = stile(r);
            for (std::size_t i = 0; i < r.celle.size() && i < n; ++i) {
                if (r.celle[i].empty())
                    continue;
                const QString t = QString::fromStdString(r.celle[i]);
                const double l = s.larghezza(t, 0, static_cast<int>(t.size()), s.semplice(t)) + 2 * margine_;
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
        // Whole columns at their longest text; the others between the least
        // and the most. When even that does not fit, every column wraps.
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
        const auto chiave = std::make_pair(r.punti, r.corsivo);
        auto it = stili_.find(chiave);
        if (it == stili_.end())
            it = stili_.emplace(chiave, std::make_unique<Stile>(carattere(r.punti, false, r.corsivo), &d_, 1.2)).first;
        return *it->second;
    }

    int linee(const Riga &r)
    {
        Stile &s = stile(r);
        int massimo = 1;
        for (std::size_t c = 0; c < r.celle.size() && c < w_.size(); ++c) {
            if (r.celle[c].empty())
                continue;
            const QString t = QString::fromStdString(r.celle[c]);
            // One line when it fits: the common case, measured once.
            const bool semplice = s.semplice(t);
            if (s.larghezza(t, 0, static_cast<int>(t.size()), semplice) <= spazio(c) + 0.01)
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
            const int tutte = linee(e_.righe[i]);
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
    void cella(Stile &s, std::size_t colonna, double y, const QString &t, bool aDestra, int prima, int n)
    {
        if (t.isEmpty() || colonna >= w_.size())
            return;
        const bool semplice = s.semplice(t);
        s.righe(t, spazio(colonna), linee_);
        const int fine = std::min(prima + n, static_cast<int>(linee_.size()));
        for (int k = prima; k < fine; ++k, y += s.altezza) {
            const Linea l = linee_[k];
            const double x = aDestra ? x_[colonna] + w_[colonna] - margine_ - s.larghezza(t, l.inizio, l.lunghezza, semplice)
                                     : x_[colonna] + margine_;
            s.accoda(QPointF(x, y), t, l, semplice);
        }
    }

    void pagina(QPainter &p, std::size_t da, std::size_t a, int numero, int pagine)
    {
        const QPen linea(Qt::black, d_.logicalDpiX() / 144.0);
        double y = 0;
        const bool titoloSemplice = titolo_.semplice(testoTitolo_);
        for (const Linea &l : titoloLinee_) {
            titolo_.accoda(QPointF(0, y), testoTitolo_, l, titoloSemplice);
            y += titolo_.altezza;
        }
        titolo_.scarica(p);
        y += titolo_.altezza / 2;

        for (std::size_t c = 0; c < e_.colonne.size(); ++c)
            cella(colonne_, c, y, QString::fromStdString(e_.colonne[c].titolo), e_.colonne[c].aDestra, 0, lineeTitoli_);
        colonne_.scarica(p);
        y += colonne_.altezza * lineeTitoli_;
        if (!e_.colonne.empty()) {
            p.setPen(linea);
            p.drawLine(QPointF(0, y), QPointF(larghezza_, y));
        }

        for (std::size_t i = da; i < a; ++i) {
            const Pezzo &z = pezzi_[i];
            const Riga &r = e_.righe[z.riga];
            Stile &s = stile(r);
            for (std::size_t c = 0; c < r.celle.size(); ++c)
                if (!r.celle[c].empty())
                    cella(s, c, y, QString::fromStdString(r.celle[c]), c < e_.colonne.size() && e_.colonne[c].aDestra,
                          z.prima, z.linee);
            y += s.altezza * z.linee;
        }
        for (auto &[chiave, s] : stili_)
            s->scarica(p);

        const double yPiede = altezza_ - piede_.altezza;
        p.setPen(linea);
        p.drawLine(QPointF(0, yPiede - piede_.altezza / 4), QPointF(larghezza_, yPiede - piede_.altezza / 4));
        p.setFont(piede_.font);
        const double base = yPiede + piede_.metriche.ascent();
        p.drawText(QPointF(0, base), QStringLiteral("Date: ") + data_);
        const QString destra = QStringLiteral("Pagina  %1 of %2").arg(numero).arg(pagine);
        p.drawText(QPointF(larghezza_ - piede_.metriche.horizontalAdvance(destra), base), destra);
    }

    const Elenco &e_;
    QPagedPaintDevice &d_;
    QString data_;
    Stile titolo_, colonne_, piede_;
    std::map<std::pair<double, bool>, std::unique_ptr<Stile>> stili_;
    double larghezza_ = 0, altezza_ = 0, margine_ = 0;
    double testata_ = 0, fondo_ = 0;
    QString testoTitolo_;
    std::vector<Linea> titoloLinee_;
    int lineeTitoli_ = 0;
    std::vector<double> x_, w_;
    std::vector<Linea> linee_;
    std::vector<Pezzo> pezzi_;
    std::vector<std::size_t> inizi_;
};

} // namespace

QPageLayout::Orientation orientamentoProposto(const Elenco &elenco)
{
    return elenco.orizzontale ? QPageLayout::Landscape : QPageLayout::Portrait;
}

void orientamentoProposto(const Elenco &elenco, QPagedPaintDevice &dispositivo)
{
    dispositivo.setPageOrientation(orientamentoProposto(elenco));
}

int stampa(const Elenco &elenco, QPagedPaintDevice &dispositivo, const std::string &data)
{
    Impaginatore i(elenco, dispositivo, data);
    return i.esegui();
}

std::vector<Fascia> colonneSullaPagina(const Elenco &elenco, QPagedPaintDevice &dispositivo)
{
    Impaginatore i(elenco, dispositivo, {});
    const double punti = 72.0 / dispositivo.logicalDpiX();
    std::vector<Fascia> f;
    const auto x = i.x(), w = i.w();
    for (std::size_t c = 0; c < x.size(); ++c)
        f.push_back({x[c] * punti, w[c] * punti});
    return f;
}

} // namespace vel::elenco

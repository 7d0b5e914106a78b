// Pages of a printed list.
#include "printing/impaginatore_elenco.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QTextLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QRawFont>
#include <QString>

#include <algorithm>
#include <map>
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
    // Latin text needs no shaping: no ligatures, and faster.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

// A font with its metrics on the device, the height of a row in it, and
// the widths of the texts measured so far (a list repeats most of its
// texts: dates, names, causals).
struct Stile {
    QFont font;
    QFontMetricsF metriche;
    double altezza;
    QHash<QString, double> misure;

    Stile(const QFont &f, QPaintDevice *d, double interlinea)
        : font(f), metriche(f, d), altezza(metriche.height() * interlinea)
    {
    }

    double larghezza(const QString &testo)
    {
        auto it = misure.constFind(testo);
        if (it == misure.constEnd())
            it = misure.insert(testo, metriche.horizontalAdvance(testo));
        return it.value();
    }

    // Queues the glyphs of a text (laid out once per text) with their
    // top-left corner at the point; scarica() draws what is queued, one run
    // per font, so a row of cells costs one drawing call.
    void accoda(const QPointF &punto, const QString &testo, QPaintDevice *d)
    {
        auto it = glifi_.constFind(testo);
        if (it == glifi_.constEnd()) {
            QTextLayout l(testo, font, d);
            l.beginLayout();
            l.createLine();
            l.endLayout();
            it = glifi_.insert(testo, l.glyphRuns());
        }
        for (const QGlyphRun &g : it.value()) {
            if (!indici_.isEmpty() && !(g.rawFont() == caratteri_))
                daScaricare_.push_back(corsa());
            caratteri_ = g.rawFont();
            indici_ += g.glyphIndexes();
            for (const QPointF &q : g.positions())
                posizioni_.push_back(q + punto);
        }
    }

    void scarica(QPainter &p)
    {
        if (!indici_.isEmpty())
            daScaricare_.push_back(corsa());
        for (const QGlyphRun &g : daScaricare_)
            p.drawGlyphRun(QPointF(0, 0), g);
        daScaricare_.clear();
    }

private:
    QGlyphRun corsa()
    {
        QGlyphRun g;
        g.setRawFont(caratteri_);
        g.setGlyphIndexes(indici_);
        g.setPositions(posizioni_);
        indici_.clear();
        posizioni_.clear();
        return g;
    }

    QHash<QString, QList<QGlyphRun>> glifi_;
    QRawFont caratteri_;
    QList<quint32> indici_;
    QList<QPointF> posizioni_;
    QList<QGlyphRun> daScaricare_;
};

class Impaginatore {
public:
    Impaginatore(const Elenco &e, QPagedPaintDevice &d, const std::string &data)
        : e_(e), d_(d), data_(QString::fromStdString(data)),
          titolo_(carattere(12, true), &d, 1.0), colonne_(carattere(8, true), &d, 1.3),
          piede_(carattere(8), &d, 1.0)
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
        testata_ = titolo_.altezza + titolo_.altezza / 2 + colonne_.altezza;
        fondo_ = piede_.altezza * 1.5;
    }

    int esegui()
    {
        const std::vector<std::size_t> inizi = impagina();
        const int pagine = static_cast<int>(inizi.size());
        QPainter p;
        if (!p.begin(&d_))
            throw std::runtime_error("La stampante non è disponibile.");
        for (int n = 0; n < pagine; ++n) {
            if (n > 0 && !d_.newPage())
                throw std::runtime_error("La stampante non accetta una nuova pagina.");
            const std::size_t da = inizi[n];
            const std::size_t a = n + 1 < pagine ? inizi[n + 1] : e_.righe.size();
            pagina(p, da, a, n + 1, pagine);
        }
        if (!p.end())
            throw std::runtime_error("La stampa non si è conclusa.");
        return pagine;
    }

private:
    // The width of each column: its share of the page in proportion to its
    // width, clamped between a least and a most width; room left over is
    // shared in proportion. The most is what its longest text (or title)
    // needs. The least is, of the following, the first whose sum fits the
    // page: the title's room, raised to the longest text's room up to an
    // equal share of the page (so codes, dates and amounts stay whole); the
    // title's room; nothing.
    std::vector<double> larghezze()
    {
        const std::size_t n = e_.colonne.size();
        std::vector<double> titolo(n), massimo(n);
        double sommaPesi = 0;
        for (std::size_t i = 0; i < n; ++i) {
            titolo[i] = colonne_.metriche.horizontalAdvance(QString::fromStdString(e_.colonne[i].titolo)) + 2 * margine_;
            sommaPesi += e_.colonne[i].larghezza;
        }
        std::vector<double> w(n);
        if (n == 0 || sommaPesi <= 0)
            return w;
        massimo = titolo;
        for (const Riga &r : e_.righe) {
            Stile &s = stile(r);
            for (std::size_t i = 0; i < r.celle.size() && i < n; ++i) {
                if (r.celle[i].empty())
                    continue;
                const double l = s.larghezza(QString::fromStdString(r.celle[i])) + 2 * margine_;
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
        std::vector<double> minimo(n);
        for (std::size_t i = 0; i < n; ++i)
            minimo[i] = std::max(titolo[i], std::min(massimo[i], larghezza_ / static_cast<double>(n)));
        if (somma(minimo) > larghezza_)
            minimo = titolo;
        if (somma(minimo) > larghezza_)
            minimo.assign(n, 0);
        const auto quota = [&](std::size_t i, double t) { return t * e_.colonne[i].larghezza; };
        const double sommaMassimi = somma(massimo);
        if (sommaMassimi <= larghezza_) {
            for (std::size_t i = 0; i < n; ++i)
                w[i] = massimo[i] + quota(i, (larghezza_ - sommaMassimi) / sommaPesi);
            return w;
        }
        // The share per unit of width that fills the page, by bisection.
        const auto riempie = [&](double t) {
            double tot = 0;
            for (std::size_t i = 0; i < n; ++i)
                tot += std::clamp(quota(i, t), minimo[i], massimo[i]);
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
            w[i] = std::clamp(quota(i, basso), minimo[i], massimo[i]);
        return w;
    }

    Stile &stile(const Riga &r)
    {
        const auto chiave = std::make_pair(r.punti, r.corsivo);
        auto it = stili_.find(chiave);
        if (it == stili_.end())
            it = stili_.emplace(chiave, Stile(carattere(r.punti, false, r.corsivo), &d_, 1.2)).first;
        return it->second;
    }

    // The first row of every page; one page at least. A row taller than the
    // room on a page still gets a page of its own.
    std::vector<std::size_t> impagina()
    {
        std::vector<std::size_t> inizi{0};
        const double spazio = altezza_ - testata_ - fondo_;
        double usato = 0;
        for (std::size_t i = 0; i < e_.righe.size(); ++i) {
            const double h = stile(e_.righe[i]).altezza;
            if (usato > 0 && usato + h > spazio) {
                inizi.push_back(i);
                usato = 0;
            }
            usato += h;
        }
        return inizi;
    }

    void cella(Stile &s, std::size_t colonna, double y, const std::string &testo, bool aDestra)
    {
        if (testo.empty() || colonna >= w_.size())
            return;
        const double spazio = w_[colonna] - 2 * margine_;
        if (spazio <= 0)
            return;
        QString t = QString::fromStdString(testo);
        double w = s.larghezza(t);
        // (A text measured for its column's width must not be cut by a
        // rounding.)
        if (w > spazio + 0.5) {
            t = s.metriche.elidedText(t, Qt::ElideRight, spazio);
            w = s.metriche.horizontalAdvance(t);
        }
        const double x = aDestra ? x_[colonna] + w_[colonna] - margine_ - w : x_[colonna] + margine_;
        s.accoda(QPointF(x, y), t, &d_);
    }

    void pagina(QPainter &p, std::size_t da, std::size_t a, int numero, int pagine)
    {
        const QPen linea(Qt::black, d_.logicalDpiX() / 144.0);
        double y = 0;
        p.setFont(titolo_.font);
        p.drawText(QPointF(0, y + titolo_.metriche.ascent()), QString::fromStdString(e_.titolo));
        y += titolo_.altezza * 1.5;

        p.setFont(colonne_.font);
        for (std::size_t c = 0; c < e_.colonne.size(); ++c)
            cella(colonne_, c, y, e_.colonne[c].titolo, e_.colonne[c].aDestra);
        colonne_.scarica(p);
        y += colonne_.altezza;
        if (!e_.colonne.empty()) {
            p.setPen(linea);
            p.drawLine(QPointF(0, y), QPointF(larghezza_, y));
        }

        const QFont *corrente = nullptr;
        for (std::size_t i = da; i < a; ++i) {
            const Riga &r = e_.righe[i];
            Stile &s = stile(r);
            if (corrente != &s.font) {
                p.setFont(s.font);
                corrente = &s.font;
            }
            for (std::size_t c = 0; c < r.celle.size(); ++c)
                cella(s, c, y, r.celle[c], c < e_.colonne.size() && e_.colonne[c].aDestra);
            s.scarica(p);
            y += s.altezza;
        }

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
    std::map<std::pair<double, bool>, Stile> stili_;
    double larghezza_ = 0, altezza_ = 0, margine_ = 0;
    double testata_ = 0, fondo_ = 0;
    std::vector<double> x_, w_;
};

} // namespace

int stampa(const Elenco &elenco, QPagedPaintDevice &dispositivo, const std::string &data)
{
    Impaginatore i(elenco, dispositivo, data);
    return i.esegui();
}

} // namespace vel::elenco

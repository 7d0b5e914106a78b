// Pages of a printed list painted on a Qt device: a printer or the preview.
//
// Texts are measured and drawn glyph by glyph from one table per font
// (glyph and advance of every character met so far), with kerning off, so
// the width the layout measures is the width drawn, and a list of tens of
// thousands of distinct names costs one table look-up per character. A text
// with a character the font lacks is measured and drawn by Qt's own text
// layout, which finds a font that has it. A character no font of the
// system has is drawn as nothing: lettereSenzaFont finds them, for the
// user to be told.
#include "printing/impaginatore_elenco.h"

#include "platform/cp1252.h"
#include "platform/testo_normale.h"
#include "printing/impaginatore_elenco_motore.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QRawFont>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vel::elenco {

namespace {

using motore::Linea;

QFont carattere(double punti, bool grassetto, bool corsivo)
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

// The device with its painter, for the layout engine.
class SuperficieQt {
public:
    using Testo = QString;

    // A font on the device: its metrics, the height of a line in it, and
    // the glyph table; queues glyphs and draws them in one run.
    class Stile {
    public:
        Stile(SuperficieQt &s, const QFont &f, double interlinea)
            : s_(s), font_(f), metriche_(f, &s.d_), altezza(metriche_.height() * interlinea),
              ascesa(metriche_.ascent())
        {
            raw_ = QRawFont::fromFont(f);
            raw_.setPixelSize(f.pointSizeF() * s.d_.logicalDpiY() / 72.0);
            glifi_.assign(0x10000, Glifo{});
        }

        double larghezza(const QString &t) { return larghezza(t, Linea{0, static_cast<int>(t.size())}); }

        double larghezza(const QString &t, Linea l)
        {
            if (!semplice(t))
                return metriche_.horizontalAdvance(t.mid(l.inizio, l.lunghezza));
            double w = 0;
            for (int i = l.inizio; i < l.inizio + l.lunghezza; ++i)
                w += glifo(t[i]).avanzo;
            return w;
        }

        void righe(const QString &t, double spazio, std::vector<Linea> &linee)
        {
            const int n = static_cast<int>(t.size());
            const auto blank = [&](int i) { return t[i] == u' '; };
            const auto aCapo = [&](int i) { return t[i] == u'\n'; };
            if (semplice(t))
                motore::spezza(n, spazio, [&](int i) { return static_cast<double>(glifo(t[i]).avanzo); }, blank,
                               aCapo, linee);
            else
                motore::spezza(n, spazio, [&](int i) { return metriche_.horizontalAdvance(t.mid(i, 1)); }, blank,
                               aCapo, linee);
        }

        // Queues a line of the text with its top-left corner at (x, y).
        void accoda(double x, double y, const QString &t, Linea l)
        {
            if (l.lunghezza <= 0)
                return;
            if (!semplice(t)) {
                composti_.push_back({QPointF(x, y + ascesa), t.mid(l.inizio, l.lunghezza)});
                return;
            }
            const double base = y + ascesa;
            for (int i = l.inizio; i < l.inizio + l.lunghezza; ++i) {
                const Glifo &g = glifo(t[i]);
                if (t[i] != u' ') {
                    indici_.push_back(g.indice);
                    posizioni_.push_back(QPointF(x, base));
                }
                x += g.avanzo;
            }
        }

        void scarica()
        {
            QPainter &p = s_.p_;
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
                p.setFont(font_);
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

        // False when some character of the text is missing from the font,
        // lies outside the basic plane or shows nothing: the text then goes
        // through Qt's layout.
        bool semplice(const QString &t)
        {
            for (QChar c : t)
                if (!glifo(c).indice && c != u'\n')   // a line break is never drawn
                    return false;
            return true;
        }

        const Glifo &glifo(QChar c)
        {
            Glifo &g = glifi_[c.unicode()];
            if (!g.noto) {
                g.noto = true;
                // Qt's layout draws no character that shows nothing; the
                // font's own glyph for a soft hyphen is a hyphen.
                if (!c.isSurrogate() && !testo::Ignorabile(c.unicode())) {
                    const QList<quint32> i = raw_.glyphIndexesForString(QString(c));
                    if (i.size() == 1 && i[0]) {
                        g.indice = i[0];
                        g.avanzo =
                            static_cast<float>(raw_.advancesForGlyphIndexes(i, QRawFont::UseDesignMetrics)[0].x());
                    }
                }
            }
            return g;
        }

        SuperficieQt &s_;
        QFont font_;
        QFontMetricsF metriche_;
        QRawFont raw_;
        std::vector<Glifo> glifi_;
        QList<quint32> indici_;
        QList<QPointF> posizioni_;
        std::vector<std::pair<QPointF, QString>> composti_;

    public:
        const double altezza, ascesa;
    };

    explicit SuperficieQt(QPagedPaintDevice &d) : d_(d) {}

    QString testo(const std::string &t) const { return QString::fromStdString(t); }
    std::unique_ptr<Stile> stile(double punti, bool grassetto, bool corsivo, double interlinea)
    {
        return std::make_unique<Stile>(*this, carattere(punti, grassetto, corsivo), interlinea);
    }
    double larghezza() const { return d_.width(); }
    double altezza() const { return d_.height(); }
    double daPunti(double punti) const { return punti * d_.logicalDpiX() / 72.0; }

    void inizia()
    {
        if (!p_.begin(&d_))
            throw std::runtime_error("La stampante non è disponibile.");
        p_.setPen(QPen(Qt::black, daPunti(0.5)));
    }
    void nuovaPagina()
    {
        if (!d_.newPage())
            throw std::runtime_error("La stampante non accetta una nuova pagina.");
    }
    void fine()
    {
        if (!p_.end())
            throw std::runtime_error("La stampa non si è conclusa.");
    }
    void linea(double x1, double y1, double x2, double y2) { p_.drawLine(QPointF(x1, y1), QPointF(x2, y2)); }

private:
    QPagedPaintDevice &d_;
    QPainter p_;
};

// Whether some font of the system has a glyph for a character, as Qt's
// text layout falls back on the system's fonts: the list's own font first,
// then every family of the font database. Each character is asked once.
class Copertura {
public:
    Copertura() : principale_(QRawFont::fromFont(carattere(8, false, false))), base_(0x10000, 0) {}

    bool porta(char32_t cp)
    {
        if (cp < 0x10000) {
            std::uint8_t &s = base_[cp];
            if (!s)
                s = cerca(cp) ? 1 : 2;
            return s == 1;
        }
        const auto [it, nuovo] = altri_.try_emplace(cp, false);
        if (nuovo)
            it->second = cerca(cp);
        return it->second;
    }

private:
    bool cerca(char32_t cp)
    {
        // Blanks, line breaks, controls and the characters that show
        // nothing are never drawn: no font need carry them.
        if (testo::Invisibile(cp))
            return true;
        if (principale_.isValid() && principale_.supportsCharacter(cp))
            return true;
        if (!famiglieLette_) {
            famiglieLette_ = true;
            for (const QString &f : QFontDatabase::families())
                if (QRawFont r = QRawFont::fromFont(QFont(f)); r.isValid())
                    famiglie_.push_back(std::move(r));
        }
        return std::any_of(famiglie_.begin(), famiglie_.end(),
                           [cp](const QRawFont &r) { return r.supportsCharacter(cp); });
    }

    QRawFont principale_;
    std::vector<std::uint8_t> base_;   // the basic plane: 0 not asked, 1 carried, 2 not
    std::unordered_map<char32_t, bool> altri_;
    bool famiglieLette_ = false;
    std::vector<QRawFont> famiglie_;
};

// The first character of a UTF-8 text that no font carries, or "".
std::string primaSenzaFont(Copertura &c, const std::string &t)
{
    for (std::size_t i = 0; i < t.size();) {
        char32_t cp = 0;
        const std::size_t n = cp1252::decodeUtf8(t, i, cp);
        if (n == 0) {
            ++i;
            continue;
        }
        if (!c.porta(cp))
            return t.substr(i, n);
        i += n;
    }
    return {};
}

} // namespace

std::vector<LetteraInvisibile> lettereSenzaFont(const Elenco &elenco)
{
    Copertura c;
    std::vector<LetteraInvisibile> r;
    if (std::string l = primaSenzaFont(c, elenco.titolo); !l.empty())
        r.push_back({-1, 0, std::move(l)});
    for (std::size_t riga = 0; riga < elenco.righe.size(); ++riga) {
        const std::vector<std::string> &celle = elenco.righe[riga].celle;
        for (std::size_t k = 0; k < celle.size(); ++k)
            if (std::string l = primaSenzaFont(c, celle[k]); !l.empty())
                r.push_back({static_cast<int>(riga), static_cast<int>(k), std::move(l)});
    }
    return r;
}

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
    SuperficieQt s(dispositivo);
    motore::Impaginatore<SuperficieQt> i(elenco, s, data);
    return i.esegui();
}

std::vector<Fascia> colonneSullaPagina(const Elenco &elenco, QPagedPaintDevice &dispositivo)
{
    SuperficieQt s(dispositivo);
    return motore::Impaginatore<SuperficieQt>(elenco, s, {}).fasce();
}

} // namespace vel::elenco

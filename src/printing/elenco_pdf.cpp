// A printed list written as a PDF file by our own PDF writer.
//
// The texts are in the writer's standard sans-serif font and are measured
// with the same width table the writer uses, one look-up per byte, so the
// layout engine (printing/impaginatore_elenco_motore.h) wraps a cell exactly
// where it would leave its column. Texts are Windows-1252 bytes.
#include "printing/impaginatore_elenco.h"

#include "pdf/core/fontmetrics.h"
#include "pdf/core/ostrel.h"
#include "platform/cp1252.h"
#include "platform/settings.h"
#include "platform/testo_normale.h"
#include "printing/impaginatore_elenco_motore.h"
#include "printing/testo_adatto.h"

#include <QByteArray>
#include <QMargins>
#include <QPdfWriter>
#include <QRect>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vel::elenco {

namespace {

using motore::Linea;

// The properties of a list's file: its title, and the agency that heads it
// as author, creator and producer, never the author a print run left
// behind. Both as stampa::Proprieta gives them: on one line, as the
// caption prints.
void proprietaElenco(Ostrel &o, const std::string &titolo, const std::string &agenzia)
{
    if (!titolo.empty())
        o.SetDocProperty(titolo, {}, agenzia, agenzia, agenzia);
}

// The page of the writer, for the layout engine; units are points.
class SuperficiePdf {
public:
    using Testo = std::string;

    class Stile {
    public:
        Stile(SuperficiePdf &s, double punti, bool grassetto, bool corsivo, double interlinea)
            : s_(s), punti_(static_cast<float>(punti)), stile_((grassetto ? 1 : 0) | (corsivo ? 2 : 0)),
              larghezze_(tabella(grassetto, corsivo)),
              // The writer's line of the font: 1.221 of its size, the
              // baseline one size below the top.
              altezza(punti * 1.221 * interlinea), ascesa(punti)
        {
        }

        double larghezza(const std::string &t) const { return larghezza(t, Linea{0, static_cast<int>(t.size())}); }

        double larghezza(const std::string &t, Linea l) const
        {
            std::int64_t somma = 0;
            const auto *b = reinterpret_cast<const unsigned char *>(t.data()) + l.inizio;
            for (int i = 0; i < l.lunghezza; ++i)
                somma += larghezze_[b[i]];
            return static_cast<double>(somma) * punti_ / 1000.0;
        }

        void righe(const std::string &t, double spazio, std::vector<Linea> &linee) const
        {
            const auto *b = reinterpret_cast<const unsigned char *>(t.data());
            motore::spezza(
                static_cast<int>(t.size()), spazio,
                [&](int i) { return static_cast<double>(larghezze_[b[i]]) * punti_ / 1000.0; },
                [&](int i) { return b[i] == ' '; }, [&](int i) { return b[i] == '\n'; }, linee);
        }

        void accoda(double x, double y, const std::string &t, Linea l)
        {
            if (l.lunghezza > 0)
                coda_.push_back({static_cast<float>(x), static_cast<float>(y + ascesa),
                                 l.inizio == 0 && l.lunghezza == static_cast<int>(t.size())
                                     ? t
                                     : t.substr(static_cast<std::size_t>(l.inizio),
                                                static_cast<std::size_t>(l.lunghezza))});
        }

        void scarica()
        {
            if (coda_.empty())
                return;
            Ostrel &o = s_.o_;
            o.SetFont("Arial", punti_, stile_);
            for (const Voce &v : coda_)
                o.DrawText(v.x, v.y, v.testo);
            coda_.clear();
        }

    private:
        static const std::array<std::int16_t, 256> &tabella(bool grassetto, bool corsivo)
        {
            namespace fm = pdf::fontmetrics;
            if (grassetto)
                return corsivo ? fm::ArialBoldItalic : fm::ArialBold;
            return corsivo ? fm::ArialItalic : fm::ArialRegular;
        }

        struct Voce {
            float x, y;
            std::string testo;
        };

        SuperficiePdf &s_;
        float punti_;
        std::int32_t stile_;
        const std::array<std::int16_t, 256> &larghezze_;
        std::vector<Voce> coda_;

    public:
        const double altezza, ascesa;
    };

    explicit SuperficiePdf(const QPageLayout &pagina)
    {
        const QRect carta = pagina.fullRectPoints();
        const QMargins m = pagina.marginsPoints();
        larghezza_ = carta.width() - m.left() - m.right();
        altezza_ = carta.height() - m.top() - m.bottom();
        o_.SetPaperSize(255, static_cast<float>(carta.width()), static_cast<float>(carta.height()));
        o_.SetMargins(static_cast<float>(m.left()), static_cast<float>(m.right()), static_cast<float>(m.top()),
                      static_cast<float>(m.bottom()), false);
    }

    std::string testo(const std::string &t) const { return cp1252::fromUtf8(t); }
    std::unique_ptr<Stile> stile(double punti, bool grassetto, bool corsivo, double interlinea)
    {
        return std::make_unique<Stile>(*this, punti, grassetto, corsivo, interlinea);
    }
    double larghezza() const { return larghezza_; }
    double altezza() const { return altezza_; }
    double daPunti(double punti) const { return punti; }

    // The file to write, with its title and author (stampa::Proprieta),
    // set before the layout draws.
    void file(const std::string &percorso, const std::string &titolo, const std::string &autore)
    {
        percorso_ = percorso;
        titolo_ = titolo;
        autore_ = autore;
    }

    void inizia()
    {
        // Flate at its fastest quality: a large register's file is a fifth of
        // its plain size, for about as much time again as laying it out.
        o_.SetCompression(2, 0);
        o_.BeginDoc(percorso_);
        controlla();
        proprietaElenco(o_, titolo_, autore_);
        pagina();
    }
    void nuovaPagina()
    {
        o_.EndPage();
        pagina();
    }
    void fine()
    {
        o_.EndPage();
        o_.EndDoc();
        controlla();
    }
    void linea(double x1, double y1, double x2, double y2)
    {
        o_.DrawLine(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2));
    }

private:
    void pagina()
    {
        o_.BeginPage();
        o_.SetLineWidth(0.5f);
    }
    void controlla()
    {
        if (o_.ErrNumber() != 0)
            throw std::runtime_error(o_.ErrDescription());
    }

    Ostrel o_;
    double larghezza_ = 0, altezza_ = 0;
    std::string percorso_, titolo_, autore_;
};

// True when the path still names the file open as fd.
bool mioFile(int fd, const std::string &percorso)
{
    struct stat aperto {}, ora {};
    return ::fstat(fd, &aperto) == 0 && ::lstat(percorso.c_str(), &ora) == 0 && aperto.st_dev == ora.st_dev &&
           aperto.st_ino == ora.st_ino;
}

// A temporary file beside the target, removed unless kept. Its writer holds
// a lock on it for as long as it lives, so that the next writer of the same
// target tells it from what a killed writer left ("." + the target's name +
// "." and six letters, as the settings writer names its own): those, whose
// lock it can take, it removes first.
class FileTemporaneo {
public:
    explicit FileTemporaneo(const std::filesystem::path &destinazione)
    {
        const std::filesystem::path cartella =
            destinazione.has_parent_path() ? destinazione.parent_path() : std::filesystem::path(".");
        rimuoviAbbandonati(cartella, destinazione.filename().string());
        for (int tentativo = 0; fd_ < 0; ++tentativo) {
            std::string modello = (cartella / ("." + destinazione.filename().string() + ".XXXXXX")).string();
            const int fd = ::mkostemp(modello.data(), O_CLOEXEC);
            if (fd < 0)
                throw std::runtime_error("Impossibile scrivere il file " + destinazione.string() + ": " +
                                         std::error_code(errno, std::generic_category()).message());
            // Another writer may take the new file for a leftover before
            // this one locks it: it is then gone, and a new one is made.
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && mioFile(fd, modello)) {
                ::fchmod(fd, 0644);
                fd_ = fd;
                percorso_ = modello;
            } else {
                ::close(fd);
                if (tentativo == 100)
                    throw std::runtime_error("Impossibile scrivere il file " + destinazione.string());
            }
        }
    }
    ~FileTemporaneo()
    {
        if (!percorso_.empty()) {
            std::error_code ec;
            std::filesystem::remove(percorso_, ec);
        }
        ::close(fd_);
    }
    FileTemporaneo(const FileTemporaneo &) = delete;
    FileTemporaneo &operator=(const FileTemporaneo &) = delete;

    const std::string &percorso() const { return percorso_; }
    void rinomina(const std::filesystem::path &destinazione)
    {
        std::filesystem::rename(percorso_, destinazione);
        percorso_.clear();
    }

private:
    // The temporary files of the target that no live writer holds.
    static void rimuoviAbbandonati(const std::filesystem::path &cartella, const std::string &nome)
    {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(cartella, ec), fine; !ec && it != fine; it.increment(ec)) {
            const std::string voce = it->path().filename().string();
            if (!isWritersTemporary(voce, nome))
                continue;
            const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
            if (fd < 0)
                continue;
            struct stat st {};
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                mioFile(fd, it->path().string()))
                ::unlink(it->path().c_str());
            ::close(fd);
        }
    }

    int fd_ = -1;
    std::string percorso_;
};

} // namespace

// True when every text of the list, as it prints (a control character as
// a blank), is in Windows-1252, which the writer's standard fonts print.
bool conCaratteriStandard(const Elenco &elenco)
{
    std::string copia;
    const auto stampabile = [&copia](const std::string &t, bool unaRiga) {
        return testo::NonStampabile(stampa::Letto(t, copia, unaRiga)).empty();
    };
    if (!stampabile(elenco.titolo, true))
        return false;
    for (const Colonna &c : elenco.colonne)
        if (!stampabile(c.titolo, true))
            return false;
    for (const Riga &r : elenco.righe)
        for (const std::string &c : r.celle)
            if (!stampabile(c, false))
                return false;
    return true;
}

namespace {

// Gives a finished PDF another document information dictionary through an
// incremental update, as the standard provides: the new dictionary as a new
// object, a cross-reference section for it alone, and a trailer that names
// it, the same catalogue and the previous section (/Prev). Readers take the
// last trailer's /Info. Throws std::runtime_error.
void nuoveInformazioni(const std::string &percorso, const std::string &dizionario)
{
    std::FILE *f = std::fopen(percorso.c_str(), "r+b");
    if (!f)
        throw std::runtime_error(std::error_code(errno, std::generic_category()).message());
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> chiudi(f, std::fclose);
    if (std::fseek(f, 0, SEEK_END) != 0)
        throw std::runtime_error(std::error_code(errno, std::generic_category()).message());
    const long lunghezza = std::ftell(f);
    // The last trailer and its "startxref" lie in the file's last bytes.
    const long coda = std::min<long>(lunghezza, 4096);
    std::string fine(static_cast<std::size_t>(coda), '\0');
    if (lunghezza < 0 || std::fseek(f, lunghezza - coda, SEEK_SET) != 0 ||
        std::fread(fine.data(), 1, fine.size(), f) != fine.size())
        throw std::runtime_error("il file scritto non si può rileggere");
    const std::size_t startxref = fine.rfind("startxref");
    const std::size_t trailer = fine.rfind("trailer", startxref);
    std::smatch dimensione, radice, precedente, id;
    const std::string dizionarioFinale =
        trailer == std::string::npos ? std::string() : fine.substr(trailer, startxref - trailer);
    const std::string dopo = startxref == std::string::npos ? std::string() : fine.substr(startxref);
    static const std::regex reSize(R"(/Size\s+([0-9]+))"), reRoot(R"(/Root\s+([0-9]+\s+[0-9]+\s+R))"),
        reId(R"(/ID\s*(\[[^\]]*\]))"), reXref(R"(^startxref\s+([0-9]+))");
    if (!std::regex_search(dizionarioFinale, dimensione, reSize) ||
        !std::regex_search(dizionarioFinale, radice, reRoot) || !std::regex_search(dopo, precedente, reXref))
        throw std::runtime_error("il file scritto non ha la chiusura attesa");
    const bool conId = std::regex_search(dizionarioFinale, id, reId);

    const long long numero = std::stoll(dimensione.str(1));
    std::string aggiunta = fine.empty() || fine.back() == '\n' ? "" : "\n";
    const long long oggetto = lunghezza + static_cast<long long>(aggiunta.size());
    aggiunta += std::to_string(numero) + " 0 obj\n" + dizionario + "\nendobj\n";
    const long long xref = lunghezza + static_cast<long long>(aggiunta.size());
    char voce[32];
    std::snprintf(voce, sizeof voce, "%010lld 00000 n\r\n", oggetto);
    aggiunta += "xref\n" + std::to_string(numero) + " 1\n" + voce + "trailer\n<< /Size " +
                std::to_string(numero + 1) + " /Root " + radice.str(1) + " /Info " + std::to_string(numero) +
                " 0 R" + (conId ? " /ID " + id.str(1) : std::string()) + " /Prev " + precedente.str(1) +
                " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    if (std::fseek(f, 0, SEEK_END) != 0 || std::fwrite(aggiunta.data(), 1, aggiunta.size(), f) != aggiunta.size() ||
        std::fflush(f) != 0)
        throw std::runtime_error(std::error_code(errno, std::generic_category()).message());
}

// A list holding letters outside Windows-1252 (a foreign customer's name)
// is painted by Qt into the PDF, with fonts of the system that carry them,
// so that no letter turns into another. Its file has the properties of the
// lists our writer writes: Qt writes our writer's metadata packet in place
// of its own, and an update gives the file our writer's information
// dictionary (Qt's names Qt as producer and has no author).
int stampaPdfQt(const Elenco &elenco, const QPageLayout &pagina, const std::filesystem::path &file,
                const std::string &data)
{
    FileTemporaneo temporaneo(file);
    Ostrel proprieta;
    proprietaElenco(proprieta, stampa::Proprieta(elenco.titolo), stampa::Proprieta(elenco.agenzia));
    int pagine = 0;
    try {
        {
            QPdfWriter w(QString::fromStdString(temporaneo.percorso()));
            w.setPageLayout(pagina);
            std::string copia;
            w.setTitle(QString::fromStdString(std::string(stampa::Letto(elenco.titolo, copia, true))));
            w.setCreator(QString::fromStdString(std::string(stampa::Letto(elenco.agenzia, copia, true))));
            w.setDocumentXmpMetadata(QByteArray::fromStdString(proprieta.DocXmpMetadata()));
            pagine = stampa(elenco, w, data);
        }
        std::error_code ec;
        if (std::filesystem::file_size(temporaneo.percorso(), ec) == 0 || ec)
            throw std::runtime_error("il file scritto è vuoto");
        nuoveInformazioni(temporaneo.percorso(), proprieta.DocInfoDictionary());
    } catch (const std::exception &e) {
        throw std::runtime_error("Impossibile scrivere il file " + file.string() + ": " + e.what());
    }
    temporaneo.rinomina(file);
    return pagine;
}

} // namespace

int stampaPdf(const Elenco &elenco, const QPageLayout &pagina, const std::filesystem::path &file,
              const std::string &data)
{
    if (!conCaratteriStandard(elenco))
        return stampaPdfQt(elenco, pagina, file, data);
    FileTemporaneo temporaneo(file);
    SuperficiePdf s(pagina);
    s.file(temporaneo.percorso(), stampa::Proprieta(elenco.titolo), stampa::Proprieta(elenco.agenzia));
    int pagine = 0;
    try {
        pagine = motore::Impaginatore<SuperficiePdf>(elenco, s, data).esegui();
    } catch (const std::exception &e) {
        throw std::runtime_error("Impossibile scrivere il file " + file.string() + ": " + e.what());
    }
    temporaneo.rinomina(file);
    return pagine;
}

std::vector<Fascia> colonneNelPdf(const Elenco &elenco, const QPageLayout &pagina)
{
    SuperficiePdf s(pagina);
    return motore::Impaginatore<SuperficiePdf>(elenco, s, {}).fasce();
}

} // namespace vel::elenco

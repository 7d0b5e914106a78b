// Writes one of the program's guides, "<folder>/Help/<file name>", from its
// text: the user's guide ("VEL - Manuale.pdf") and the guide to politically
// exposed persons ("PEP.pdf").
//
//   vel-help <text> <program data folder> <file name> <title> <subject>
//
// The title is the document's title and the footer of every page.
//
// The text is UTF-8 with a light mark-up, one block per line:
//   "% "   the title of the cover      "# "  a chapter (numbered here)
//   "%% "  the subtitle                 "## " a section of the chapter
//   "%%% " the line under the subtitle  "- "  an item of a list
// any other line is a paragraph; blank lines only separate blocks. The
// names of the program's menus, commands, buttons, tabs and windows stand
// between guillemets, «Documentazione», exactly as the program shows them
// (a test holds them against the windows).
//
// Page 1 holds the title and the index of the chapters; the chapters follow.
// Every line is wrapped between the margins, every page carries its number,
// and the build fails, naming the fault, when a word does not fit the line,
// a character is outside the code page or the file cannot be written.
#include "date_fisse.h"
#include "pdf/core/ostrel.h"
#include "platform/cp1252.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vel::Ostrel;

constexpr const char *kDataStampa = "01/02/2026"; // the date the guide carries

// The page, in centimetres from the top-left corner of an A4 sheet.
constexpr float kSinistra = 2.2f;
constexpr float kDestra = 18.8f;
constexpr float kPrimaRiga = 2.8f;   // first baseline of a page
constexpr float kUltimaRiga = 26.9f; // no baseline below this
constexpr float kPiede = 28.2f;      // baseline of the footer
constexpr float kRientroVoce = 0.6f; // indentation of a list item

constexpr const char *kInchiostro = "#000000";
constexpr const char *kTitoli = "#1F3864";
constexpr const char *kFiletto = "#7F7F7F";

enum class Tipo { Titolo, Sottotitolo, Motto, Capitolo, Sezione, Paragrafo, Voce };

struct Blocco {
    Tipo tipo;
    std::string testo; // cp1252 bytes
};

struct Stile {
    float corpo;    // points
    int stile;      // 0 regular, 1 bold, 2 italic
    float interlinea; // cm between baselines
    const char *colore;
};

Stile stileDi(Tipo t)
{
    switch (t) {
    case Tipo::Titolo: return {40, 1, 1.6f, kTitoli};
    case Tipo::Sottotitolo: return {20, 0, 1.0f, kTitoli};
    case Tipo::Motto: return {11, 2, 0.55f, kInchiostro};
    case Tipo::Capitolo: return {16, 1, 0.8f, kTitoli};
    case Tipo::Sezione: return {12, 1, 0.6f, kTitoli};
    case Tipo::Paragrafo:
    case Tipo::Voce: return {10.5f, 0, 0.5f, kInchiostro};
    }
    return {10.5f, 0, 0.5f, kInchiostro};
}

// One thing drawn on a page: a text at its baseline, or (testo empty) the
// small square of a list item or a rule.
struct Tratto {
    float x, y;
    Stile stile;
    std::string testo;
    int numeroDi = -1;      // >= 0: the page number of that chapter, right-aligned at x
    float larghezza = 0;    // a rule from x, this long
    bool quadratino = false;
};

bool leggi(const fs::path &file, std::vector<Blocco> &blocchi, std::vector<std::string> &guasti)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        guasti.push_back(file.string() + ": cannot be read");
        return false;
    }
    std::string riga;
    int numero = 0;
    bool aCapo = true; // the next paragraph line begins a new block
    while (std::getline(in, riga)) {
        ++numero;
        if (!riga.empty() && riga.back() == '\r')
            riga.pop_back();
        if (riga.find_first_not_of(' ') == std::string::npos) {
            aCapo = true;
            continue;
        }
        const std::string bytes = vel::cp1252::fromUtf8(riga);
        if (bytes.find('?') != std::string::npos && riga.find('?') == std::string::npos) {
            guasti.push_back(file.string() + " line " + std::to_string(numero)
                             + ": a character outside the code page");
        }
        auto segno = [&](const char *prefisso) { return bytes.rfind(prefisso, 0) == 0; };
        if (segno("%%% "))
            blocchi.push_back({Tipo::Motto, bytes.substr(4)});
        else if (segno("%% "))
            blocchi.push_back({Tipo::Sottotitolo, bytes.substr(3)});
        else if (segno("% "))
            blocchi.push_back({Tipo::Titolo, bytes.substr(2)});
        else if (segno("## "))
            blocchi.push_back({Tipo::Sezione, bytes.substr(3)});
        else if (segno("# "))
            blocchi.push_back({Tipo::Capitolo, bytes.substr(2)});
        else if (segno("- "))
            blocchi.push_back({Tipo::Voce, bytes.substr(2)});
        else if (!aCapo && !blocchi.empty() && blocchi.back().tipo == Tipo::Paragrafo)
            blocchi.back().testo += " " + bytes;
        else
            blocchi.push_back({Tipo::Paragrafo, bytes});
        aCapo = blocchi.back().tipo != Tipo::Paragrafo;
    }
    return true;
}

std::vector<std::string> parole(const std::string &testo)
{
    std::vector<std::string> out;
    std::istringstream in(testo);
    std::string p;
    while (in >> p)
        out.push_back(p);
    return out;
}

class Impaginatore {
public:
    Impaginatore(Ostrel &pdf, std::vector<std::string> &guasti) : pdf_(pdf), guasti_(guasti)
    {
        pagine_.emplace_back();
    }

    void impagina(const std::vector<Blocco> &blocchi)
    {
        // Page 1: the cover block and the index, then the chapters.
        std::vector<std::string> capitoli;
        for (const Blocco &b : blocchi)
            if (b.tipo == Tipo::Capitolo)
                capitoli.push_back(b.testo);
        y_ = 5.0f;
        for (const Blocco &b : blocchi) {
            if (b.tipo == Tipo::Titolo || b.tipo == Tipo::Sottotitolo || b.tipo == Tipo::Motto) {
                y_ = righe(b.testo, stileDi(b.tipo), kSinistra, y_) + 0.2f;
            }
        }
        y_ += 0.6f;
        pagine_.back().push_back({kSinistra, y_ - 0.55f, {}, {}, -1, kDestra - kSinistra});
        y_ += 0.6f;
        const Stile indice = stileDi(Tipo::Sezione);
        pagine_.back().push_back({kSinistra, y_, indice, "Indice"});
        y_ += 0.9f;
        Stile voce = stileDi(Tipo::Paragrafo);
        voce.interlinea = 0.62f;
        for (size_t i = 0; i < capitoli.size(); ++i) {
            const std::string titolo = std::to_string(i + 1) + ". " + capitoli[i];
            y_ = righe(titolo, voce, kSinistra, y_, kDestra - 1.5f);
            pagine_.back().push_back({kDestra, y_ - voce.interlinea, voce, {}, int(i)});
        }

        int capitolo = 0;
        for (size_t i = 0; i < blocchi.size(); ++i) {
            const Blocco &b = blocchi[i];
            const Stile s = stileDi(b.tipo);
            switch (b.tipo) {
            case Tipo::Titolo:
            case Tipo::Sottotitolo:
            case Tipo::Motto:
                break;
            case Tipo::Capitolo: {
                // A chapter begins on a new page unless the page before has
                // room for its title and a good part of its text.
                if (capitolo == 0 || y_ > kUltimaRiga - 9.0f)
                    nuovaPagina();
                else
                    y_ += 0.8f;
                paginaCapitolo_.push_back(int(pagine_.size()));
                const std::string titolo = std::to_string(++capitolo) + ". " + b.testo;
                y_ = righe(titolo, s, kSinistra, y_ + 0.3f) + 0.05f;
                pagine_.back().push_back({kSinistra, y_ - 0.45f, {}, {}, -1, kDestra - kSinistra});
                y_ += 0.35f;
                break;
            }
            case Tipo::Sezione:
                // A heading never ends a page: keep it with two lines of text.
                if (y_ + 0.3f + s.interlinea + 2 * 0.5f > kUltimaRiga)
                    nuovaPagina();
                else
                    y_ += 0.3f;
                y_ = righe(b.testo, s, kSinistra, y_) + 0.05f;
                break;
            case Tipo::Paragrafo:
                y_ = righe(b.testo, s, kSinistra, y_) + 0.22f;
                break;
            case Tipo::Voce: {
                if (y_ > kUltimaRiga)
                    nuovaPagina();
                pagine_.back().push_back({kSinistra + 0.15f, y_ - 0.2f, s, {}, -1, 0, true});
                const bool ultima = i + 1 == blocchi.size() || blocchi[i + 1].tipo != Tipo::Voce;
                y_ = righe(b.testo, s, kSinistra + kRientroVoce, y_) + (ultima ? 0.22f : 0.08f);
                break;
            }
            }
        }
    }

    const std::vector<std::vector<Tratto>> &pagine() const { return pagine_; }
    const std::vector<int> &paginaCapitolo() const { return paginaCapitolo_; }

private:
    void nuovaPagina()
    {
        pagine_.emplace_back();
        y_ = kPrimaRiga;
    }

    float larghezza(const std::string &testo, const Stile &s)
    {
        pdf_.SetFont("Arial", s.corpo, s.stile);
        return pdf_.TextLength(testo);
    }

    // The text wrapped into lines from x to the right margin (or to fine),
    // the first baseline at y; a line that would pass the last baseline
    // goes to a new page. Answers the baseline after the last line.
    float righe(const std::string &testo, const Stile &s, float x, float y, float fine = kDestra)
    {
        const float spazio = fine - x;
        std::string riga;
        auto emetti = [&] {
            if (y > kUltimaRiga) {
                nuovaPagina();
                y = y_;
            }
            pagine_.back().push_back({x, y, s, riga});
            y += s.interlinea;
            y_ = y;
            riga.clear();
        };
        for (const std::string &p : parole(testo)) {
            if (larghezza(p, s) > spazio)
                guasti_.push_back("\"" + vel::cp1252::toUtf8(p) + "\" is wider than the line");
            const std::string prova = riga.empty() ? p : riga + " " + p;
            if (!riga.empty() && larghezza(prova, s) > spazio)
                emetti();
            riga = riga.empty() ? p : riga + " " + p;
        }
        if (!riga.empty())
            emetti();
        return y;
    }

    Ostrel &pdf_;
    std::vector<std::string> &guasti_;
    std::vector<std::vector<Tratto>> pagine_;
    std::vector<int> paginaCapitolo_;
    float y_ = kPrimaRiga;
};

void disegna(Ostrel &pdf, const Impaginatore &imp, const std::string &piede)
{
    const auto &pagine = imp.pagine();
    const int totale = int(pagine.size());
    for (int n = 1; n <= totale; ++n) {
        pdf.BeginPage();
        for (const Tratto &t : pagine[size_t(n - 1)]) {
            if (t.quadratino) {
                pdf.SetColorFill(kTitoli);
                pdf.DrawRect(t.x, t.y - 0.12f, 0.14f, 0.14f, 5);
                continue;
            }
            if (t.larghezza > 0) {
                pdf.SetColorLine(kFiletto);
                pdf.SetLineWidth(0.02f);
                pdf.DrawLine(t.x, t.y, t.x + t.larghezza, t.y);
                continue;
            }
            pdf.SetFont("Arial", t.stile.corpo, t.stile.stile);
            pdf.SetColorText(t.stile.colore);
            if (t.numeroDi >= 0) {
                const std::string numero = std::to_string(imp.paginaCapitolo()[size_t(t.numeroDi)]);
                pdf.DrawText(t.x - pdf.TextLength(numero), t.y, numero, 1);
            } else {
                pdf.DrawText(t.x, t.y, t.testo, 1);
            }
        }
        pdf.SetColorLine(kFiletto);
        pdf.SetLineWidth(0.02f);
        pdf.DrawLine(kSinistra, kPiede - 0.45f, kDestra, kPiede - 0.45f);
        pdf.SetFont("Arial", 8, 0);
        pdf.SetColorText(kFiletto);
        pdf.DrawText(kSinistra, kPiede, piede, 1);
        const std::string numero = "Pagina " + std::to_string(n) + " di " + std::to_string(totale);
        pdf.DrawText(kDestra - pdf.TextLength(numero), kPiede, numero, 1);
        pdf.EndPage();
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s <text> <program data folder> <file name> <title> <subject>\n", argv[0]);
        return 2;
    }
    const fs::path help = fs::path(argv[2]) / "Help";
    const fs::path uscita = help / argv[3];
    const std::string titolo = vel::cp1252::fromUtf8(argv[4]);
    const std::string soggetto = vel::cp1252::fromUtf8(argv[5]);
    std::error_code ec;
    fs::create_directories(help, ec);
    if (ec) {
        std::fprintf(stderr, "%s: %s\n", help.string().c_str(), ec.message().c_str());
        return 1;
    }

    std::vector<std::string> guasti;
    std::vector<Blocco> blocchi;
    if (leggi(argv[1], blocchi, guasti)) {
        Ostrel::setDefaults("VEL", kDataStampa);
        Ostrel pdf;
        pdf.SetScale(3, 1);
        pdf.SetPaperSize(0);
        pdf.SetDocProperty(titolo, soggetto, "VEL", "VEL", "VEL", "antiriciclaggio guida");
        pdf.BeginDoc(uscita.string());
        Impaginatore imp(pdf, guasti);
        imp.impagina(blocchi);
        disegna(pdf, imp, titolo);
        pdf.EndDoc();
        if (pdf.ErrNumber() != 0)
            guasti.push_back(uscita.string() + ": " + pdf.ErrDescription());
        else if (!vel::templates::fixDates(uscita))
            guasti.push_back(uscita.string() + ": the creation date could not be fixed");
    }
    if (guasti.empty())
        return 0;
    for (const std::string &g : guasti)
        std::fprintf(stderr, "%s\n", g.c_str());
    fs::remove(uscita, ec); // nothing half made stays behind to look up to date
    return 1;
}

// Every document over its real template: no word the program writes
// overlaps a word of the template. Runs when the build provides the
// templates (VEL_PROGRAM_DATA_DIR/stampe).
#include "printing/fixture.h"
#include "support/installati.h"

#include "common/controlli.h"
#include "archivio/testi_stampati.h"
#include "pdf/core/fontmetrics.h"
#include "platform/cp1252.h"
#include "platform/vbstring.h"
#include "printing/lista_fascicolo.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <functional>
#include <map>
#include <sstream>

namespace veltest {
namespace {

struct Sovrapposizione {
    std::string documento;
    int pagina;
    std::string programma, modello;
};

// The words of `documento` that are not the template's own and overlap a
// template word on the same page.
std::vector<Sovrapposizione> sovrapposizioni(const fs::path &documento, const fs::path &modello)
{
    const auto scritte = parole(documento.string());
    const auto base = parole(modello.string());
    auto stessa = [](const Parola &a, const Parola &b) {
        return a.pagina == b.pagina && a.testo == b.testo && std::fabs(a.xMin - b.xMin) < 0.5 &&
               std::fabs(a.yMin - b.yMin) < 0.5;
    };
    std::vector<Sovrapposizione> v;
    for (const auto &p : scritte) {
        if (std::any_of(base.begin(), base.end(), [&](const Parola &b) { return stessa(p, b); }))
            continue;
        for (const auto &b : base) {
            const double m = 0.3; // boxes that only touch do not count
            if (b.pagina == p.pagina && p.xMin + m < b.xMax && b.xMin + m < p.xMax && p.yMin + m < b.yMax &&
                b.yMin + m < p.yMax)
                v.push_back({documento.filename().string(), p.pagina, p.testo, b.testo});
        }
    }
    return v;
}

// The template of a written document, by its file-name suffix.
std::string modelloDi(const std::string &nome, bool conTitolari, bool tolve)
{
    if (nome.find("-FC ") != std::string::npos)
        return tolve ? "A1.pdf" : "AF.pdf";
    if (nome.find("-DPFP ") != std::string::npos)
        return "basePFP.pdf";
    if (nome.find("-DPF ") != std::string::npos)
        return "basePF.pdf";
    if (nome.find("-DPG ") != std::string::npos)
        return conTitolari ? "basePG-S.pdf" : "basePG-N.pdf";
    if (nome.find("-SAR ") != std::string::npos)
        return "baseSAR.pdf";
    return "IP 02_18.pdf";
}

class ModelliTest : public StampaTest {
protected:
    // Prints every document for the party into the operation's folder.
    void stampaTutti(const std::string &codice, int operazione)
    {
        auto d = dialogo(codice, operazione);
        d->CK[0]->setChecked(true);
        d->CK[6]->setChecked(false);
        QTest::mouseClick(d->cmdApri, Qt::LeftButton);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    }
    void verificaCartella(const fs::path &cartella, bool conTitolari, bool tolve)
    {
        for (const auto &n : file(cartella)) {
            const fs::path modello = home.percorso() / "stampe" / modelloDi(n, conTitolari, tolve);
            for (const auto &s : sovrapposizioni(cartella / n, modello))
                ADD_FAILURE() << s.documento << " page " << s.pagina << ": \"" << s.programma << "\" over \""
                              << s.modello << "\"";
        }
    }
};

TEST_F(ModelliTest, FinderSeesAWordWrittenOverTheTemplate)
{
    // A template with one word where the declaration writes the name.
    const fs::path modello = home.percorso() / "stampe" / "basePF.pdf";
    {
        vel::Ostrel w;
        w.SetScale(3, 1);
        w.SetPaperSize(0);
        w.BeginDoc(modello.string());
        w.BeginPage();
        w.SetFont("Arial", 10, 0);
        w.DrawText(3.4f, 7.5f, "Cognome", 1);
        w.DrawText(3.4f, 2.0f, "Intestazione", 1);
        w.EndDoc();
    }
    auto d = dialogo("000001");
    QTest::mouseClick(d->cmdApri, Qt::LeftButton);
    const auto v = sovrapposizioni(cartellaOperazione() / "VENDITAAPPARTAMENTOVIAROMA-DPF ROSSIMARIO.PDF", modello);
    ASSERT_FALSE(v.empty());
    for (const auto &s : v)
        EXPECT_EQ(s.modello, "Cognome") << s.programma;
}

TEST_F(ModelliTest, ProgramWordsNeverOverlapTheRealTemplates)
{
#ifndef VEL_PROGRAM_DATA_DIR
    VEL_MANCA("the generated templates (VEL_PROGRAM_DATA_DIR not defined)");
#else
    const fs::path origine = fs::path(VEL_PROGRAM_DATA_DIR) / "stampe";
    if (!fs::is_directory(origine))
        VEL_MANCA("the generated templates in " << origine);
    for (const auto &e : fs::directory_iterator(origine))
        fs::copy_file(e.path(), home.percorso() / "stampe" / e.path().filename(),
                      fs::copy_options::overwrite_existing);
    for (const auto &m : kModelli) {
        vel::Ostrel w;
        EXPECT_GE(w.GetInfo((home.percorso() / "stampe" / m.nome).string()), m.pagine) << m.nome;
    }
    // Operation 1: the three kinds of party; operation 2: a company without
    // owners and the association cover.
    stampaTutti("000001", 1);
    stampaTutti("000010", 1);
    stampaTutti("000003", 1);
    verificaCartella(cartellaOperazione("2106401"), true, false);

    db().execute("UPDATE ANAGRAFE SET ACDTIT1 = NULL, ACDTIT2 = NULL, ACDTIT1D = NULL WHERE ACOD = '000010'");
    vel::dich().EdizioneTolve = true;
    stampaTutti("000010", 2);
    verificaCartella(cartellaOperazione("2106402"), false, true);
#endif
}


// ---- Every field at its longest ---------------------------------------------------------

// A text of exactly n characters (UTF-8 counted as characters) of the widest
// capitals, accented capitals, "€" and apostrophes, in words of up to seven
// characters (`parole`) or in one piece that only a break inside it can
// wrap. `seme` makes texts of the same length differ.
std::string largo(int n, int seme, bool parole = true)
{
    static const char *const pezzi[] = {"WÆŒMÀW", "D'ÈMŒW", "MWÆÙ€", "ŒWMÉÒW", "ÆM'WŒÀ", "WMŒÆÈM", "€ŒWÆM"};
    std::vector<std::string> caratteri;
    for (int k = 0; static_cast<int>(caratteri.size()) < n; ++k) {
        const std::string pezzo = pezzi[static_cast<size_t>(seme + k) % std::size(pezzi)];
        if (parole && !caratteri.empty())
            caratteri.push_back(" ");
        for (size_t i = 0; i < pezzo.size();) {
            size_t l = 1;
            while (i + l < pezzo.size() && (static_cast<unsigned char>(pezzo[i + l]) & 0xC0) == 0x80)
                ++l;
            caratteri.push_back(pezzo.substr(i, l));
            i += l;
        }
    }
    caratteri.resize(static_cast<size_t>(n));
    // No blank at either end: a box trims it.
    if (caratteri.back() == " ")
        caratteri.back() = "W";
    std::string r;
    for (const auto &c : caratteri)
        r += c;
    return r;
}

std::string senzaBianchi(const std::string &s)
{
    std::string r;
    for (char c : s)
        if (c != ' ')
            r += c;
    return r;
}

// The text shows whole on the page: its characters, blanks aside, come in
// order from words of the page that follow one another in the page's
// reading order (words of other texts may stand between them, as where a
// wrapped value's lines alternate with its labels; a word may hold a piece
// of the text broken inside a word).
bool intero(const std::vector<Parola> &pp, const std::string &testo, int pagina = 0)
{
    const std::string cercato = senzaBianchi(testo);
    if (cercato.empty())
        return true;
    std::vector<const std::string *> w;
    for (const auto &p : pp)
        if (!pagina || p.pagina == pagina)
            w.push_back(&p.testo);
    // Whether the rest of the text, from `pos`, comes from the words from
    // `i` on: each word is either passed over or the next piece of the text.
    std::vector<std::vector<signed char>> visto(w.size() + 1, std::vector<signed char>(cercato.size() + 1, -1));
    std::function<bool(size_t, size_t)> da = [&](size_t i, size_t pos) -> bool {
        if (pos == cercato.size())
            return true;
        if (i == w.size())
            return false;
        signed char &v = visto[i][pos];
        if (v < 0) {
            const std::string &p = *w[i];
            v = (!p.empty() && cercato.compare(pos, p.size(), p) == 0 && da(i + 1, pos + p.size())) || da(i + 1, pos);
        }
        return v;
    };
    return da(0, 0);
}

// The sizes the program's text takes on each page: every "Tf" of the
// pages' own content streams (the template pages they import are form
// objects of their own, not read here).
std::vector<std::vector<double>> corpiDelleSuePagine(const fs::path &pdf)
{
    const auto r = pdftest::runTool({"qpdf", "--json", "--json-key=pages", pdf.string()});
    static const std::regex contenuto(R"re("(\d+) 0 R")re");
    static const std::regex tf(R"re(/[^\s/]+\s+([0-9.]+)\s+Tf)re");
    std::vector<std::vector<double>> pagine;
    // Each page's "contents" array, in page order.
    size_t at = 0;
    while ((at = r.out.find("\"contents\"", at)) != std::string::npos) {
        const size_t fine = r.out.find(']', at);
        const std::string lista = r.out.substr(at, fine - at);
        std::vector<double> corpi;
        for (auto it = std::sregex_iterator(lista.begin(), lista.end(), contenuto); it != std::sregex_iterator(); ++it) {
            const std::string flusso = pdftest::qpdfObject(pdf.string(), std::stoi((*it)[1]), true);
            for (auto t = std::sregex_iterator(flusso.begin(), flusso.end(), tf); t != std::sregex_iterator(); ++t)
                corpi.push_back(std::stod((*t)[1]));
        }
        pagine.push_back(corpi);
        at = fine;
    }
    return pagine;
}

// A viewer shows a field's value from 2 points inside its left edge.
constexpr double kBordoCampo = 2 * 2.54 / 72;

// The text fields of a form with the size their value is shown at.
struct CampoModulo {
    std::string nome, valore, aspetto; // the value in Windows-1252 bytes
    double x1 = 0, x2 = 0; // centimetres from the left edge
};
std::vector<CampoModulo> campiModulo(const fs::path &pdf)
{
    const auto r = pdftest::runTool({"qpdf", "--json", "--json-key=acroform", "--json-key=qpdf", pdf.string()});
    std::vector<CampoModulo> v;
    const QJsonObject radice = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
    const QJsonObject oggetti = radice["qpdf"].toArray().at(1).toObject();
    // A string as qpdf gives it: "u:" and UTF-8, "b:" and the bytes in
    // hexadecimal, or plain; answered as the bytes of the PDF string.
    auto testo = [](const QJsonValue &x) {
        const QString s = x.toString();
        if (s.startsWith("b:"))
            return QByteArray::fromHex(s.mid(2).toLatin1()).toStdString();
        if (s.startsWith("u:"))
            return vel::cp1252::fromUtf8(s.mid(2).toStdString());
        return s.toStdString();
    };
    const double cm = 72.0 / 2.54;
    for (const auto &f : radice["acroform"].toObject()["fields"].toArray()) {
        const QJsonObject o = f.toObject();
        if (o["fieldtype"].toString() != "/Tx")
            continue;
        const QJsonObject widget =
            oggetti["obj:" + o["annotation"].toObject()["object"].toString()].toObject()["value"].toObject();
        const QJsonArray rett = widget["/Rect"].toArray();
        v.push_back({o["fullname"].toString().toStdString(), testo(o["value"]), testo(widget["/DA"]),
                     rett[0].toDouble() / cm, rett[2].toDouble() / cm});
    }
    return v;
}

// A document written and what it must show.
struct DocumentoAtteso {
    fs::path file;
    std::string modello;          // the template it is printed over ("" for none)
    double destro = 20.0;         // the right margin, centimetres
    std::vector<std::pair<int, std::string>> testi; // page and text
    // A form to fill in the viewer (the mandate): its texts are the values
    // of its fields, which the viewer shows within them.
    bool modulo = false;
};

class TestiLunghiTest : public ModelliTest {
protected:
    void SetUp() override
    {
        ModelliTest::SetUp();
#ifndef VEL_PROGRAM_DATA_DIR
        VEL_MANCA("the generated templates (VEL_PROGRAM_DATA_DIR not defined)");
#else
        const fs::path origine = fs::path(VEL_PROGRAM_DATA_DIR) / "stampe";
        if (!fs::is_directory(origine))
            VEL_MANCA("the generated templates in " << origine);
        for (const auto &e : fs::directory_iterator(origine))
            fs::copy_file(e.path(), home.percorso() / "stampe" / e.path().filename(),
                          fs::copy_options::overwrite_existing);
        fs::copy_file(fs::path(VEL_PROGRAM_DATA_DIR) / "ok1.bmp", home.percorso() / "ok1.bmp",
                      fs::copy_options::overwrite_existing);
#endif
    }

    struct Persona {
        std::string ARAG, ACF, ARINDI, ARLOCA, ARCAP, ARPR, ANASLOCA, ADOCNUM, ADOCAUT, APEPOF, APEPRIS;
    };
    // A text of n characters of one kind (`seme` makes texts of the same
    // length differ).
    using Valore = std::function<std::string(int n, int seme)>;

    // Every value the documents print, each as long as the windows accept
    // (the longest the check of a save takes, within the box's own length),
    // of the kind `valore` gives, then stretched by `scala` (a value stored
    // longer than the windows take). Every document of the print road is
    // written: the three kinds of party (the company with and without
    // owners), both editions of the cover, the mandate and the document
    // list. Answers the documents written and what each must show.
    std::vector<DocumentoAtteso> stampaOgniDocumento(const Valore &valore,
                                                     const std::function<int(int)> &scala = [](int n) { return n; })
    {
        namespace S = vel::stampati;
        int seme = 0;
        // The longest value the check of a new record accepts for the
        // column, the record's other values as they stand in `rec`, at most
        // `casella` characters; `rec` keeps it, the value printed is that
        // length stretched.
        auto v = [&](S::Archivio a, S::Valori &rec, const std::string &colonna, int casella) {
            const int s = seme++;
            auto passa = [&](int n) {
                rec[colonna] = valore(n, s);
                return !S::ControllaSalvataggio(a, rec, nullptr);
            };
            int n = casella;
            if (!passa(n)) {
                int sotto = 0;
                while (n - sotto > 1) {
                    const int m = (sotto + n) / 2;
                    (passa(m) ? sotto : n) = m;
                }
                n = sotto;
                EXPECT_TRUE(passa(n)) << colonna;
            }
            EXPECT_GT(n, 0) << colonna << " takes nothing";
            return valore(scala(n), s);
        };

        S::Valori ag;
        const std::string OCAP = v(S::Archivio::Agenzie, ag, "OCAP", 5), OPR = v(S::Archivio::Agenzie, ag, "OPR", 2),
                          OPIVA = v(S::Archivio::Agenzie, ag, "OPIVA", 11), OCF = v(S::Archivio::Agenzie, ag, "OCF", 16);
        const std::string ORAG = v(S::Archivio::Agenzie, ag, "ORAG", 50), OINDI = v(S::Archivio::Agenzie, ag, "OINDI", 50),
                          OLOCA = v(S::Archivio::Agenzie, ag, "OLOCA", 50);
        db().execute("UPDATE AGENZIE SET ORAG = ?, OINDI = ?, OLOCA = ?, OPR = ?, OCAP = ?, OPIVA = ?, OCF = ?",
                     {ORAG, OINDI, OLOCA, OPR, OCAP, OPIVA, OCF});
        vel::dich().RagAgenzia = ORAG;
        vel::dich().PivaAgenzia = OPIVA;
        // A document type with a description of 30 of the widest characters.
        const std::string TPDOC = largo(30, 99);
        db().execute("INSERT INTO TABELLE (TIPO, COD, DES) VALUES ('TPDOC', 'ZZ', ?)", {TPDOC});

        // Each customer with the names it keeps beside its references (the
        // copies of other customers' names, which its save checks too).
        std::map<std::string, Persona> persone;
        std::map<std::string, S::Valori> stampati;
        auto persona = [&](const std::string &codice, const std::string &atp, S::Valori rec) {
            rec["ACOD"] = codice;
            rec["ATP"] = atp;
            rec["APEP"] = "1";
            rec["ADOCTP"] = "ZZ";
            rec[std::string(S::kDescrizioneDocumento)] = TPDOC;
            rec["ANASDT"] = "15/04/1970";
            rec["ADOCDT"] = "10/01/2020";
            for (int a = 1; a <= 5; ++a) {
                rec["ARA0" + std::to_string(a)] = "Persona Fisica";
                rec["ARA0" + std::to_string(a) + "V"] = "1,5";
            }
            const S::Archivio A = S::Archivio::Anagrafe;
            Persona p;
            p.ACF = v(A, rec, "ACF", 16);
            p.ARCAP = v(A, rec, "ARCAP", 5);
            p.ARPR = v(A, rec, "ARPR", 2);
            p.ADOCNUM = v(A, rec, "ADOCNUM", 15);
            p.ARAG = v(A, rec, "ARAG", 70);
            p.ARINDI = v(A, rec, "ARINDI", 35);
            // The validation takes a town and a birth place of 30.
            p.ARLOCA = v(A, rec, "ARLOCA", 30);
            p.ANASLOCA = v(A, rec, "ANASLOCA", 30);
            p.ADOCAUT = v(A, rec, "ADOCAUT", 250);
            p.APEPOF = v(A, rec, "APEPOF", 60);
            p.APEPRIS = v(A, rec, "APEPRIS", 250);
            db().execute("UPDATE ANAGRAFE SET ARAG = ?, ACF = ?, ARINDI = ?, ARLOCA = ?, ARCAP = ?, ARPR = ?, "
                         "ANASLOCA = ?, ADOCTP = 'ZZ', ADOCNUM = ?, ADOCAUT = ?, APEP = 1, APEPOF = ?, APEPRIS = ? "
                         "WHERE ACOD = ?",
                         {p.ARAG, p.ACF, p.ARINDI, p.ARLOCA, p.ARCAP, p.ARPR, p.ANASLOCA, p.ADOCNUM, p.ADOCAUT,
                          p.APEPOF, p.APEPRIS, codice});
            persone[codice] = p;
            stampati[codice] = rec;
            return rec;
        };
        for (const char *codice : {"000002", "000011", "000012", "000013"})
            persona(codice, "PF", {});
        const Persona &pro = persone["000002"], &fir = persone["000011"], &ti1 = persone["000012"],
                      &ti2 = persone["000013"];
        // The names kept beside the codes are copies of the names.
        S::Valori conTitolare = {{"ACDTIT1", "000012"}, {"ACDTIT1D", ti1.ARAG}};
        persona("000001", "PF", conTitolare);
        db().execute("UPDATE ANAGRAFE SET ACDTIT1 = '000012', ACDTIT1D = ? WHERE ACOD = '000001'", {ti1.ARAG});
        S::Valori rapprApp = persona("000003", "PF", {{"ACDFIR", "000002"}, {"ACDFIRD", pro.ARAG}});
        db().execute("UPDATE ANAGRAFE SET ACDFIRD = ? WHERE ACOD = '000003'", {pro.ARAG});
        S::Valori socApp = persona("000010", "PNF", {{"ACDFIR", "000011"}, {"ACDFIRD", fir.ARAG}, {"ACDTIT1", "000012"},
                                                     {"ACDTIT1D", ti1.ARAG}, {"ACDTIT2", "000013"}});
        db().execute("UPDATE ANAGRAFE SET ACDFIRD = ?, ACDTIT1D = ?, ACDTIT2D = ? WHERE ACOD = '000010'",
                     {fir.ARAG, ti1.ARAG, ti2.ARAG});
        const Persona &cl1 = persone["000001"], &rap = persone["000003"], &soc = persone["000010"];
        // The powers, as the proxy's save takes them (the person a proxy
        // signs for prints them on both declarations), and the company's.
        const std::string LEGAME = v(S::Archivio::Anagrafe, rapprApp, "AFIRLEGAME", 250);
        const std::string VISURA = v(S::Archivio::Anagrafe, rapprApp, "AFIRVISURA", 60);
        const std::string CERT = v(S::Archivio::Anagrafe, rapprApp, "AFIRCERT", 250);
        socApp["AFIRLEGAME"] = rapprApp["AFIRLEGAME"];
        socApp["AFIRVISURA"] = rapprApp["AFIRVISURA"];
        socApp["AFIRCERT"] = rapprApp["AFIRCERT"];
        EXPECT_FALSE(S::ControllaSalvataggio(S::Archivio::Anagrafe, socApp, nullptr).has_value());
        db().execute("UPDATE ANAGRAFE SET AFIRLEGAME = ?, AFIRVISURA = ?, AFIRCERT = ? "
                     "WHERE ACOD IN ('000003', '000010')",
                     {LEGAME, VISURA, CERT});
        // The answers of the risk tables: the customer's copies and the
        // operation's factors. Points are numbers: the sheet adds them up.
        std::array<std::string, 6> ARA, ARAV;
        const std::string punti = "1,5";
        S::Valori risposta = {{"TRVAL", punti}};
        for (int a = 1; a <= 5; ++a) {
            ARA[a] = v(S::Archivio::Rischi, risposta, "TRDES", 30);
            ARAV[a] = punti;
            const std::string n = std::to_string(a);
            db().execute("UPDATE ANAGRAFE SET ARA0" + n + " = ?, ARA0" + n + "V = ?", {ARA[a], ARAV[a]});
        }
        S::Valori op = {{"OPNUM", "2106401"}};
        const std::string OPDES = v(S::Archivio::Operazioni, op, "OPDES", 300);
        db().execute("UPDATE OPERAZIONI SET OPDES = ?", {OPDES});
        vista.natura = v(S::Archivio::Operazioni, op, "OPNATURA", 300);
        vista.scopo = v(S::Archivio::Operazioni, op, "OPSCOPO", 300);
        for (int i = 1; i <= 8; ++i) {
            vista.rischio[i] = v(S::Archivio::Rischi, risposta, "TRDES", 30);
            vista.punti[i] = punti;
        }
        S::Valori col;
        const std::string CCOD = v(S::Archivio::Collaboratori, col, "CCOD", 5);
        const std::string CNOME = v(S::Archivio::Collaboratori, col, "CNOME", 50);
        const std::string CCF = v(S::Archivio::Collaboratori, col, "CCF", 60);
        const std::string CDATA = v(S::Archivio::Collaboratori, col, "CDATA", 250);
        S::Valori lista1;
        const std::string DOCFUAGG = v(S::Archivio::Fascicolo, lista1, "DOCFUAGG", 250);

        // The print road of a party: the cover, its declaration, the risk
        // sheet, the notice and, when asked, the mandate, with the
        // collaborator typed into the dialog at its longest.
        auto stampa = [&](const std::string &codice, int operazione, bool mandato) {
            auto d = dialogo(codice, operazione);
            d->CK[0]->setChecked(true);
            d->CK[6]->setChecked(false);
            d->StampaCollaboratore->setChecked(true);
            d->colcd->setText(vel::controlli::q(CCOD));
            d->CmbCol->setEditText(vel::controlli::q(CNOME));
            d->colcf->setText(vel::controlli::q(CCF));
            d->coldata->setText(vel::controlli::q(CDATA));
            QTest::mouseClick(d->cmdApri, Qt::LeftButton);
            for (const auto &b : boxes.boxes())
                rifiuti_.push_back(b.text);
            boxes.clear();
            if (mandato) {
                auto m = dialogo(codice, operazione);
                m->RaccogliDati();
                vel::dich().DataVerifica = "05/03/2021";
                std::array<bool, 8> ck{};
                ck[7] = true;
                try {
                    if (!vel::StampaDocumenti(m->contesto(), m->dati(), ck))
                        rifiuti_.push_back("mandato non scritto");
                } catch (const std::exception &e) {
                    rifiuti_.push_back(e.what());
                }
                for (const auto &b : boxes.boxes())
                    rifiuti_.push_back(b.text);
                boxes.clear();
            }
        };
        stampa("000001", 1, true);
        stampa("000010", 1, true);
        stampa("000003", 1, false);
        // The company without owners, in the association edition.
        db().execute("UPDATE ANAGRAFE SET ACDTIT1 = NULL, ACDTIT2 = NULL, ACDTIT1D = NULL, ACDTIT2D = NULL "
                     "WHERE ACOD = '000010'");
        vel::dich().EdizioneTolve = true;
        stampa("000010", 2, false);
        stampa("000001", 2, false);
        // The document list of the customer, every box ticked.
        const fs::path lista = vel::CartellaListaFascicolo("01", "000001") / vel::NomeFileListaFascicolo(cl1.ARAG);
        {
            vel::ListaFascicolo spunte;
            spunte.spunte.fill(true);
            spunte.aggiornamento = DOCFUAGG;
            vel::ContestoStampa c;
            try {
                EXPECT_TRUE(
                    vel::ScriviListaFascicolo(c, lista, vel::IntestazioneLista{cl1.ARAG, ORAG, OPIVA}, spunte));
            } catch (const std::exception &e) {
                rifiuti_.push_back(e.what());
            }
        }

        // What each document shows, item by item as the documents compose
        // them.
        const std::string data = "05/03/2021";
        auto nascita = [](const Persona &p) { return p.ANASLOCA + ", il 15/04/1970"; };
        auto indirizzo = [](const Persona &p) {
            return p.ARINDI + " , " + p.ARCAP + " " + p.ARLOCA + " (" + p.ARPR + ")";
        };
        auto documento = [&](const Persona &p) {
            return TPDOC + " Num. " + p.ADOCNUM + " Rilasciato il 10/01/2020 da " + p.ADOCAUT;
        };
        using Testi = std::vector<std::pair<int, std::string>>;
        auto piu = [](Testi a, const Testi &b) {
            a.insert(a.end(), b.begin(), b.end());
            return a;
        };
        auto datiPersona = [&](const Persona &p, int pagina) {
            return Testi{{pagina, p.ACF}, {pagina, nascita(p)}, {pagina, indirizzo(p)}, {pagina, documento(p)}};
        };
        const Testi agenzia = {{1, ORAG}, {1, OINDI}, {1, OLOCA + " (" + OPR + ")"}, {1, OLOCA + " , " + data}};
        const Testi operazione = {{1, OPDES}, {1, vista.natura}, {1, vista.scopo}};
        const Testi dpf = piu(piu(agenzia, datiPersona(cl1, 1)),
                              piu(operazione, {{1, ORAG + " P.Iva " + OPIVA + " Codice Fiscale " + OCF},
                                               {1, cl1.APEPOF},
                                               {1, cl1.ARAG}}));
        auto sar = [&](const std::string &cliente, const std::string &titolare) {
            Testi t = piu(operazione, {{1, cliente}, {1, ORAG}, {1, OPIVA},
                                       {1, CCOD + " " + CNOME + " - Codice Fiscale " + CCF},
                                       {1, OLOCA + ", il " + data}});
            if (!titolare.empty())
                t.push_back({1, titolare});
            for (int a = 1; a <= 5; ++a)
                t.push_back({1, ARA[a] + " " + ARAV[a]});
            for (int i = 1; i <= 8; ++i)
                t.push_back({1, vista.rischio[i] + " " + vista.punti[i]});
            return t;
        };
        auto ip = [&](const std::string &firma) {
            const std::string linea = OINDI + " - " + OCAP + " " + OLOCA + " (" + OPR + ")";
            Testi t = {{1, ORAG}, {1, linea}, {1, "Partita IVA: " + OPIVA}, {2, ORAG}, {2, linea}};
            t.push_back({2, OLOCA + " , " + data});
            t.push_back({2, firma});
            return t;
        };
        const Testi dpg = piu(piu(agenzia, datiPersona(fir, 1)),
                              piu(operazione, {{1, fir.ARAG + ", Codice Fiscale: " + fir.ACF},
                                               {1, soc.ARAG},
                                               {1, "Partita Iva " + soc.ACF},
                                               {1, "Sede Legale " + indirizzo(soc)},
                                               {1, LEGAME},
                                               {1, VISURA + ", " + CERT},
                                               {1, fir.APEPOF},
                                               {1, "Che la persona Giuridica " + soc.ARAG}}));
        Testi titolari;
        for (const Persona *t : {&ti1, &ti2})
            titolari = piu(titolari, piu(datiPersona(*t, 2), {{2, t->ARAG + ", Codice Fiscale: " + t->ACF},
                                                              {2, t->APEPOF + " " + t->APEPRIS}}));
        const Testi dpfp = piu(piu(piu(agenzia, datiPersona(pro, 1)), datiPersona(rap, 1)),
                               Testi{{1, vista.natura},
                                     {1, vista.scopo},
                                     {1, pro.ARAG},
                                                {1, rap.ARAG},
                                                {1, LEGAME},
                                                {1, VISURA + ", " + CERT},
                                                {1, pro.APEPOF},
                                     {1, pro.ARAG + " (per " + rap.ARAG + ")"}});
        auto mandato = [&](const Persona &p) {
            return Testi{{2, p.ARAG}, {2, p.ACF},  {2, p.ANASLOCA}, {2, p.ARLOCA}, {2, p.ARPR}, {2, p.ARINDI},
                         {2, ORAG},   {2, OLOCA}, {2, OPR},        {2, OINDI},    {2, OPIVA}};
        };
        auto tolve = [&](const std::string &codice, const Persona &p, const std::string &titolare) {
            Testi t = {{1, codice + " " + p.ARAG}, {3, CCOD}, {3, CNOME}, {3, CCF},   {3, CDATA},   {3, ORAG},
                       {3, OLOCA + " " + OPR + " " + OCAP},   {3, OINDI}, {3, OPIVA + " " + OPIVA}, {3, OLOCA}};
            if (!titolare.empty())
                t.push_back({1, titolare});
            return t;
        };

        auto nome = [&](const std::string &opnum, const std::string &suffisso, const std::string &cliente) {
            return cartellaOperazione(opnum) / vel::ContestoStampa::NomeDocumento(OPDES, suffisso, cliente);
        };
        const std::string pg = "basePG-S.pdf";
        std::vector<DocumentoAtteso> v1 = {
            {nome("2106401", "-FC ", cl1.ARAG), "AF.pdf", 20, {{1, cl1.ARAG}, {1, ti1.ARAG}, {1, "2106401 " + OPDES}}},
            {nome("2106401", "-DPF ", cl1.ARAG), "basePF.pdf", 20, dpf},
            {nome("2106401", "-SAR ", cl1.ARAG), "baseSAR.pdf", 20, sar("000001 " + cl1.ARAG, "000012 " + ti1.ARAG)},
            {nome("2106401", "-IP ", cl1.ARAG), "IP 02_18.pdf", 20, ip(cl1.ARAG)},
            {nome("2106401", "-CIM ", cl1.ARAG), "tolve_01.pdf", 20, mandato(cl1), true},
            {nome("2106401", "-FC ", soc.ARAG), "AF.pdf", 20,
             {{1, soc.ARAG}, {1, "Firmatario " + fir.ARAG}, {1, ti1.ARAG}, {1, "2106401 " + OPDES}}},
            {nome("2106401", "-DPG ", soc.ARAG), pg, 20, piu(dpg, piu(titolari, {{2, fir.ARAG}}))},
            {nome("2106401", "-SAR ", soc.ARAG), "baseSAR.pdf", 20, sar("000010 " + soc.ARAG, "000012 " + ti1.ARAG)},
            {nome("2106401", "-IP ", soc.ARAG), "IP 02_18.pdf", 20, ip(fir.ARAG)},
            {nome("2106401", "-CIM ", soc.ARAG), "tolve_01.pdf", 20, mandato(soc), true},
            {nome("2106401", "-FC ", rap.ARAG), "AF.pdf", 20, {{1, rap.ARAG}, {1, "Firmatario " + pro.ARAG}}},
            {nome("2106401", "-DPFP ", rap.ARAG), "basePFP.pdf", 20, dpfp},
            {nome("2106401", "-SAR ", rap.ARAG), "baseSAR.pdf", 20, sar("000003 " + rap.ARAG, "")},
            {nome("2106401", "-IP ", rap.ARAG), "IP 02_18.pdf", 20, ip(pro.ARAG + " (per " + rap.ARAG + ")")},
            {nome("2106402", "-FC ", soc.ARAG), "A1.pdf", 20, tolve("000010", soc, "")},
            {nome("2106402", "-DPG ", soc.ARAG), "basePG-N.pdf", 20, piu(dpg, {{1, fir.ARAG}})},
            {nome("2106402", "-SAR ", soc.ARAG), "baseSAR.pdf", 20, sar("000010 " + soc.ARAG, "")},
            {nome("2106402", "-IP ", soc.ARAG), "IP 02_18.pdf", 20, ip(fir.ARAG)},
            {nome("2106402", "-FC ", cl1.ARAG), "A1.pdf", 20, tolve("000001", cl1, "000012 " + ti1.ARAG)},
            {nome("2106402", "-DPF ", cl1.ARAG), "basePF.pdf", 20, dpf},
            {nome("2106402", "-SAR ", cl1.ARAG), "baseSAR.pdf", 20, sar("000001 " + cl1.ARAG, "000012 " + ti1.ARAG)},
            {nome("2106402", "-IP ", cl1.ARAG), "IP 02_18.pdf", 20, ip(cl1.ARAG)},
            // The landscape list keeps the same margin on the right as on the left.
            {lista, "", 29.7 - 0.5, {{1, cl1.ARAG}, {1, ORAG}, {1, OPIVA}, {1, "Ultimo Aggiornamento: " + DOCFUAGG}}},
        };
        return v1;
    }

    // Every word of every document inside the margins and the page, none
    // over a word of its template, every text of the program at 6 points or
    // more, every field read back whole; no other document was written.
    // What the documents refused to print.
    std::vector<std::string> rifiuti_;

    void verifica(const std::vector<DocumentoAtteso> &attesi)
    {
        const double cm = 72.0 / 2.54;
        size_t scritti = 0;
        for (const fs::path &cartella : {cartellaOperazione("2106401"), cartellaOperazione("2106402")})
            for (const auto &n : file(cartella))
                if (n.find(".PDF") != std::string::npos)
                    ++scritti;
        EXPECT_EQ(scritti, attesi.size() - (attesi.back().modello.empty() ? 1 : 0))
            << "documents written besides those expected";
        for (const auto &a : attesi) {
            SCOPED_TRACE(a.file.filename().string());
            ASSERT_TRUE(fs::exists(a.file));
            if (a.modulo) {
                // Every value whole in a field of its page (compared by its
                // length and its plain letters: qpdf reads the accented ones
                // in another encoding).
                auto scheletro = [](const std::string &byte) {
                    std::string r;
                    for (const char c : byte)
                        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
                            r += c;
                    return r + "/" + std::to_string(byte.size());
                };
                const auto campi = campiModulo(a.file);
                for (const auto &[pagina, testo] : a.testi)
                    EXPECT_TRUE(std::any_of(campi.begin(), campi.end(), [&](const CampoModulo &c) {
                        return scheletro(c.valore) == scheletro(vel::cp1252::fromUtf8(testo));
                    })) << "no field holds: " << testo;
                continue;
            }
            const auto pp = parole(a.file.string());
            const double altezza = a.destro > 20.5 ? 21.0 * cm : 842;
            for (const auto &p : pp)
                EXPECT_TRUE(p.xMin >= 0.5 * cm - 0.5 && p.xMax <= a.destro * cm + 0.5 && p.yMin >= 0 &&
                            p.yMax <= altezza)
                    << "page " << p.pagina << ": \"" << p.testo << "\" at " << p.xMin / cm << "-" << p.xMax / cm
                    << " cm, " << p.yMin / cm << "-" << p.yMax / cm << " cm";
            if (!a.modello.empty())
                for (const auto &s : sovrapposizioni(a.file, home.percorso() / "stampe" / a.modello))
                    ADD_FAILURE() << "page " << s.pagina << ": \"" << s.programma << "\" over \"" << s.modello
                                  << "\"";
            // Nor does a word of the program stand over another of its words.
            {
                std::vector<Parola> proprie;
                const auto base = a.modello.empty() ? std::vector<Parola>{}
                                                    : parole((home.percorso() / "stampe" / a.modello).string());
                for (const auto &p : pp)
                    if (std::none_of(base.begin(), base.end(), [&](const Parola &b) {
                            return b.pagina == p.pagina && b.testo == p.testo && std::fabs(b.xMin - p.xMin) < 0.5 &&
                                   std::fabs(b.yMin - p.yMin) < 0.5;
                        }))
                        proprie.push_back(p);
                const double m = 0.3;
                for (size_t i = 0; i < proprie.size(); ++i)
                    for (size_t j = i + 1; j < proprie.size(); ++j) {
                        const Parola &p = proprie[i], &q = proprie[j];
                        if (p.pagina == q.pagina && p.xMin + m < q.xMax && q.xMin + m < p.xMax &&
                            p.yMin + m < q.yMax && q.yMin + m < p.yMax) {
                            ADD_FAILURE() << "page " << p.pagina << ": \"" << p.testo << "\" over \"" << q.testo << "\"";
                        }
                    }
            }
            const auto corpi = corpiDelleSuePagine(a.file);
            // The mandate writes form fields only.
            if (a.modello != "tolve_01.pdf") {
                EXPECT_TRUE(std::any_of(corpi.begin(), corpi.end(), [](const auto &c) { return !c.empty(); }))
                    << "no text read from the pages' content";
            }
            for (size_t k = 0; k < corpi.size(); ++k)
                for (const double c : corpi[k])
                    EXPECT_GE(c, 6.0 - 1e-6) << "a text at " << c << " points on page " << k + 1;
            {
                for (const auto &[pagina, testo] : a.testi) {
                    EXPECT_TRUE(intero(pp, testo, pagina)) << "page " << pagina << " does not show whole: " << testo;
                    if (getenv("VEL_DEBUG_PAROLE") && !intero(pp, testo, pagina))
                        for (const auto &p : pp)
                            std::cerr << p.pagina << " " << p.xMin / cm << "," << p.yMax / cm << " " << p.testo << "\n";
                }
            }
        }
    }
};

// Every field at the longest value the windows accept, in the widest
// capitals (accents, "€", apostrophes), on every document.
TEST_F(TestiLunghiTest, LongTextsPrintWholeInsideTheMarginsAndClearOfTheTemplate)
{
    verifica(stampaOgniDocumento([](int n, int seme) { return largo(n, seme); }));
    EXPECT_TRUE(rifiuti_.empty()) << rifiuti_.front();

    // The mandate's fields show their values at 6 points or more, inside
    // the margins, each within its field.
    for (const auto &n : file(cartellaOperazione("2106401"))) {
        if (n.find("-CIM ") == std::string::npos)
            continue;
        if (getenv("VEL_DEBUG_PAROLE"))
            for (const auto &p : parole((cartellaOperazione("2106401") / n).string()))
                if (p.pagina == 2 && p.yMax < 4.5 * 72 / 2.54)
                    std::cerr << p.xMin * 2.54 / 72 << "-" << p.xMax * 2.54 / 72 << "," << p.yMax * 2.54 / 72 << " "
                              << p.testo << "\n";
        for (const auto &c : campiModulo(cartellaOperazione("2106401") / n)) {
            SCOPED_TRACE(n + " " + c.nome);
            std::smatch m;
            ASSERT_TRUE(std::regex_search(c.aspetto, m, std::regex(R"(([0-9.]+) Tf)")));
            const float punti = std::stof(m[1]);
            EXPECT_GE(punti, 6.0f);
            EXPECT_GE(c.x1, 0.5 - 1e-3);
            if (c.valore.empty())
                continue;
            EXPECT_LE(c.x2, 20.0 + 1e-3);
            // A value wider than its field at the floor stays whole in it,
            // for the viewer that fills the mandate in to show.
            double larghezza = 0;
            for (const unsigned char b : c.valore)
                larghezza += vel::pdf::fontmetrics::ArialBold[b] * punti / 1000.0 / (72.0 / 2.54);
            if (punti > 6.0f + 1e-3f) {
                EXPECT_LE(larghezza + kBordoCampo, c.x2 - c.x1 + 1e-3) << vel::cp1252::toUtf8(c.valore) << " "
                                                                         << c.aspetto;
            }
        }
    }
}

// The same with no blank at all: every value one piece of the widest
// characters, which only a break inside it can wrap.
TEST_F(TestiLunghiTest, ValuesWithoutBlanksStillPrintWholeAtSixPointsOrMore)
{
    verifica(stampaOgniDocumento([](int n, int seme) { return largo(n, seme, false); }));
    EXPECT_TRUE(rifiuti_.empty()) << rifiuti_.front();
}

// Values stored longer than the windows take (imported, say), half as long
// again: where a room does not hold them even at 6 points, nothing prints
// them over what follows them, nor cuts them; that document is refused, and
// the user is told which text to shorten.
TEST_F(TestiLunghiTest, StoredValuesLongerThanTheirRoomsAreNamedAndNeverPrintedOverAnything)
{
    auto attesi = stampaOgniDocumento([](int n, int seme) { return largo(n, seme); },
                                      [](int n) { return n <= 16 ? n : n * 3 / 2; });
    // The documents whose rooms hold even these are written, whole and
    // clear of everything else; the others are not written at all.
    std::vector<DocumentoAtteso> scritti;
    for (auto &a : attesi)
        if (fs::exists(a.file))
            scritti.push_back(std::move(a));
    EXPECT_LT(scritti.size(), attesi.size());
    if (!scritti.empty())
        verifica(scritti);
    size_t nominati = 0;
    for (const std::string &r : rifiuti_)
        nominati += r.find("per stare per intero nel suo spazio del documento: accorcialo") != std::string::npos;
    EXPECT_GE(nominati, attesi.size() - scritti.size()) << "a refused document does not name the text";
}

} // namespace
} // namespace veltest

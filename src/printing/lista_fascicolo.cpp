// The customer-file document list: its stored ticks and its printed page.
#include "printing/lista_fascicolo.h"

#include "archivio/testi_stampati.h"
#include "common/agenzia_in_archivio.h"
#include "common/cartelle_allegati.h"
#include "common/dichiarazioni.h"
#include "common/funzioni.h"
#include "pdf/core/ostrel.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/settings.h"
#include "platform/vbstring.h"
#include "printing/testo_adatto.h"
#include "printing/contesto_stampa.h"

#include <QString>

#include <system_error>

namespace vel {

namespace {

// The captions are built once, on first use. Their order is the order of the DOCFAS positions and
// of the printed rows, so caption i belongs to tick i.
const std::array<std::string, DocumentiFascicolo> &didascalie()
{
    static const std::array<std::string, DocumentiFascicolo> d = {
        "Fotocopia documento di riconoscimento valido alla data dell'identificazione",
        "Fotocopia codice fiscale.",
        "Fotocopia certificato di attribuzione partita IVA.",
        "Visura camerale (consigliato per le ditte individuali, obbligatorio per i soggetti diversi da persona "
        "fisica al fine di verificare il soggetto o i soggetti che hanno il potere di rappresentanza. Verbale CdA "
        "di nomina).",
        "Documentazione in base alla quale si è verificata la possibilità di applicare obblighi semplificati di "
        "adeguata verifica o, al contrario, la necessità di ricorrere alla procedura rafforzata.",
        "Eventuale attestazione dell'identità (ex art. 30).",
        "Copia del mandato professionale (in caso di conferimento verbale dell'incarico, é consigliabile "
        "l'accettazione scritta per individuare la data d'inizio e l'oggetto della prestazione professionale e/o "
        "Operazione).",
        "Dichiarazione da parte del cliente sul titolare effettivo dell'operazione.",
        "Eventuale ulteriore documentazione richiesta per individuare il titolare effettivo.",
        "Dichiarazione, da parte del cliente, sullo scopo e sull'oggetto della operazione ",
        "Dichiarazione da parte del cliente sui mezzi economici e finanziari per attuare l'operazione o istaurare "
        "l'attività e, nel caso di una non adeguata copertura finanziaria, la provenienza dei capitali necessari.",
        "Eventuali brevi appunti sulla ragionevolezza dell'operazione rispetto all'attività svolta dal cliente, e "
        "su comportamenti anomali del cliente.",
        "Ogni altro documento o annotazione che l'operatore ritenga opportuno conservare ai fini della normativa "
        "antiriciclaggio.",
    };
    return d;
}

// Loading and the change check both run this one query, so they compare the same two columns of
// the row picked by agency code then customer code.
constexpr const char *kSelezione = "SELECT OCOD, ACOD, DOCFAS, DOCFUAGG FROM VNDDOCFAS WHERE OCOD = ? AND ACOD = ?";

} // namespace

const std::string &DocumentoFascicolo(int i)
{
    // at() throws std::out_of_range for any i outside 0..12 instead of reading past the array.
    return didascalie().at(static_cast<size_t>(i));
}

std::string SuggerimentoFascicolo(int i)
{
    // Document 0 is the only one with a tooltip; every other index, out-of-range ones included,
    // gets an empty string.
    if (i == 0)
        return "(da aggiornare solo in caso di variazioni sostanziali, ad esempio: decreto per modifica del "
               "cognome o del nome).";
    return {};
}

// ---- DOCFAS ------------------------------------------------------------------------------

std::string V2FV(const std::vector<std::string> &vdat, int NumE, int ini)
{
    // A negative NumE gives an empty string, not a lone empty position.
    if (NumE < 0)
        return {};
    // There are always NumE+1 positions, even when vdat is shorter. For example, vdat {"a","b"}
    // with NumE 3 and ini 0 gives "A|B||".
    std::vector<std::string> parti(static_cast<size_t>(NumE) + 1);
    // Any non-zero ini starts at element 1. For example, vdat {"a","b"} with NumE 1 and ini 5
    // gives "|B".
    for (int i = ini != 0 ? 1 : 0; i <= NumE; ++i)
        if (static_cast<size_t>(i) < vdat.size())
            parti[static_cast<size_t>(i)] = vb::UCase(vdat[static_cast<size_t>(i)]);
    std::string r;
    for (size_t i = 0; i < parti.size(); ++i)
        r += (i ? "|" : "") + parti[i];
    return r;
}

std::string TestoDocfas(const std::array<bool, DocumentiFascicolo> &spunte)
{
    std::vector<std::string> valori;
    for (bool s : spunte)
        valori.push_back(s ? "1" : "0");
    // NumE 12 gives the thirteen positions 0..12. For example, ticks on documents 0 and 2 only
    // give "1|0|1|0|0|0|0|0|0|0|0|0|0".
    return V2FV(valori, DocumentiFascicolo - 1, 0);
}

std::array<bool, DocumentiFascicolo> LeggiDocfas(const std::string &docfas)
{
    std::array<bool, DocumentiFascicolo> spunte{};
    size_t inizio = 0;
    // After the last item, fine is the text's size, so inizio goes one past the end and the loop
    // stops. Any boxes left after that stay unticked. For example, "1|0" ticks box 0, unticks box
    // 1 and stops at i=2. An empty text ticks nothing.
    for (int i = 0; i < DocumentiFascicolo && inizio <= docfas.size(); ++i) {
        const size_t fine = std::min(docfas.find('|', inizio), docfas.size());
        // Trim lets " 1 " count as a tick. Any other text, such as "2" or "", leaves the box
        // unticked.
        spunte[static_cast<size_t>(i)] = vb::Trim(docfas.substr(inizio, fine - inizio)) == "1";
        inizio = fine + 1;
    }
    return spunte;
}

// ---- The stored row ----------------------------------------------------------------------

ListaFascicolo CaricaListaFascicolo(const std::string &ocod, const std::string &acod)
{
    ListaFascicolo l;
    // Today's date is set before any read, so a customer with no row, no open archive or a failed
    // read still gets today.
    l.aggiornamento = Clock::today().toString("dd/MM/yyyy").toStdString();
    auto &d = dich();
    // With no open archive the list stays empty, with trovata false.
    if (!d.Conn)
        return l;
    try {
        db::Recordset rs = connessione().open(kSelezione, {ocod, acod});
        if (rs.eof())
            return l;
        l.trovata = true;
        // The raw texts are kept for the comparison in cambiata. The ticks and the date are read
        // separately, through TogliNull.
        l.docfasCaricato = rs.field("DOCFAS").toText();
        l.aggiornamentoCaricato = rs.field("DOCFUAGG").toText();
        l.spunte = LeggiDocfas(Funzioni::TogliNull(rs.field("DOCFAS")));
        // The stored date replaces today's date.
        l.aggiornamento = Funzioni::TogliNull(rs.field("DOCFUAGG"));
    } catch (const std::exception &) {
        // A list that cannot be read shows as empty.
    }
    return l;
}

namespace {

// True when the row now stored is not the one the list was loaded from.
bool cambiata(db::Connection &c, const std::string &ocod, const std::string &acod, const ListaFascicolo &lista)
{
    db::Recordset rs = c.open(kSelezione, {ocod, acod});
    // There is no row now, so the list is stale only if one existed when it was loaded; in that
    // case it was deleted in between.
    if (rs.eof())
        return lista.trovata;
    // A row that appeared after a load that found none counts as a change. Otherwise both stored
    // texts must match the ones loaded, exactly.
    return !lista.trovata || rs.field("DOCFAS").toText() != lista.docfasCaricato ||
           rs.field("DOCFUAGG").toText() != lista.aggiornamentoCaricato;
}

} // namespace

bool ListaFascicoloCambiata(const std::string &ocod, const std::string &acod, const ListaFascicolo &lista)
{
    // With no archive open this throws rather than answering "unchanged".
    if (!dich().Conn)
        throw db::DbError("nessun archivio aperto");
    return cambiata(connessione(), ocod, acod, lista);
}

EsitoListaFascicolo SalvaListaFascicolo(const std::string &ocod, const std::string &acod,
                                        const ListaFascicolo &lista)
{
    auto &d = dich();
    if (!d.Conn)
        throw db::DbError("nessun archivio aperto");
    const std::string docfas = TestoDocfas(lista.spunte);
    db::Connection &c = connessione();
    db::Transaction t(c);
    RichiediAgenzia(c, ocod);
    // The lock is taken before the comparison and the write, inside the same transaction. Without
    // it, another save could land between the check and the UPDATE or INSERT.
    c.lockAllocation("VNDDOCFAS", ocod);
    if (cambiata(c, ocod, acod, lista))
        return EsitoListaFascicolo::CambiataDaAltri;
    // cambiata has just confirmed that trovata still matches whether a row exists. That is what
    // makes it safe to choose between UPDATE and INSERT here.
    if (lista.trovata)
        c.execute("UPDATE VNDDOCFAS SET DOCFAS = ?, DOCFUAGG = ? WHERE OCOD = ? AND ACOD = ?",
                  {docfas, lista.aggiornamento, ocod, acod});
    else
        c.execute("INSERT INTO VNDDOCFAS (OCOD, ACOD, DOCFAS, DOCFUAGG) VALUES (?, ?, ?, ?)",
                  {ocod, acod, docfas, lista.aggiornamento});
    t.commit();
    return EsitoListaFascicolo::Salvata;
}

// ---- The file ----------------------------------------------------------------------------

std::string NomeFileListaFascicolo(const std::string &nomeCli)
{
    // left(20) counts UTF-16 units before upper-casing. For example, "Rossi/Bianchi d'Oro" gives
    // "ROSSI BIANCHI D`ORO-DocFas.PDF".
    QString nome = QString::fromStdString(nomeCli).left(20).toUpper();
    for (QChar &c : nome) {
        if (c == u'\'' || c == u'"')
            c = u'`';
        else if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            c = u' ';
    }
    return nome.toStdString() + "-DocFas.PDF";
}

std::filesystem::path CartellaListaFascicolo(const std::string &ocod, const std::string &acod)
{
    const auto cartella = CartellaCliente(ocod, acod);
    // CartellaCliente gave no folder for these codes, so the codes cannot name one.
    if (!cartella)
        throw OstrelError(ostrel_err::BadFileNameOrNumber,
                          "I codici dell'agenzia \"" + ocod + "\" e del cliente \"" + acod +
                              "\" non possono dare il nome di una cartella degli allegati");
    std::error_code ec;
    // An error while testing the path counts as "not a directory", and creation is then tried.
    // Only a failure to create it throws.
    if (!std::filesystem::is_directory(*cartella, ec)) {
        std::filesystem::create_directories(*cartella, ec);
        if (ec)
            throw std::filesystem::filesystem_error("Impossibile creare la cartella", *cartella, ec);
    }
    return *cartella;
}

bool ScriviListaFascicolo(ContestoStampa &c, const std::filesystem::path &percorso, const IntestazioneLista &testa,
                          const ListaFascicolo &lista)
{
    auto doc = c.Inizia(percorso);
    // A null document means the file could not be started; the caller gets false and no page is
    // written.
    if (!doc)
        return false;
    Ostrel &w = doc->writer();
    w.SetPaperSize(1);
    w.BeginPage();
    w.SetColorText("Black");
    const std::string spunta = programPath("ok1.bmp").string();

    // The page is A4 landscape: its texts keep the same margin on the right
    // as on the left, and wrap onto the lines free below them.
    using namespace stampa;
    // The page width of 29.7 minus the left margin puts the right edge as far from the side as the
    // left one.
    constexpr float kDestro = 29.7f - kMargineSinistro;
    Penna pen(w);
    pen.Scrivi(1, 1.5f, "LISTA DOCUMENTI per FASCIOLO CLIENTE (Linee guida CNDCEC) ", Times(14, 1),
               FinoAlFondo(Sopra(3, 12), kDestro));
    pen.Scrivi(1, 3, "Cliente: ", Arial(10, 0), Etichetta(3));
    using K = stampati::Chiave;
    pen.Scrivi(stampati::Di(K::ListaCliente), testa.nomeCli);
    for (int i = 0; i < DocumentiFascicolo; ++i) {
        // Rows are 0.8 apart, starting one step below 4.0: document 0 is at y 4.8 and document 12
        // at 14.4, above the footer at 19.
        const float y = 4.0f + 0.8f * static_cast<float>(i + 1);
        const bool spuntato = lista.spunte[static_cast<size_t>(i)];
        if (spuntato) {
            // The tick picture sits 0.4 above the row's y, left of the caption. ErrNumber is
            // checked right after, because the error is only read back from the writer.
            w.DrawImage(spunta, 0.3f, y - 0.4f, 0, 0, 1);
            if (w.ErrNumber() != 0)
                throw OstrelError(w.ErrNumber(), w.ErrDescription(), w.ErrSource());
        }
        // A caption is printed with style 1 when its box is ticked and with style 0 when it is
        // not.
        pen.Scrivi(1, y, DocumentoFascicolo(i), Arial(8, spuntato ? 1 : 0), FinoAlFondo(Sopra(y + 0.8f, 8), kDestro));
    }
    pen.Scrivi(1, 19, "AGENZIA:  ", Arial(8, 0), Etichetta(2.5f));
    pen.Scrivi(stampati::Di(K::ListaAgenzia), testa.ragioneAgenzia);
    pen.Scrivi(1, 19.5f, "Partita Iva: ", Arial(8, 0), Etichetta(2.5f));
    pen.Scrivi(stampati::Di(K::ListaPartitaIva), testa.pivaAgenzia);
    pen.Scrivi(23, 19.5f, "Ultimo Aggiornamento: ", Times(8, 0), Etichetta(26));
    pen.Scrivi(stampati::Di(K::ListaAggiornamento), lista.aggiornamento);
    // The document is confirmed only after every row and the footer are written. A throw before
    // this line leaves it unconfirmed.
    doc->Conferma(true);
    return true;
}

} // namespace vel

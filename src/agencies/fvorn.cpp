// The mass list check.
#include "agencies/fvorn.h"
#include "common/controlli.h"
#include "common/errori.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/cifra.h"
#include "common/dichiarazioni.h"
#include "platform/cp1252.h"
#include "platform/launcher.h"
#include "platform/messagebox.h"
#include "platform/settings.h"

namespace vel {

namespace {

using controlli::q;
using controlli::tahoma;

// Labels made here wrap their text, so the long explanations break into lines within the dialog's
// width.
QLabel *etichetta(QWidget *parent, const char *nome, const QString &testo)
{
    auto *l = controlli::etichetta(parent, nome, testo);
    l->setWordWrap(true);
    return l;
}

// A single-line bold label on a pale yellow ground. The style sheet selects by the object name, so
// it styles this label only.
QLabel *etichettaGialla(QWidget *parent, const char *nome, const QString &testo)
{
    auto *l = etichetta(parent, nome, testo);
    l->setWordWrap(false);
    l->setFont(tahoma(14.25, true));
    l->setStyleSheet(QStringLiteral("QLabel#%1 { background: #ffffc0; padding: 2px; }").arg(nome));
    return l;
}

// True when the text can stand as one part of a path.
bool parteDiPercorso(std::string_view testo)
{
    // Rejects the names "." and "..", any slash or backslash and any control byte below 32: "OP01"
    // passes, "OP0/1" does not.
    if (testo == "." || testo == "..")
        return false;
    for (const char c : testo)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32)
            return false;
    return true;
}

} // namespace

FVorn::FVorn(QWidget *parent) : QDialog(parent)
{
    setObjectName("FVorn");
    setWindowTitle("Controllo di massa Anagrafiche");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto *vcod = etichettaGialla(this, "vcod", q(dich().CodAgenzia));
    auto *vrag = etichettaGialla(this, "vrag", q(dich().RagAgenzia));
    auto *label1 = etichetta(this, "Label1",
                             "Questa procedura permette di controllare TUTTE le anagrafiche dell'operatore:");
    auto *label2 = etichetta(this, "Label2",
                             "il programma VORN cerca ogni nominativo nelle liste antiterrorismo "
                             "dell'Unione Europea e degli Stati Uniti.");
    auto *pdf = new QCheckBox(
        "Crea la scheda Pdf per ogni anagrafica (verrà registrata come allegato dell'anagrafica)", this);
    pdf->setObjectName("pdf");
    auto *log = new QCheckBox("Crea il log di controllo (TXT)  con i risultati della ricerca", this);
    log->setObjectName("log");
    auto *esegui = new QPushButton("Esegui Controllo", this);
    esegui->setObjectName("Cm_Esegui");
    esegui->setAutoDefault(false);
    auto *chiudi = new QPushButton(this);
    chiudi->setObjectName("cHIUDI");
    chiudi->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    chiudi->setAutoDefault(false);

    auto *agenzia = new QHBoxLayout;
    agenzia->addWidget(vcod);
    agenzia->addWidget(vrag, 1);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(esegui);
    pulsanti->addWidget(chiudi);

    auto *colonna = new QVBoxLayout(this);
    colonna->addLayout(agenzia);
    colonna->addWidget(label1);
    colonna->addWidget(label2);
    colonna->addWidget(pdf);
    colonna->addWidget(log);
    colonna->addLayout(pulsanti);
    setFixedWidth(560);
    colonna->setSizeConstraint(QLayout::SetFixedSize);

    connect(esegui, &QPushButton::clicked, this, &FVorn::Esegui);
    connect(chiudi, &QPushButton::clicked, this, &QDialog::reject);
}

// Scans once, item by item: blanks are skipped, a quoted item runs to the next quote, anything
// else to the next comma or line end. For ` a, "b,c"x ,d` then CR LF then `e`, it returns a, b,c,
// d and e; the x and blank after the closing quote are dropped. A separator at the very end adds
// no empty item, an empty line adds one, an unclosed quote takes the rest of the text, and blanks
// after an unquoted item are kept.
std::vector<std::string> FVorn::LeggiVoci(std::string_view testo)
{
    std::vector<std::string> voci;
    std::size_t i = 0;
    const std::size_t n = testo.size();
    while (i < n) {
        while (i < n && (testo[i] == ' ' || testo[i] == '\t'))
            ++i;
        std::string voce;
        if (i < n && testo[i] == '"') {
            const std::size_t fine = testo.find('"', i + 1);
            const std::size_t chiusa = fine == std::string_view::npos ? n : fine;
            voce = std::string(testo.substr(i + 1, chiusa - i - 1));
            i = chiusa == n ? n : chiusa + 1;
            // Whatever follows the closing quote up to the separator is dropped.
            while (i < n && testo[i] != ',' && testo[i] != '\r' && testo[i] != '\n')
                ++i;
        } else {
            const std::size_t inizio = i;
            while (i < n && testo[i] != ',' && testo[i] != '\r' && testo[i] != '\n')
                ++i;
            voce = std::string(testo.substr(inizio, i - inizio));
        }
        voci.push_back(std::move(voce));
        if (i < n) {
            // A CR followed by LF counts as one separator; a lone CR or LF ends an item too.
            if (testo[i] == '\r' && i + 1 < n && testo[i + 1] == '\n')
                ++i;
            ++i;
        }
    }
    return voci;
}

std::string FVorn::FileConfigurazione()
{
    return resolvePath(dich().CartellaPC(), "SYSTEM/FSYSVRN.DLL").string();
}

std::optional<std::string> FVorn::CartellaVorn()
{
    const std::string file = FileConfigurazione();
    std::error_code ec;
    // The error_code overload makes a path that cannot be examined count as not installed instead
    // of throwing.
    if (!std::filesystem::is_regular_file(file, ec)) {
        MsgBox("Il programma VORN non risulta installato. Verificare l'installazione e riprovare.",
               vbOKOnly | vbInformation, TitoloMessaggi);
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    const std::string contenuto((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<std::string> voci = LeggiVoci(contenuto);
    // Checked after the whole file is read: a read error, fewer than three items ("a,b") or an
    // empty third item each count as not valid.
    if (in.bad() || voci.size() < 3 || voci[2].empty()) {
        MsgBox("Il file di configurazione del programma VORN non è valido: " + file,
               vbOKOnly | vbExclamation, TitoloMessaggi);
        return std::nullopt;
    }
    // The third item is unscrambled with the key from the ChiaveCartellaLista setting. A failed
    // result is reported like a malformed file; a good one is turned from Windows-1252 into UTF-8.
    const Funzioni::EsitoCifra chiara =
        Funzioni::CifraByte(voci[2], Funzioni::ModoLeggi, settingInt(Setting::ChiaveCartellaLista));
    if (!chiara.ok()) {
        MsgBox("Il file di configurazione del programma VORN non è valido: " + file,
               vbOKOnly | vbExclamation, TitoloMessaggi);
        return std::nullopt;
    }
    return cp1252::toUtf8(chiara.testo);
}

std::string FVorn::RadiceAllegati()
{
    const Dichiarazioni &d = dich();
    // The code is checked with its OP prefix, as it will stand in the path: code "01" gives "OP01"
    // and passes, "0\1" throws error 52.
    if (!parteDiPercorso("OP" + d.CodAgenzia))
        throw ErroreNumerato(52, "Il codice agenzia \"" + d.CodAgenzia + "\" non può far parte di un percorso.");
    // Edition "S" gives a UNC share path with backslashes: server SRV and code 01 give
    // \\SRV\N3Allegati\OP01\. Any other value gives a local path ending in a slash.
    if (d.TipoDb == "S")
        return "\\\\" + d.NomeServer + "\\N3Allegati\\OP" + d.CodAgenzia + "\\";
    return (programFolder() / "ALLEGATI" / ("OP" + d.CodAgenzia)).string() + "/";
}

std::vector<std::string> FVorn::ComandoControlloMassa(const std::string &cartella)
{
    const Dichiarazioni &d = dich();
    // The parameters travel as a single argument. Code, connection, ANAPO and root are joined by
    // bare commas, the VAT number and the name each follow a comma and a blank, and the town
    // follows the name after a blank.
    return {(std::filesystem::path(cartella) / "vorn").string(),
            d.CodAgenzia + "," + d.StrConn + ",ANAPO," + RadiceAllegati() + ", " + d.PivaAgenzia + ", "
                + d.RagAgenzia + " " + d.LocalitaAgenzia};
}

std::vector<std::string> FVorn::ComandoCercaDiretto(const std::string &cartella, const std::string &nome)
{
    // Same program, with the single argument "<code>,<name>".
    return {(std::filesystem::path(cartella) / "vorn").string(), dich().CodAgenzia + "," + nome};
}

bool FVorn::avvia(const std::vector<std::string> &argv)
{
    // Waits for VORN to end. Only a failure to start is reported and returns false; VORN's exit
    // code is not looked at.
    const LaunchResult r = Launcher::instance().runAndWait(argv);
    if (!r.started) {
        MsgBox("Impossibile avviare il programma VORN (" + argv.front() + "): " + r.error,
               vbOKOnly | vbExclamation, TitoloMessaggi);
        return false;
    }
    return true;
}

void FVorn::Esegui()
{
    try {
        // The folder is read first, so a missing or bad configuration stops before the command is
        // built. The path check in RadiceAllegati can still throw, and that lands in the catch
        // below.
        const std::optional<std::string> cartella = CartellaVorn();
        if (!cartella)
            return;
        // The dialog closes only after VORN has run; if it could not start, the dialog stays open
        // for another try.
        if (avvia(ComandoControlloMassa(*cartella)))
            accept();
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
}

void FVorn::CercaDiretto(std::string &Nome)
{
    try {
        const std::optional<std::string> cartella = CartellaVorn();
        if (!cartella)
            return;
        // Same flow as Esegui, with the one name as the search.
        if (avvia(ComandoCercaDiretto(*cartella, Nome)))
            accept();
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
}

void FVorn::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres the dialog the same way as the version box, with centrata_ handed to the helper.
    controlli::centraAllaPrimaApertura(this, centrata_);
}

} // namespace vel

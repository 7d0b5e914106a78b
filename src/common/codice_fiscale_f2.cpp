// The tax-code computation window codice_fiscale_F2: loading the customer's
// data, the birthplace search and type-ahead, the computation and the copy.
#include "common/codice_fiscale_f2.h"

#include "common/codice_fiscale.h"
#include "common/controlli.h"
#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "common/ftab.h"
#include "common/funzioni.h"
#include "common/osserva.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "platform/vbstring.h"

#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>

#include <exception>
#include <optional>
#include <vector>

namespace vel {

using controlli::q;
using controlli::testo;

namespace {

const QColor kVerde(0xC0, 0xFF, 0xC0);     // BGR &H00C0FFC0
const QColor kArancio(0xFF, 0xE0, 0xC0);   // light orange of the starting code
const QColor kRosso(0xFF, 0x00, 0x00);     // BGR &H0000FF

// Only the Base role is set, which is the role line edits paint their background with.
void sfondo(QWidget *w, const QColor &colore)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colore);
    w->setPalette(p);
}

// An index beyond the values returned reads as an empty text.
std::string valoreRitorno(std::size_t i)
{
    const auto &v = dich().ValoriRitorno;
    return i < v.size() ? v[i] : std::string();
}

// A birth date as the caller handed it over: day, month and year separated
// by "/", "-" or "."; a two-digit year is 20yy when not after this year,
// else 19yy.
std::optional<QDate> dataNascita(const std::string &testo)
{
    // Day, month and year go to QDate in that order, and QDate's check rejects an impossible day
    // such as 31/02. A part with no digits, more than four digits, or any other character rejects
    // the whole text.
    std::vector<int> parti;
    std::vector<std::size_t> cifre;
    int corrente = -1;
    std::size_t n = 0;
    for (char c : vb::Trim(testo)) {
        if (c >= '0' && c <= '9') {
            if (n >= 4)
                return std::nullopt;
            corrente = (corrente < 0 ? 0 : corrente * 10) + (c - '0');
            ++n;
        } else if (c == '/' || c == '-' || c == '.') {
            if (corrente < 0)
                return std::nullopt;
            parti.push_back(corrente);
            cifre.push_back(n);
            corrente = -1;
            n = 0;
        } else {
            return std::nullopt;
        }
    }
    if (corrente < 0)
        return std::nullopt;
    parti.push_back(corrente);
    cifre.push_back(n);
    if (parti.size() != 3 || (cifre[2] != 2 && cifre[2] != 4))
        return std::nullopt;
    int anno = parti[2];
    if (cifre[2] == 2) {
        const int oggi = QDate::currentDate().year() % 100;
        // A two-digit year no larger than the last two digits of the current year falls in this
        // century; a larger one falls in the previous century.
        anno += anno <= oggi ? 2000 : 1900;
    }
    const QDate d(anno, parti[1], parti[0]);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QPushButton *bottone(QWidget *parent, const char *nome, const QString &testo)
{
    auto *b = new QPushButton(testo, parent);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    return b;
}

QLineEdit *casella(QWidget *parent, const char *nome)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(nome);
    return e;
}

QComboBox *combo(QWidget *parent, const char *nome)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(nome);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QLabel *etichetta(QWidget *parent, const QString &testo)
{
    auto *l = new QLabel(testo, parent);
    l->setWordWrap(true);
    return l;
}

} // namespace

// costruisci must run first, because carica fills the controls it creates.
codice_fiscale_F2::codice_fiscale_F2(QWidget *parent) : QDialog(parent)
{
    costruisci();
    carica();
}

void codice_fiscale_F2::costruisci()
{
    setObjectName("codice_fiscale_F2");
    setWindowTitle("Calcolo Codice Fiscale");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setModal(true);

    Txtcognome = casella(this, "Txtcognome");
    Txtnome = casella(this, "Txtnome");
    CmbGiorno = combo(this, "CmbGiorno");
    CmbMese = combo(this, "CmbMese");
    CmbAnno = combo(this, "CmbAnno");
    // The combos are editable with NoInsert, so a typed year is shown but never added to the list.
    for (int anno = 1900; anno <= 2100; ++anno)
        CmbAnno->addItem(QString::number(anno));
    // These defaults stay in place when carica cannot read the birth date.
    CmbGiorno->setEditText("01");
    CmbMese->setEditText("01");
    CmbAnno->setEditText("1900");
    Optm = new QRadioButton("M", this);
    Optm->setObjectName("Optm");
    Optf = new QRadioButton("F", this);
    Optf->setObjectName("Optf");
    Optm->setChecked(true);
    CmbCom = combo(this, "CmbCom");
    rarloca = bottone(this, "rarloca", QString());
    rarloca->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    rarloca->setToolTip("Ricerca");
    Txtprov = casella(this, "Txtprov");
    txtCod = casella(this, "txtCod");
    txtCod->setReadOnly(true);
    txtOld = casella(this, "txtOld");
    txtOld->setReadOnly(true);
    QFont grassetto = txtOld->font();
    grassetto.setBold(true);
    txtOld->setFont(grassetto);
    sfondo(txtOld, kArancio);
    Txtcodice = casella(this, "Txtcodice");
    Txtcodice->setFont(grassetto);
    sfondo(Txtcodice, kVerde);
    controlla = bottone(this, "controlla", "Controlla");
    CMD_INVERTI = bottone(this, "CMD_INVERTI", "Inverti Nome Cognome");
    bannulla = bottone(this, "bannulla", QString());
    bannulla->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    bannulla->setToolTip("Chiudi");
    Cmdcod = bottone(this, "Cmdcod", "Calcola");
    // Both buttons stay hidden; controlla_Click calls their handlers directly.
    Cmdcod->hide();
    cmd_copia = bottone(this, "cmd_copia", "Copia");
    cmd_copia->hide();

    auto *grid = new QGridLayout(this);
    int r = 0;
    grid->addWidget(etichetta(this, "Cognome"), r, 0);
    grid->addWidget(Txtcognome, r, 1, 1, 3);
    grid->addWidget(etichetta(this, "Nome"), ++r, 0);
    grid->addWidget(Txtnome, r, 1, 1, 3);
    auto *data = new QHBoxLayout;
    data->addWidget(CmbGiorno);
    data->addWidget(new QLabel("\\", this));
    data->addWidget(CmbMese);
    data->addWidget(new QLabel("\\", this));
    data->addWidget(CmbAnno);
    grid->addWidget(etichetta(this, "Data di nascita"), ++r, 0);
    grid->addLayout(data, r, 1);
    auto *sesso = new QHBoxLayout;
    sesso->addWidget(new QLabel("Sesso", this));
    sesso->addWidget(Optm);
    sesso->addWidget(Optf);
    grid->addLayout(sesso, r, 2, 1, 2);
    auto *comune = new QHBoxLayout;
    comune->addWidget(CmbCom, 1);
    comune->addWidget(rarloca);
    grid->addWidget(etichetta(this, "Comune di nascita"), ++r, 0);
    grid->addLayout(comune, r, 1);
    grid->addWidget(etichetta(this, "Provincia"), r, 2);
    grid->addWidget(Txtprov, r, 3);
    grid->addWidget(etichetta(this, "Codice"), ++r, 2);
    grid->addWidget(txtCod, r, 3);
    grid->addWidget(etichetta(this, "Codice Fiscale di Partenza"), ++r, 0);
    grid->addWidget(txtOld, r, 1);
    grid->addWidget(etichetta(this, "Codice Fiscale CALCOLATO"), ++r, 0);
    grid->addWidget(Txtcodice, r, 1);
    grid->addWidget(etichetta(this, "Per calcolare EX NOVO il codice fiscale cancellare il contenuto della "
                                    "casella VERDE"),
                    ++r, 0, 1, 4);
    grid->addWidget(etichetta(this, "Per calcolare SOLO L'ULTIMO CARATTERE (di controllo) correggere il "
                                    "codice e togliere solo l'ultimo carattere"),
                    ++r, 0, 1, 4);
    auto *bottoni = new QHBoxLayout;
    bottoni->addWidget(controlla);
    bottoni->addWidget(CMD_INVERTI);
    bottoni->addStretch();
    bottoni->addWidget(Cmdcod);
    bottoni->addWidget(cmd_copia);
    bottoni->addWidget(bannulla);
    grid->addLayout(bottoni, ++r, 0, 1, 4);
    setFixedSize(560, 360);

    osserva(CmbCom, this);
    connect(controlla, &QPushButton::clicked, this, [this] { controlla_Click(); });
    connect(CMD_INVERTI, &QPushButton::clicked, this, [this] { CMD_INVERTI_Click(); });
    connect(bannulla, &QPushButton::clicked, this, [this] { bannulla_Click(); });
    connect(Cmdcod, &QPushButton::clicked, this, [this] { Cmdcod_Click(); });
    connect(cmd_copia, &QPushButton::clicked, this, [this] { cmd_copia_Click(); });
    connect(rarloca, &QPushButton::clicked, this, [this] { rarloca_Click(); });
}

void codice_fiscale_F2::carica()
{
    CodiceFiscaleDati &cf = dich().codice_fiscale;
    Txtcognome->setText(q(vb::UCase(vb::Trim(cf.Cognome))));
    Txtnome->setText(q(vb::UCase(vb::Trim(cf.Nome))));
    txtOld->setText(q(cf.CodiceAttuale));

    // The birthplace is normalised in dich() itself, not only in the combo. A text such as "ROMA
    // (RM)" is cut before the parenthesis and right-trimmed, giving "ROMA".
    cf.LuogoNascita = vb::UCase(vb::Trim(cf.LuogoNascita));
    const std::size_t parentesi = cf.LuogoNascita.find('(');
    CmbCom->setEditText(q(parentesi == std::string::npos ? cf.LuogoNascita
                                                          : vb::RTrim(cf.LuogoNascita.substr(0, parentesi))));
    // A failed search is reported and loading goes on, so the window still opens.
    try {
        CercaComune();
    } catch (const std::exception &e) {
        errori::mostra(e);
    }

    if (const auto d = dataNascita(cf.DataNascita)) {
        CmbAnno->setEditText(QString::number(d->year()));
        CmbMese->setEditText(QString::number(d->month()).rightJustified(2, '0'));
        CmbGiorno->setEditText(QString::number(d->day()).rightJustified(2, '0'));
    }

    // Any sex other than "F" is taken as male.
    if (cf.Sesso == "F")
        Optf->setChecked(true);
    else
        Optm->setChecked(true);

    // It is cleared so that closing without copying leaves no code from an earlier use.
    cf.CodiceCalcolato.clear();

    // Callers normally split the name themselves; a whole name handed over
    // as the surname is split here at its blanks.
    if (!cf.Cognome.empty() && cf.Nome.empty()) {
        std::vector<std::string> parole;
        for (const QString &p : q(cf.Cognome).split(' ', Qt::SkipEmptyParts))
            parole.push_back(p.toStdString());
        if (parole.size() >= 2) {
            std::string nome;
            for (std::size_t i = 1; i < parole.size(); ++i)
                nome += (i > 1 ? " " : "") + parole[i];
            Txtcognome->setText(q(vb::UCase(parole[0])));
            Txtnome->setText(q(vb::UCase(nome)));
        }
    }
}

void codice_fiscale_F2::showEvent(QShowEvent *event)
{
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

bool codice_fiscale_F2::eventFilter(QObject *watched, QEvent *event)
{
    if (!intero(watched))   // an object being destroyed: nothing of it is called
        return QDialog::eventFilter(watched, event);
    // Both handlers run and the event still reaches the base filter, so the combo keeps its own
    // handling of focus and keys.
    if (watched == CmbCom) {
        if (event->type() == QEvent::FocusOut)
            CmbCom_LostFocus();
        else if (event->type() == QEvent::KeyRelease)
            CmbCom_KeyUp(static_cast<QKeyEvent *>(event)->key());
    }
    return QDialog::eventFilter(watched, event);
}

std::string codice_fiscale_F2::Giorno(const std::string &giorno) const
{
    // The sex is read from Optm at the moment of the call, not when the window loads.
    return codice_fiscale::Giorno(giorno, Optm->isChecked());
}

std::string codice_fiscale_F2::Mese(const std::string &mese)
{
    return codice_fiscale::Mese(mese);
}

void codice_fiscale_F2::sfondoComune(bool trovato)
{
    // When the town is found, the line edit takes the combo's palette again, which removes an
    // earlier red.
    QLineEdit *edit = CmbCom->lineEdit();
    if (trovato)
        edit->setPalette(CmbCom->palette());
    else
        sfondo(edit, kRosso);
}

void codice_fiscale_F2::riempiComune()
{
    // Precondition: the recordset is positioned on the town just found.
    const db::Recordset &rs = *dich().RsComuniCF;
    Txtprov->setText(q(Funzioni::TogliNull(rs.field("CD_PROV"))));
    txtCod->setText(q(Funzioni::TogliNull(rs.field("KEY_TAB"))));
}

void codice_fiscale_F2::CercaComune()
{
    // The recordset is opened lazily, when it was never opened or its pointer is null.
    if (!dich().ComuniCFAperti || !dich().RsComuniCF)
        dich().ApriComuniCF();
    db::Recordset &rs = *dich().RsComuniCF;
    // The recordset is rewound before every search.
    rs.moveFirst();
    if (rs.find("DESCRIZION", "=", Funzioni::TogliApici(testo(CmbCom)))) {
        sfondoComune(true);
        riempiComune();
    } else {
        sfondoComune(false);
        Txtprov->clear();
        txtCod->clear();
    }
}

void codice_fiscale_F2::CmbCom_LostFocus()
{
    try {
        const std::string t = vb::UCase(vb::Trim(testo(CmbCom)));
        CmbCom->setEditText(q(t));
        // Empty text starts no search, so the previous colour and codes stay as they are.
        if (!t.empty())
            CercaComune();
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
}

void codice_fiscale_F2::CmbCom_KeyUp(int tasto)
{
    // Only the letters A-Z start the type-ahead; arrows, Backspace and Delete never complete the
    // text.
    if (tasto < Qt::Key_A || tasto > Qt::Key_Z || vb::Trim(testo(CmbCom)).empty())
        return;
    try {
        QLineEdit *edit = CmbCom->lineEdit();
        const int cursore = edit->cursorPosition();
        if (cursore > 0) {
            const std::string prefisso = edit->text().left(cursore).toStdString();
            if (!dich().ComuniCFAperti || !dich().RsComuniCF)
                dich().ApriComuniCF();
            db::Recordset &rs = *dich().RsComuniCF;
            rs.moveFirst();
            // The text up to the cursor is escaped for LIKE and followed by "%". With 3 letters
            // typed and a first match of 8 letters, the match replaces the text and the 5 letters
            // after the cursor are selected, so the next key overwrites them.
            const std::string modello =
                db::Connection::escapeLike(Funzioni::TogliApici(prefisso)) + "%";
            if (rs.find("DESCRIZION", "LIKE", modello)) {
                const QString nome = q(Funzioni::TogliNull(rs.field("DESCRIZION")));
                CmbCom->setEditText(nome);
                riempiComune();
                edit->setSelection(cursore, static_cast<int>(nome.size()) - cursore);
            }
        }
        // This search runs in every case, so the colour and codes follow whatever text the combo
        // now holds, matched or not.
        CercaComune();
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
}

void codice_fiscale_F2::rarloca_Click()
{
    try {
        // The look-up fills the two controls its own way (town into the
        // province box); the three values are put in their places here.
        Funzioni::CercaTabella(Txtprov, CmbCom, "COMUNCF");
        // Values are used only when the look-up returned a town, in the order town, province,
        // code; otherwise the controls stay as CercaTabella left them.
        if (!valoreRitorno(0).empty()) {
            CmbCom->setEditText(q(valoreRitorno(0)));
            Txtprov->setText(q(valoreRitorno(1)));
            txtCod->setText(q(valoreRitorno(2)));
            sfondoComune(true);
        }
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
    CmbCom->setFocus();
}

void codice_fiscale_F2::CMD_INVERTI_Click()
{
    const QString cognome = Txtcognome->text();
    Txtcognome->setText(Txtnome->text());
    Txtnome->setText(cognome);
    // The computed code is cleared because it no longer fits the swapped names.
    Txtcodice->clear();
}

void codice_fiscale_F2::Cmdcod_Click()
{
    // An empty first name or surname gets the same message.
    if (vb::Trim(testo(Txtnome)).empty() || vb::Trim(testo(Txtcognome)).empty()) {
        MsgBox("Indicare il nome", vbCritical);
        return;
    }
    if (vb::Trim(testo(CmbCom)).empty() || testo(txtCod).empty()) {
        MsgBox("Errore nella località di nascita", vbCritical);
        return;
    }
    txtCod->setText(q(vb::Trim(testo(txtCod))));
    // The name boxes are left in lower case; the codes come out upper case regardless, because
    // CodiceCognome and CodiceNome upper-case the letters they keep.
    Txtcognome->setText(q(vb::LCase(testo(Txtcognome))));
    Txtnome->setText(q(vb::LCase(testo(Txtnome))));
    const std::string giorno = testo(CmbGiorno);
    const std::string mese = testo(CmbMese);
    const std::string anno = testo(CmbAnno);
    // With an empty date part it returns silently and leaves Txtcodice unchanged.
    if (giorno.empty() || mese.empty() || anno.empty() || testo(CmbCom).empty() || testo(Txtnome).empty()
        || testo(Txtcognome).empty())
        return;
    // The pieces are 3 + 3 + 2 + 1 + 2 + 4 = 15 characters, then the check character makes 16. For
    // a woman, day "05", month "03" and year "1962" give "45", "C" and "62". A one-digit month
    // such as "3" makes Mese return "", so the code comes out one character short.
    const std::string codice =
        vb::Trim(codice_fiscale::CodiceCognome(testo(Txtcognome)) + codice_fiscale::CodiceNome(testo(Txtnome))
                 + vb::Right(anno, 2) + Mese(mese) + Giorno(giorno) + testo(txtCod));
    Txtcodice->setText(q(codice + codice_fiscale::CarattereControllo(codice)));
}

void codice_fiscale_F2::controlla_Click()
{
    try {
        const std::string verde = testo(Txtcodice);
        // A non-empty green box must hold exactly 15 characters: a code lacking only its check
        // character.
        if (!verde.empty() && vb::Len(verde) != 15) {
            MsgBox("Per calcolare il nuovo codice fiscale la casella verde deve essere vuota, oppure non avere "
                   "l'ultimo carattere di controllo",
                   vbOKOnly);
            return;
        }
        // Only a code the user corrected gets a new check character; a code
        // just computed is checked as it came out, so that a computation
        // short of a character (a one-digit day or month) is refused rather
        // than completed with a check character that hides the gap.
        const bool calcolato = verde.empty();
        // If Cmdcod_Click stops early, the box stays empty. ControllaCF then pads it to 16 blanks,
        // and the sum 0 gives 65 + (-15) = 50, which differs from the blank, so the code is
        // refused.
        if (calcolato)
            Cmdcod_Click();
        const std::string corretto = vb::Trim(testo(Txtcodice));
        // A corrected code of 15 characters gets its check character appended before the check.
        if (!calcolato && vb::Len(corretto) == 15)
            Txtcodice->setText(q(corretto + codice_fiscale::CarattereControllo(corretto)));
        if (Funzioni::ControllaCF(testo(Txtcodice)) != 0) {
            MsgBox("Impossibile creare un Nuovo Codice Fiscale non corretto. Verificare il doppio nome e/o la "
                   "località di nascita",
                   vbCritical);
            return;
        }
        // Only Yes copies the code; No leaves the window open with the code shown.
        if (MsgBox("Nuovo Codice Fiscale creato e controllato. Vuoi copiarlo nell'anagrafica?", vbYesNo) == vbYes)
            cmd_copia_Click();
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
}

void codice_fiscale_F2::cmd_copia_Click()
{
    // The code is copied as shown, and EstraiDati is lowered so the caller does not also extract
    // data.
    dich().codice_fiscale.CodiceCalcolato = testo(Txtcodice);
    dich().codice_fiscale.EstraiDati = false;
    accept();
}

void codice_fiscale_F2::bannulla_Click()
{
    // Cancelling clears the computed code and the extract flag, so the caller sees that nothing
    // was chosen.
    dich().codice_fiscale.CodiceCalcolato.clear();
    dich().codice_fiscale.EstraiDati = false;
    reject();
}

} // namespace vel

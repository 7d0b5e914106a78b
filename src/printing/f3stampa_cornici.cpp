// The print dialog's frames, top to bottom: the documents with the
// operation and the party, the values set for this print only, the
// collaborator, the buttons. The order of creation is the order of Tab.
#include "printing/f3stampa.h"

#include "common/caratteri_disponibili.h"
#include "common/controlli.h"
#include "common/controllo_liste.h"
#include "archivio/testi_stampati.h"
#include "printing/f3stampa_detail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>

namespace vel {

using controlli::casella;
using controlli::etichetta;
using controlli::tahoma;
using f3stampa::sfondo;
using f3stampa::spunta;

// Builds the top frame: the heading box, the eight document ticks, a row holding the first tick,
// the list button and chkTolve, the operation and party boxes, and two columns with the other
// ticks.
void F3STAMPA::costruisciDocumenti(QVBoxLayout *principale)
{
    // The heading is read-only: it shows a title and takes no input.
    Text1 = casella(this, "Text1");
    Text1->setText("DOCUMENTI DEL SOGGETTO");
    Text1->setFont(tahoma(12, true));
    Text1->setAlignment(Qt::AlignCenter);
    Text1->setReadOnly(true);
    principale->addWidget(Text1);

    // The captions of CK(0) to CK(7). The index in this array is the index in CK and the argument
    // CK_Click receives, so reordering it changes which document each tick names.
    const char *testi[8] = {"Fascicolo Cliente (FC)",
                            "Dichiarazione Persona Fisica (DPF)",
                            "Dichiarazione Persona Giuridica (DPG)",
                            "Dichiarazione P. Fisica Procuratore (DPFP)",
                            "Scheda Analisi Rischio (SAR)",
                            "Informativa Privacy (INFP)",
                            "Controllo liste ANTITERRORISMO",
                            "Conferimento Incarico Mediazione"};
    for (int i = 0; i < 8; ++i) {
        CK[i] = spunta(this, QString("CK(%1)").arg(i), QString::fromUtf8(testi[i]));
        // i is captured by value, so each tick reports its own index. The clicked signal fires on
        // user clicks but not on setChecked.
        connect(CK[i], &QCheckBox::clicked, this, [this, i] { CK_Click(i); });
    }

    auto *riga0 = new QHBoxLayout;
    riga0->addWidget(CK[0]);
    Command2 = new QPushButton("Check List Documenti del Fascicolo", this);
    Command2->setObjectName("Command2");
    riga0->addWidget(Command2);
    // chkTolve shares the first row with CK[0] and the list button; it has no handler here.
    chkTolve = spunta(this, "chkTolve", "Tolve");
    riga0->addWidget(chkTolve);
    principale->addLayout(riga0);

    auto *griglia = new QGridLayout;
    griglia->addWidget(etichetta(this, "Label4", "Operazione:"), 0, 0);
    DesOpe = casella(this, "DesOpe");
    sfondo(DesOpe, "#FFFFC0");
    griglia->addWidget(DesOpe, 0, 1);
    griglia->addWidget(etichetta(this, "Label3", "Soggetto:"), 1, 0);
    NomeCli = casella(this, "NomeCli");
    sfondo(NomeCli, "#FFE0C0");
    // What the documents print says how it stands there.
    SpazioNeiDocumenti(NomeCli, [this] { return giudicaCliente(); });
    griglia->addWidget(NomeCli, 1, 1);
    principale->addLayout(griglia);
    // The name's line goes just under the box: the document boxes below
    // would leave it no place nearer than under the columns. Room for its
    // widest texts, which name the longest document.
    const QSize lineaNome = MisuraLinea(NomeCli, CK[3]->text().toStdString());
    principale->addSpacerItem(
        new QSpacerItem(lineaNome.width(), lineaNome.height(), QSizePolicy::Fixed, QSizePolicy::Fixed));

    auto *colonne = new QHBoxLayout;
    auto *sinistra = new QVBoxLayout;
    // The layout puts CK[3] between CK[1] and CK[2], but the indices and the Tab order still
    // follow creation order. The stretch keeps the three left ticks at the top when the right
    // column of four is taller.
    sinistra->addWidget(CK[1]);
    sinistra->addWidget(CK[3]);
    sinistra->addWidget(CK[2]);
    sinistra->addStretch();
    auto *destra = new QVBoxLayout;
    for (int i : {4, 5, 6, 7})
        destra->addWidget(CK[i]);
    colonne->addLayout(sinistra);
    colonne->addLayout(destra);
    principale->addLayout(colonne);

}

// Builds the group of values set for this print only: the print date, the nature and the purpose
// of the operation. Each label sits above its box in a three-column grid.
void F3STAMPA::costruisciImpostaSolo(QVBoxLayout *principale)
{
    ImpostaSolo = new QGroupBox(" Imposta solo per questa stampa: ", this);
    ImpostaSolo->setObjectName("ImpostaSolo");
    // Giving the grid the group box as parent installs it as the group's layout.
    auto *gi = new QGridLayout(ImpostaSolo);
    gi->addWidget(etichetta(ImpostaSolo, "DataStampa(1)", "Data Stampa"), 0, 0);
    vDTSTA = casella(ImpostaSolo, "vDTSTA");
    vDTSTA->setFont(tahoma(9, true));
    vDTSTA->setAlignment(Qt::AlignCenter);
    vDTSTA->setToolTip(QString::fromUtf8(
        " Data in cui viene effettuata l'ADEGUATA VERIFICA della clientela (stampa documenti)"));
    gi->addWidget(vDTSTA, 1, 0);
    gi->addWidget(etichetta(ImpostaSolo, "NaturaOperazione", "Natura Operazione"), 0, 1);
    OPNatura = casella(ImpostaSolo, "OPNatura");
    OPNatura->setToolTip("impostare la NATURA da stampare solo per questo soggetto");
    // Both operation boxes are judged on the same pair of values, each under its own column key.
    SpazioNeiDocumenti(OPNatura, [this] { return giudicaOperazione("OPNATURA"); });
    gi->addWidget(OPNatura, 1, 1);
    gi->addWidget(etichetta(ImpostaSolo, "ScopoOperazione", "Scopo Operazione"), 0, 2);
    OPScopo = casella(ImpostaSolo, "OPScopo");
    OPScopo->setToolTip("impostare lo SCOPO  da stampare solo per questo soggetto");
    SpazioNeiDocumenti(OPScopo, [this] { return giudicaOperazione("OPSCOPO"); });
    gi->addWidget(OPScopo, 1, 2);
    principale->addWidget(ImpostaSolo);

}

// The collaborator tick sits above its group. The group holds an editable name combo and the code,
// tax code and date boxes, each judged under its own column.
void F3STAMPA::costruisciCollaboratore(QVBoxLayout *principale)
{
    StampaCollaboratore = spunta(this, "StampaCollaboratore", "Stampa Collaboratore");
    principale->addWidget(StampaCollaboratore);
    FCollaboratore = new QGroupBox("Scegli collaboratore da stampare.. ", this);
    FCollaboratore->setObjectName("FCollaboratore");
    auto *gc = new QGridLayout(FCollaboratore);
    gc->addWidget(etichetta(FCollaboratore, "Nome", "Nome "), 0, 0);
    CmbCol = new QComboBox(FCollaboratore);
    CmbCol->setObjectName("CmbCol");
    // Editable so that a name not in the list can be typed; giudicaCollaboratore reads
    // currentText, which holds the typed text.
    CmbCol->setEditable(true);
    SpazioNeiDocumenti(CmbCol, [this] { return giudicaCollaboratore("CNOME"); });
    gc->addWidget(CmbCol, 0, 1);
    gc->addWidget(etichetta(FCollaboratore, "Codice", "Codice "), 1, 0);
    colcd = casella(FCollaboratore, "colcd");
    SpazioNeiDocumenti(colcd, [this] { return giudicaCollaboratore("CCOD"); });
    gc->addWidget(colcd, 1, 1);
    gc->addWidget(etichetta(FCollaboratore, "CodiceFiscale", "Codice Fiscale"), 2, 0);
    colcf = casella(FCollaboratore, "colcf");
    SpazioNeiDocumenti(colcf, [this] { return giudicaCollaboratore("CCF"); });
    gc->addWidget(colcf, 2, 1);
    gc->addWidget(etichetta(FCollaboratore, "DataIncarico", "Data Incarico"), 3, 0);
    coldata = casella(FCollaboratore, "coldata");
    SpazioNeiDocumenti(coldata, [this] { return giudicaCollaboratore("CDATA"); });
    gc->addWidget(coldata, 3, 1);
    principale->addWidget(FCollaboratore);

}

// Builds the bottom row, where the stretch pushes the create and close buttons to the right.
void F3STAMPA::costruisciBottoni(QVBoxLayout *principale)
{
    auto *bottoni = new QHBoxLayout;
    cmdApri = new QPushButton("Crea Documenti", this);
    cmdApri->setObjectName("cmdApri");
    // Auto-default is off, so Enter pressed in a box presses neither button.
    cmdApri->setAutoDefault(false);
    Command1 = new QPushButton(this);
    Command1->setObjectName("Command1");
    Command1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    Command1->setAutoDefault(false);
    Command1->setToolTip("Chiudi");
    bottoni->addStretch();
    bottoni->addWidget(cmdApri);
    bottoni->addWidget(Command1);
    principale->addLayout(bottoni);

}

// ---- How the boxes' values stand in the documents ----------------------------

using controlli::testo;

// Starts from the customer record's values when dati_.cliente is set, and from an empty map
// otherwise. ARAG is then overwritten with the box's text, so what is typed is judged, not what is
// stored.
stampa::Giudizio F3STAMPA::giudicaCliente() const
{
    stampati::Valori v;
    if (dati_.cliente)
        v = stampati::ValoriDi(*dati_.cliente, std::string());
    v["ARAG"] = testo(NomeCli);
    // Judged where the box goes: the document list and, when the list check
    // is ticked, the name of its result file, which holds the whole text.
    // The documents' file names take its first letters; the documents,
    // signature lines included, print the customer's name from the record.
    static const std::vector<stampati::Chiave> testi = {stampati::Chiave::ListaCliente};
    stampa::Giudizio g = stampati::Giudica(stampati::Archivio::Anagrafe, "ARAG", v, testi);
    // With the list check unticked, or when the name already does not fit, the result file adds
    // nothing and the first verdict stands.
    if (!CK[6]->isChecked() || !g.entra)
        return g;
    // Measures the typed name inside the result file's name, which is built with
    // PrefissoControlloListe.
    const NomeNelFileVerifica file = MisuraNomeVerifica(testo(NomeCli), PrefissoControlloListe);
    // An overflow in the file name wins: the verdict becomes "does not fit" and names the list
    // check and by how many characters.
    if (file.inEccesso > 0) {
        g.stampato = true;
        g.entra = false;
        g.documento = CK[6]->text().toStdString();
        g.inEccesso = file.inEccesso;
    } else if (!g.stampato || file.ancora < g.ancora) {
        g.stampato = true;
        g.documento = CK[6]->text().toStdString();
        g.ancora = file.ancora;
    }
    return g;
}

stampa::Giudizio F3STAMPA::giudicaOperazione(const char *colonna) const
{
    // Both operation values go in together, and colonna picks the one judged.
    const stampati::Valori v = {{"OPNATURA", testo(OPNatura)}, {"OPSCOPO", testo(OPScopo)}};
    return stampati::Giudica(stampati::Archivio::Operazioni, colonna, v);
}

stampa::Giudizio F3STAMPA::giudicaCollaboratore(const char *colonna) const
{
    // All four collaborator values are passed whatever the column. The name is the combo's current
    // text, whether typed or chosen.
    const stampati::Valori v = {{"CCOD", testo(colcd)},
                                {"CNOME", CmbCol->currentText().toStdString()},
                                {"CCF", testo(colcf)},
                                {"CDATA", testo(coldata)}};
    return stampati::Giudica(stampati::Archivio::Collaboratori, colonna, v);
}

} // namespace vel

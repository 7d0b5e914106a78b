#include "platform/dialoghi_file.h"

#include <filesystem>

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

namespace vel::dialoghiFile {

namespace {

const QLocale &italiano()
{
    static const QLocale it(QLocale::Italian, QLocale::Italy);
    return it;
}

// The MIME database describes file types in the language of the default
// locale. It is made Italian once, on the GUI thread, before the first
// dialog starts the thread that reads the folders; it stays Italian after,
// as the whole program is.
void localeItaliano()
{
    if (QLocale().language() != QLocale::Italian)
        QLocale::setDefault(italiano());
}

// The type column: "Cartella" for a folder (Qt's Italian catalogue misses
// it), the MIME description otherwise. Called from the folder-reading thread
// as well, so it keeps no state.
class TipiItaliani : public QAbstractFileIconProvider {
public:
    QString type(const QFileInfo &info) const override
    {
        if (info.isDir() && !info.isRoot())
            return QStringLiteral("Cartella");
        if (info.isRoot())
            return QStringLiteral("Unità");
        return QAbstractFileIconProvider::type(info);
    }
};

// Sizes and dates as an Italian reads them ("2 byte", "19,53 KiB",
// "13/12/2026 09:30"), whatever the system locale; folders' type as above.
class ColonneItaliane : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        auto *fs = qobject_cast<QFileSystemModel *>(sourceModel());
        if (!fs || role != Qt::DisplayRole || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex s = mapToSource(index);
        switch (index.column()) {
        case 1:
            return fs->isDir(s) ? QString() : italiano().formattedDataSize(fs->size(s));
        case 2:
            return fs->isDir(s) ? QStringLiteral("Cartella") : QIdentityProxyModel::data(index, role);
        case 3: {
            const QDateTime quando = fs->lastModified(s);
            return quando.isValid() ? italiano().toString(quando, QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
        }
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }
};

// The columns of a file dialog's detailed list at least as wide as their
// headers: Qt sizes them for English texts ("Dimensione" is wider than the
// "128.88 GB" Qt measures).
void intestazioniIntere(QFileDialog *d)
{
    auto *vista = d->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!vista)
        return;
    QHeaderView *h = vista->header();
    for (int i = 0; i < h->count(); ++i)
        if (!h->isSectionHidden(i) && h->sectionSize(i) < h->sectionSizeHint(i))
            h->resizeSection(i, h->sectionSizeHint(i));
}

// Every file dialog of the application as it is first shown, Qt's own ones
// included (the print dialog's "Stampa su file...", which Qt makes itself).
class FiltroDialoghi : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Polish comes before the first show, to a whole dialog; the widths
        // of the columns are set again as it shows (the dialog puts back
        // its own in between).
        if (e->type() == QEvent::Polish) {
            if (auto *d = qobject_cast<QFileDialog *>(o))
                italianizza(d);
        } else if (e->type() == QEvent::Show) {
            if (auto *d = qobject_cast<QFileDialog *>(o))
                intestazioniIntere(d);
        }
        return false;
    }
};

std::string scegli(QFileDialog *d)
{
    std::string scelto;
    if (d->exec() == QDialog::Accepted && !d->selectedFiles().isEmpty())
        scelto = d->selectedFiles().constFirst().toStdString();
    delete d;
    return scelto;
}

} // namespace

QFileDialog *crea(QWidget *parent, const QString &titolo, const QString &cartella, const QString &filtro,
                  bool salva)
{
    localeItaliano();
    italianizzaOgniDialogo();
    auto *d = new QFileDialog(parent, titolo, cartella, filtro);
    // Qt's own dialog, so that the texts below are the ones shown.
    d->setOption(QFileDialog::DontUseNativeDialog, true);
    static TipiItaliani tipi;
    d->setIconProvider(&tipi);
    italianizza(d);
    d->setAcceptMode(salva ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d->setFileMode(salva ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    return d;
}

std::string scegliDaAprire(QWidget *parent, const std::string &titolo, const std::string &cartella,
                           const std::string &filtro)
{
    return scegli(crea(parent, QString::fromStdString(titolo), QString::fromStdString(cartella),
                       QString::fromStdString(filtro), false));
}

std::string scegliDoveSalvare(QWidget *parent, const std::string &titolo, const std::string &proposta,
                              const std::string &filtro, bool chiediSovrascrittura)
{
    QFileDialog *d = crea(parent, QString::fromStdString(titolo), QString::fromStdString(proposta),
                          QString::fromStdString(filtro), true);
    d->setOption(QFileDialog::DontConfirmOverwrite, !chiediSovrascrittura);
    return scegli(d);
}

void italianizza(QFileDialog *d)
{
    if (!d)
        return;
    localeItaliano();
    if (!dynamic_cast<ColonneItaliane *>(d->proxyModel())) {
        // A new model for the views puts their columns back to Qt's default
        // widths: the widths the dialog chose (or restored) are kept.
        auto *vista = d->findChild<QTreeView *>(QStringLiteral("treeView"));
        QList<int> larghezze;
        if (vista)
            for (int i = 0; i < vista->header()->count(); ++i)
                larghezze << vista->header()->sectionSize(i);
        d->setProxyModel(new ColonneItaliane(d));
        if (vista)
            for (int i = 0; i < larghezze.size() && i < vista->header()->count(); ++i)
                vista->header()->resizeSection(i, larghezze[i]);
    }
    intestazioniIntere(d);
}

void italianizzaOgniDialogo()
{
    static bool fatto = false;
    if (fatto || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    fatto = true;
    QCoreApplication::instance()->installEventFilter(new FiltroDialoghi(QCoreApplication::instance()));
}

namespace {

SceltaFile *&sceltaInUso()
{
    static SceltaFile *scelta = nullptr;
    return scelta;
}

} // namespace

std::string scegliFile(QWidget *parent, const RichiestaFile &r)
{
    if (SceltaFile *s = sceltaInUso())
        return s->scegli(parent, r);
    const std::string filtro = r.filtro.substr(0, r.filtro.find('|'));
    if (r.salva)
        return scegliDoveSalvare(parent, r.titolo, (std::filesystem::path(r.cartella) / r.nome).string(), filtro,
                                 r.chiediSovrascrittura);
    return scegliDaAprire(parent, r.titolo, r.cartella, filtro);
}

void impostaSceltaFile(SceltaFile *scelta)
{
    sceltaInUso() = scelta;
}

SceltaFileScriptata::SceltaFileScriptata(Risposta risposta) : risposta_(std::move(risposta)), precedente_(sceltaInUso())
{
    sceltaInUso() = this;
}

SceltaFileScriptata::~SceltaFileScriptata()
{
    if (sceltaInUso() == this)
        sceltaInUso() = precedente_;
}

std::string SceltaFileScriptata::scegli(QWidget *, const RichiestaFile &richiesta)
{
    richieste_.push_back(richiesta);
    return risposta_ ? risposta_(richiesta) : std::string();
}

void SceltaFileScriptata::rispondi(std::string file)
{
    risposta_ = [file = std::move(file)](const RichiestaFile &) { return file; };
}

} // namespace vel::dialoghiFile

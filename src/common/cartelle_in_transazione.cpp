// Folders set apart inside a transaction, by a journal.
#include "common/cartelle_in_transazione.h"

#include "platform/clock.h"
#include "platform/settings.h"

#include <QDateTime>

#include <set>
#include <system_error>

namespace vel::cartelle {

namespace fs = std::filesystem;

DaParteInTransazione::DaParteInTransazione(fs::path radice, std::string agenzia, std::string_view perche,
                                           bool propria, std::string descrizione, std::string motivo, std::string data)
    : radice_(std::move(radice)), agenzia_(std::move(agenzia)), perche_(perche), descrizione_(std::move(descrizione)),
      motivo_(std::move(motivo)), data_(std::move(data)), propria_(propria)
{
}

DaParteInTransazione::~DaParteInTransazione() = default;

// A name given again is ignored, along with its owners: the owners given first stay.
void DaParteInTransazione::aggiungi(const std::string &nome, const std::vector<Titolare> &titolari)
{
    // An import names a folder per record: a set, not a search of the list.
    if (!nomi_.insert(nome).second)
        return;
    voci_.push_back(Voce{nome, titolari});
}

void DaParteInTransazione::riporta(const std::string &relativa, const std::string &nome)
{
    daRiportare_.emplace_back(relativa, nome);
}

void DaParteInTransazione::esegui(db::Connection &conn, const Osservatore &osservatore,
                                  const std::function<void(DaParteInTransazione &)> &pianifica)
{
    // With no root, or an agency code that cannot name a folder, nothing is locked and nothing
    // moves.
    if (radice_.empty() || !CodiceCartellaValido(agenzia_))
        return;
    // The lock is taken before `pianifica`, so what it adds depends on the folders as they are
    // under the lock. When another program keeps the lock past the wait, this throws and nothing
    // is moved.
    blocco_.emplace(Blocco::Necessario{});
    if (pianifica)
        pianifica(*this);
    // When nothing is planned, the lock is released and no journal is written.
    if (voci_.empty() && daRiportare_.empty()) {
        blocco_.reset();
        return;
    }
    // A journal left by an earlier operation stops this one. The throw makes the caller roll back.
    if (!GiornaliInSospeso().empty())
        throw db::DbError("Uno spostamento di cartelle degli allegati di un'operazione precedente non è terminato: "
                          "riavviare il programma, che lo completa o dice che cosa resta da fare.");
    std::error_code ec;
    const std::string oggi = data_.empty() ? Clock::today().toString("yyyyMMdd").toStdString() : data_;
    const std::string quando = Clock::now().toString("yyyyMMddHHmmss").toStdString();
    std::string parte = NomeCartellaDaParte(perche_, agenzia_, oggi);
    if (propria_) {
        const std::string base = parte;
        // A link counts as taken, since `symlink_status` does not follow it. For example, if
        // SOSTITUITE_NUVA_01_20240305 and ..._2 exist, the name becomes ..._3.
        for (int n = 2; fs::exists(fs::symlink_status(radice_ / parte, ec)); ++n)
            parte = base + "_" + std::to_string(n);
    }
    std::vector<Spostamento> spostamenti;
    std::set<std::string> presi, liberati;
    for (const Voce &v : voci_) {
        // The `symlink_status` check rejects a link to a folder, so only a real folder is set
        // apart. A missing folder is skipped without error.
        if (!CodiceCartellaValido(v.nome) || !fs::is_directory(fs::symlink_status(radice_ / v.nome, ec)))
            continue;
        Contrassegno c;
        c.cartella = v.nome;
        c.agenzia = agenzia_;
        c.motivo = motivo_;
        c.quando = quando;
        c.titolari = v.titolari;
        // `presi` holds the names already picked in this run, since none of them is on disk yet. A
        // name already in the shared folder becomes nome_2 and so on.
        const std::string voce = VoceLibera(radice_ / parte, v.nome, presi);
        presi.insert(voce);
        // `liberati` marks names emptied by this run, so that a folder being brought back may take
        // one of them.
        liberati.insert(v.nome);
        spostamenti.push_back(Spostamento{v.nome, parte + "/" + voce, TestoContrassegno(c)});
        ++daParte_;
    }
    std::vector<std::string> riportate;
    for (const auto &[relativa, nome] : daRiportare_) {
        if (!CodiceCartellaValido(nome))
            continue;
        // A name that is occupied and not being freed blocks the return. Both paths are kept in
        // `bloccate_` for the user.
        if (fs::exists(fs::symlink_status(radice_ / nome, ec)) && !liberati.count(nome)) {
            // Never over a folder that is there: both are named.
            bloccate_.emplace_back(radice_ / relativa, radice_ / nome);
            continue;
        }
        // Returns are listed after every move away, so a name is freed before it is refilled. They
        // carry no marker text.
        spostamenti.push_back(Spostamento{relativa, nome, {}});
        riportate.push_back(nome);
    }
    if (spostamenti.empty()) {
        blocco_.reset();
        return;
    }
    if (daParte_ > 0)
        cartella_ = radice_ / parte;
    giornale_ = std::make_unique<Giornale>("CART", Momento::PrimaDelCommit, radice_, descrizione_,
                                           std::move(spostamenti));
    giornale_->apri(conn);
    // Step 1 comes when the journal and its mark are written and no folder has moved yet. The k-th
    // move reports 1 + k.
    if (osservatore)
        osservatore(1);
    mosse_ = true;
    const Resoconto r = giornale_->esegui([&](long k) {
        if (osservatore)
            osservatore(1 + k);
    });
    // On any failed move this throws. The caller rolls back, then `annulla` puts back what did
    // move.
    if (!r.fatto())
        throw db::DbError("Le cartelle degli allegati non possono essere spostate:" + r.problemi);
    riportate_ = std::move(riportate);
}

// Without a journal, nothing moved and only the lock is released. Otherwise the order is: close
// the journal, report step 0, release the lock, remove the mark, then drop the journal.
void DaParteInTransazione::conferma(db::Connection &conn, const Osservatore &osservatore)
{
    if (!giornale_) {
        blocco_.reset();
        return;
    }
    giornale_->chiudi();
    if (osservatore)
        osservatore(0);
    blocco_.reset();
    giornale_->togliMarca(conn);
    giornale_.reset();
}

std::string DaParteInTransazione::annulla()
{
    if (!giornale_) {
        blocco_.reset();
        return {};
    }
    const Resoconto r = giornale_->annulla();
    // The results are cleared first, so nothing is reported as done after a rollback.
    daParte_ = 0;
    cartella_.clear();
    riportate_.clear();
    bloccate_.clear();
    if (r.fatto()) {
        giornale_->chiudi(true);
        giornale_.reset();
        blocco_.reset();
        return {};
    }
    // Kept: the next start tries again (the mark was never committed).
    const std::string file = giornale_->file().string();
    giornale_.reset();
    blocco_.reset();
    return "Alcune cartelle degli allegati non sono potute tornare al loro posto:" + r.problemi
        + "\r\nSi riproverà al prossimo avvio (file " + file + ").";
}

} // namespace vel::cartelle

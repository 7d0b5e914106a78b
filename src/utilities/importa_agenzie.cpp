// The import of the agencies a source holds and the target does not.
#include "utilities/importazioni.h"

#include "common/caricatbris.h"
#include "platform/db/schema.h"
#include "utilities/controlli_sorgente.h"
#include "utilities/importazioni_comuni.h"

namespace vel::utilita {

using namespace interno;

// Adds, in one transaction committed at the end, every agency of the source's OPE whose code the
// target's AGENZIE lacks, and returns the added codes in source order. When nonStampabili is
// given, each new agency's values are passed to notaStampa, which records there what cannot be
// printed. A check or statement that throws stops the loop before the commit.
std::vector<std::string> ImportaOperatori(db::Connection &conn, SorgenteDati &sorgente,
                                          std::vector<std::string> *nonStampabili)
{
    const TabellaSorgente ope = sorgente.leggi("OPE");
    richiediColonne(ope, "OPE", colonneOPE());
    std::vector<std::string> aggiunte;
    db::Transaction t(conn);
    const int iOcod = ope.indice("OCOD");
    for (std::size_t r = 0; r < ope.righe(); ++r) {
        const std::string ocod = tn(ope.valore(r, iOcod));
        // Rows without a code, and the TBRIS model code, are not agencies to add; an agency
        // already in AGENZIE is skipped, never overwritten.
        if (ocod.empty() || ocod == CodiceModelloTBRIS)
            continue;
        if (conn.open("SELECT OCOD FROM AGENZIE WHERE OCOD = ?", {ocod}).recordCount() > 0)
            continue;
        db::Params v{ocod};
        stampati::Valori stampa;
        const Origine o{"OPE", r, "agenzia", ocod};
        // v starts with OCOD and gets the seven columns in the order of the INSERT's placeholders,
        // each checked against its declared type before anything is written.
        controllaValore(db::declaredType("AGENZIE", "OCOD"), "OCOD", v.back(), o);
        for (const char *c : {"ORAG", "OPIVA", "OCF", "OINDI", "OCAP", "OLOCA", "OPR"}) {
            v.push_back(comeTesto(ope.valore(r, c)));
            controllaValore(db::declaredType("AGENZIE", c), c, v.back(), o);
            stampa[c] = v.back().isNull() ? std::string() : v.back().toText();
        }
        if (nonStampabili)
            notaStampa(*nonStampabili, "agenzia " + ocod, stampati::Archivio::Agenzie, stampa);
        conn.execute("INSERT INTO AGENZIE (OCOD, ORAG, OPIVA, OCF, OINDI, OCAP, OLOCA, OPR) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                     v);
        // Each new agency gets its TBRIS rows right after its own row, inside the same
        // transaction.
        CaricaTBRIS(conn, ocod);
        aggiunte.push_back(ocod);
    }
    t.commit();
    return aggiunte;
}

} // namespace vel::utilita

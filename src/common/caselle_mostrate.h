#pragma once
// What the program last put in a window's boxes: so that the window can tell
// the boxes the user changed since, and put the user's values back after it
// shows the archive anew. The operations window keeps one for its header and
// risk factors, the registration editor one for its fields, the print dialog
// one for the boxes it fills.
//
//     CaselleMostrate mostrate({data, natura, locazione});
//     ... the record loaded into the boxes ...
//     mostrate.ricorda();
//     ... the user types ...
//     const CaselleMostrate::Digitate scritte = mostrate.digitate();
//     ... the record loaded again ...
//     CaselleMostrate::ripristina(scritte);
//
// A box's value is what the user sees of it: the text of a line edit, of a
// multi-line box and of an editable combo box, the position chosen in a
// drop-down list, the tick of a check box ("1" or "0").
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace vel {

class CaselleMostrate {
public:
    // The boxes the user changed, each with its value, in the order the
    // boxes were given.
    using Digitate = std::vector<std::pair<QWidget *, QString>>;

    CaselleMostrate() = default;
    explicit CaselleMostrate(const std::vector<QWidget *> &caselle);

    // What the boxes show now is the program's: the user changed none.
    void ricorda();
    // The same for one box, which joins the boxes when it is not among them.
    void ricorda(QWidget *casella);
    // No box is remembered: none counts as changed until the next ricorda.
    void dimentica();
    void dimentica(const QWidget *casella);

    // True when the user changed the box since the program last filled it
    // (false for a box not remembered).
    bool cambiata(const QWidget *casella) const;
    Digitate digitate() const;

    // Puts each value back into its box as the program fills a box: the
    // box's own signals run, so what follows a choice (the points of a risk
    // answer, the captions of a lease) follows it here too.
    static void ripristina(const Digitate &digitate);

    static QString valore(const QWidget *casella);
    static void imposta(QWidget *casella, const QString &valore);

private:
    struct Casella {
        QWidget *casella;
        std::optional<QString> mostrato;
    };
    Casella *trova(const QWidget *casella);
    const Casella *trova(const QWidget *casella) const;

    std::vector<Casella> caselle_;
};

} // namespace vel

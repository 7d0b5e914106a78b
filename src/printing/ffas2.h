#pragma once
// FFAS2, "Lista documenti FASCICOLO CLIENTE": the modal check list of the
// documents kept in the file of the customer being printed
// (dich().CodSoggetto of agency dich().CodAgenzia). It saves the ticks, or
// prints them as a landscape page into the customer's attachments folder
// and then saves and closes. The records and the page are the work of
// printing/lista_fascicolo.h.
#include <QDialog>

#include <array>
#include <functional>
#include <map>
#include <string>

#include "printing/avvisi_stampa.h"
#include "printing/contesto_stampa.h"
#include "printing/lista_fascicolo.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vel {

class FFAS2 : public QDialog {
    Q_OBJECT
public:
    // nomeCli: the customer's name as the print dialog shows it.
    explicit FFAS2(const std::string &nomeCli, QWidget *parent = nullptr);
    ~FFAS2() override;

    // The load: the stored ticks and date of the customer.
    void Form_Load();
    // The ticks and the date as the boxes stand.
    ListaFascicolo lista() const;
    // The list's printed value (the date of the last update) as the box shows it.
    std::map<std::string, std::string, std::less<>> valoriStampa() const;
    // Saves and closes; a failed save is told and the window stays. When
    // another user saved this customer's list since it was loaded, nothing
    // is written: the user is told, the boxes show the stored list again and
    // the window stays.
    bool Salva();
    // Prints the list, then saves and closes. A list held open by another
    // program, or a failed print, leaves the window open and saves nothing;
    // a list another user saved meanwhile is reloaded first, as Salva does,
    // and nothing is printed.
    void cmdstampa_Click();
    void command2_Click();
    void command3_Click();
    void DF_Click(int indice);
    void Chiudi();

    // ---- Controls, named as their objectNames ----
    QLabel *Label3 = nullptr;
    QLineEdit *NomeCli = nullptr;
    QLabel *Label1 = nullptr;
    std::array<QCheckBox *, DocumentiFascicolo> DF{}; // "DF(0)".."DF(12)"
    QLabel *Label2 = nullptr;
    QLineEdit *UFAGG = nullptr;
    QPushButton *cmdstampa = nullptr;
    QPushButton *command2 = nullptr;
    QPushButton *command3 = nullptr;

private:
    void costruisci();
    void colora(int indice);

    // Tells the user that another user saved the list and shows it again.
    void ricaricaCambiata();

    AvvisiStampa avvisi_;
    ContestoStampa contesto_{avvisi_};
    ListaFascicolo caricata_; // the stored row as the boxes were loaded
};

// Opens FFAS2 modally over the print dialog (its NomeCli) or another parent.
void apriListaFascicolo(QWidget *parent);

} // namespace vel

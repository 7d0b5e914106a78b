/*
 * Turns a VBA-style style bitmask into a MessageBoxRequest (buttons, icon, default button index)
 * and shows it through the current MessageService, which answers with the result code of the
 * chosen button. By default that service is a QMessageBox built on the fly. ScriptedMessages
 * replaces it while alive: it records every request and returns queued answers, or the request's
 * default when none are queued.
 */
#include "platform/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <stdexcept>

namespace vel {

namespace {

// Used whenever g_current is null, so setMessageService(nullptr) brings the Qt box back.
QtMessageService g_qtService;
MessageService *g_current = nullptr;

// Italian labels; a code outside the known results is labelled "OK".
const char *buttonText(int result)
{
    switch (result) {
    case vbOK: return "OK";
    case vbCancel: return "Annulla";
    case vbAbort: return "Interrompi";
    case vbRetry: return "Riprova";
    case vbIgnore: return "Ignora";
    case vbYes: return "Sì";
    case vbNo: return "No";
    }
    return "OK";
}

QMessageBox::ButtonRole buttonRole(int result)
{
    switch (result) {
    case vbOK: return QMessageBox::AcceptRole;
    case vbCancel: return QMessageBox::RejectRole;
    case vbAbort: return QMessageBox::RejectRole;
    case vbRetry: return QMessageBox::AcceptRole;
    case vbIgnore: return QMessageBox::AcceptRole;
    case vbYes: return QMessageBox::YesRole;
    case vbNo: return QMessageBox::NoRole;
    }
    return QMessageBox::AcceptRole;
}

} // namespace

// The order here is the button order: defaultButton indexes into this list, and show adds buttons
// in it.
std::vector<int> MessageBoxRequest::results() const
{
    switch (buttons) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
    }
}

// Example: a Yes/No request with defaultButton 2 has only two results, so Yes is returned.
int MessageBoxRequest::defaultResult() const
{
    const std::vector<int> r = results();
    // A default beyond the last button falls back to the first, as the
    // system box does.
    if (defaultButton >= 0 && defaultButton < static_cast<int>(r.size()))
        return r[static_cast<std::size_t>(defaultButton)];
    return r.front();
}

// Bits 0x7 choose the buttons, 0x70 the icon, 0x300 the default index 0–3. For example, 0x200
// gives (0x200 >> 8) = 2, the third button. Button codes past vbRetryCancel become OK only, and
// icon codes past vbInformation mean no icon.
MessageBoxRequest MessageBoxRequest::make(const std::string &text, int style, const std::string &title)
{
    MessageBoxRequest r;
    r.text = text;
    r.title = title;
    r.buttons = style & 0x7;
    if (r.buttons > vbRetryCancel)
        r.buttons = vbOKOnly;
    r.icon = style & 0x70;
    if (r.icon > vbInformation)
        r.icon = 0;
    r.defaultButton = (style & 0x300) >> 8;
    return r;
}

// Without an application there is no font to measure, so the width is 0.
int larghezzaTitolo(const std::string &title)
{
    if (!QApplication::instance())
        return 0;
    // Title bars use a bold face of about the application's size; the icon
    // and the three buttons take some 110 pixels.
    QFont carattere = QApplication::font();
    carattere.setBold(true);
    return QFontMetrics(carattere).horizontalAdvance(QString::fromStdString(title)) + 110;
}

// Goes through messageService(), so an installed ScriptedMessages answers instead of a real box.
int MsgBox(const std::string &text, int buttonsAndIcon, const std::string &title)
{
    return messageService().show(MessageBoxRequest::make(text, buttonsAndIcon, title));
}

void setMessageService(MessageService *service)
{
    g_current = service;
}

MessageService &messageService()
{
    return g_current ? *g_current : g_qtService;
}

int QtMessageService::show(const MessageBoxRequest &request)
{
    // With no QApplication nothing is shown, and the request's default answers at once.
    if (!QApplication::instance())
        return request.defaultResult();

    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QString::fromStdString(request.title));
    QString text = QString::fromStdString(request.text);
    // CRLF is replaced before lone CR, so "\r\n" becomes one line break, not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (request.icon) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }

    const std::vector<int> results = request.results();
    std::vector<QAbstractButton *> buttons;
    for (int r : results)
        buttons.push_back(box.addButton(QString::fromUtf8(buttonText(r)), buttonRole(r)));
    // At most one button matches, because the results of a request are all different.
    const int def = request.defaultResult();
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (results[i] == def)
            box.setDefaultButton(qobject_cast<QPushButton *>(buttons[i]));
    }
    // Esc (and the close box) answers Cancel where there is one, else the
    // only button of an OK box; Yes/No and Abort/Retry/Ignore boxes have none.
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (results[i] == vbCancel || (results.size() == 1 && results[i] == vbOK))
            box.setEscapeButton(buttons[i]);
    }

    // The box is at least as wide as its title: a spacer across the bottom
    // of its grid keeps the box from shrinking below it.
    if (auto *griglia = qobject_cast<QGridLayout *>(box.layout())) {
        // The spacer goes on a new row below every existing one and spans all columns, so only its
        // width matters.
        griglia->addItem(new QSpacerItem(larghezzaTitolo(request.title), 0, QSizePolicy::Minimum,
                                         QSizePolicy::Minimum),
                         griglia->rowCount(), 0, 1, griglia->columnCount());
    }

    box.exec();
    // A box closed by Esc gives its escape button here; a box closed without any button gives
    // null, which matches no button.
    QAbstractButton *clicked = box.clickedButton();
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (buttons[i] == clicked)
            return results[i];
    }
    // closed without a button: Cancel where there is one, else the default
    for (int r : results) {
        if (r == vbCancel)
            return r;
    }
    return def;
}

// Installs itself as current and remembers what was current before, possibly null, meaning the Qt
// service.
ScriptedMessages::ScriptedMessages()
    : previous_(g_current)
{
    setMessageService(this);
}

ScriptedMessages::~ScriptedMessages()
{
    // If another service was installed since, it is left in place.
    if (g_current == this)
        setMessageService(previous_);
}

// Every request is recorded, even when no answer is queued. Answers are used first-in, first-out.
int ScriptedMessages::show(const MessageBoxRequest &request)
{
    boxes_.push_back(request);
    if (answers_.empty())
        return request.defaultResult();
    const int a = answers_.front();
    answers_.pop_front();
    return a;
}

// Returns itself so answers can be chained: answerNext(vbYes).answerNext(vbNo).
ScriptedMessages &ScriptedMessages::answerNext(int result)
{
    answers_.push_back(result);
    return *this;
}

const MessageBoxRequest &ScriptedMessages::last() const
{
    // Unlike lastText and lastTitle, which give "" when nothing was shown.
    if (boxes_.empty())
        throw std::logic_error("no message box was shown");
    return boxes_.back();
}

std::string ScriptedMessages::lastText() const
{
    return boxes_.empty() ? std::string() : boxes_.back().text;
}

std::string ScriptedMessages::lastTitle() const
{
    return boxes_.empty() ? std::string() : boxes_.back().title;
}

// Looks in the text of every recorded box, not only the last one.
bool ScriptedMessages::anyContains(const std::string &fragment) const
{
    for (const auto &b : boxes_) {
        if (b.text.find(fragment) != std::string::npos)
            return true;
    }
    return false;
}

// Drops unused queued answers too, so later boxes get their defaults.
void ScriptedMessages::clear()
{
    boxes_.clear();
    answers_.clear();
}

} // namespace vel

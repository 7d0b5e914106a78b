#pragma once
// The one message-box service. Every box the program shows goes through
// MsgBox(); tests replace the backend with ScriptedMessages.
#include <deque>
#include <string>
#include <vector>

namespace vel {

// Buttons, icon and default button, added together as in the classic API.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

// What the user pressed.
enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

struct MessageBoxRequest {
    std::string text;   // UTF-8, line breaks as CR LF or LF
    std::string title;
    int buttons = vbOKOnly;      // 0..5
    int icon = 0;                // 0, vbCritical, vbQuestion, vbExclamation, vbInformation
    int defaultButton = 0;       // 0, 1 or 2: index of the default among the buttons

    // The results of the buttons in order, e.g. {vbYes, vbNo} for vbYesNo.
    std::vector<int> results() const;
    // The result of the default button.
    int defaultResult() const;
    // Splits a style value into buttons, icon and default button.
    static MessageBoxRequest make(const std::string &text, int style, const std::string &title);
};

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual int show(const MessageBoxRequest &request) = 0;
};

// Shows a box and returns the button pressed.
int MsgBox(const std::string &text, int buttonsAndIcon = vbOKOnly, const std::string &title = "VEL");

// The width in pixels a window needs for its title bar to show `title`
// whole, with the window manager's icon and buttons beside it.
int larghezzaTitolo(const std::string &title);

// The service in use; nullptr restores the real (QMessageBox) one.
void setMessageService(MessageService *service);
MessageService &messageService();

// The real service: a QMessageBox with Italian button texts.
class QtMessageService : public MessageService {
public:
    int show(const MessageBoxRequest &request) override;
};

// A test backend: records every box and answers from a queue; with the
// queue empty it answers with the box's default button.
// Installs itself on construction and restores the previous service when
// destroyed.
class ScriptedMessages : public MessageService {
public:
    ScriptedMessages();
    ~ScriptedMessages() override;
    ScriptedMessages(const ScriptedMessages &) = delete;
    ScriptedMessages &operator=(const ScriptedMessages &) = delete;

    int show(const MessageBoxRequest &request) override;

    // Queues the answer for the next box (answers are used in order).
    ScriptedMessages &answerNext(int result);

    const std::vector<MessageBoxRequest> &boxes() const { return boxes_; }
    int count() const { return static_cast<int>(boxes_.size()); }
    const MessageBoxRequest &last() const;     // throws when no box was shown
    std::string lastText() const;              // "" when no box was shown
    std::string lastTitle() const;
    // True when some box's text contains the fragment.
    bool anyContains(const std::string &fragment) const;
    void clear();
    int pendingAnswers() const { return static_cast<int>(answers_.size()); }

private:
    std::vector<MessageBoxRequest> boxes_;
    std::deque<int> answers_;
    MessageService *previous_ = nullptr;
};

} // namespace vel

// The message-box service: style decoding and the scripted test backend.
#include "platform/messagebox.h"

#include <gtest/gtest.h>

using namespace vel;

// Each case builds a style from a button set, an optional icon and an optional default-button
// flag, and checks how make splits it. A default flag past the last button falls back to the
// first: vbOKCancel + vbDefaultButton3 has only two results, so its default is vbOK.
TEST(MessageBoxRequest, SplitsTheStyleValue)
{
    struct Case {
        int style;
        int buttons;
        int icon;
        std::vector<int> results;
        int defaultResult;
    } cases[] = {
        {vbOKOnly, vbOKOnly, 0, {vbOK}, vbOK},
        {vbYesNo + vbQuestion, vbYesNo, vbQuestion, {vbYes, vbNo}, vbYes},
        {vbYesNo + vbInformation + vbDefaultButton2, vbYesNo, vbInformation, {vbYes, vbNo}, vbNo},
        {vbYesNoCancel + vbExclamation + vbDefaultButton3, vbYesNoCancel, vbExclamation, {vbYes, vbNo, vbCancel}, vbCancel},
        {vbAbortRetryIgnore + vbCritical, vbAbortRetryIgnore, vbCritical, {vbAbort, vbRetry, vbIgnore}, vbAbort},
        {vbRetryCancel + vbDefaultButton2, vbRetryCancel, 0, {vbRetry, vbCancel}, vbCancel},
        {vbOKCancel + vbDefaultButton3, vbOKCancel, 0, {vbOK, vbCancel}, vbOK},  // no third button
        {vbOKOnly + vbDefaultButton2, vbOKOnly, 0, {vbOK}, vbOK},
    };
    for (const auto &c : cases) {
        const MessageBoxRequest r = MessageBoxRequest::make("t", c.style, "VEL");
        EXPECT_EQ(r.buttons, c.buttons) << c.style;
        EXPECT_EQ(r.icon, c.icon) << c.style;
        // results lists the answers in button order, and the default flag picks from that list:
        // vbDefaultButton2 on vbYesNo gives vbNo.
        EXPECT_EQ(r.results(), c.results) << c.style;
        EXPECT_EQ(r.defaultResult(), c.defaultResult) << c.style;
    }
}

TEST(ScriptedMessages, RecordsBoxesAndAnswersFromItsQueue)
{
    // While it lives, this object is the service MsgBox goes to; answerNext returns the object
    // itself, so answers can be chained, and they are used in the order given.
    ScriptedMessages boxes;
    boxes.answerNext(vbNo).answerNext(vbCancel);

    EXPECT_EQ(MsgBox("Confermi?", vbYesNo + vbQuestion, "Richiesta conferma"), vbNo);
    EXPECT_EQ(MsgBox("Salvare?", vbYesNoCancel), vbCancel);
    EXPECT_EQ(MsgBox("Di nuovo?", vbYesNo + vbDefaultButton2), vbNo);   // queue empty: the default
    EXPECT_EQ(MsgBox("Fatto"), vbOK);

    ASSERT_EQ(boxes.count(), 4);
    EXPECT_EQ(boxes.boxes()[0].text, "Confermi?");
    EXPECT_EQ(boxes.boxes()[0].title, "Richiesta conferma");
    EXPECT_EQ(boxes.boxes()[0].icon, vbQuestion);
    EXPECT_EQ(boxes.boxes()[1].buttons, vbYesNoCancel);
    // defaultButton counts from zero, so vbDefaultButton2 on the third box reads as 1.
    EXPECT_EQ(boxes.boxes()[2].defaultButton, 1);
    EXPECT_EQ(boxes.lastText(), "Fatto");
    EXPECT_EQ(boxes.lastTitle(), "VEL");   // the default title
    EXPECT_TRUE(boxes.anyContains("Salva"));
    EXPECT_FALSE(boxes.anyContains("Elimina"));
    EXPECT_EQ(boxes.pendingAnswers(), 0);

    boxes.clear();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(boxes.lastText(), "");
    // After clear, lastText gives an empty string but last throws, as there is no box left to
    // return.
    EXPECT_THROW(boxes.last(), std::logic_error);
}

TEST(ScriptedMessages, NestedBackendsRestoreThePreviousOne)
{
    ScriptedMessages outer;
    {
        // The inner backend takes over from the outer one and hands the service back when it goes
        // out of scope, so the outer records only the box shown after that.
        ScriptedMessages inner;
        MsgBox("inner");
        EXPECT_EQ(inner.count(), 1);
    }
    MsgBox("outer");
    EXPECT_EQ(outer.count(), 1);
    EXPECT_EQ(outer.lastText(), "outer");
    EXPECT_EQ(&messageService(), &outer);
}

TEST(MessageService, WithoutAnApplicationTheRealBoxAnswersItsDefault)
{
    // test_platform has no QApplication: the real service cannot show a
    // window and must not crash
    setMessageService(nullptr);
    EXPECT_EQ(MsgBox("x", vbYesNo + vbDefaultButton2), vbNo);
}

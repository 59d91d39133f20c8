/*
 * Checks the decision to quit and the clean-up after it, using test doubles for the session, the
 * HUD, the scratchpad and the backup. Tests may announce or cancel a power-off first;
 * shouldTerminate() then gives the decision and willTerminate() does the clean-up. The session and
 * the backup write to one list of calls, so their order can be compared across both. The question
 * to the user is a callback that records its title and text and returns a scripted answer.
 */
#include "app/App/QuitFlow.h"

#include "app/App/ShellHUD.h"
#include "app/App/ShellSlots.h"
#include "app/Design/Strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quitFlowTest {

using namespace pelk;

namespace {

struct RecordingSession final : QuitSession {
    std::vector<std::string> calls;
    std::int64_t files = 0;
    // The argument becomes part of the recorded name, so a stash for a power-off can be told from
    // an ordinary one.
    void stashWork(bool trackingPowerOff) override { calls.push_back(trackingPowerOff ? "stash(powerOff)" : "stash"); }
    void cancelPowerOffStash() override { calls.push_back("cancelPowerOffStash"); }
    void forgetPowerOffFiles() override { calls.push_back("forgetPowerOffFiles"); }
    std::int64_t filesBeingTakenIn() const override { return files; }
    void closeForQuit() override { calls.push_back("close"); }
};

// Scripts a draft and a capture separately, since the question words them differently.
// hasUnsavedWork() is derived from the two, so it cannot contradict them.
struct ScriptedHUD final : ShellHUD {
    bool draft = false;
    bool capture = false;
    void showSearch(bool) override { }
    void dismiss(bool, bool) override { }
    bool isShown() const override { return false; }
    void lockNow() override { }
    void openOverwritten() override { }
    void releasePlaintext() override { }
    void releaseHeldFiles() override { }
    bool hasUnsavedWork() const override { return draft || capture; }
    bool unsavedDraft() const override { return draft; }
    bool unsavedCapture() const override { return capture; }
};

struct ScriptedScratchpad final : ShellScratchpad {
    bool saves = true;
    int shown = 0;
    int saveCalls = 0;
    void show() override { ++shown; }
    bool saveNow() override
    {
        ++saveCalls;
        return saves;
    }
};

struct RecordingBackup final : ShellAutomaticBackup {
    // Points at the session's list, so finishBeforeQuit takes its place among the session's calls.
    // It must be set before finishBeforeQuit() runs; the Fixture's constructor does so.
    std::vector<std::string>* calls = nullptr;
    std::optional<QString> attentionMessage() const override { return std::nullopt; }
    void drawerWasRestored() override { }
    void finishBeforeQuit() override { calls->push_back("finishBeforeQuit"); }
};

struct Fixture {
    RecordingSession session;
    ScriptedHUD hud;
    ScriptedScratchpad scratchpad;
    RecordingBackup backup;
    std::vector<std::pair<QString, QString>> asked;
    bool answer = true;
    const Strings strings{AppLanguage::english};
    // The callback reads answer when it is called, so a test can set it after construction. It
    // captures this, and flow and backup also hold pointers into the Fixture, so a Fixture must
    // stay where it was built.
    QuitFlow flow{&session, strings, [this](const QString& title, const QString& text) {
                      asked.emplace_back(title, text);
                      return answer;
                  }};
    Fixture()
    {
        backup.calls = &session.calls;
        flow.setHUD(&hud);
        flow.setScratchpad(&scratchpad);
        flow.setAutomaticBackup(&backup);
    }
};

} // namespace

TEST(QuitFlowTest, PowerOffStashesOnceWithoutWithdrawingFirstAndQuitsWithoutAsking)
{
    for (QuitReason reason :
         {QuitReason::shutDown, QuitReason::restart, QuitReason::logOut, QuitReason::logOutQuietly}) {
        SCOPED_TRACE(static_cast<int>(reason));
        Fixture f;
        // A draft and a scratchpad that will not save each lead to a question at an ordinary quit;
        // a power-off has to go through without either.
        f.hud.draft = true;
        f.scratchpad.saves = false;
        f.flow.powerOffAnnounced();
        // The session replaces the earlier copies itself once the new ones
        // are written; withdrawing them first would lose them on a failed
        // write.
        EXPECT_EQ(f.session.calls, (std::vector<std::string>{"stash(powerOff)"}));
        EXPECT_TRUE(f.flow.poweringOff());
        EXPECT_TRUE(f.flow.shouldTerminate(reason));
        EXPECT_TRUE(f.asked.empty());
        f.flow.willTerminate();
        EXPECT_EQ(f.session.calls,
                  (std::vector<std::string>{"stash(powerOff)", "forgetPowerOffFiles", "finishBeforeQuit", "close"}));
    }
}

TEST(QuitFlowTest, AnOrdinaryQuitWithdrawsTheStashAndAsks)
{
    struct Case {
        const char* name;
        bool poweringOff;
        QuitReason reason;
        bool draft;
        bool capture;
        std::int64_t files;
        bool answer;
        bool quits;
        bool asks;
    };
    // The first row answers false and still quits, because nothing is asked. In the last, a
    // power-off was announced but the quit comes with reason none, so it is treated as an ordinary
    // one: the draft is asked about, and the false answer stops the quit.
    const Case cases[] = {
        {"nothing unsaved", false, QuitReason::none, false, false, 0, false, true, false},
        {"capture, quit chosen", false, QuitReason::none, false, true, 0, true, true, true},
        {"capture, cancel chosen", false, QuitReason::none, false, true, 0, false, false, true},
        {"two files taken in", false, QuitReason::none, false, false, 2, true, true, true},
        {"power-off then a quit by hand", true, QuitReason::none, true, false, 0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.hud.draft = c.draft;
        f.hud.capture = c.capture;
        f.session.files = c.files;
        f.answer = c.answer;
        if (c.poweringOff)
            f.flow.powerOffAnnounced();
        // Drops the stash recorded by the announcement, so front() below is the first call that
        // shouldTerminate() itself makes.
        f.session.calls.clear();
        EXPECT_EQ(f.flow.shouldTerminate(c.reason), c.quits);
        EXPECT_EQ(f.session.calls.front(), "cancelPowerOffStash");
        // An assertion that ends the test, because asked[0] is read below.
        ASSERT_EQ(f.asked.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(f.asked[0].first, f.strings.say("quitUnsavedTitle"));
            EXPECT_EQ(f.asked[0].second, f.strings.quitUnsavedMessage(c.draft, c.capture, c.files));
        }
    }
}

TEST(QuitFlowTest, AnAlertNamesTheCaptureAndTwoFiles)
{
    Fixture f;
    f.hud.capture = true;
    f.session.files = 2;
    EXPECT_TRUE(f.flow.shouldTerminate(QuitReason::none));
    ASSERT_EQ(f.asked.size(), 1u);
    EXPECT_TRUE(f.asked[0].second.contains(f.strings.say("quitUnsavedMessage.2")));
    EXPECT_TRUE(f.asked[0].second.contains(f.strings.say("quitUnsavedMessage.3", std::int64_t{2})));
    // The draft's text is looked for as a whole line, so wording it may share with the other lines
    // does not count.
    EXPECT_FALSE(f.asked[0].second.split(QLatin1Char('\n')).contains(f.strings.say("quitUnsavedMessage")))
        << "no draft";
}

TEST(QuitFlowTest, AScratchpadThatWillNotSaveAsksAndCancelShowsIt)
{
    Fixture f;
    f.scratchpad.saves = false;
    f.answer = false;
    EXPECT_FALSE(f.flow.shouldTerminate(QuitReason::none));
    ASSERT_EQ(f.asked.size(), 1u);
    EXPECT_EQ(f.asked[0].second, f.strings.say("quitScratchpadNotSaved"));
    EXPECT_EQ(f.scratchpad.shown, 1);

    // The same failed save with the default answer, true: the quit goes ahead and the scratchpad
    // is not brought up.
    Fixture quitting;
    quitting.scratchpad.saves = false;
    EXPECT_TRUE(quitting.flow.shouldTerminate(QuitReason::none));
    EXPECT_EQ(quitting.scratchpad.shown, 0);
}

TEST(QuitFlowTest, WithoutTheHUDOrSessionNothingIsAsked)
{
    const Strings strings{AppLanguage::english};
    QuitFlow bare(nullptr, strings, [](const QString&, const QString&) {
        ADD_FAILURE() << "asked";
        return false;
    });
    EXPECT_TRUE(bare.shouldTerminate(QuitReason::none));
    bare.willTerminate();

    Fixture f;
    f.flow.setHUD(nullptr);
    // Three files are being taken in, yet without a HUD the question is not raised.
    f.session.files = 3;
    EXPECT_TRUE(f.flow.shouldTerminate(QuitReason::none));
    EXPECT_TRUE(f.asked.empty());
}

TEST(QuitFlowTest, CleanUpRunsOnceAndKeepsNoPowerOffFilesOtherwise)
{
    Fixture f;
    f.flow.willTerminate();
    // The second call must add nothing: the list keeps one entry of each kind and the scratchpad
    // is saved once.
    f.flow.willTerminate();
    EXPECT_EQ(f.session.calls, (std::vector<std::string>{"finishBeforeQuit", "close"}));
    EXPECT_EQ(f.scratchpad.saveCalls, 1);

    Fixture cancelled;
    cancelled.flow.powerOffAnnounced();
    cancelled.flow.powerOffCancelled();
    // Clears what the announcement and its cancelling recorded, leaving the clean-up alone to
    // compare. forgetPowerOffFiles must be absent, as the power-off no longer stands.
    cancelled.session.calls.clear();
    cancelled.flow.willTerminate();
    EXPECT_EQ(cancelled.session.calls, (std::vector<std::string>{"finishBeforeQuit", "close"}));
}

} // namespace quitFlowTest

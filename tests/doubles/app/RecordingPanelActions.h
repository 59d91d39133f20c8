/*
 * Plays the panel role for a test. Unlike a plain recorder it keeps some state: setting the
 * screen, the query or the pin updates the field behind the matching query as well as the log, so
 * code that sets and then reads back sees its own change. The remaining operations only log, so
 * clearOpenCard leaves openCardValue in place and backToSearch leaves the screen as it was.
 */
#pragma once

#include "app/HUD/State/PanelActions.h"
#include "tests/doubles/app/CallRecord.h"

namespace pelk::test {

// The panel's presenter answering from public fields and recording the rest.
class RecordingPanelActions : public virtual PanelActions, public virtual CallRecord {
public:
    HUDScreen screenValue = HUDScreen::search;
    QString queryValue;
    HUDScreen templatesCameFromValue = HUDScreen::search;
    SharedCard openCardValue;
    // Dismissing doesn't advance this; a test of work that compares generations has to raise it
    // itself.
    std::uint64_t dismissGenerationValue = 0;
    // Not owned: the test keeps the editor alive for as long as the double may hand it out. Null
    // until set.
    QueryFieldEditor* editor = nullptr;
    bool pinned = false;

    HUDScreen screen() const override { return screenValue; }
    QString query() const override { return queryValue; }
    HUDScreen templatesCameFrom() const override { return templatesCameFromValue; }
    SharedCard openCard() const override { return openCardValue; }
    std::uint64_t dismissGeneration() const override { return dismissGenerationValue; }
    QueryFieldEditor* queryFieldEditor() override { return editor; }

    bool isPinned() const override { return pinned; }
    void setPinned(bool on) override
    {
        pinned = on;
        // Logged on every call, even when the value is unchanged.
        record("setPinned", on);
    }

    void setScreen(HUDScreen screen) override
    {
        screenValue = screen;
        // Builds its entry from the screen's name and appends it directly, so a change to how
        // record writes entries doesn't reach this one.
        calls.push_back("setScreen(" + name(screen) + ")");
    }
    void setQuery(const QString& query) override
    {
        queryValue = query;
        record("setQuery", query);
    }
    void clearFooterMessage() override { record("clearFooterMessage"); }
    void clearOpenCard() override { record("clearOpenCard"); }
    void resetSearchRows() override { record("resetSearchRows"); }

    void backToSearch(const std::optional<QString>& standingOn, const std::optional<QString>& orOn) override
    {
        // An absent argument is logged as "none", which keeps the two positions fixed: with only
        // the second given, the entry has "none" first.
        record("backToSearch", standingOn.value_or("none"), orOn.value_or("none"));
    }
    void showAllCards(const std::optional<QString>& standingOn, const std::optional<QString>& orOn) override
    {
        record("showAllCards", standingOn.value_or("none"), orOn.value_or("none"));
    }
    void leaveCard() override { record("leaveCard"); }
    void showTrash() override { record("showTrash"); }
    void showTemplates() override { record("showTemplates"); }

    void beep() override { record("beep"); }
    void openSettings() override { record("openSettings"); }
    void openBackupSettings() override { record("openBackupSettings"); }
    void openScratchpad() override { record("openScratchpad"); }
    void openKeymap() override { record("openKeymap"); }
    void setPanelContentHeight(double height) override { record("setPanelContentHeight", height); }
    void dismiss(bool restoreFocus, bool preservePendingDrop) override
    {
        record("dismiss", restoreFocus, preservePendingDrop);
    }
    void closeAfterCopy(double delay) override { record("closeAfterCopy", delay); }
    void flash(const QString& text, bool sticky, double seconds) override
    {
        // A sticky message logs the word in place of its duration, so the seconds passed with it
        // can't be checked: flash("Saved", true, 2) logs "sticky", flash("Saved", false, 2) logs
        // the 2.
        if (sticky)
            record("flash", text, "sticky");
        else
            record("flash", text, seconds);
    }
    void refreshDefaultList() override { record("refreshDefaultList"); }
};

} // namespace pelk::test

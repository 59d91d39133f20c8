/*
 * Runs the action classes' shared logic against recording doubles, which log calls as strings and
 * answer from values the test sets. No store, window or real panel is built: a test sets a
 * double's fields, calls a method and compares the log or the returned answer.
 */
#include "app/HUD/State/HUDActions.h"

#include "app/Platform/KeyCodes.h"

#include "tests/doubles/app/RecordingKeyActions.h"
#include "tests/doubles/app/RecordingListActions.h"
#include "tests/doubles/app/RecordingPanelActions.h"
#include "tests/doubles/app/RecordingWatchActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelk::hudActionsTest {
namespace {

using Calls = std::vector<std::string>;

TEST(HUDActionsTest, AClickedChordGoesThroughTheTablesAsAClick)
{
    struct Case {
        const char* glyphs;
        Calls calls;
    };
    // A letter arrives in lower case and through handleKeyEquivalent, so Ctrl+N gives n; Return
    // and Escape go to handleKeyDown as the characters \r and \x1b.
    const std::vector<Case> cases{
        {"Ctrl+Shift+d", {"handleKeyEquivalent(d,clicked)"}},
        {"Ctrl+N", {"handleKeyEquivalent(n,clicked)"}},
        {"Shift+↩", {"handleKeyDown(\r,clicked)"}},
        {"esc", {"handleKeyDown(\x1b,clicked)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.glyphs);
        test::RecordingKeyActions actions;
        const std::optional<ShortcutChord> chord = ShortcutChord::parse(QString::fromUtf8(c.glyphs));
        ASSERT_TRUE(chord);
        actions.performShortcut(*chord);
        EXPECT_EQ(actions.calls, c.calls);
        // The log says clicked, yet the mark is gone again once performShortcut has returned.
        EXPECT_FALSE(actions.deliveringClick());
    }
}

TEST(HUDActionsTest, AnInteractionMarksAPanelOpenedByHoveringOnce)
{
    test::RecordingWatchActions actions;
    actions.noteInteraction();
    EXPECT_EQ(actions.activityNotes, 1);
    EXPECT_TRUE(actions.calls.empty());

    actions.hovered = true;
    actions.noteInteraction();
    actions.noteInteraction();
    // Every interaction counts as activity, 1 + 2 = 3, but the second one with hovered set adds no
    // further calls to the log.
    EXPECT_EQ(actions.activityNotes, 3);
    EXPECT_EQ(actions.calls, (Calls{"setUserInteracted(true)", "stopHoverWatch"}));
}

TEST(HUDActionsTest, TheSelectionIsOnScreenOnTheListScreens)
{
    test::RecordingPanelActions actions;
    // Walks the enumerators by number, so a screen declared after templates would not be covered.
    for (int s = 0; s <= static_cast<int>(HUDScreen::templates); ++s) {
        actions.screenValue = static_cast<HUDScreen>(s);
        SCOPED_TRACE(test::CallRecord::name(actions.screenValue));
        const bool listed = actions.screenValue == HUDScreen::idle || actions.screenValue == HUDScreen::search
                            || actions.screenValue == HUDScreen::allCards || actions.screenValue == HUDScreen::card;
        EXPECT_EQ(actions.selectionIsOnScreen(), listed);
    }
}

TEST(HUDActionsTest, OnlyFilesAndAttachmentsCanBePreviewed)
{
    test::RecordingListActions actions;
    EXPECT_FALSE(actions.selectionCanPreview());
    actions.selectedRowValue = HUDRow{HUDRow::ExternalFile{RecentFile{.url = "/tmp/a.pdf"}}};
    EXPECT_TRUE(actions.selectionCanPreview());
    actions.selectedRowValue = HUDRow{HUDRow::Field{Uuid::random(), StashField{}}};
    EXPECT_FALSE(actions.selectionCanPreview());
    // A field read out of an attachment stands for it.
    actions.selectedAttachmentValue = StashAttachment{};
    // The selected row is still the field; the attachment alone changes the answer.
    EXPECT_TRUE(actions.selectionCanPreview());
}

} // namespace
} // namespace pelk::hudActionsTest

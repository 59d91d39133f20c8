#include "app/HUD/Roles/QueryReplay.h"

#include "app/HUD/State/QueryFieldEditor.h"

#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/RecordingHUDActions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pelk::queryReplayTest {
namespace {

using Calls = std::vector<std::string>;

// A panel whose first text field answers as the test says and writes down
// what was done to it.
struct RecordingEditor final : QueryFieldEditor {
    bool hasField = true;
    bool editing = true;
    bool inputMethodTakes = false;
    Calls calls;

    bool focusFirstTextField() override
    {
        calls.push_back("focus");
        return hasField;
    }
    bool isEditing() const override { return editing; }
    void moveCaretToEnd() override { calls.push_back("caretToEnd"); }
    bool offerToInputMethod(const KeyPress& key) override
    {
        calls.push_back("offer(" + key.characters.toStdString() + ")");
        return inputMethodTakes;
    }
    void insertAtCaret(const QString& text) override { calls.push_back("insert(" + text.toStdString() + ")"); }
};

KeyPress typed(const QString& text) { return KeyPress{0, text, text, 0, false}; }

TEST(QueryReplayTest, TheFirstKeyReachesTheQuery)
{
    struct Case {
        const char* name;
        bool hasEditor;
        bool hasField;
        bool editing;
        bool inputMethodTakes;
        std::optional<KeyPress> key;
        Calls editorCalls;
        QString query;
    };
    const std::vector<Case> cases{
        // The field edits, the input method declines: typed at the caret.
        {"typed at the caret",
         true,
         true,
         true,
         false,
         typed("a"),
         {"focus", "caretToEnd", "offer(a)", "insert(a)"},
         "b"},
        // An input method composing (the first key of a Japanese input) takes it.
        {"composed by the input method", true, true, true, true, typed("k"), {"focus", "caretToEnd", "offer(k)"}, "b"},
        {"no field", true, false, false, false, typed("a"), {"focus"}, "ba"},
        {"a field that does not edit", true, true, false, false, typed("é"), {"focus"}, "bé"},
        {"no panel content", false, false, false, false, typed("中"), {}, "b中"},
        {"a key that types nothing", true, true, true, false, typed(""), {"focus", "caretToEnd"}, "b"},
        {"no key", true, true, true, false, std::nullopt, {"focus", "caretToEnd"}, "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ManualMainQueue queue;
        test::RecordingHUDActions actions;
        RecordingEditor editor;
        editor.hasField = c.hasField;
        editor.editing = c.editing;
        editor.inputMethodTakes = c.inputMethodTakes;
        actions.editor = c.hasEditor ? &editor : nullptr;
        actions.queryValue = QStringLiteral("b");

        QueryReplay::begin(actions, queue, c.key);
        // The rows are in place at once; the field is reached a turn later,
        // when the search screen's views exist.
        EXPECT_EQ(actions.calls, Calls{"resetSearchRows"});
        EXPECT_TRUE(editor.calls.empty());
        queue.runUntilIdle();
        EXPECT_EQ(editor.calls, c.editorCalls);
        EXPECT_EQ(actions.queryValue, c.query);
    }
}

TEST(QueryReplayTest, NothingIsReplayedOnceTheControllerIsGone)
{
    test::ManualMainQueue queue;
    RecordingEditor editor;
    {
        test::RecordingHUDActions actions;
        actions.editor = &editor;
        QueryReplay::begin(actions, queue, typed("a"));
    }
    queue.runUntilIdle();
    EXPECT_TRUE(editor.calls.empty());
}

} // namespace
} // namespace pelk::queryReplayTest

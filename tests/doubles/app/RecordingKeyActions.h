/*
 * Plays the key tables for a test: the four handlers log the call and all give the same answer, so
 * one test can't have a key taken by one handler and declined by another without changing the
 * field in between. The click flag is real state, set through the role's own setter, and it
 * decides the label that the two key handlers log.
 */
#pragma once

#include "app/HUD/State/KeyActions.h"
#include "tests/doubles/app/CallRecord.h"

namespace pelk::test {

// The key tables' entry points, recording each key with how it came (typed
// or clicked) and answering `keyHandled`.
class RecordingKeyActions : public virtual KeyActions, public virtual CallRecord {
public:
    bool keyHandled = true;
    bool delivering = false;

    bool handleKeyDown(const KeyPress& key) override
    {
        // The flag is read at the time of the call: after setDeliveringClick(true) keys log as
        // "clicked" until it is set back to false. The setter itself leaves no entry.
        record("handleKeyDown", key.characters, delivering ? "clicked" : "typed");
        return keyHandled;
    }
    bool handleKeyEquivalent(const KeyPress& key) override
    {
        record("handleKeyEquivalent", key.characters, delivering ? "clicked" : "typed");
        return keyHandled;
    }
    bool handleQueryFieldCommand(const FieldCommand&) override
    {
        // The command itself is not logged, only that one arrived.
        record("handleQueryFieldCommand");
        return keyHandled;
    }
    bool handleDropFieldCommand(const FieldCommand&) override
    {
        record("handleDropFieldCommand");
        return keyHandled;
    }
    void beginTypingInQueryField(const std::optional<KeyPress>& key) override
    {
        record("beginTypingInQueryField", key ? key->characters : QStringLiteral("none"));
    }
    bool deliveringClick() const override { return delivering; }
    void setDeliveringClick(bool on) override { delivering = on; }
};

} // namespace pelk::test

#pragma once

#include "app/HUD/State/DraftField.h"
#include "app/HUD/State/EditFocus.h"

#include "core/Model/FieldType.h"
#include "core/Model/PendingAttachment.h"
#include "core/Model/StashAttachment.h"
#include "core/Model/StashCard.h"
#include "core/Platform/Error.h"
#include "core/Platform/Json.h"
#include "core/Platform/Time.h"
#include "core/Platform/Uuid.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace pelk {

// The panel's working copy of one card while the user edits a stored card
// or fills in a new one on the edit screen. A plain value: the controller
// makes it, changes it as the user types and saves it through `card()`.
// Texts compare by canonical equivalence throughout.
struct EditDraft {
    // What of a draft the user can change, to tell unsaved changes: taken
    // when editing begins (`openedAs`) and compared with `content()` later.
    // Field ids, source attachments and settled types are not part of it.
    struct Content {
        struct Row {
            std::string name{};
            std::string value{};
            FieldType type = FieldType::text;
            bool isSensitive = false;
            bool isFavorite = false;

            // "name", "value", "type" (the kind's raw value), "isSensitive",
            // "isFavorite", all required.
            Json json() const;
            static Result<Row> fromJson(const Json& object);

            friend bool operator==(const Row& a, const Row& b);
        };

        std::string title{};
        std::string keywords{};
        bool isFavorite = false;
        std::vector<Row> rows{};
        // The pending files; absent when there are none, never empty in a
        // draft's own content. Absent and present are never equal.
        std::optional<std::vector<std::filesystem::path>> files{};

        // "title", "keywords", "isFavorite", "rows" (row objects) and, only
        // when present, "files" (absolute file URLs). A missing "files" (or
        // null) reads as absent, an empty list as present and empty; any
        // other fault is a DecodingError.
        Json json() const;
        static Result<Content> fromJson(const Json& object);

        friend bool operator==(const Content& a, const Content& b);
    };

    // The type a saved field gets when its type is unsettled plain text,
    // from its untrimmed name and value.
    using TypeGuess = std::function<FieldType(std::string_view name, std::string_view value)>;

    std::optional<Uuid> cardID{}; // none while the card was never stored
    std::string title{};
    std::string keywords{};                // the aliases as one line, see `split`
    std::optional<std::string> subtitle{}; // carried through unchanged
    bool isFavorite = false;
    std::vector<DraftField> fields{};                    // in display order
    std::vector<StashAttachment> attachments{};          // the stored card's, as far as it keeps them
    std::vector<PendingAttachment> pendingAttachments{}; // attached after the save
    std::optional<Date> createdAt{};
    EditFocus focus{};
    // The first press of moving the stored card to the trash was made.
    bool deleteArmed = false;
    Content openedAs{};
    // The fields of a stored card when editing began, handed to the store
    // with the saved card.
    std::unordered_set<Uuid> openedFieldIDs{};
    // The stored card as editing began; `card()` keeps its aliases when the
    // keywords were left alone.
    std::optional<StashCard> openedCard{};
    std::optional<std::string> capturedFrom{}; // the capture text the draft was made from
    std::optional<Uuid> scratchFieldID{};      // removed from the scratch card once saved
    std::vector<Uuid> scratchpadHandOvers{};
    // The content at the first Escape; none while no discard is armed.
    std::optional<Content> discardArmed{};

    // The empty draft.
    EditDraft() = default;
    // A draft of a stored card: its id, texts, flags, attachments and
    // creation time, its aliases joined with ", ", and its fields with their
    // types settled. `openedAs`, `openedFieldIDs` and `openedCard` stay
    // empty: the controller sets them as the draft reaches the edit screen.
    explicit EditDraft(const StashCard& card);

    bool isNew() const { return !cardID.has_value(); }
    // Typing that would be lost: for a new draft any title, keywords or
    // value at all (names alone do not count); for a stored card's draft a
    // content other than `openedAs`, waiting files left out.
    bool hasUnsavedTyping() const;
    Content content() const;

    // The card to save. A new draft gets a fresh id on every call and the
    // time of `clock` as its creation time, as does a stored card's draft
    // without one. Spaces and tabs are trimmed from the title and the field
    // names (line breaks stay), values are kept as typed, fields with a
    // blank value are dropped, and an unsettled plain-text field takes the
    // type `guess` gives. Checking the result is the caller's.
    StashCard card(const Clock& clock, const TypeGuess& guess) const;
    // A guess that keeps every field plain text.
    static FieldType keepText(std::string_view name, std::string_view value);

    // The inputs Tab steps through: title, keywords, each field's name and
    // value, then each stored attachment. Pending files take no focus.
    std::vector<EditFocus> focusOrder() const;

    // Makes the draft of a card that was deleted elsewhere a draft of a new
    // card: fresh field ids (the focus follows its field), no source
    // attachments, no card id, no stored attachments and nothing of the
    // opened card. Everything else stays.
    void detachFromDeletedCard();

    // The aliases in a keywords line: cut at the four commas (",", "，",
    // "、", "､") where each stands as a character of its own (a comma with
    // a combining mark is none), spaces and tabs trimmed from each piece,
    // empty pieces dropped. Line breaks, duplicates and case stay.
    static std::vector<std::string> split(std::string_view keywords);
};

} // namespace pelk

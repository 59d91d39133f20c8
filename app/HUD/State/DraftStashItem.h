#pragma once

#include "app/HUD/State/DraftField.h"
#include "app/HUD/State/EditDraft.h"

#include "core/Model/FieldType.h"
#include "core/Model/StashCard.h"
#include "core/Platform/Error.h"
#include "core/Platform/Time.h"
#include "core/Platform/Uuid.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace pelk {

class Store;

// One piece of unsaved panel work kept across a lock: any of an edit draft,
// capture text with the scratch text it was editing, the title of the card
// the text was going to, and the names of files whose intake the lock cut
// off. Each item is one JSON document that the drafts store seals on its
// own; a document one build writes, another must read.
struct DraftStashItem {
    // A stored card as it was when editing began, without its attachments.
    struct OpenedCard {
        struct Field {
            Uuid id{};
            std::string name{};
            std::string value{};
            FieldType type = FieldType::text;
            bool isSensitive = false;
            bool isFavorite = false;
            std::optional<Uuid> sourceAttachmentID{};

            friend bool operator==(const Field&, const Field&) = default;
        };

        Uuid id{};
        std::string title{};
        std::optional<std::string> subtitle{};
        bool isFavorite = false;
        std::vector<std::string> aliases{};
        std::vector<Field> fields{};
        Date createdAt{};

        OpenedCard() = default;
        explicit OpenedCard(const StashCard& card);
        // The card again, with no attachments.
        StashCard card() const;

        friend bool operator==(const OpenedCard&, const OpenedCard&) = default;
    };

    // What of an edit draft survives: not its attachments (read again from
    // the stored card), waiting files (only their names travel, in
    // `interruptedFiles`), focus, armed states or scratchpad hand-overs.
    struct Draft {
        std::optional<Uuid> cardID{};
        std::string title{};
        std::string keywords{};
        std::optional<std::string> subtitle{};
        bool isFavorite = false;
        std::optional<Date> createdAt{};
        std::vector<DraftField> fields{};
        EditDraft::Content openedAs{};
        std::unordered_set<Uuid> openedFieldIDs{};
        std::optional<std::string> capturedFrom{};
        std::optional<Uuid> scratchFieldID{};
        std::optional<OpenedCard> openedCard{};

        Draft() = default;
        explicit Draft(const EditDraft& draft);
        // The draft again against the store as it is now: a card that is no
        // longer live makes it a new card's draft with fresh field ids; the
        // attachments are the live card's; a scratch field that went is
        // forgotten.
        EditDraft restored(const Store& store) const;

        friend bool operator==(const Draft&, const Draft&) = default;
    };

    // The scratch text the capture text was editing.
    struct ScratchEdit {
        Uuid fieldID{};
        std::string original{};
        // The edit began on the card screen of the scratch card; otherwise it
        // returns to the search list.
        bool cameFromScratch = false;

        friend bool operator==(const ScratchEdit&, const ScratchEdit&) = default;
    };

    std::optional<Draft> draft{};
    // The capture text, or dropped text still being appended to a card.
    std::optional<std::string> capture{};
    std::optional<ScratchEdit> scratchEdit{};
    // The title of the card `capture` was being appended to.
    std::optional<std::string> destination{};
    std::vector<std::string> interruptedFiles{};

    // The compact JSON document of the item: optional members left out,
    // UUIDs upper-case, times as seconds since 2001, field types by name.
    std::string document() const;
    // The item of a document. Members read in any order and unknown ones
    // are ignored; a null optional member reads as absent. Anything missing
    // or malformed, text that is no JSON included, fails the whole document
    // with a DecodingError.
    static Result<DraftStashItem> fromDocument(std::string_view document);

    friend bool operator==(const DraftStashItem&, const DraftStashItem&) = default;
};

} // namespace pelk

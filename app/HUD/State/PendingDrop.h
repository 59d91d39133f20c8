#pragma once

#include "core/Model/PendingAttachment.h"
#include "core/Model/StashAttachment.h"
#include "core/Model/StashField.h"
#include "core/Platform/Time.h"
#include "core/Platform/Uuid.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pelk {

class Strings;

// What the drop screen is about to save: files and text dropped at the top
// edge or on the panel, text handed over from the scratchpad, or an item
// of the scratch card to be moved into a card, with where it goes. A plain
// value; the controller's drop operations make and change it.
struct PendingDrop {
    // Where the drop is saved. Equal when the same choice and, for a card,
    // the same card.
    struct Destination {
        enum class Kind { card, newCard, scratch };
        Kind kind = Kind::newCard;
        Uuid cardID{}; // the stored card, for `card`; nil otherwise

        static Destination card(const Uuid& id) { return {Kind::card, id}; }
        static Destination newCard() { return {Kind::newCard, {}}; }
        static Destination scratch() { return {Kind::scratch, {}}; }

        friend bool operator==(const Destination& a, const Destination& b)
        {
            return a.kind == b.kind && (a.kind != Kind::card || a.cardID == b.cardID);
        }
    };

    // An item of the scratch card that the drop moves into a card: a text
    // (the field that holds it) or a file. No equality of its own.
    struct ScratchItem {
        std::variant<StashField, StashAttachment> item;

        static ScratchItem text(StashField field) { return {std::move(field)}; }
        static ScratchItem file(StashAttachment attachment) { return {std::move(attachment)}; }
        // The field of a text item, else null.
        const StashField* textField() const { return std::get_if<StashField>(&item); }
        // The attachment of a file item, else null.
        const StashAttachment* fileAttachment() const { return std::get_if<StashAttachment>(&item); }
    };

    Uuid id = Uuid::random();                     // a drop begun anew gets a fresh one
    std::vector<PendingAttachment> attachments{}; // dropped files, in arrival order
    std::optional<std::string> text{};
    std::optional<ScratchItem> fromScratch{};
    // Scratchpad pieces handed over into the drop, reported once its text
    // has landed.
    std::vector<Uuid> scratchpadHandOvers{};
    // The text as the scratchpad alone set it; none once it holds anything
    // else. While it still equals `text` (and there are no files), a further
    // hand-over replaces the text instead of being appended.
    std::optional<std::string> scratchpadOnlyText{};
    std::optional<Destination> destination{}; // none: nothing chosen
    QString cardQuery{};                      // the filter for destination cards
    bool isSaving = false;                    // nothing else changes the drop while true

    // The file of a file scratch item; null otherwise.
    const StashAttachment* scratchFile() const;
    // Its own files plus the one taken from the scratch card, if any.
    std::size_t fileCount() const { return attachments.size() + (scratchFile() ? 1 : 0); }
    // The field of a text scratch item, while the drop's text is there and
    // still that field's value (canonically equivalent); none otherwise.
    std::optional<StashField> scratchField() const;

    // No files, a text, no scratch file.
    bool isTextOnly() const;
    // No files, no text, no scratch file: a text scratch item whose text
    // was removed leaves the drop empty.
    bool isEmpty() const;
    // Exactly one file, no text, no scratch file.
    bool isSingle() const;

    // The dropped files for the drop zone: the "files" count, " · " and
    // their total size ("2 files · 4 KB"); with no files, the zero count and
    // a zero size.
    QString summaryLabel(const Strings& strings) const;
    // The title of a new card made from the drop: the single file's name
    // without its extension; the scratch file's title when the drop holds
    // no file of its own; otherwise "Files from <today>", today being the
    // clock's date in the medium style of the language in force.
    std::string suggestedCardTitle(const Strings& strings, const Clock& clock) const;
};

} // namespace pelk

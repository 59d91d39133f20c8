#pragma once

#include "core/Model/FieldType.h"
#include "core/Platform/Error.h"
#include "core/Platform/Json.h"
#include "core/Platform/Uuid.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace pelk {

// One field row of an edit draft. Identified by `id`; equal when all eight
// members are, the texts by canonical equivalence.
struct DraftField {
    Uuid id{};           // the stored field's id for a field of a stored card
    std::string name{};  // as typed
    std::string value{}; // as typed
    FieldType type = FieldType::text;
    bool isSensitive = false;
    bool isFavorite = false;
    std::optional<Uuid> sourceAttachmentID{}; // the attachment the value was read from
    // The type came from a stored card or the user chose it. While it is
    // false, saving may replace the plain `text` type by a guessed one.
    bool typeIsSettled = false;

    // A field the editor adds: a fresh id, nothing typed, plain text, both
    // flags off, unsettled.
    static DraftField blank();

    // The coded form kept in the draft stash: "id", "name", "value", "type"
    // (the kind's raw value), "isSensitive", "isFavorite", "typeIsSettled",
    // and "sourceAttachmentID" only when there is one. UUIDs upper-case.
    Json json() const;
    // A missing key, a value of the wrong JSON type, an unknown type name or
    // a malformed UUID fails with a DecodingError. A "sourceAttachmentID"
    // that is absent or null reads as none.
    static Result<DraftField> fromJson(const Json& object);

    friend bool operator==(const DraftField& a, const DraftField& b);
};

} // namespace pelk

template <> struct std::hash<pelk::DraftField> {
    std::size_t operator()(const pelk::DraftField& field) const noexcept;
};

#pragma once

#include "core/Model/FieldType.h"
#include "core/Platform/Uuid.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace pelk {

// One named value on a card. Identified by `id`; equal when every member is.
struct StashField {
    Uuid id = Uuid::random();
    std::string name{};
    std::string value{}; // in clear
    FieldType type = FieldType::text;
    bool isSensitive = false; // masked on screen, copied as concealed
    bool isFavorite = false;
    std::optional<Uuid> sourceAttachmentID{}; // the attachment the value was read out of

    // The value, or when it is sensitive and not revealed, its masked form:
    // one bullet per hidden character, the last 4 characters shown when the
    // value has 5 or more (characters are grapheme clusters).
    std::string displayValue(bool revealed) const;
    // True for a multi-line kind, or when some character of the value starts
    // with a line or paragraph break.
    bool isMultiline() const;

    friend bool operator==(const StashField&, const StashField&) = default;
};

// The masked form of a sensitive value, as `displayValue(false)` shows it.
std::string maskedValue(std::string_view value);

} // namespace pelk

template <> struct std::hash<pelk::StashField> {
    std::size_t operator()(const pelk::StashField& f) const noexcept;
};

#pragma once

#include "core/Model/FieldType.h"
#include "core/Model/StashCard.h"
#include "core/Model/StashField.h"
#include "core/Platform/Time.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelk {

class Strings;

// Free text read into card fields by fixed rules, with no language model:
// a line of a name, a separator and a value becomes a typed field, the
// first other line can become the title, and the rest gather in one note.
// Stateless; safe on any thread.
class CaptureParser {
public:
    struct Parsed {
        std::optional<std::string> title{};
        std::vector<StashField> fields{};
    };

    CaptureParser() = delete;

    // A new card from the text: titled by its first line that does not split,
    // else by its first field's name, else "captureUntitled". Created at the
    // time of `clock`; the names it gives are in the language of `strings`.
    static StashCard card(const Strings& strings, std::string_view text, const Clock& clock);
    // The title (only when `takingTitle`) and the fields of the text.
    static Parsed parse(const Strings& strings, std::string_view text, bool takingTitle);
    // The type of a value by its look (and, for telephone numbers, its
    // name): the first kind in `fieldTypeTraits` whose look it has, else
    // `text`.
    static FieldType type(std::string_view name, std::string_view value);

    // The longest field name a line may split into, in characters.
    static constexpr std::size_t longestName = 24;
};

} // namespace pelk

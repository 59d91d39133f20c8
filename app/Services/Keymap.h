#pragma once

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace pelk {

class Strings;

// The sixteen sections of the keyboard-shortcut reference, in the order the
// sidebar, the section stepping, the table and search results follow.
enum class KeymapSection {
    global,
    list,
    card,
    scratch,
    edit,
    capture,
    stashEdit,
    drop,
    trash,
    allCards,
    templates,
    lock,
    anywhere,
    onboarding,
    scratchpad,
    popOut,
};

namespace KeymapSections {
inline constexpr int count = 16;
const std::array<KeymapSection, count>& all();
QString rawValue(KeymapSection section);
std::optional<KeymapSection> fromRaw(const QString& raw);
// The freedesktop icon name that stands for the section.
QString symbol(KeymapSection section);
// The localised title ("keymapSection." and the raw value).
QString title(const Strings& strings, KeymapSection section);
int indexOf(KeymapSection section);
} // namespace KeymapSections

// What a shortcut needs of this desktop beyond pelk itself.
enum class KeymapNeed {
    nothing,
    // The system's on-device language model.
    languageModel,
};

// What this desktop offers, for the shortcuts that need something.
struct KeymapAbilities {
    bool languageModel = false;
    friend bool operator==(const KeymapAbilities&, const KeymapAbilities&) = default;
};

// One shortcut: its key caps, the key of its description, whether the
// screen it belongs to shows it too, and what it needs to do anything.
struct KeymapEntry {
    std::vector<QString> keys;
    QString action;
    bool onScreen = true;
    KeymapNeed need = KeymapNeed::nothing;
    friend bool operator==(const KeymapEntry&, const KeymapEntry&) = default;
};

using KeymapGroup = std::pair<KeymapSection, std::vector<KeymapEntry>>;

// The table of shortcuts and the search over it.
namespace Keymap {

struct SearchTerm {
    enum class Kind { word, key };
    Kind kind = Kind::word;
    QString text;
    friend bool operator==(const SearchTerm&, const SearchTerm&) = default;
};

// The text of a key cap, or none.
using Display = std::function<std::optional<QString>(const QString& token)>;

const std::vector<KeymapGroup>& table();
const std::vector<KeymapEntry>& entries(KeymapSection section);
std::size_t entryCount();

// Case, diacritics and width folded away.
QString fold(const QString& text);
// The modifier names in the order Ctrl, Alt, Shift, Super, then the key, a
// key typed by name ("up", "return") as the keys show it ("↑", "↩").
QString canonical(const QString& text);
std::vector<SearchTerm> searchTerms(const QString& query);
std::vector<KeymapGroup> search(const Strings& strings, const QString& query, const Display& display);
// `groups` without the shortcuts whose need `abilities` does not meet, so
// the window lists only keys that do something here; a group left empty
// goes.
std::vector<KeymapGroup> available(std::vector<KeymapGroup> groups, const KeymapAbilities& abilities);

// The display rule of the window: the two hot keys as set, "typing" as
// its text, anything else as written; an empty hot key shows no cap.
// `strings` outlive the rule.
Display displayRule(const Strings& strings, QString hudShortcut, QString scratchpadShortcut);

} // namespace Keymap

} // namespace pelk

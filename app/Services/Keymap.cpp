/*
 * Holds the keyboard shortcuts as a fixed table, one group of rows per section, and finds the rows
 * that a typed query describes. The table is built on first use and then shared by reference; a
 * section's enum value doubles as its position in both the section list and the table. A search
 * folds the query and splits it into word terms and key terms. It then tests each row's
 * description, section title and displayed key caps against all of them. Filtering by what the
 * desktop offers is a separate step that works on a copy of the groups.
 */
#include "app/Services/Keymap.h"

#include "app/Design/Strings.h"
#include "app/Platform/KeyCodes.h"
#include "app/Platform/Shortcut.h"

#include <QRegularExpression>

#include <map>

namespace pelk {

namespace KeymapSections {

namespace {

// The strings are literals, so the pointers stay valid for the whole run and the struct can be
// constexpr.
struct SectionInfo {
    KeymapSection section;
    const char* raw;
    const char* symbol;
    const char* titleKey;
};

// Rows must stand in the order of the KeymapSection enumerators, because info() indexes by enum
// value instead of searching. A row too many fails to compile, but a missing one leaves a last
// element with null pointers, so change this list, the enum and count together.
constexpr std::array<SectionInfo, count> infos{{
    {KeymapSection::global, "global", "globe", "keymapSection.global"},
    {KeymapSection::list, "list", "edit-find", "keymapSection.list"},
    {KeymapSection::card, "card", "text-x-generic", "keymapSection.card"},
    {KeymapSection::scratch, "scratch", "mail-mark-notjunk", "keymapSection.scratch"},
    {KeymapSection::edit, "edit", "document-edit", "keymapSection.edit"},
    {KeymapSection::capture, "capture", "document-new", "keymapSection.capture"},
    {KeymapSection::stashEdit, "stashEdit", "insert-text", "keymapSection.stashEdit"},
    {KeymapSection::drop, "drop", "go-down", "keymapSection.drop"},
    {KeymapSection::trash, "trash", "user-trash", "keymapSection.trash"},
    {KeymapSection::allCards, "allCards", "view-grid", "keymapSection.allCards"},
    {KeymapSection::templates, "templates", "edit-copy", "keymapSection.templates"},
    {KeymapSection::lock, "lock", "system-lock-screen", "keymapSection.lock"},
    {KeymapSection::anywhere, "anywhere", "window-new", "keymapSection.anywhere"},
    {KeymapSection::onboarding, "onboarding", "help-about", "keymapSection.onboarding"},
    {KeymapSection::scratchpad, "scratchpad", "accessories-text-editor", "keymapSection.scratchpad"},
    {KeymapSection::popOut, "popOut", "window-duplicate", "keymapSection.popOut"},
}};

// There is no bounds check: a value cast from an arbitrary integer would read outside the array.
// Text from outside goes through fromRaw() instead, which can report failure.
const SectionInfo& info(KeymapSection section) { return infos[static_cast<std::size_t>(section)]; }

} // namespace

const std::array<KeymapSection, count>& all()
{
    // Filled once, on the first call, and returned by reference afterwards. Since the order is
    // that of infos, all()[indexOf(s)] gives s back, which KeymapModel::step relies on when it
    // turns a wrapped index into a section.
    static const std::array<KeymapSection, count> sections = [] {
        std::array<KeymapSection, count> result{};
        for (std::size_t i = 0; i < infos.size(); ++i)
            result[i] = infos[i].section;
        return result;
    }();
    return sections;
}

QString rawValue(KeymapSection section) { return QString::fromLatin1(info(section).raw); }

// The comparison is exact and case-sensitive: "stashEdit" is found, while "stashedit" or an empty
// string gives nullopt.
std::optional<KeymapSection> fromRaw(const QString& raw)
{
    for (const auto& candidate : infos)
        if (raw == QLatin1String(candidate.raw))
            return candidate.section;
    return std::nullopt;
}

QString symbol(KeymapSection section) { return QString::fromLatin1(info(section).symbol); }

QString title(const Strings& strings, KeymapSection section) { return strings.say(info(section).titleKey); }

int indexOf(KeymapSection section) { return static_cast<int>(section); }

} // namespace KeymapSections

namespace Keymap {

namespace {

// A table row in literal form, used while the table is built; entry() turns it into the
// KeymapEntry that is kept.
struct Row {
    // An initializer_list does not own its elements. The array behind it lasts as long as the
    // expression that writes the rows, so a Row must not be stored beyond the block() call.
    std::initializer_list<const char*> keys;
    const char* action;
    bool onScreen;
    KeymapNeed need = KeymapNeed::nothing;
};

KeymapEntry entry(const Row& row)
{
    KeymapEntry result;
    // Key caps hold characters such as "↩" and "↑", so they are read as UTF-8. The action is a
    // plain ASCII lookup key, for which Latin-1 is enough.
    for (const char* key : row.keys)
        result.keys.push_back(QString::fromUtf8(key));
    result.action = QString::fromLatin1(row.action);
    result.onScreen = row.onScreen;
    result.need = row.need;
    return result;
}

std::vector<KeymapEntry> block(std::initializer_list<Row> rows)
{
    std::vector<KeymapEntry> result;
    result.reserve(rows.size());
    for (const auto& row : rows)
        result.push_back(entry(row));
    return result;
}

constexpr bool yes = true;
constexpr bool no = false;

// One row a key, as the key map shows them.
// clang-format off
std::vector<KeymapGroup> makeTable()
{
    using S = KeymapSection;
    // The groups must be appended in enum order, since entries() picks a group by the section's
    // index. Putting a group elsewhere would make it return another section's shortcuts without
    // any error.
    std::vector<KeymapGroup> t;
    // Tokens that start with "$" are placeholders for the hot keys the user can set. displayRule()
    // replaces them when the caps are shown or searched.
    t.emplace_back(S::global, block({
                                  {{"$hud"}, "keymap.global.1", no},
                                  {{"$scratchpad"}, "keymap.global.2", no},
                              }));
    // "typing" is not a key but a token that displayRule() replaces with localised text. A cap
    // such as "↑↓" stands for two keys in one string, which is why key matching looks for a part
    // of the cap and not for equality.
    t.emplace_back(S::list, block({
                                {{"typing"}, "keymap.list.1", no},
                                {{"↑↓"}, "keymap.list.2", no},
                                {{"Tab", "Shift+Tab"}, "keymap.list.3", no},
                                {{"↩"}, "keymap.list.4", yes},
                                {{"Alt+↩"}, "keymap.list.5", no},
                                {{"→", "Ctrl+↩"}, "keymap.list.6", yes},
                                {{"space"}, "keymap.list.7", yes},
                                {{"Ctrl+E"}, "keymap.list.8", yes},
                                {{"Ctrl+N"}, "keymap.list.9", yes},
                                {{"Ctrl+D"}, "keymap.list.10", yes},
                                {{"Ctrl+Shift+D"}, "keymap.list.11", no},
                                {{"Ctrl+Alt+↑↓"}, "keymap.list.12", yes},
                                {{"Ctrl+Backspace"}, "keymap.list.13", yes},
                                {{"Ctrl+R"}, "keymap.list.14", yes},
                                {{"Ctrl+Y"}, "keymap.list.15", yes},
                                {{"Ctrl+K"}, "keymap.list.16", yes},
                                {{"Ctrl+O"}, "keymap.list.17", yes},
                                {{"Ctrl+S"}, "keymap.list.18", yes},
                                {{"Ctrl+C"}, "keymap.list.19", yes},
                                {{"Ctrl+Alt+C"}, "keymap.list.20", no},
                                {{"Ctrl+B"}, "keymap.list.21", yes},
                                {{"esc"}, "keymap.list.22", yes},
                            }));
    // Rows that do the same as in another section reuse its description key. The number in a key
    // follows the row's position, so the first row here borrows keymap.list.2 and the next one is
    // keymap.card.2. Inserting a row therefore doesn't call for renumbering, but a new key needs a
    // text of its own.
    t.emplace_back(S::card, block({
                                {{"↑↓"}, "keymap.list.2", no},
                                {{"↩"}, "keymap.card.2", yes},
                                {{"Alt+↩"}, "keymap.card.3", yes},
                                {{"space"}, "keymap.card.4", yes},
                                {{"Ctrl+Alt+C"}, "keymap.card.5", yes},
                                {{"Ctrl+E"}, "keymap.card.6", yes},
                                {{"Ctrl+N"}, "keymap.card.7", yes},
                                {{"Ctrl+D"}, "keymap.card.8", yes},
                                {{"Ctrl+Shift+D"}, "keymap.list.11", no},
                                {{"Ctrl+Backspace"}, "keymap.card.10", yes},
                                {{"Ctrl+R"}, "keymap.list.14", yes},
                                {{"Ctrl+Y"}, "keymap.list.15", yes},
                                {{"Ctrl+K"}, "keymap.list.16", yes},
                                {{"Ctrl+O"}, "keymap.list.17", yes},
                                {{"Ctrl+B"}, "keymap.list.21", no},
                                {{"esc", "Backspace", "←", "Ctrl+["}, "keymap.card.16", yes},
                            }));
    t.emplace_back(S::scratch, block({
                                   {{"↑↓"}, "keymap.list.2", no},
                                   {{"↩"}, "keymap.scratch.2", yes},
                                   {{"space"}, "keymap.scratch.3", yes},
                                   {{"Alt+↩"}, "keymap.scratch.4", yes},
                                   {{"Ctrl+O"}, "keymap.scratch.5", yes},
                                   {{"Ctrl+Y"}, "keymap.scratch.6", yes},
                                   {{"Ctrl+E"}, "keymap.scratch.7", yes},
                                   {{"Ctrl+S"}, "keymap.scratch.8", yes},
                                   {{"Ctrl+Alt+↑↓"}, "keymap.scratch.9", yes},
                                   {{"Ctrl+Backspace"}, "keymap.scratch.10", yes},
                                   {{"Ctrl+Alt+C"}, "keymap.scratch.11", no},
                                   {{"Ctrl+D", "Ctrl+Shift+D"}, "keymap.scratch.12", no},
                                   {{"esc", "Backspace", "←", "Ctrl+["}, "keymap.scratch.13", yes},
                               }));
    t.emplace_back(S::edit, block({
                                {{"Tab", "Shift+Tab"}, "keymap.edit.1", yes},
                                {{"Ctrl+N"}, "keymap.edit.2", yes},
                                {{"Ctrl+Alt+T", "Ctrl+Alt+Shift+T"}, "keymap.edit.3", yes},
                                {{"Ctrl+Shift+M"}, "keymap.edit.4", yes},
                                {{"Ctrl+Alt+↑↓"}, "keymap.edit.5", yes},
                                {{"Ctrl+D"}, "keymap.edit.6", yes},
                                {{"Ctrl+Shift+D"}, "keymap.list.11", no},
                                {{"Ctrl+Alt+Backspace"}, "keymap.edit.8", yes},
                                {{"Ctrl+Backspace"}, "keymap.edit.9", yes},
                                {{"space"}, "keymap.edit.10", no},
                                {{"Alt+↩"}, "keymap.edit.11", no},
                                {{"Ctrl+O"}, "keymap.edit.12", no},
                                {{"Ctrl+↩", "Ctrl+S"}, "keymap.edit.13", yes},
                                {{"esc"}, "keymap.edit.14", yes},
                            }));
    // The row with Ctrl+Shift+E names a need; available() drops it when the language model is
    // absent, which leaves four of the five rows here.
    t.emplace_back(S::capture, block({
                                   {{"Ctrl+↩", "Ctrl+S"}, "keymap.capture.1", yes},
                                   {{"Ctrl+Shift+↩"}, "keymap.capture.2", yes},
                                   {{"Ctrl+E"}, "keymap.capture.3", yes},
                                   {{"Ctrl+Shift+E"}, "keymap.capture.4", yes, KeymapNeed::languageModel},
                                   {{"esc"}, "keymap.capture.5", yes},
                               }));
    t.emplace_back(S::stashEdit, block({
                                     {{"Ctrl+↩", "Ctrl+S", "Ctrl+Shift+↩"}, "keymap.stashEdit.1", yes},
                                     {{"esc"}, "keymap.stashEdit.2", yes},
                                 }));
    t.emplace_back(S::drop, block({
                                {{"typing"}, "keymap.drop.1", no},
                                {{"↑↓"}, "keymap.drop.2", no},
                                {{"↩"}, "keymap.drop.3", yes},
                                {{"Ctrl+N"}, "keymap.capture.1", yes},
                                {{"Ctrl+Shift+↩"}, "keymap.drop.5", no},
                                {{"Ctrl+Backspace"}, "keymap.drop.6", yes},
                                {{"esc"}, "keymap.drop.7", yes},
                            }));
    t.emplace_back(S::trash, block({
                                 {{"↩", "Ctrl+↩"}, "keymap.trash.1", yes},
                                 {{"Ctrl+Alt+Backspace"}, "keymap.trash.2", yes},
                                 {{"Ctrl+Shift+Backspace"}, "keymap.trash.3", yes},
                                 {{"esc", "Backspace", "←"}, "keymap.trash.4", yes},
                             }));
    t.emplace_back(S::allCards, block({
                                    {{"↩"}, "keymap.allCards.1", no},
                                    {{"Ctrl+E"}, "keymap.card.6", yes},
                                    {{"Ctrl+D"}, "keymap.allCards.3", yes},
                                    {{"Ctrl+Backspace"}, "keymap.allCards.4", yes},
                                    {{"Ctrl+Alt+↑↓"}, "keymap.allCards.5", yes},
                                    {{"esc", "Backspace", "←"}, "keymap.trash.4", yes},
                                }));
    t.emplace_back(S::templates, block({
                                     {{"↩"}, "keymap.templates.1", yes},
                                     {{"esc", "Backspace", "←"}, "keymap.templates.2", yes},
                                 }));
    t.emplace_back(S::lock, block({
                                {{"↩"}, "keymap.lock.1", yes},
                            }));
    t.emplace_back(S::anywhere, block({
                                    {{"Ctrl+/"}, "keymap.anywhere.1", no},
                                    {{"Ctrl+L"}, "keymap.anywhere.2", no},
                                    {{"Ctrl+,"}, "keymap.anywhere.3", no},
                                    {{"Ctrl+=", "Ctrl+-", "Ctrl+0"}, "keymap.anywhere.4", no},
                                    {{"Ctrl+Q"}, "keymap.anywhere.5", no},
                                    {{"Ctrl+Z", "Ctrl+Shift+Z", "Ctrl+X", "Ctrl+C", "Ctrl+V", "Ctrl+A"}, "keymap.anywhere.6", no},
                                }));
    t.emplace_back(S::onboarding, block({
                                      {{"Ctrl+←", "Ctrl+→"}, "keymap.onboarding.1", yes},
                                      {{"Ctrl+."}, "keymap.onboarding.2", yes},
                                      {{"Ctrl+,"}, "keymap.onboarding.3", yes},
                                      {{"Ctrl+J"}, "keymap.onboarding.4", yes},
                                      {{"Ctrl+I"}, "keymap.onboarding.5", yes},
                                      {{"Ctrl+Shift+X"}, "keymap.onboarding.6", yes},
                                      {{"Ctrl+Shift+U"}, "keymap.onboarding.7", yes},
                                  }));
    t.emplace_back(S::scratchpad, block({
                                      {{"Ctrl+S"}, "keymap.scratch.8", yes},
                                      {{"Ctrl+Shift+↩"}, "keymap.scratchpad.2", yes},
                                      {{"Ctrl+Alt+C"}, "keymap.scratchpad.3", yes},
                                      {{"Ctrl+Shift+Backspace"}, "keymap.scratchpad.4", yes},
                                      {{"Ctrl+Shift+T"}, "keymap.scratchpad.5", yes},
                                      {{"Ctrl+F"}, "keymap.scratchpad.6", no},
                                      {{"Ctrl+W", "esc"}, "keymap.scratchpad.7", yes},
                                  }));
    t.emplace_back(S::popOut, block({
                                  {{"Ctrl+Alt+C"}, "keymap.popOut.1", yes},
                                  {{"Ctrl+Shift+T"}, "keymap.scratchpad.5", yes},
                                  {{"Ctrl+W", "esc"}, "keymap.popOut.3", yes},
                              }));
    return t;
}
// clang-format on

struct Split {
    // A bit set of KeyCodes values, so that "has at least these modifiers" is a mask test in
    // keyMatches().
    std::uint32_t modifiers = 0;
    // What remains of the chord after its modifiers. It is empty for a query term made of
    // modifiers alone.
    QString rest;
};

// Modifier names are recognised in any case, because the texts passed in during a search are
// already folded to lower case, as in "ctrl+e".
Split split(const QString& text)
{
    const ChordParts parts = splitChord(text, Qt::CaseInsensitive);
    return {parts.modifiers, parts.key.toString()};
}

// The words a shown key also answers to, by the text it shows (folded).
const std::vector<std::pair<QString, QString>>& keyWords()
{
    // The left side must be in folded form, hence "backspace" in lower case, because search()
    // looks for it inside folded caps. The right side is added to the row's searchable text, so
    // typing "enter" finds a row that shows "↩".
    static const std::vector<std::pair<QString, QString>> words{
        {QStringLiteral("↩"), QStringLiteral("return enter")}, {QStringLiteral("backspace"), QStringLiteral("delete")},
        {QStringLiteral("↑"), QStringLiteral("up")},           {QStringLiteral("↓"), QStringLiteral("down")},
        {QStringLiteral("←"), QStringLiteral("left")},         {QStringLiteral("→"), QStringLiteral("right")},
    };
    return words;
}

// The modifier a query word names: the names the keys show and their
// other spellings.
std::uint32_t modifierOfWord(const QString& word)
{
    static const std::map<QString, std::uint32_t> words{
        {QStringLiteral("ctrl"), KeyCodes::command},  {QStringLiteral("control"), KeyCodes::command},
        {QStringLiteral("cmd"), KeyCodes::command},   {QStringLiteral("command"), KeyCodes::command},
        {QStringLiteral("alt"), KeyCodes::option},    {QStringLiteral("opt"), KeyCodes::option},
        {QStringLiteral("option"), KeyCodes::option}, {QStringLiteral("shift"), KeyCodes::shift},
        {QStringLiteral("super"), KeyCodes::control}, {QStringLiteral("meta"), KeyCodes::control},
    };
    // Zero means that the word is no modifier, and searchTerms() tests for just that, so an entry
    // in the map must have a nonzero value.
    const auto found = words.find(word);
    return found == words.end() ? 0 : found->second;
}

// A key typed by name in a query, as the keys show it (folded).
const std::map<QString, QString>& namedKeys()
{
    // This is the way back from keyWords(): canonical() uses it to turn the typed key name into
    // the form the caps show, so that "ctrl+up" can be compared with a cap holding "↑".
    static const std::map<QString, QString> keys{
        {QStringLiteral("return"), QStringLiteral("↩")},         {QStringLiteral("enter"), QStringLiteral("↩")},
        {QStringLiteral("delete"), QStringLiteral("backspace")}, {QStringLiteral("up"), QStringLiteral("↑")},
        {QStringLiteral("down"), QStringLiteral("↓")},           {QStringLiteral("left"), QStringLiteral("←")},
        {QStringLiteral("right"), QStringLiteral("→")},
    };
    return keys;
}

// Whether a query token holds a key only a glyph shows.
bool hasKeyGlyph(const QString& text)
{
    // The size test leaves out "backspace", which is an ordinary word to type. It stays a word
    // term and is found through the row's text, whereas "↩" makes a key term even without a
    // modifier.
    for (const auto& [shown, words] : keyWords())
        if (shown.size() == 1 && text.contains(shown))
            return true;
    return false;
}

// The shown text must be folded already: the last test compares it with a lower-case literal.
bool keyMatches(const Split& term, const QString& shown)
{
    const Split text = split(shown);
    // The term's modifiers have to be a subset of the cap's, and its key a part of the cap's key.
    // So "ctrl+d" finds both Ctrl+D and Ctrl+Shift+D, "ctrl+back" finds Ctrl+Backspace before the
    // word is complete, and a term with no key finds every cap that has its modifiers.
    if ((term.modifiers & ~text.modifiers) == 0 && (term.rest.isEmpty() || text.rest.contains(term.rest)))
        return true;
    // "+" is typed as Ctrl+= on the keyboard.
    return term.rest == QLatin1String("+") && (term.modifiers & ~(KeyCodes::shift | KeyCodes::command)) == 0
           && shown == QStringLiteral("ctrl+=");
}

} // namespace

const std::vector<KeymapGroup>& table()
{
    static const std::vector<KeymapGroup> groups = makeTable();
    return groups;
}

// Valid for the full table alone. The groups that search() or available() return may have gaps, so
// there a section has to be looked up by the pair's first member.
const std::vector<KeymapEntry>& entries(KeymapSection section)
{
    return table()[static_cast<std::size_t>(KeymapSections::indexOf(section))].second;
}

// Counts rows, not key caps: a row with two alternative keys counts once.
std::size_t entryCount()
{
    std::size_t count = 0;
    for (const auto& group : table())
        count += group.second.size();
    return count;
}

// Takes the groups by value, so passing table() filters a copy and leaves the shared table whole.
// It works equally on the groups search() returns.
std::vector<KeymapGroup> available(std::vector<KeymapGroup> groups, const KeymapAbilities& abilities)
{
    // The switch has no default so that a compiler can warn when a new need is not handled; a
    // value that matches no case counts as unmet.
    const auto met = [&abilities](KeymapNeed need) {
        switch (need) {
        case KeymapNeed::nothing:
            return true;
        case KeymapNeed::languageModel:
            return abilities.languageModel;
        }
        return false;
    };
    for (auto& [section, sectionEntries] : groups)
        std::erase_if(sectionEntries, [&met](const KeymapEntry& candidate) { return !met(candidate.need); });
    // Must come after the rows are filtered, since that is what can empty a group.
    std::erase_if(groups, [](const KeymapGroup& group) { return group.second.empty(); });
    return groups;
}

QString fold(const QString& text)
{
    // Compatibility decomposition splits "é" into "e" and a combining accent, which the loop then
    // drops, and turns a full-width "Ｅ" into a plain "E". Case folding comes last, so both "É" and
    // "Ｅ" end up as plain lower-case "e".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString kept;
    kept.reserve(decomposed.size());
    for (QChar c : decomposed) {
        const auto category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing)
            continue;
        kept.append(c);
    }
    return kept.toCaseFolded();
}

QString canonical(const QString& text)
{
    const Split parts = split(text);
    const auto& named = namedKeys();
    // The map's keys are lower case and the lookup is exact, so a named key is replaced only if
    // the text was folded first; searchTerms() passes folded text. A key with no entry is kept as
    // it is.
    const auto found = named.find(parts.rest);
    return modifierText(parts.modifiers) + (found != named.end() ? found->second : parts.rest);
}

std::vector<SearchTerm> searchTerms(const QString& query)
{
    // The alternatives are a run without plus signs or spaces, two plus signs, and a plus at the
    // end of the query. A plus between two words matches none of them and merely separates:
    // "ctrl+e" gives "ctrl" and "e". In "ctrl++" the pair is one token, which the loop reduces to
    // a single "+" key.
    static const QRegularExpression tokenPattern(QStringLiteral(R"([^+\s]+|\+\s*\+|\+(?=\s*$))"));
    const QString folded = fold(query);
    std::vector<SearchTerm> terms;
    std::uint32_t pending = 0;
    auto it = tokenPattern.globalMatch(folded);
    while (it.hasNext()) {
        QString token = it.next().captured();
        if (token.startsWith(QLatin1Char('+'))) {
            token = QStringLiteral("+");
        } else if (const std::uint32_t modifier = modifierOfWord(token)) {
            // Modifiers gather until a token that is not one arrives, so "ctrl shift e" and
            // "ctrl+shift+e" yield the same single term.
            pending |= modifier;
            continue;
        }
        // Example: for "ctrl+up" the modifier is pending when "up" arrives, so canonical() makes a
        // key term of Ctrl and "↑", which matches the cap "Ctrl+Alt+↑↓". A lone "up" has nothing
        // pending and becomes a word term.
        if (pending != 0 || token == QLatin1String("+") || hasKeyGlyph(token))
            terms.push_back({SearchTerm::Kind::key, canonical(modifierText(pending) + token)});
        else
            terms.push_back({SearchTerm::Kind::word, token});
        // Modifiers belong to the next token alone: in "ctrl+e copy" the second token is a plain
        // word again.
        pending = 0;
    }
    // A query that ends in modifiers, such as "ctrl" while the user is still typing, gives a term
    // without a key.
    if (pending != 0)
        terms.push_back({SearchTerm::Kind::key, modifierText(pending)});
    return terms;
}

std::vector<KeymapGroup> search(const Strings& strings, const QString& query, const Display& display)
{
    const auto terms = searchTerms(query);
    std::vector<KeymapGroup> groups;
    // A blank query yields no groups, not the whole table.
    if (terms.empty())
        return groups;
    // Key terms are split once here instead of once per row. They keep the order of terms, which
    // lets keyIndex below pair them up.
    std::vector<Split> keyTerms;
    for (const auto& term : terms)
        if (term.kind == SearchTerm::Kind::key)
            keyTerms.push_back(split(term.text));
    for (const auto& [section, sectionEntries] : table()) {
        const QString sectionTitle = KeymapSections::title(strings, section);
        std::vector<KeymapEntry> matches;
        for (const auto& candidate : sectionEntries) {
            QStringList shown;
            // A token with no text, such as a hot key that is not set, adds no cap. Its row can
            // still be found by description or section title.
            for (const auto& token : candidate.keys) {
                auto text = display(token);
                if (text && !text->isEmpty())
                    shown.push_back(fold(*text));
            }
            QStringList haystackParts{strings.say(candidate.action.toLatin1().constData()), sectionTitle};
            haystackParts += shown;
            for (const auto& text : shown)
                for (const auto& [key, words] : keyWords())
                    if (text.contains(key))
                        haystackParts.push_back(words);
            // Word terms are folded, so the description and title must be folded too before the
            // substring test.
            const QString haystack = fold(haystackParts.join(QLatin1Char(' ')));
            bool all = true;
            std::size_t keyIndex = 0;
            for (const auto& term : terms) {
                if (term.kind == SearchTerm::Kind::word) {
                    if (!haystack.contains(term.text)) {
                        all = false;
                        break;
                    }
                    continue;
                }
                // The index advances with each key term, and starts again at zero for each row.
                // Different key terms may be met by different caps of the same row.
                const Split& wanted = keyTerms[keyIndex++];
                bool any = false;
                for (const auto& text : shown)
                    if (keyMatches(wanted, text)) {
                        any = true;
                        break;
                    }
                if (!any) {
                    all = false;
                    break;
                }
            }
            if (all)
                matches.push_back(candidate);
        }
        if (!matches.empty())
            groups.emplace_back(section, std::move(matches));
    }
    return groups;
}

Display displayRule(const Strings& strings, QString hudShortcut, QString scratchpadShortcut)
{
    // The hot keys are held by the rule itself, so a changed shortcut needs a new rule. The
    // strings are held by reference and looked up on each call.
    return [&strings, hud = std::move(hudShortcut),
            scratchpad = std::move(scratchpadShortcut)](const QString& token) -> std::optional<QString> {
        // An unset hot key comes back as an empty string, not as nullopt, so callers have to check
        // for both, as search() does.
        if (token == QLatin1String("$hud"))
            return hud;
        if (token == QLatin1String("$scratchpad"))
            return scratchpad;
        if (token == QLatin1String("typing"))
            return strings.say("keymapTyping");
        return token;
    };
}

} // namespace Keymap

} // namespace pelk

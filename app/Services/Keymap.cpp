#include "app/Services/Keymap.h"

#include "app/Design/Strings.h"

#include <QRegularExpression>

#include <map>

namespace pelk {

namespace KeymapSections {

namespace {

struct SectionInfo {
    KeymapSection section;
    const char* raw;
    const char* symbol;
    const char* titleKey;
};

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

const SectionInfo& info(KeymapSection section) { return infos[static_cast<std::size_t>(section)]; }

} // namespace

const std::array<KeymapSection, count>& all()
{
    static const std::array<KeymapSection, count> sections = [] {
        std::array<KeymapSection, count> result{};
        for (std::size_t i = 0; i < infos.size(); ++i)
            result[i] = infos[i].section;
        return result;
    }();
    return sections;
}

QString rawValue(KeymapSection section) { return QString::fromLatin1(info(section).raw); }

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

struct Row {
    std::initializer_list<const char*> keys;
    const char* action;
    bool onScreen;
};

KeymapEntry entry(const Row& row)
{
    KeymapEntry result;
    for (const char* key : row.keys)
        result.keys.push_back(QString::fromUtf8(key));
    result.action = QString::fromLatin1(row.action);
    result.onScreen = row.onScreen;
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
    std::vector<KeymapGroup> t;
    t.emplace_back(S::global, block({
                                  {{"$hud"}, "keymap.global.1", no},
                                  {{"$scratchpad"}, "keymap.global.2", no},
                              }));
    t.emplace_back(S::list, block({
                                {{"typing"}, "keymap.list.1", no},
                                {{"↑↓"}, "keymap.list.2", no},
                                {{"⇥", "⇧⇥"}, "keymap.list.3", no},
                                {{"↩"}, "keymap.list.4", yes},
                                {{"⌥↩"}, "keymap.list.5", no},
                                {{"→", "⌘↩"}, "keymap.list.6", yes},
                                {{"space"}, "keymap.list.7", yes},
                                {{"⌘E"}, "keymap.list.8", yes},
                                {{"⌘N"}, "keymap.list.9", yes},
                                {{"⌘D"}, "keymap.list.10", yes},
                                {{"⇧⌘D"}, "keymap.list.11", no},
                                {{"⌥⌘↑↓"}, "keymap.list.12", yes},
                                {{"⌘⌫"}, "keymap.list.13", yes},
                                {{"⌘R"}, "keymap.list.14", yes},
                                {{"⌘Y"}, "keymap.list.15", yes},
                                {{"⌘K"}, "keymap.list.16", yes},
                                {{"⌘O"}, "keymap.list.17", yes},
                                {{"⌘S"}, "keymap.list.18", yes},
                                {{"⌘C"}, "keymap.list.19", yes},
                                {{"⌥⌘C"}, "keymap.list.20", no},
                                {{"⌘B"}, "keymap.list.21", yes},
                                {{"esc"}, "keymap.list.22", yes},
                            }));
    t.emplace_back(S::card, block({
                                {{"↑↓"}, "keymap.list.2", no},
                                {{"↩"}, "keymap.card.2", yes},
                                {{"⌥↩"}, "keymap.card.3", yes},
                                {{"space"}, "keymap.card.4", yes},
                                {{"⌥⌘C"}, "keymap.card.5", yes},
                                {{"⌘E"}, "keymap.card.6", yes},
                                {{"⌘N"}, "keymap.card.7", yes},
                                {{"⌘D"}, "keymap.card.8", yes},
                                {{"⇧⌘D"}, "keymap.list.11", no},
                                {{"⌘⌫"}, "keymap.card.10", yes},
                                {{"⌘R"}, "keymap.list.14", yes},
                                {{"⌘Y"}, "keymap.list.15", yes},
                                {{"⌘K"}, "keymap.list.16", yes},
                                {{"⌘O"}, "keymap.list.17", yes},
                                {{"⌘B"}, "keymap.list.21", no},
                                {{"esc", "⌫", "←", "⌘["}, "keymap.card.16", yes},
                            }));
    t.emplace_back(S::scratch, block({
                                   {{"↑↓"}, "keymap.list.2", no},
                                   {{"↩"}, "keymap.scratch.2", yes},
                                   {{"space"}, "keymap.scratch.3", yes},
                                   {{"⌥↩"}, "keymap.scratch.4", yes},
                                   {{"⌘O"}, "keymap.scratch.5", yes},
                                   {{"⌘Y"}, "keymap.scratch.6", yes},
                                   {{"⌘E"}, "keymap.scratch.7", yes},
                                   {{"⌘S"}, "keymap.scratch.8", yes},
                                   {{"⌥⌘↑↓"}, "keymap.scratch.9", yes},
                                   {{"⌘⌫"}, "keymap.scratch.10", yes},
                                   {{"⌥⌘C"}, "keymap.scratch.11", no},
                                   {{"⌘D", "⇧⌘D"}, "keymap.scratch.12", no},
                                   {{"esc", "⌫", "←", "⌘["}, "keymap.scratch.13", yes},
                               }));
    t.emplace_back(S::edit, block({
                                {{"⇥", "⇧⇥"}, "keymap.edit.1", yes},
                                {{"⌘N"}, "keymap.edit.2", yes},
                                {{"⌥⌘T", "⌥⇧⌘T"}, "keymap.edit.3", yes},
                                {{"⇧⌘M"}, "keymap.edit.4", yes},
                                {{"⌥⌘↑↓"}, "keymap.edit.5", yes},
                                {{"⌘D"}, "keymap.edit.6", yes},
                                {{"⇧⌘D"}, "keymap.list.11", no},
                                {{"⌥⌘⌫"}, "keymap.edit.8", yes},
                                {{"⌘⌫"}, "keymap.edit.9", yes},
                                {{"space"}, "keymap.edit.10", no},
                                {{"⌥↩"}, "keymap.edit.11", no},
                                {{"⌘O"}, "keymap.edit.12", no},
                                {{"⌘↩", "⌘S"}, "keymap.edit.13", yes},
                                {{"esc"}, "keymap.edit.14", yes},
                            }));
    t.emplace_back(S::capture, block({
                                   {{"⌘↩", "⌘S"}, "keymap.capture.1", yes},
                                   {{"⇧⌘↩"}, "keymap.capture.2", yes},
                                   {{"⌘E"}, "keymap.capture.3", yes},
                                   {{"⇧⌘E"}, "keymap.capture.4", yes},
                                   {{"esc"}, "keymap.capture.5", yes},
                               }));
    t.emplace_back(S::stashEdit, block({
                                     {{"⌘↩", "⌘S", "⇧⌘↩"}, "keymap.stashEdit.1", yes},
                                     {{"esc"}, "keymap.stashEdit.2", yes},
                                 }));
    t.emplace_back(S::drop, block({
                                {{"typing"}, "keymap.drop.1", no},
                                {{"↑↓"}, "keymap.drop.2", no},
                                {{"↩"}, "keymap.drop.3", yes},
                                {{"⌘N"}, "keymap.capture.1", yes},
                                {{"⇧⌘↩"}, "keymap.drop.5", no},
                                {{"⌘⌫"}, "keymap.drop.6", yes},
                                {{"esc"}, "keymap.drop.7", yes},
                            }));
    t.emplace_back(S::trash, block({
                                 {{"↩", "⌘↩"}, "keymap.trash.1", yes},
                                 {{"⌥⌘⌫"}, "keymap.trash.2", yes},
                                 {{"⇧⌘⌫"}, "keymap.trash.3", yes},
                                 {{"esc", "⌫", "←"}, "keymap.trash.4", yes},
                             }));
    t.emplace_back(S::allCards, block({
                                    {{"↩"}, "keymap.allCards.1", no},
                                    {{"⌘E"}, "keymap.card.6", yes},
                                    {{"⌘D"}, "keymap.allCards.3", yes},
                                    {{"⌘⌫"}, "keymap.allCards.4", yes},
                                    {{"⌥⌘↑↓"}, "keymap.allCards.5", yes},
                                    {{"esc", "⌫", "←"}, "keymap.trash.4", yes},
                                }));
    t.emplace_back(S::templates, block({
                                     {{"↩"}, "keymap.templates.1", yes},
                                     {{"esc", "⌫", "←"}, "keymap.templates.2", yes},
                                 }));
    t.emplace_back(S::lock, block({
                                {{"↩"}, "keymap.lock.1", yes},
                            }));
    t.emplace_back(S::anywhere, block({
                                    {{"⌘/"}, "keymap.anywhere.1", no},
                                    {{"⌘L"}, "keymap.anywhere.2", no},
                                    {{"⌘,"}, "keymap.anywhere.3", no},
                                    {{"⌘=", "⌘-", "⌘0"}, "keymap.anywhere.4", no},
                                    {{"⌘Q"}, "keymap.anywhere.5", no},
                                    {{"⌘Z", "⇧⌘Z", "⌘X", "⌘C", "⌘V", "⌘A"}, "keymap.anywhere.6", no},
                                }));
    t.emplace_back(S::onboarding, block({
                                      {{"⌘←", "⌘→"}, "keymap.onboarding.1", yes},
                                      {{"⌘."}, "keymap.onboarding.2", yes},
                                      {{"⌘,"}, "keymap.onboarding.3", yes},
                                      {{"⌘J"}, "keymap.onboarding.4", yes},
                                      {{"⌘I"}, "keymap.onboarding.5", yes},
                                      {{"⇧⌘X"}, "keymap.onboarding.6", yes},
                                      {{"⇧⌘U"}, "keymap.onboarding.7", yes},
                                  }));
    t.emplace_back(S::scratchpad, block({
                                      {{"⌘S"}, "keymap.scratch.8", yes},
                                      {{"⇧⌘↩"}, "keymap.scratchpad.2", yes},
                                      {{"⌥⌘C"}, "keymap.scratchpad.3", yes},
                                      {{"⇧⌘⌫"}, "keymap.scratchpad.4", yes},
                                      {{"⇧⌘T"}, "keymap.scratchpad.5", yes},
                                      {{"⌘F"}, "keymap.scratchpad.6", no},
                                      {{"⌘W", "esc"}, "keymap.scratchpad.7", yes},
                                  }));
    t.emplace_back(S::popOut, block({
                                  {{"⌥⌘C"}, "keymap.popOut.1", yes},
                                  {{"⇧⌘T"}, "keymap.scratchpad.5", yes},
                                  {{"⌘W", "esc"}, "keymap.popOut.3", yes},
                              }));
    return t;
}
// clang-format on

// Modifier glyphs in their canonical order, as bits.
constexpr std::array<char16_t, 4> modifierOrder{u'⌃', u'⌥', u'⇧', u'⌘'};

int modifierBit(QChar c)
{
    for (std::size_t i = 0; i < modifierOrder.size(); ++i)
        if (c.unicode() == modifierOrder[i])
            return 1 << i;
    return 0;
}

struct Split {
    int modifiers = 0;
    QString rest;
};

Split split(const QString& text)
{
    Split result;
    qsizetype i = 0;
    while (i < text.size()) {
        const int bit = modifierBit(text[i]);
        if (bit == 0)
            break;
        result.modifiers |= bit;
        ++i;
    }
    result.rest = text.mid(i);
    return result;
}

const std::map<QChar, QString>& keyNames()
{
    static const std::map<QChar, QString> names{
        {QChar(u'⌘'), QStringLiteral("command cmd")},
        {QChar(u'⇧'), QStringLiteral("shift")},
        {QChar(u'⌥'), QStringLiteral("option opt alt")},
        {QChar(u'⌃'), QStringLiteral("control ctrl")},
        {QChar(u'↩'), QStringLiteral("return enter")},
        {QChar(u'⌫'), QStringLiteral("delete backspace")},
        {QChar(u'⇥'), QStringLiteral("tab")},
        {QChar(u'↑'), QStringLiteral("up")},
        {QChar(u'↓'), QStringLiteral("down")},
        {QChar(u'←'), QStringLiteral("left")},
        {QChar(u'→'), QStringLiteral("right")},
    };
    return names;
}

const std::map<QString, QString>& modifierWords()
{
    static const std::map<QString, QString> words{
        {QStringLiteral("cmd"), QStringLiteral("⌘")},    {QStringLiteral("command"), QStringLiteral("⌘")},
        {QStringLiteral("shift"), QStringLiteral("⇧")},  {QStringLiteral("opt"), QStringLiteral("⌥")},
        {QStringLiteral("option"), QStringLiteral("⌥")}, {QStringLiteral("alt"), QStringLiteral("⌥")},
        {QStringLiteral("ctrl"), QStringLiteral("⌃")},   {QStringLiteral("control"), QStringLiteral("⌃")},
    };
    return words;
}

const std::map<QString, QString>& namedKeys()
{
    static const std::map<QString, QString> keys = [] {
        std::map<QString, QString> result;
        for (const auto& [glyph, names] : keyNames()) {
            if (modifierBit(glyph) != 0)
                continue;
            for (const auto& word : names.split(QLatin1Char(' ')))
                result.emplace(word, QString(glyph));
        }
        return result;
    }();
    return keys;
}

bool onlyModifiers(const QString& token)
{
    if (token.isEmpty())
        return false;
    for (QChar c : token)
        if (modifierBit(c) == 0)
            return false;
    return true;
}

bool hasKeyGlyph(const QString& text)
{
    const auto& names = keyNames();
    for (QChar c : text)
        if (names.count(c) != 0)
            return true;
    return false;
}

bool keyMatches(const Split& term, const QString& shown)
{
    const Split text = split(shown);
    if ((term.modifiers & ~text.modifiers) == 0 && (term.rest.isEmpty() || text.rest.contains(term.rest)))
        return true;
    // "+" is typed as ⌘= on the keyboard.
    const int shiftCommand = modifierBit(QChar(u'⇧')) | modifierBit(QChar(u'⌘'));
    return term.rest == QLatin1String("+") && (term.modifiers & ~shiftCommand) == 0 && shown == QStringLiteral("⌘=");
}

} // namespace

const std::vector<KeymapGroup>& table()
{
    static const std::vector<KeymapGroup> groups = makeTable();
    return groups;
}

const std::vector<KeymapEntry>& entries(KeymapSection section)
{
    return table()[static_cast<std::size_t>(KeymapSections::indexOf(section))].second;
}

std::size_t entryCount()
{
    std::size_t count = 0;
    for (const auto& group : table())
        count += group.second.size();
    return count;
}

QString fold(const QString& text)
{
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
    QString result;
    for (std::size_t i = 0; i < modifierOrder.size(); ++i)
        if (parts.modifiers & (1 << i))
            result.append(QChar(modifierOrder[i]));
    const auto& named = namedKeys();
    const auto found = named.find(parts.rest);
    result.append(found != named.end() ? found->second : parts.rest);
    return result;
}

std::vector<SearchTerm> searchTerms(const QString& query)
{
    static const QRegularExpression tokenPattern(QStringLiteral(R"([^+\s]+|\+\s*\+|\+(?=\s*$))"));
    const QString folded = fold(query);
    std::vector<SearchTerm> terms;
    QString pending;
    auto it = tokenPattern.globalMatch(folded);
    const auto& words = modifierWords();
    while (it.hasNext()) {
        QString token = it.next().captured();
        if (token.startsWith(QLatin1Char('+'))) {
            token = QStringLiteral("+");
        } else if (auto word = words.find(token); word != words.end()) {
            token = word->second;
        }
        if (onlyModifiers(token)) {
            pending += token;
            continue;
        }
        const QString joined = pending + token;
        pending.clear();
        if (token == QLatin1String("+") || hasKeyGlyph(joined))
            terms.push_back({SearchTerm::Kind::key, canonical(joined)});
        else
            terms.push_back({SearchTerm::Kind::word, joined});
    }
    if (!pending.isEmpty())
        terms.push_back({SearchTerm::Kind::key, canonical(pending)});
    return terms;
}

std::vector<KeymapGroup> search(const Strings& strings, const QString& query, const Display& display)
{
    const auto terms = searchTerms(query);
    std::vector<KeymapGroup> groups;
    if (terms.empty())
        return groups;
    std::vector<Split> keyTerms;
    for (const auto& term : terms)
        if (term.kind == SearchTerm::Kind::key)
            keyTerms.push_back(split(term.text));
    const auto& names = keyNames();
    for (const auto& [section, sectionEntries] : table()) {
        const QString sectionTitle = KeymapSections::title(strings, section);
        std::vector<KeymapEntry> matches;
        for (const auto& candidate : sectionEntries) {
            QStringList shown;
            for (const auto& token : candidate.keys) {
                auto text = display(token);
                if (text && !text->isEmpty())
                    shown.push_back(fold(*text));
            }
            QStringList haystackParts{strings.say(candidate.action.toLatin1().constData()), sectionTitle};
            haystackParts += shown;
            for (const auto& text : shown)
                for (QChar c : text)
                    if (auto name = names.find(c); name != names.end())
                        haystackParts.push_back(name->second);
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
    return [&strings, hud = std::move(hudShortcut),
            scratchpad = std::move(scratchpadShortcut)](const QString& token) -> std::optional<QString> {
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

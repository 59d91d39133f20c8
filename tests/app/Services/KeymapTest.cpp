/*
 * Pins how a typed query finds rows of the key table and how the keymap's model steps through the
 * sections. A query becomes terms in searchTerms, search matches them against the table with the
 * hot keys given by a Display, and available then drops rows whose need is not met. Results are
 * ordered pairs of a section and its entries, which the tests compare whole or probe by action id.
 * They therefore depend on the table's ids, its counts and its English texts.
 */
#include "app/Services/Keymap.h"

#include "app/Design/Strings.h"
#include "app/Services/KeymapModel.h"

#include <gtest/gtest.h>

#include <QString>

#include <set>
#include <vector>

namespace keymapTest {

using namespace pelk;

namespace {

using Term = Keymap::SearchTerm;
using Kind = Keymap::SearchTerm::Kind;

Term word(const char* text) { return {Kind::word, QString::fromUtf8(text)}; }
Term key(const char* text) { return {Kind::key, QString::fromUtf8(text)}; }

// The hot keys reach search through the Display, so a test can change them without touching the
// table. An empty string leaves its row without a key to match, though its description is still
// searched.
Keymap::Display withHotKeys(const Strings& strings, const char* hud = "Alt+Space",
                            const char* scratchpad = "Alt+Shift+Space")
{
    return Keymap::displayRule(strings, QString::fromUtf8(hud), QString::fromUtf8(scratchpad));
}

// Keeps the order of the groups and any repeats, so comparing the result checks order as well as
// presence.
std::vector<KeymapSection> sectionsOf(const std::vector<KeymapGroup>& groups)
{
    std::vector<KeymapSection> sections;
    for (const auto& group : groups)
        sections.push_back(group.first);
    return sections;
}

// Both section and action must match. False can mean that the row is missing or that its whole
// section is, so a negative check passes in either case.
bool found(const std::vector<KeymapGroup>& groups, KeymapSection section, const char* action)
{
    for (const auto& [s, entries] : groups)
        if (s == section)
            for (const auto& entry : entries)
                if (entry.action == QLatin1String(action))
                    return true;
    return false;
}

} // namespace

TEST(KeymapTest, TableHoldsEverySectionInOrderWith117Entries)
{
    EXPECT_EQ(Keymap::entryCount(), 117u);
    // This has to stop the test on failure: the loop indexes the table by section number and would
    // read past the end of a shorter one.
    ASSERT_EQ(Keymap::table().size(), 16u);
    for (int i = 0; i < KeymapSections::count; ++i) {
        const auto section = KeymapSections::all()[static_cast<std::size_t>(i)];
        EXPECT_EQ(Keymap::table()[static_cast<std::size_t>(i)].first, section);
        // The raw value must lead back to the same section; two sections sharing one raw value
        // would fail here.
        EXPECT_EQ(KeymapSections::fromRaw(KeymapSections::rawValue(section)), section);
        for (const auto& entry : Keymap::entries(section))
            EXPECT_FALSE(entry.keys.empty()) << entry.action.toStdString();
    }
    // Text that is no raw value gives nullopt instead of some default section.
    EXPECT_EQ(KeymapSections::fromRaw(QStringLiteral("List")), std::nullopt);
    EXPECT_EQ(Keymap::entries(KeymapSection::anywhere).size(), 6u);
}

TEST(KeymapTest, CanonicalChords)
{
    // These cases show the rules of the canonical form. A named key turns into its symbol, a
    // repeated modifier counts once, and "upx" stays as it is because just a whole key name is
    // replaced.
    EXPECT_EQ(Keymap::canonical(QStringLiteral("Ctrl+Shift+up")), QStringLiteral("Ctrl+Shift+↑"));
    EXPECT_EQ(Keymap::canonical(QStringLiteral("Ctrl+Ctrl+k")), QStringLiteral("Ctrl+k"));
    EXPECT_EQ(Keymap::canonical(QStringLiteral("Alt+upx")), QStringLiteral("Alt+upx"));
    // Modifiers come out in a fixed order whatever the typed one, Ctrl before Shift here and Alt
    // before Super below, and delete becomes backspace. Two spellings of one chord can thus be
    // compared as plain text.
    EXPECT_EQ(Keymap::canonical(QStringLiteral("shift+ctrl+delete")), QStringLiteral("Ctrl+Shift+backspace"));
    EXPECT_EQ(Keymap::canonical(QStringLiteral("super+alt+return")), QStringLiteral("Alt+Super+\u21A9"));
}

TEST(KeymapTest, SearchTermsOfQueries)
{
    struct Case {
        const char* query;
        std::vector<Term> terms;
    };
    // A modifier anywhere turns the whole query into a single key term, even when the rest is an
    // ordinary word: "cmd copy" gives Ctrl+copy. Without one, text stays a word, so "up" and
    // "backspace" are words, while a lone "+" or ↩ is a key. Modifiers alone end in a plus with no
    // key after it, as in "Ctrl+". In "cmd++" the first plus separates and the second is the key,
    // giving "Ctrl++"; in "+e" the plus is dropped.
    const Case cases[] = {
        {"shift tab", {key("Shift+tab")}},
        {"ctrl e", {key("Ctrl+e")}},
        {"control alt c", {key("Ctrl+Alt+c")}},
        {"opt option", {key("Alt+")}},
        {"super k", {key("Super+k")}},
        {"meta k", {key("Super+k")}},
        {"ctrl backspace", {key("Ctrl+backspace")}},
        {"ctrl delete", {key("Ctrl+backspace")}},
        {"alt return", {key("Alt+\u21A9")}},
        {"\u21A9", {key("\u21A9")}},
        {"backspace", {word("backspace")}},
        {"cmd shift k", {key("Ctrl+Shift+k")}},
        {"cmd", {key("Ctrl+")}},
        {"copy", {word("copy")}},
        {"cmd copy", {key("Ctrl+copy")}},
        {"cmd+e", {key("Ctrl+e")}},
        {"cmd e", {key("Ctrl+e")}},
        {"Ctrl+e", {key("Ctrl+e")}},
        {"Ctrl+E", {key("Ctrl+e")}},
        {"+e", {word("e")}},
        {"+", {key("+")}},
        {"cmd++", {key("Ctrl++")}},
        {"cmd + +", {key("Ctrl++")}},
        {"up", {word("up")}},
        {"cmd up", {key("Ctrl+↑")}},
        {"   ", {}},
        // Width and case fold away: full-width letters are plain ones.
        {"ＣＭＤ Ｅ", {key("Ctrl+e")}},
    };
    for (const Case& c : cases) {
        // The rows share one assertion, so the trace is what names the failing query.
        SCOPED_TRACE(c.query);
        EXPECT_EQ(Keymap::searchTerms(QString::fromUtf8(c.query)), c.terms);
    }
}

TEST(KeymapTest, FoldingDropsCaseDiacriticsAndWidth)
{
    EXPECT_EQ(Keymap::fold(QStringLiteral("Café")), QStringLiteral("cafe"));
    EXPECT_EQ(Keymap::fold(QStringLiteral("ＡＢＣ")), QStringLiteral("abc"));
    // Folding must leave arrows and plus signs alone, or a folded chord would lose its keys.
    EXPECT_EQ(Keymap::fold(QStringLiteral("Ctrl+Alt+↑↓")), QStringLiteral("ctrl+alt+↑↓"));
}

TEST(KeymapTest, KeyTermsMatchCapsWithTheirModifiers)
{
    const Strings strings{AppLanguage::english};
    const auto display = withHotKeys(strings);
    const auto commandE = Keymap::search(strings, QStringLiteral("cmd+e"), display);
    EXPECT_TRUE(found(commandE, KeymapSection::list, "keymap.list.8"));
    // A cap matches when it holds the modifiers asked for; further ones, such as Shift here, do
    // not rule it out.
    EXPECT_TRUE(found(commandE, KeymapSection::capture, "keymap.capture.4")) << "Ctrl+Shift+E holds Ctrl and e";
    for (const char* same : {"cmd e", "ctrl e", "Ctrl+e", "Ctrl+E", "control+e"}) {
        SCOPED_TRACE(same);
        // Whole results are compared, so each spelling must give the same rows in the same order.
        EXPECT_EQ(Keymap::search(strings, QString::fromUtf8(same), display), commandE);
    }

    const auto commandUp = Keymap::search(strings, QStringLiteral("cmd up"), display);
    EXPECT_TRUE(found(commandUp, KeymapSection::list, "keymap.list.12"));
    EXPECT_FALSE(found(commandUp, KeymapSection::list, "keymap.list.2")) << "↑↓ has no Ctrl";
    EXPECT_TRUE(Keymap::search(strings, QStringLiteral("super e"), display).empty()) << "no key here needs Super";

    // Without a modifier "up" is a word term, so this match does not come from comparing chords.
    const auto up = Keymap::search(strings, QStringLiteral("up"), display);
    EXPECT_TRUE(found(up, KeymapSection::list, "keymap.list.2")) << "found through the key words";

    const auto shift = Keymap::search(strings, QStringLiteral("shift"), display);
    EXPECT_TRUE(found(shift, KeymapSection::list, "keymap.list.3"));
    EXPECT_TRUE(found(shift, KeymapSection::list, "keymap.list.11"));
}

TEST(KeymapTest, PlusFindsZoomInOnlyWithShiftOrCommand)
{
    const Strings strings{AppLanguage::english};
    const auto display = withHotKeys(strings);
    // A plus typed as the key finds the zoom row both bare and with Ctrl.
    for (const char* query : {"+", "cmd++", "cmd + +"}) {
        SCOPED_TRACE(query);
        EXPECT_TRUE(found(Keymap::search(strings, QString::fromUtf8(query), display), KeymapSection::anywhere,
                          "keymap.anywhere.4"));
    }
    EXPECT_TRUE(
        found(Keymap::search(strings, QStringLiteral("ctrl+"), display), KeymapSection::anywhere, "keymap.anywhere.4"));
    // The check covers this one row; other rows that use Alt may still be found.
    for (const char* query : {"alt+", "super+"}) {
        SCOPED_TRACE(query);
        EXPECT_FALSE(found(Keymap::search(strings, QString::fromUtf8(query), display), KeymapSection::anywhere,
                           "keymap.anywhere.4"));
    }
}

TEST(KeymapTest, WordsSearchTheDescriptionsAndKeyTermsNeverMatchWords)
{
    const Strings strings{AppLanguage::english};
    const auto display = withHotKeys(strings);
    // The query becomes the single key term Ctrl+copy, and no key is called "copy". It must not
    // fall back to the descriptions, where the word alone does find a row.
    EXPECT_TRUE(Keymap::search(strings, QStringLiteral("cmd copy"), display).empty());
    const auto copy = Keymap::search(strings, QStringLiteral("copy"), display);
    EXPECT_TRUE(found(copy, KeymapSection::list, "keymap.list.4"));
    // A blank query yields no terms, and no terms means no results, not the whole table.
    EXPECT_TRUE(Keymap::search(strings, QStringLiteral("   "), display).empty());
    EXPECT_TRUE(Keymap::search(strings, QStringLiteral("zzzz"), display).empty());
}

TEST(KeymapTest, AnEmptyHotKeyIsFoundByWordsOnly)
{
    const Strings strings{AppLanguage::english};
    const auto display = withHotKeys(strings, "", "Alt+Shift+Space");
    EXPECT_FALSE(
        found(Keymap::search(strings, QStringLiteral("opt space"), display), KeymapSection::global, "keymap.global.1"));
    EXPECT_TRUE(found(Keymap::search(strings, QStringLiteral("open or close"), display), KeymapSection::global,
                      "keymap.global.1"));
    // The same query with the default hot keys does find the row, so the miss above comes from the
    // empty hot key.
    EXPECT_TRUE(found(Keymap::search(strings, QStringLiteral("opt space"), withHotKeys(strings)), KeymapSection::global,
                      "keymap.global.1"));
}

TEST(KeymapTest, ResultsKeepTableOrder)
{
    const Strings strings{AppLanguage::english};
    const auto esc = Keymap::search(strings, QStringLiteral("esc"), withHotKeys(strings));
    const std::vector<KeymapSection> expected{
        KeymapSection::list,     KeymapSection::card,      KeymapSection::scratch,    KeymapSection::edit,
        KeymapSection::capture,  KeymapSection::stashEdit, KeymapSection::drop,       KeymapSection::trash,
        KeymapSection::allCards, KeymapSection::templates, KeymapSection::scratchpad, KeymapSection::popOut,
    };
    // Descriptions may hold "esc" too; the sections with an esc cap come in
    // table order among them.
    std::vector<KeymapSection> withCap;
    // Filtering keeps the order of the results, so the comparison fails on a missing, repeated or
    // misplaced section.
    for (auto section : sectionsOf(esc))
        if (std::find(expected.begin(), expected.end(), section) != expected.end())
            withCap.push_back(section);
    EXPECT_EQ(withCap, expected);
}

TEST(KeymapTest, AvailableDropsTheKeysWhoseNeedIsNotMet)
{
    const Strings strings{AppLanguage::english};
    // Only the capture section's model key needs the model: without it the
    // section loses that row alone, and a search that found only it finds
    // nothing.
    const auto capture = Keymap::available({{KeymapSection::capture, Keymap::entries(KeymapSection::capture)}}, {});
    // Guards the index into the first group below.
    ASSERT_EQ(capture.size(), 1u);
    EXPECT_EQ(capture[0].second.size(), Keymap::entries(KeymapSection::capture).size() - 1);
    EXPECT_FALSE(found(capture, KeymapSection::capture, "keymap.capture.4"));

    const auto split = Keymap::search(strings, QStringLiteral("language model"), withHotKeys(strings));
    ASSERT_TRUE(found(split, KeymapSection::capture, "keymap.capture.4"));
    // Both the row and its group must go: a section left with no rows is not kept as an empty
    // heading.
    EXPECT_TRUE(Keymap::available(split, {}).empty());
    EXPECT_EQ(Keymap::available(split, {.languageModel = true}), split);
    // This search finds two capture rows, and losing the model must remove one and keep the other,
    // so the filter works by row and not by section.
    const auto commandE = Keymap::search(strings, QStringLiteral("ctrl e"), withHotKeys(strings));
    const auto withoutModel = Keymap::available(commandE, {});
    EXPECT_TRUE(found(withoutModel, KeymapSection::capture, "keymap.capture.3"));
    EXPECT_FALSE(found(withoutModel, KeymapSection::capture, "keymap.capture.4"));
}

TEST(KeymapModelTest, StepWrapsEitherWayAndNeverLeavesTheTable)
{
    struct Case {
        KeymapSection from;
        int count;
        KeymapSection to;
    };
    // With 16 sections a step lands on the sum modulo 16, brought into 0 to 15. From global at 0,
    // −17 needs two turns: −17 + 32 = 15, which is popOut. From list, −40 is the same as +8, which
    // is allCards, and 33 is two turns and one step, which is card.
    const Case cases[] = {
        {KeymapSection::global, -1, KeymapSection::popOut},
        {KeymapSection::popOut, 1, KeymapSection::global},
        {KeymapSection::list, 1, KeymapSection::card},
        {KeymapSection::list, 16, KeymapSection::list},
        // Far backwards: the sum is below −16, where adding one turn falls
        // short and would index before the table.
        {KeymapSection::global, -17, KeymapSection::popOut},
        {KeymapSection::list, -40, KeymapSection::allCards},
        {KeymapSection::list, 33, KeymapSection::card},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // A new model for each row keeps one case's section out of the next.
        KeymapModel model;
        model.setSection(c.from);
        model.step(c.count);
        EXPECT_EQ(model.section(), c.to);
    }
}

TEST(KeymapModelTest, StepDoesNothingWhileSearching)
{
    KeymapModel model;
    model.setQuery(QStringLiteral("copy"));
    model.step(1);
    // A new model starts at list, so finding it there shows that the step was ignored.
    EXPECT_EQ(model.section(), KeymapSection::list);
    // Blank text does not count as a search, so stepping works again without clearing the query.
    model.setQuery(QStringLiteral("  "));
    EXPECT_FALSE(model.isSearching());
    model.step(1);
    EXPECT_EQ(model.section(), KeymapSection::card);
}

} // namespace keymapTest

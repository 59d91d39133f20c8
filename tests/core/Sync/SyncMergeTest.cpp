/*
 * Checks how competing edits settle to one result, mostly with tables of named cases. wins judges
 * a candidate register against the one held for its key, merge applies a batch to a map that keeps
 * one register per key, and the order of values given by precedes matches the one expected when
 * clock and device are equal. Resolving a saved list against the existing items is tested apart
 * from registers. The tests share no changing state: each builds its own input, so they can run in
 * any order.
 */
#include "core/Sync/SyncMerge.h"

#include "tests/core/Sync/SyncTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace syncMergeTest {

using namespace pelk;
using namespace pelk::test;

namespace {

const std::string fieldID = "3c2b1a0f-8e7d-4c6b-9a59-4e3d2c1b0a9f";

// Entity and ID are fixed, so registers made here compete whenever their names match. Cases that
// leave out the device tie on deviceA.
SyncRegister at(std::string name, SyncValue value, std::uint64_t clock, const Uuid& device = deviceA)
{
    return makeRegister(SyncEntity::field, fieldID, std::move(name), std::move(value), clock, device);
}

} // namespace

// True on "deleted" or "purged" beats a value that is not true, whatever the clocks; after that
// the later clock, the greater device text and the greater value decide, in that order.
TEST(SyncMergeTest, WinsFollowsTheRuleInOrder)
{
    const SyncValue yes = SyncValue::boolean(true);
    const SyncValue no = SyncValue::boolean(false);
    struct Case {
        const char* name;
        SyncRegister existing;
        SyncRegister candidate;
        bool wins;
    };
    // Two rows separate neighbouring rules. String "true" at 20 loses to integer 1 at 30 because
    // neither is the bool true, so the clock decides. Null from deviceB beats "z" from deviceA at
    // clock 9, though null is the lowest value, because the device is compared first.
    const Case cases[] = {
        {"true deletion holds against a later false", at("deleted", yes, 9), at("deleted", no, 20), false},
        {"true deletion holds against a later null", at("deleted", yes, 9), at("deleted", SyncValue::null(), 20),
         false},
        {"true deletion beats an earlier clock", at("deleted", no, 20), at("deleted", yes, 1), true},
        {"only bool true is true", at("deleted", SyncValue::string("true"), 20),
         at("deleted", SyncValue::integer(1), 30), true},
        {"purge is terminal", at("purged", yes, 9), at("purged", no, 20), false},
        {"both true: the later clock", at("deleted", yes, 9), at("deleted", yes, 20), true},
        {"both true: an earlier clock loses", at("deleted", yes, 20), at("deleted", yes, 9), false},
        {"not terminal: an earlier true loses", at("title", SyncValue::string("a"), 20), at("title", yes, 9), false},
        {"later clock", at("title", SyncValue::string("b"), 9), at("title", SyncValue::string("a"), 10), true},
        {"same clock and device: greater string", at("title", SyncValue::string("a"), 9),
         at("title", SyncValue::string("b"), 9), true},
        {"same clock and device: smaller string", at("title", SyncValue::string("b"), 9),
         at("title", SyncValue::string("a"), 9), false},
        {"same clock and device: equal value", at("title", SyncValue::string("a"), 9),
         at("title", SyncValue::string("a"), 9), false},
        {"strings rank above integers", at("title", SyncValue::integer(99), 9), at("title", SyncValue::string(""), 9),
         true},
        {"bool ranks above null", at("title", SyncValue::null(), 9), at("title", no, 9), true},
        {"same clock: the greater device text", at("title", SyncValue::string("z"), 9, deviceA),
         at("title", SyncValue::null(), 9, deviceB), true},
        {"same clock: the smaller device text", at("title", SyncValue::null(), 9, deviceB),
         at("title", SyncValue::string("z"), 9, deviceA), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SyncMerge::wins(c.candidate, &c.existing), c.wins);
    }
    // With nothing held for the key, even clock 0 with false or null wins, through a null pointer
    // as well as an empty optional.
    EXPECT_TRUE(SyncMerge::wins(at("deleted", no, 0), nullptr));
    EXPECT_TRUE(SyncMerge::wins(at("title", SyncValue::null(), 0), std::optional<SyncRegister>()));
}

TEST(SyncMergeTest, EveryOrderOfThreeRegistersKeepsTheSameWinner)
{
    struct Set {
        const char* name;
        std::vector<SyncRegister> registers;
    };
    // Winners by the rules: "b" at clock 5, null from deviceB, and the deletion at clock 2, which
    // beats false at 9 and the earlier true at 1.
    const std::vector<Set> sets = {
        {"clocks",
         {at("title", SyncValue::string("a"), 3), at("title", SyncValue::string("b"), 5),
          at("title", SyncValue::string("c"), 4)}},
        {"devices and values",
         {at("title", SyncValue::string("a"), 5, deviceA), at("title", SyncValue::string("b"), 5, deviceA),
          at("title", SyncValue::null(), 5, deviceB)}},
        {"deletion",
         {at("deleted", SyncValue::boolean(true), 1), at("deleted", SyncValue::boolean(false), 9),
          at("deleted", SyncValue::boolean(true), 2, deviceB)}},
    };
    for (const Set& set : sets) {
        SCOPED_TRACE(set.name);
        // next_permutation covers all six orders only when it starts from the sorted one. The
        // first order sets the winner that the other five must match.
        std::vector<std::size_t> order = {0, 1, 2};
        std::optional<SyncRegister> winner;
        do {
            std::vector<SyncRegister> arranged;
            for (std::size_t i : order)
                arranged.push_back(set.registers[i]);
            SyncMerge::Registers merged;
            SyncMerge::merge(arranged, merged);
            // Merging again changes nothing.
            SyncMerge::merge(arranged, merged);
            // Stops here on an empty map, where begin() must not be dereferenced.
            ASSERT_EQ(merged.size(), 1u);
            const SyncRegister& kept = merged.begin()->second;
            if (!winner)
                winner = kept;
            EXPECT_EQ(kept, *winner);
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

TEST(SyncMergeTest, MergeKeepsOneWinnerPerKey)
{
    SyncMerge::Registers merged;
    const std::vector<SyncRegister> registers = {at("title", SyncValue::string("old"), 1),
                                                 at("notes", SyncValue::string("n"), 1),
                                                 at("title", SyncValue::string("new"), 2)};
    SyncMerge::merge(registers, merged);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged.at(registers[2].key).value, SyncValue::string("new"));
}

TEST(SyncMergeTest, ValuesPrecedeByKindThenPayload)
{
    using V = SyncValue;
    struct Case {
        const char* name;
        V a;
        V b;
        bool precedes;
    };
    // Payloads are compared only within one kind, so integer -5 still follows true. Strings go by
    // unsigned bytes: in UTF-8 "é" starts with 0xC3, above "z" at 0x7A.
    const Case cases[] = {
        {"null before bool", V::null(), V::boolean(false), true},
        {"bool before int", V::boolean(true), V::integer(-5), true},
        {"int before string", V::integer(99), V::string(""), true},
        {"string before strings", V::string("zzz"), V::strings({}), true},
        {"strings after null", V::strings({}), V::null(), false},
        {"false before true", V::boolean(false), V::boolean(true), true},
        {"true not before true", V::boolean(true), V::boolean(true), false},
        {"null not before null", V::null(), V::null(), false},
        {"signed integers", V::integer(-2), V::integer(1), true},
        {"bytes, not letters", V::string("Z"), V::string("a"), true},
        {"bytes above ASCII sort last", V::string("é"), V::string("z"), false},
        {"a prefix first", V::string("ab"), V::string("abc"), true},
        {"equal strings", V::string("ab"), V::string("ab"), false},
        {"list prefix first", V::strings({"a", "b"}), V::strings({"a", "b", "c"}), true},
        {"longer list with a greater first element", V::strings({"b"}), V::strings({"a", "z", "z"}), false},
        {"first differing element decides", V::strings({"a", "c"}), V::strings({"a", "d", "a"}), true},
        {"empty list first", V::strings({}), V::strings({""}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SyncValue::precedes(c.a, c.b), c.precedes);
        // A false row may hold two equal values, where the reverse is false too, so only true rows
        // are checked both ways.
        if (c.precedes) {
            EXPECT_FALSE(SyncValue::precedes(c.b, c.a));
        }
    }
}

TEST(SyncMergeTest, ResolveKeepsListedIdsThenSortsTheRest)
{
    const std::vector<SyncOrder::Item> items = {{"c", 30}, {"a", 10}, {"b", 10}, {"d", 5}};
    struct Case {
        const char* name;
        std::vector<std::string> list;
        std::vector<std::string> expected;
    };
    // For the list b, x, c, b: x has no item and the second b is a repeat, which leaves b, c; then
    // d (5) comes before a (10). With an empty list, a and b tie at 10 and the ID decides.
    const Case cases[] = {
        {"empty list: by creation, then id", {}, {"d", "a", "b", "c"}},
        {"listed first, the older unlisted after", {"c", "a"}, {"c", "a", "d", "b"}},
        {"unknown dropped, repeat kept at its first place", {"b", "x", "c", "b"}, {"b", "c", "d", "a"}},
        {"all listed", {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SyncOrder::resolve(c.list, items), c.expected);
    }
    // Creation times are signed: read as unsigned, -1 would sort after 0.
    const std::vector<SyncOrder::Item> negative = {{"late", 0}, {"early", -1}};
    EXPECT_EQ(SyncOrder::resolve({}, negative), (std::vector<std::string>{"early", "late"}));
}

} // namespace syncMergeTest

#include "core/Search/CardSearch.h"
#include "core/Search/SearchText.h"
#include "tests/doubles/ManualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <thread>

namespace cardSearchReferenceTest {

using namespace pelk;
using CardSearch::Index;
using CardSearch::UsageMap;

// The index and ranking are built for speed; these tests hold them against a
// plain scorer that follows the rules one text at a time, on drawers large
// enough for the bulk paths (many ties, many hits, usage on many fields).
namespace {

const Date now{1'700'000'000.0};
const test::ManualClock testClock(now);

template <class Hit> struct Expected {
    std::int64_t score;
    Hit hit;
};

struct Reference {
    std::vector<Expected<FieldHit>> fields;
    std::vector<Expected<AttachmentHit>> attachments;
    std::vector<Expected<StashCard>> cards;
};

Reference reference(std::string_view query, const std::vector<StashCard>& cards, const UsageMap& usage, Date at = now)
{
    Reference out;
    const std::string q = SearchText::normalized(query);
    const auto tokens = SearchText::tokens(q);
    if (tokens.empty())
        return out;
    const Date recentFrom = at.addingSeconds(-86400);
    auto n = [](const std::string& s) { return SearchText::normalized(s); };
    for (const StashCard& c : cards) {
        const std::string title = n(c.title);
        std::vector<std::string> aliases;
        for (const auto& a : c.aliases)
            aliases.push_back(n(a));
        const std::optional<std::string> subtitle = c.subtitle ? std::optional(n(*c.subtitle)) : std::nullopt;
        auto inAlias = [&](std::string_view t) {
            return std::any_of(aliases.begin(), aliases.end(), [&](const auto& a) { return SearchText::holds(a, t); });
        };

        std::int64_t bonus = 0;
        if (std::any_of(tokens.begin(), tokens.end(), [&](auto t) { return SearchText::holds(title, t); }))
            bonus = 60;
        else if (std::any_of(tokens.begin(), tokens.end(), inAlias))
            bonus = 40;

        for (const StashField& f : c.fields) {
            const std::string name = n(f.name), value = n(f.value);
            std::int64_t score = 0;
            bool matched = false;
            for (auto t : tokens) {
                std::int64_t s = SearchText::beginsWith(name, t)    ? 500
                                 : SearchText::holds(name, t)       ? 200
                                 : SearchText::beginsWith(value, t) ? 90
                                 : SearchText::holds(value, t)      ? 40
                                                                    : 0;
                if (s) {
                    matched = true;
                    score += 1000 + s;
                }
            }
            if (!matched)
                continue;
            FieldUsage u;
            if (auto it = usage.find(f.id); it != usage.end())
                u = it->second;
            score += bonus + 5 * std::clamp<std::int64_t>(u.count, 0, 20) + (u.lastUsed > recentFrom ? 15 : 0)
                     + (f.isFavorite ? 10 : 0) + (c.isFavorite ? 10 : 0);
            out.fields.push_back({score, FieldHit(c.id, f)});
        }
        for (const StashAttachment& a : c.attachments) {
            const std::string names[] = {n(a.fileName), n(a.title)};
            std::int64_t score = 0;
            bool matched = false;
            for (auto t : tokens) {
                std::int64_t s = 0;
                if (SearchText::beginsWith(names[0], t) || SearchText::beginsWith(names[1], t))
                    s = 500;
                else if (SearchText::holds(names[0], t) || SearchText::holds(names[1], t))
                    s = 200;
                if (s) {
                    matched = true;
                    score += 1000 + s;
                }
            }
            if (matched)
                out.attachments.push_back({score + bonus + (c.isFavorite ? 10 : 0), AttachmentHit(c.id, a)});
        }
        std::int64_t cardScore = 0;
        for (auto t : tokens) {
            std::int64_t s = SearchText::beginsWith(title, t) ? 500 : SearchText::holds(title, t) ? 200 : 0;
            if (inAlias(t))
                s = std::max<std::int64_t>(s, 150);
            if (subtitle && SearchText::holds(*subtitle, t))
                s = std::max<std::int64_t>(s, 80);
            if (s)
                cardScore += 1000 + s;
        }
        if (cardScore > 0)
            out.cards.push_back({cardScore + (c.isFavorite ? 10 : 0), c});
    }
    auto byScore = [](const auto& a, const auto& b) { return a.score > b.score; };
    std::stable_sort(out.fields.begin(), out.fields.end(), byScore);
    std::stable_sort(out.attachments.begin(), out.attachments.end(), byScore);
    std::stable_sort(out.cards.begin(), out.cards.end(), byScore);
    return out;
}

// Few words and short random strings, so that many items tie and most
// queries hit a good share of the drawer; some texts need Unicode folding or
// have characters that join into one cluster.
std::vector<StashCard> drawer(std::mt19937& rng, std::size_t count, bool someLong = false)
{
    const char* const words[] = {
        "bank",   "Bank", "mail", "ban",  "an", "visa", "caf\xC3\xA9", "Cafe\xCC\x81", "\xEF\xBC\xA2\xEF\xBD\x81nk",
        "a\r\nb", "x",    "pdf",  "scan", ""};
    auto word = [&] { return std::string(words[rng() % std::size(words)]); };
    auto text = [&] {
        std::string s = word();
        for (unsigned i = rng() % 3; i > 0; --i)
            s += (rng() % 2 ? " " : "") + word();
        return s;
    };
    std::vector<StashCard> cards(count);
    for (StashCard& c : cards) {
        // Now and then a card of more than 64 texts: by aliases, by fields
        // or by attachments.
        const unsigned longBy = someLong && rng() % 5 == 0 ? 1 + rng() % 3 : 0;
        c.title = text();
        for (unsigned i = longBy == 1 ? 60 + rng() % 20 : rng() % 3; i > 0; --i)
            c.aliases.push_back(text());
        if (rng() % 2)
            c.subtitle = text();
        c.isFavorite = rng() % 7 == 0;
        for (unsigned i = longBy == 2 ? 30 + rng() % 20 : rng() % 5; i > 0; --i) {
            StashField f;
            f.name = text();
            f.value = text();
            f.isFavorite = rng() % 9 == 0;
            c.fields.push_back(std::move(f));
        }
        for (unsigned i = longBy == 3 ? 30 + rng() % 10 : rng() % 3; i > 0; --i) {
            StashAttachment a;
            a.fileName = text() + ".pdf";
            a.title = text();
            c.attachments.push_back(std::move(a));
        }
    }
    return cards;
}

void expectSame(std::string_view query, const std::vector<StashCard>& cards, const Index& index, const UsageMap& usage,
                const test::ManualClock& clock = testClock, std::uint64_t usageVersion = 0)
{
    SCOPED_TRACE(std::string("query \"") + std::string(query) + "\"");
    const Reference want = reference(query, cards, usage, clock.now());
    const auto got = CardSearch::scoredResults(query, index, usage, clock, usageVersion);
    ASSERT_EQ(got.fields.size(), want.fields.size());
    for (std::size_t i = 0; i < want.fields.size(); ++i) {
        ASSERT_EQ(got.fields[i].first, want.fields[i].score) << "field " << i;
        ASSERT_EQ(got.fields[i].second, want.fields[i].hit) << "field " << i;
    }
    ASSERT_EQ(got.attachments.size(), want.attachments.size());
    for (std::size_t i = 0; i < want.attachments.size(); ++i) {
        ASSERT_EQ(got.attachments[i].first, want.attachments[i].score) << "attachment " << i;
        ASSERT_EQ(got.attachments[i].second, want.attachments[i].hit) << "attachment " << i;
    }
    ASSERT_EQ(got.cards.size(), want.cards.size());
    for (std::size_t i = 0; i < want.cards.size(); ++i) {
        ASSERT_EQ(got.cards[i].first, want.cards[i].score) << "card " << i;
        ASSERT_EQ(*got.cards[i].second, want.cards[i].hit) << "card " << i;
    }
    // The plain results are the same lists without their scores.
    const auto plain = CardSearch::results(query, index, usage, clock, usageVersion);
    ASSERT_EQ(plain.fields.size(), want.fields.size());
    for (std::size_t i = 0; i < want.fields.size(); ++i)
        ASSERT_EQ(plain.fields[i], want.fields[i].hit) << "field " << i;
    ASSERT_EQ(plain.cards.size(), want.cards.size());
    for (std::size_t i = 0; i < want.cards.size(); ++i)
        ASSERT_EQ(*plain.cards[i], want.cards[i].hit) << "card " << i;
}

const char* const queries[] = {"a",        "B",         "n",           "x",    ".",        "an",
                               "ba",       "\xC3\xA9",  "caf\xC3\xA9", "bank", "pdf",      "\r\n",
                               "ank mail", "bank bank", "visa x an",   "zzz",  "a b c d e"};

} // namespace

TEST(CardSearchReferenceTest, LargeDrawersRankAsThePlainRulesSay)
{
    std::mt19937 rng(77);
    const std::vector<StashCard> cards = drawer(rng, 600);
    UsageMap usage;
    for (const StashCard& c : cards)
        for (const StashField& f : c.fields)
            if (rng() % 3 == 0)
                usage[f.id] = FieldUsage{static_cast<std::int64_t>(rng() % 30) - 2,
                                         now.addingSeconds(-static_cast<double>(rng() % (3 * 86400)))};
    // In one chunk, and in chunks of every size down to one card each.
    for (std::size_t cardsPerChunk : {Index::defaultCardsPerChunk, std::size_t{128}, std::size_t{7}, std::size_t{1}}) {
        SCOPED_TRACE("chunks of " + std::to_string(cardsPerChunk) + " cards");
        const Index index(cards, cardsPerChunk);
        for (const char* q : queries) {
            expectSame(q, cards, index, usage);
            expectSame(q, cards, index, {});
        }
    }
}

// Cards of many texts, and cards whose texts straddle the words of the
// search's bitmaps in every way, take the same ranking.
TEST(CardSearchReferenceTest, LongCardsRankAsThePlainRulesSay)
{
    std::mt19937 rng(91);
    const std::vector<StashCard> cards = drawer(rng, 400, true);
    UsageMap usage;
    for (const StashCard& c : cards)
        for (const StashField& f : c.fields)
            if (rng() % 4 == 0)
                usage[f.id] = FieldUsage{static_cast<std::int64_t>(rng() % 25),
                                         now.addingSeconds(-static_cast<double>(rng() % (2 * 86400)))};
    for (std::size_t cardsPerChunk : {Index::defaultCardsPerChunk, std::size_t{5}}) {
        SCOPED_TRACE("chunks of " + std::to_string(cardsPerChunk) + " cards");
        const Index index(cards, cardsPerChunk);
        for (const char* q : queries)
            expectSame(q, cards, index, usage);
    }
}

// Usage is read afresh on every search, even when the same map is changed in
// place between searches of one index.
TEST(CardSearchReferenceTest, UsageChangesBetweenSearchesOfOneIndexCount)
{
    std::mt19937 rng(5);
    const std::vector<StashCard> cards = drawer(rng, 300);
    const Index index(cards);
    std::vector<Uuid> ids;
    for (const StashCard& c : cards)
        for (const StashField& f : c.fields)
            ids.push_back(f.id);
    ASSERT_GT(ids.size(), 100u);

    UsageMap usage;
    for (std::size_t i = 0; i < ids.size(); i += 2)
        usage[ids[i]] = FieldUsage{1, now.addingSeconds(-100)};
    expectSame("a", cards, index, usage);
    usage[ids[4]].count = 20; // a value changed, the keys unchanged
    expectSame("a", cards, index, usage);
    usage[ids[1]] = FieldUsage{7, now}; // a key added
    expectSame("a", cards, index, usage);
    usage.erase(ids[0]);
    expectSame("a", cards, index, usage);
    usage[ids[6]].lastUsed = now.addingSeconds(-2 * 86400); // no longer recent
    expectSame("a", cards, index, usage);
    // Another index with the same map, then back.
    const Index other(cards);
    expectSame("a", cards, other, usage);
    usage[ids[3]] = FieldUsage{2, now};
    expectSame("a", cards, index, usage);
    // The same map while time passes: uses leave the recent day one by one.
    test::ManualClock later(now);
    for (const double seconds : {86400.0 - 200, 86400.0 - 50, 86400.0 + 10, 0.0, 86400.0 - 50}) {
        SCOPED_TRACE(seconds);
        later.set(now.addingSeconds(seconds));
        expectSame("a", cards, index, usage, later);
    }
    usage.clear();
    expectSame("a", cards, index, usage);
}

// A map given with a new version after each change counts as it stands;
// one version stands for one map only while the index is the same, and a
// map without a version (0) is compared every time.
TEST(CardSearchReferenceTest, UsageVersionsFollowEveryChange)
{
    std::mt19937 rng(8);
    const std::vector<StashCard> cards = drawer(rng, 300);
    // The same cards the other way round: every field at another place.
    const std::vector<StashCard> reversed(cards.rbegin(), cards.rend());
    const Index index(cards), other(reversed);
    std::vector<Uuid> ids;
    for (const StashCard& c : cards)
        for (const StashField& f : c.fields)
            ids.push_back(f.id);
    ASSERT_GT(ids.size(), 100u);

    UsageMap usage, second;
    for (std::size_t i = 0; i < ids.size(); i += 2)
        usage[ids[i]] = FieldUsage{1, now.addingSeconds(-100)};
    second[ids[1]] = FieldUsage{20, now};
    std::uint64_t version = CardSearch::newUsageVersion();
    const std::uint64_t secondVersion = CardSearch::newUsageVersion();
    ASSERT_NE(version, 0u);
    ASSERT_NE(version, secondVersion);
    test::ManualClock later(now);

    struct Step {
        const char* what;
        std::function<void()> change;
        bool newVersion;
        const Index* searched;
        const UsageMap* map;
    };
    const Step steps[] = {
        {"first search", [] {}, false, &index, &usage},
        {"again, unchanged", [] {}, false, &index, &usage},
        {"a count raised", [&] { usage[ids[4]].count = 20; }, true, &index, &usage},
        {"a use added",
         [&] {
             usage[ids[1]] = FieldUsage{7, now};
         },
         true, &index, &usage},
        {"a use removed", [&] { usage.erase(ids[0]); }, true, &index, &usage},
        {"another index, same version", [] {}, false, &other, &usage},
        {"a use changed after it",
         [&] {
             usage[ids[3]] = FieldUsage{2, now};
         },
         true, &other, &usage},
        {"back to the first index", [] {}, false, &index, &usage},
        {"another map with its own version", [] {}, false, &index, &second},
        {"the first map again", [] {}, false, &index, &usage},
        {"a use leaves the recent day", [&] { later.set(now.addingSeconds(86400 - 50)); }, false, &index, &usage},
        {"all uses gone", [&] { usage.clear(); }, true, &index, &usage},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        if (step.newVersion)
            version = CardSearch::newUsageVersion();
        const std::uint64_t given = step.map == &usage ? version : secondVersion;
        const std::vector<StashCard>& searched = step.searched == &other ? reversed : cards;
        expectSame("a", searched, *step.searched, *step.map, later, given);
        expectSame("ba", searched, *step.searched, *step.map, later, given);
    }
    // Without a version, a change in place is seen all the same.
    usage[ids[6]] = FieldUsage{9, now};
    expectSame("a", cards, index, usage, later, 0);
}

// A long list may rank its tail only when it is first read. Whatever is read
// first (the head alone, the last hit, a hit in the middle) and from however
// many threads, every rank reads as the plain rules say, and copies of the
// list read the same.
TEST(CardSearchReferenceTest, LongListsReadTheSameInAnyOrder)
{
    std::mt19937 rng(13);
    const std::vector<StashCard> cards = drawer(rng, 2000);
    // Chunks enough for the counted parts of a one-token query to hold
    // several each.
    const Index index(cards, 256);
    UsageMap usage;
    for (const StashCard& c : cards)
        for (const StashField& f : c.fields)
            if (rng() % 3 == 0)
                usage[f.id] = FieldUsage{static_cast<std::int64_t>(rng() % 30),
                                         now.addingSeconds(-static_cast<double>(rng() % (3 * 86400)))};
    enum class Order { headThenAll, lastFirst, middleFirst, backwards, copyReadsFirst, manyThreads };
    for (const char* q : {"a", "n", "x", "b"}) {
        const Reference want = reference(q, cards, usage);
        // Enough hits that a panel's worth leaves most of them to rank later.
        ASSERT_GT(want.fields.size(), 1000u) << q;
        for (Order order : {Order::headThenAll, Order::lastFirst, Order::middleFirst, Order::backwards,
                            Order::copyReadsFirst, Order::manyThreads}) {
            SCOPED_TRACE(std::string("query \"") + q + "\", order " + std::to_string(static_cast<int>(order)));
            const auto got = CardSearch::results(q, index, usage, testClock);
            ASSERT_EQ(got.fields.size(), want.fields.size());
            auto expectAt = [&](const CardSearch::HitList<FieldHit>& list, std::size_t i) {
                ASSERT_EQ(list[i], want.fields[i].hit) << "field " << i;
            };
            const std::size_t n = want.fields.size();
            switch (order) {
            case Order::headThenAll:
                for (std::size_t i = 0; i < 20; ++i)
                    expectAt(got.fields, i);
                break;
            case Order::lastFirst:
                expectAt(got.fields, n - 1);
                break;
            case Order::middleFirst:
                expectAt(got.fields, n / 2);
                break;
            case Order::backwards:
                for (std::size_t i = n; i-- > 0;)
                    expectAt(got.fields, i);
                break;
            case Order::copyReadsFirst: {
                const auto copy = got.fields;
                for (std::size_t i = n; i-- > n - 50;)
                    expectAt(copy, i);
                break;
            }
            case Order::manyThreads: {
                std::vector<std::thread> readers;
                std::vector<std::vector<FieldHit>> read(4);
                for (std::size_t t = 0; t < read.size(); ++t)
                    readers.emplace_back([&, t] { read[t] = got.fields.toVector(); });
                for (auto& r : readers)
                    r.join();
                for (const auto& r : read) {
                    ASSERT_EQ(r.size(), n);
                    for (std::size_t i = 0; i < n; ++i)
                        ASSERT_EQ(r[i], want.fields[i].hit) << "field " << i;
                }
                break;
            }
            }
            for (std::size_t i = 0; i < n; ++i)
                expectAt(got.fields, i);
            // A later search on this thread leaves the list as it was.
            const auto other = CardSearch::results("e", index, usage, testClock);
            expectAt(got.fields, n - 1);
            expectAt(got.fields, 0);
        }
    }
}

} // namespace cardSearchReferenceTest

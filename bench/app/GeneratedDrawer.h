#pragma once

// A generated drawer of 10,000 cards for the benchmarks of the panel's
// lists: every search and row benchmark reads the same one.
#include "app/Model/HUDRows.h"

#include <random>

namespace pelk::bench {

inline const char* const words[] = {
    "bank",   "mail",   "home", "work",    "travel", "visa",    "master",  "insurance", "car",      "health",
    "doctor", "school", "wifi", "router",  "server", "cloud",   "github",  "amazon",    "energy",   "water",
    "phone",  "mobile", "tax",  "pension", "gym",    "library", "airline", "hotel",     "passport", "licence",
};
inline const char* const fieldNames[] = {
    "Username", "Password", "Email", "URL", "PIN", "Account number", "IBAN", "Notes", "Phone", "Customer ID",
};

struct Drawer {
    CardList live;
    TrashList trashed;
    CardSearch::UsageMap usage;
    OpenedMap opened;
    FavoriteOrder favoriteOrder;
    CardSearch::Index index;
    HUDRows scratch;
    // The usage map's version, as the store keeps one: searches skip
    // checking a map whose version they have seen.
    std::uint64_t usageVersion = CardSearch::newUsageVersion();
};

// A word of the list, picked by a number.
inline std::string wordFor(std::size_t n) { return words[n % std::size(words)]; }

// How many favourites a drawer has: one card in `cardEvery` and one field
// in `fieldEvery`.
struct Favorites {
    unsigned cardEvery;
    unsigned fieldEvery;
};
// About 80 favourites, and about 1,700 (a list nobody scrolls through, to
// see what the cost of each favourite is).
constexpr Favorites typical{500, 1000}, many{50, 40};

// 10,000 cards of 6 fields, every fifth with an attachment; a tenth of the
// fields copied in the last ten days, 200 cards opened in the last month,
// cards made over two years; and the scratch card with three items.
inline Drawer makeDrawer(std::size_t count, Favorites favorites)
{
    std::mt19937 rng(42);
    const Date now = SystemClock::shared().now();
    Drawer d;
    auto cards = std::make_shared<std::vector<SharedCard>>();
    std::vector<StashCard> plain;
    std::int64_t favoritePosition = 0;
    for (std::size_t i = 0; i < count; ++i) {
        StashCard c;
        c.title = wordFor(i * 7) + " " + wordFor(i * 13 + 1) + " " + std::to_string(i);
        if (i % 2 == 0)
            c.subtitle = wordFor(i) + " account";
        c.isFavorite = i % favorites.cardEvery == 0;
        c.createdAt = now.addingSeconds(-static_cast<double>(rng() % (730 * 86400)));
        const std::string n = std::to_string(i);
        const std::string values[] = {
            wordFor(i + 3) + "." + n + "@example.com",
            "pw-" + std::to_string(rng()) + "-" + n,
            "https://" + wordFor(i + 5) + ".example.org/login",
            std::to_string(rng() % 100000000),
            wordFor(i + 11) + " member " + n,
            wordFor(i + 17) + " note " + std::to_string(rng() % 997),
        };
        for (std::size_t f = 0; f < std::size(values); ++f) {
            StashField field{.name = fieldNames[(i + f) % std::size(fieldNames)],
                             .value = values[f],
                             .isSensitive = f == 1,
                             .isFavorite = rng() % favorites.fieldEvery == 0};
            if (field.isFavorite)
                d.favoriteOrder[field.id] = favoritePosition++;
            if (rng() % 10 == 0)
                d.usage[field.id] = FieldUsage{static_cast<std::int64_t>(1 + rng() % 30),
                                               now.addingSeconds(-static_cast<double>(rng() % (10 * 86400)))};
            c.fields.push_back(std::move(field));
        }
        if (i % 5 == 0)
            c.attachments.push_back(
                StashAttachment{.title = wordFor(i) + " scan", .fileName = "scan-" + n + ".pdf", .byteSize = 1000});
        if (c.isFavorite)
            d.favoriteOrder[c.id] = favoritePosition++;
        if (i % 50 == 7)
            d.opened[c.id] = now.addingSeconds(-static_cast<double>(rng() % (30 * 86400)));
        plain.push_back(c);
        cards->push_back(std::make_shared<const StashCard>(std::move(c)));
    }
    StashCard scratch;
    scratch.id = StashCard::scratchID();
    scratch.title = "Scratch";
    for (int f = 0; f < 3; ++f)
        scratch.fields.push_back(StashField{.name = "Note", .value = "scratch note " + std::to_string(f)});
    for (const StashField& f : scratch.fields)
        d.scratch.push_back(HUDRow{HUDRow::Field{scratch.id, f}});
    plain.push_back(scratch);
    cards->push_back(std::make_shared<const StashCard>(std::move(scratch)));
    d.live = std::move(cards);
    auto trash = std::make_shared<std::vector<SharedTrashedCard>>();
    for (int i = 0; i < 20; ++i)
        trash->push_back(std::make_shared<const TrashedCard>(TrashedCard{StashCard{.title = "old"}, now}));
    d.trashed = std::move(trash);
    d.index = CardSearch::Index(std::move(plain));
    return d;
}

inline const Drawer& drawer(bool manyFavorites = false)
{
    if (manyFavorites) {
        static const Drawer made = makeDrawer(10'000, many);
        return made;
    }
    static const Drawer made = makeDrawer(10'000, typical);
    return made;
}

inline RowSources sourcesOf(const Drawer& d)
{
    return RowSources{.live = d.live,
                      .trashed = d.trashed,
                      .usage = d.usage,
                      .opened = d.opened,
                      .favoriteOrder = d.favoriteOrder,
                      .clock = SystemClock::shared(),
                      .searchIndex = [&d]() -> const CardSearch::Index& { return d.index; },
                      .scratchRows = [&d] { return d.scratch; },
                      .usageVersion = d.usageVersion};
}

} // namespace pelk::bench

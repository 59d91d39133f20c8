/*
 * Assembles the rows of the default list in a fixed order of sections. The overload that takes a
 * listing turns its two lists into rows and passes them to the other, which does the assembling,
 * so both give the same layout.
 */
#include "app/Model/DefaultList.h"

#include "app/Design/Strings.h"

#include <iterator>
#include <memory>
#include <utility>

namespace pelk::DefaultList {

namespace {

// Keeps the order of the entries. A field row carries just the card's id and the field, whereas a
// card row gets its own shared copy of the card.
HUDRows rowsOf(const std::vector<CardSearch::Pinned>& entries)
{
    HUDRows rows;
    rows.reserve(entries.size());
    for (const CardSearch::Pinned& entry : entries) {
        if (entry.isField())
            rows.push_back(HUDRow{HUDRow::Field{entry.field().cardID(), entry.field().field()}});
        else
            rows.push_back(HUDRow{HUDRow::Card{std::make_shared<const StashCard>(entry.card())}});
    }
    return rows;
}

// The title is made only for a section that has rows.
template <class Title> void appendSection(HUDRows& rows, const Title& title, HUDRows section)
{
    // Returning here keeps a header from standing over nothing.
    if (section.empty())
        return;
    rows.push_back(HUDRow{HUDRow::SectionHeader{title()}});
    rows.insert(rows.end(), std::make_move_iterator(section.begin()), std::make_move_iterator(section.end()));
}

} // namespace

HUDRows rows(const Strings& strings, const CardSearch::Listing& listing, const HUDRows& scratch,
             const std::vector<RecentFile>& externalFiles, int cardCount, int trashCount)
{
    return rows(strings, Entries{rowsOf(listing.pinned), rowsOf(listing.recent)}, scratch, externalFiles, cardCount,
                trashCount);
}

HUDRows rows(const Strings& strings, Entries entries, const HUDRows& scratch,
             const std::vector<RecentFile>& externalFiles, int cardCount, int trashCount)
{
    HUDRows rows;
    // The 6 covers the four section headers and the two links, so the list does not have to grow
    // while it is filled.
    rows.reserve(entries.favorites.size() + scratch.size() + entries.recent.size() + externalFiles.size() + 6);
    appendSection(
        rows, [&strings] { return strings.say("sectionFavorites"); }, std::move(entries.favorites));
    // The scratch rows belong to the caller and are copied, unlike the favourites and recent rows,
    // which are moved.
    appendSection(
        rows, [&strings] { return strings.say("sectionScratch"); }, scratch);
    appendSection(
        rows, [&strings] { return strings.say("sectionRecent"); }, std::move(entries.recent));
    if (!externalFiles.empty()) {
        rows.push_back(HUDRow{HUDRow::SectionHeader{strings.say("sectionOnThisComputer")}});
        for (const RecentFile& file : externalFiles)
            rows.push_back(HUDRow{HUDRow::ExternalFile{file}});
    }
    // A count of zero or less adds no link.
    if (cardCount >= 1)
        rows.push_back(HUDRow{HUDRow::AllCardsLink{cardCount}});
    if (trashCount >= 1)
        rows.push_back(HUDRow{HUDRow::TrashLink{trashCount}});
    return rows;
}

} // namespace pelk::DefaultList

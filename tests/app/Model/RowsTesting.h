/*
 * Turns plain values into the cards, rows and sources that the row builder tests work with. A test
 * fills a RowsDrawer, asks it for sources() and compares the rows it gets with the ones made by
 * the row helpers here, or with the ids from idsOf. The card and trash lists are copied when
 * sources() runs, while the search index and the scratch rows are fetched later through callbacks
 * that count their calls.
 */
#pragma once

#include "app/Model/HUDRows.h"

#include "tests/doubles/ManualClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelk::test {

// A drawer's state as the store holds it, for the row builders: the tests
// fill the plain values and ask for the sources, which share them.
struct RowsDrawer {
    std::vector<StashCard> cards; // live, in card order
    std::vector<TrashedCard> trash;
    CardSearch::UsageMap usage;
    OpenedMap opened;
    FavoriteOrder favoriteOrder;
    HUDRows scratch;
    ManualClock clock{Date{1'700'000'000.0}};

    // Raised inside the callbacks, so a test can tell an index that was reused from one built
    // again, and see whether the scratch rows were read.
    int indexBuilds = 0;
    int scratchReads = 0;

    // The callbacks capture this drawer by pointer, so it must outlive the sources and stay where
    // it is.
    RowSources sources()
    {
        // Fresh copies on each call: a list handed out earlier keeps its cards when the test
        // changes `cards` afterwards.
        auto live = std::make_shared<std::vector<SharedCard>>();
        for (const StashCard& card : cards)
            live->push_back(std::make_shared<const StashCard>(card));
        m_live = std::move(live);
        auto trashed = std::make_shared<std::vector<SharedTrashedCard>>();
        for (const TrashedCard& entry : trash)
            trashed->push_back(std::make_shared<const TrashedCard>(entry));
        m_trashed = std::move(trashed);
        // Without this reset, a test that changes `cards` and asks for sources again would search
        // the old ones.
        m_index.reset();
        return RowSources{.live = m_live,
                          .trashed = m_trashed,
                          .usage = usage,
                          .opened = opened,
                          .favoriteOrder = favoriteOrder,
                          .clock = clock,
                          .searchIndex = [this]() -> const CardSearch::Index& {
                              // Built on the first request and then kept: two searches after one
                              // sources() call count as one build.
                              if (!m_index) {
                                  ++indexBuilds;
                                  m_index.emplace(cards);
                              }
                              return *m_index;
                          },
                          .scratchRows =
                              [this] {
                                  ++scratchReads;
                                  return scratch;
                              }};
    }

private:
    CardList m_live;
    TrashList m_trashed;
    std::optional<CardSearch::Index> m_index;
};

inline StashField makeField(std::string name, std::string value, FieldType type = FieldType::text)
{
    return StashField{.name = std::move(name), .value = std::move(value), .type = type};
}

inline StashAttachment makeAttachment(std::string title, std::string fileName)
{
    return StashAttachment{.title = std::move(title), .fileName = std::move(fileName), .byteSize = 10};
}

inline StashCard makeCard(std::string title, std::vector<StashField> fields = {},
                          std::vector<StashAttachment> attachments = {}, Date createdAt = Date{1'600'000'000.0})
{
    return StashCard{.title = std::move(title),
                     .fields = std::move(fields),
                     .attachments = std::move(attachments),
                     .createdAt = createdAt};
}

inline StashCard makeScratchCard(std::vector<StashField> fields = {})
{
    StashCard card = makeCard("Scratch", std::move(fields));
    card.id = StashCard::scratchID();
    return card;
}

inline HUDRow headerRow(const QString& title) { return HUDRow{HUDRow::SectionHeader{title}}; }
inline HUDRow fieldRow(const StashCard& card, std::size_t field)
{
    // at() throws on a position the card does not have, so a wrong index fails the test.
    return HUDRow{HUDRow::Field{card.id, card.fields.at(field)}};
}
inline HUDRow cardRow(const StashCard& card) { return HUDRow{HUDRow::Card{std::make_shared<const StashCard>(card)}}; }
inline HUDRow attachmentRow(const StashCard& card, std::size_t attachment)
{
    return HUDRow{HUDRow::Attachment{card.id, card.attachments.at(attachment)}};
}

// The ids of a list's rows, which say what each row is in a failure.
inline std::vector<std::string> idsOf(const HUDRows& rows)
{
    std::vector<std::string> ids;
    for (const HUDRow& row : rows)
        ids.push_back(row.id().toStdString());
    return ids;
}

} // namespace pelk::test

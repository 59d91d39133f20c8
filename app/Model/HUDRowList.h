#pragma once

#include "app/Model/HUDRow.h"

#include "core/Search/CardSearch.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <type_traits>
#include <variant>

namespace pelk {

// A list of panel rows. Most lists are short and held as rows; the search
// results are not: a one-letter query hits most fields of a drawer while the
// panel shows a screenful, so they stay the search's hit lists, cut into
// sections, and a row is made only when it is read.
class HUDRowList {
public:
    HUDRowList() = default;
    explicit HUDRowList(HUDRows rows);

    // The search's three lists as sections (fields, files, cards), each
    // under its header when it has a row; the scratch card is left out of
    // the cards, not its fields or attachments. The titles are those of
    // the three headers, already localised.
    struct SectionTitles {
        QString fields;
        QString files;
        QString cards;
    };
    static HUDRowList searchSections(CardSearch::Results results, SectionTitles titles);

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // The row at `index`, which is below `size()`.
    HUDRow at(std::size_t index) const;
    // The case of the row at `index` (below `size()`), as `kindOf` numbers
    // it, without making the row: the selection walks whole lists by kind.
    std::size_t kindAt(std::size_t index) const;
    // The number of a row case: its position in `HUDRow::Value`, which is
    // `row.value.index()` for a row of that case.
    template <class Case> static constexpr std::size_t kindOf()
    {
        return caseIndex<Case>(std::type_identity<HUDRow::Value>());
    }
    // Where the row with this id is, found by comparing what the id names
    // with each row's identity; none for an id no row has.
    std::optional<std::size_t> indexOf(const QString& id) const;
    HUDRows toVector() const;

private:
    template <class Case, class... Cases>
    static constexpr std::size_t caseIndex(std::type_identity<std::variant<Cases...>>)
    {
        constexpr bool same[] = {std::is_same_v<Case, Cases>...};
        std::size_t i = 0;
        while (i < sizeof...(Cases) && !same[i])
            ++i;
        return i;
    }

    struct Search {
        CardSearch::Results results;
        SectionTitles titles;
        // Where the scratch card is among the card hits, when it is.
        std::optional<std::size_t> scratchAt;

        std::size_t fieldRows() const;
        std::size_t fileRows() const;
        std::size_t cardRows() const;
        std::size_t size() const { return fieldRows() + fileRows() + cardRows(); }
        HUDRow at(std::size_t index) const;
        std::size_t kindAt(std::size_t index) const;
    };

    std::variant<HUDRows, Search> m_rows;
};

} // namespace pelk

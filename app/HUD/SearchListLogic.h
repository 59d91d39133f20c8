#pragma once

#include "app/HUD/RowLook.h"
#include "app/Model/HUDRowList.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace pelk {

class Strings;

// How the search list cuts its rows: the links pinned below the scrolling
// part, the movable sections built eagerly, the rest lazily when long.
namespace SearchListLogic {

// Rows after the movable sections beyond which the list is built lazily.
inline constexpr std::size_t eagerRowLimit = 40;

struct Range {
    std::size_t lower = 0;
    std::size_t upper = 0;
};

struct Shape {
    std::size_t scrollEnd = 0;  // the rows from here on are pinned links
    std::size_t movableEnd = 0; // the movable sections end here
    bool isLazy = false;
    std::optional<std::size_t> scrollTarget;
    double bodyMaxHeight = 0;
    // Insets of the scrolling content's and the pinned block's bottoms.
    double contentBottomInset = 0;
    double pinnedBottomInset = 0;
};

// One past the last row that is not a link; 0 when every row is one.
std::size_t scrollEnd(const HUDRowList& rows);

// The first of a run of link rows.
bool isFirstLink(const HUDRowList& rows, std::size_t index);

// The bottom insets are 8 points at `look`'s scale.
Shape shape(RowLook look, const HUDRowList& rows, const std::vector<Range>& movableSections, int selectedIndex,
            double maxBodyHeight, double pinnedHeight);

// The key of the text an empty list shows.
const char* emptyTextKey(bool holdsNothing);

// The small line under a field or file naming its card: the scratch card
// is named only while a query is typed; a card that is gone names none.
std::optional<QString> cardLine(const Strings& strings, bool isScratch, const QString& query,
                                const std::optional<QString>& cardTitle);

} // namespace SearchListLogic

} // namespace pelk

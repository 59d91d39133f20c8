/*
 * Cuts the rows of the search list into a scrolling part and the links pinned after it, then
 * derives the limits, insets and scroll target that follow from the cut. The functions keep no
 * state and work from their arguments alone. shape starts from scrollEnd, which counts the links
 * off the end.
 */
#include "app/HUD/SearchListLogic.h"

#include "app/Design/Strings.h"
#include "app/HUD/RowLook.h"

#include <algorithm>

namespace pelk::SearchListLogic {

namespace {

bool isLink(const HUDRowList& rows, std::size_t index)
{
    const std::size_t kind = rows.kindAt(index);
    return kind == HUDRowList::kindOf<HUDRow::TrashLink>() || kind == HUDRowList::kindOf<HUDRow::AllCardsLink>();
}

} // namespace

std::size_t scrollEnd(const HUDRowList& rows)
{
    std::size_t end = rows.size();
    // Stops at the last row that is no link, so a link with another row after it scrolls along.
    while (end > 0 && isLink(rows, end - 1))
        --end;
    return end;
}

bool isFirstLink(const HUDRowList& rows, std::size_t index) { return index == 0 || !isLink(rows, index - 1); }

Shape shape(RowLook look, const HUDRowList& rows, const std::vector<Range>& movableSections, int selectedIndex,
            double maxBodyHeight, double pinnedHeight)
{
    Shape result;
    result.scrollEnd = scrollEnd(rows);
    std::size_t movableUpper = 0;
    for (const Range& range : movableSections)
        movableUpper = std::max(movableUpper, range.upper);
    result.movableEnd = std::min(result.scrollEnd, movableUpper);
    // With 60 rows, the last 2 of them links, and sections ending at 10, 58 - 10 = 48 rows remain;
    // that is over 40, so the list is lazy.
    result.isLazy = result.scrollEnd - result.movableEnd > eagerRowLimit;
    // A selected link gives no target, being outside the scrolling part.
    if (selectedIndex >= 0 && std::size_t(selectedIndex) < result.scrollEnd)
        result.scrollTarget = std::size_t(selectedIndex);
    result.bodyMaxHeight = std::max(0.0, maxBodyHeight - pinnedHeight);
    const bool pinned = result.scrollEnd < rows.size();
    result.contentBottomInset = pinned ? 0 : look.scaled(8);
    result.pinnedBottomInset = pinned ? look.scaled(8) : 0;
    return result;
}

const char* emptyTextKey(bool holdsNothing) { return holdsNothing ? "nothingKeptYet" : "noMatches"; }

std::optional<QString> cardLine(const Strings& strings, bool isScratch, const QString& query,
                                const std::optional<QString>& cardTitle)
{
    if (!isScratch)
        return cardTitle;
    if (RowLook::trimSpaces(query).isEmpty())
        return std::nullopt;
    return strings.say("scratchTitle");
}

} // namespace pelk::SearchListLogic

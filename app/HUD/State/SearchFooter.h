#pragma once

#include "app/Model/HUDRow.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace pelk {

class Strings;

// The keys the search list's footer names for the selected row.
namespace SearchFooter {

// The hint for the selected row (none when no row is selected), whether
// the list has rows, and the clipboard's clearing delay in whole seconds
// (none when clearing is off).
QString rowHints(const Strings& strings, const HUDRow* selected, bool hasRows,
                 std::optional<std::int64_t> clearingAfter);

// The clearing delay as the footer names it: the setting's seconds rounded
// half away from zero; none when clearing is off or the delay is not a
// finite number of seconds a footer can name (below 1 second or past a
// hundred years).
std::optional<std::int64_t> clearingDelay(bool autoClearEnabled, double autoClearSeconds);

struct Inputs {
    const HUDRow* selected = nullptr;
    bool hasRows = false;
    bool autoClearEnabled = false;
    double autoClearSeconds = 0;
    int selectedIndex = -1;
    // The favourites of the default list, from `lower` up to `upper`.
    std::optional<std::pair<std::size_t, std::size_t>> favorites;
};

// `rowHints` with the favourites' move clause when the selection is in them.
QString footerHints(const Strings& strings, const Inputs& inputs);

// What the footer shows: with a typed query the Ctrl+Backspace clauses go.
QString footerLeading(const QString& query, const QString& hints);

} // namespace SearchFooter

} // namespace pelk

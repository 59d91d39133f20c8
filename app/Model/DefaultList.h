#pragma once

#include "app/Model/HUDRow.h"
#include "app/Model/RecentFile.h"

#include "core/Search/CardSearch.h"

#include <vector>

namespace pelk {

class Strings;

// The list the panel shows while the query is empty.
namespace DefaultList {

// Favourites, the scratch card's rows, the recent entries and the files on
// this computer, each under its header when it has a row; then the link to
// all cards when there are any and the link to the trash when it holds any.
// The headers are in the language of `strings`.
HUDRows rows(const Strings& strings, const CardSearch::Listing& listing, const HUDRows& scratch,
             const std::vector<RecentFile>& externalFiles, int cardCount, int trashCount);

// The listing's two lists, already made into rows.
struct Entries {
    HUDRows favorites;
    HUDRows recent;
};
HUDRows rows(const Strings& strings, Entries entries, const HUDRows& scratch,
             const std::vector<RecentFile>& externalFiles, int cardCount, int trashCount);

} // namespace DefaultList

} // namespace pelk

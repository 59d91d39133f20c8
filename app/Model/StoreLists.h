#pragma once

#include "app/Model/CardList.h"

#include "core/Platform/Uuid.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace pelk::StoreLists {

// Edits of the store's shared lists. Each makes a new list of the same
// shared entries with one change, so an edit costs a copy of pointers, never
// of cards, and whoever still holds the old list keeps it unchanged.
//
// The lists are made here as vectors that are not const themselves, only
// shared as const: that lets `replace` change a list no one else holds.

template <class T> using List = std::shared_ptr<const std::vector<std::shared_ptr<const T>>>;

inline const Uuid& idOf(const StashCard& card) { return card.id; }
inline const Uuid& idOf(const TrashedCard& trashed) { return trashed.id(); }

template <class T> List<T> empty() { return std::make_shared<std::vector<std::shared_ptr<const T>>>(); }

// A list of these values, each in a shared entry of its own.
template <class T> List<T> sharing(std::vector<T>&& items)
{
    std::vector<std::shared_ptr<const T>> shared;
    shared.reserve(items.size());
    for (T& item : items)
        shared.push_back(std::make_shared<const T>(std::move(item)));
    return std::make_shared<std::vector<std::shared_ptr<const T>>>(std::move(shared));
}

template <class T> List<T> listOf(std::vector<std::shared_ptr<const T>>&& items)
{
    return std::make_shared<std::vector<std::shared_ptr<const T>>>(std::move(items));
}

// The position of the first entry with this id.
template <class T> std::optional<std::size_t> indexOf(const List<T>& list, const Uuid& id)
{
    for (std::size_t i = 0; i < list->size(); ++i) {
        if (idOf(*(*list)[i]) == id)
            return i;
    }
    return std::nullopt;
}

// One entry replaced in `list` itself. A list held nowhere else is changed
// where it lies: a copy would touch every entry's count, and letting the
// old list go every count again, for one changed entry. Otherwise the
// holders keep theirs and `list` becomes a new one.
template <class T> void replace(List<T>& list, std::size_t index, T item)
{
    auto entry = std::make_shared<const T>(std::move(item));
    if (list.use_count() == 1) {
        // Made by this file, so the vector itself is not const.
        const_cast<std::vector<std::shared_ptr<const T>>&>(*list)[index] = std::move(entry);
        return;
    }
    auto copy = *list;
    copy[index] = std::move(entry);
    list = listOf(std::move(copy));
}

template <class T> List<T> replacing(const List<T>& list, std::size_t index, T item)
{
    List<T> changed = list;
    replace(changed, index, std::move(item));
    return changed;
}

template <class T> List<T> inserting(const List<T>& list, std::size_t index, T item)
{
    std::vector<std::shared_ptr<const T>> copy;
    copy.reserve(list->size() + 1);
    copy.insert(copy.end(), list->begin(), list->begin() + static_cast<std::ptrdiff_t>(index));
    copy.push_back(std::make_shared<const T>(std::move(item)));
    copy.insert(copy.end(), list->begin() + static_cast<std::ptrdiff_t>(index), list->end());
    return listOf(std::move(copy));
}

template <class T> List<T> appending(const List<T>& list, T item)
{
    return inserting(list, list->size(), std::move(item));
}

// Every entry with this id gone.
template <class T> List<T> removing(const List<T>& list, const Uuid& id)
{
    std::vector<std::shared_ptr<const T>> kept;
    kept.reserve(list->size());
    for (const auto& entry : *list) {
        if (idOf(*entry) != id)
            kept.push_back(entry);
    }
    return listOf(std::move(kept));
}

// The total `byteSize` of the attachments of a card, and of every card of a
// list.
std::int64_t attachmentBytes(const StashCard& card);
std::int64_t attachmentBytes(const CardList& cards);
std::int64_t attachmentBytes(const TrashList& trashed);

// The attachments the lists held before and hold no longer, in the order
// they were held (live cards first, then the trash), leaving out any that
// `stillListed` (the attachment rows of the drawer) still names. One pass
// over each list.
std::vector<Uuid> vanishedAttachments(const CardList& liveBefore, const TrashList& trashedBefore,
                                      const CardList& liveAfter, const TrashList& trashedAfter,
                                      const std::unordered_set<Uuid>& stillListed);

} // namespace pelk::StoreLists

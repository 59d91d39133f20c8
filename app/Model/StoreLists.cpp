/*
 * Totals attachment bytes and works out which attachments an edit dropped. The list totals build
 * on the single-card overload, while vanishedAttachments walks the lists before and after through
 * one shared visitor. List arguments are dereferenced unchecked, so an empty list is fine but a
 * null one is not.
 */
#include "app/Model/StoreLists.h"

namespace pelk::StoreLists {

namespace {

template <class F> void eachAttachment(const CardList& live, const TrashList& trashed, F&& body)
{
    for (const auto& card : *live) {
        for (const auto& attachment : card->attachments)
            body(attachment.id);
    }
    for (const auto& entry : *trashed) {
        for (const auto& attachment : entry->card.attachments)
            body(attachment.id);
    }
}

} // namespace

std::int64_t attachmentBytes(const StashCard& card)
{
    std::int64_t total = 0;
    for (const auto& attachment : card.attachments)
        total += attachment.byteSize;
    return total;
}

std::int64_t attachmentBytes(const CardList& cards)
{
    std::int64_t total = 0;
    for (const auto& card : *cards)
        total += attachmentBytes(*card);
    return total;
}

std::int64_t attachmentBytes(const TrashList& trashed)
{
    std::int64_t total = 0;
    for (const auto& entry : *trashed)
        total += attachmentBytes(entry->card);
    return total;
}

std::vector<Uuid> vanishedAttachments(const CardList& liveBefore, const TrashList& trashedBefore,
                                      const CardList& liveAfter, const TrashList& trashedAfter,
                                      const std::unordered_set<Uuid>& stillListed)
{
    // The lists after the edit are gathered first: an attachment whose card moved from live to
    // trash is in `held` and has not vanished.
    std::unordered_set<Uuid> held;
    eachAttachment(liveAfter, trashedAfter, [&](const Uuid& id) { held.insert(id); });
    std::vector<Uuid> vanished;
    // Nothing is deduplicated: an id listed twice before is reported twice.
    eachAttachment(liveBefore, trashedBefore, [&](const Uuid& id) {
        if (!held.contains(id) && !stillListed.contains(id))
            vanished.push_back(id);
    });
    return vanished;
}

} // namespace pelk::StoreLists

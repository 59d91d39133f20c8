#include "app/Model/Store.h"

#include "app/Model/StoreError.h"

#include "core/Repository/CardRepository.h"

namespace pelk {

namespace {

// Replaced texts older than this are kept in the drawer but never shown.
constexpr double shownForSeconds = 30 * 24 * 60 * 60;

} // namespace

void Store::loadOverwritten()
{
    OverwrittenMap map;
    if (m_repository) {
        // A failed read shows no notes rather than failing the caller.
        if (auto records = m_repository->overwrittenFieldValues(now().addingSeconds(-shownForSeconds))) {
            for (auto& record : *records)
                map[record.field].push_back(Overwritten{
                    .field = record.field, .name = std::move(record.name), .value = std::move(record.value)});
        }
    }
    setOverwritten(std::move(map));
}

SharedCard Store::cardWithOverwritten() const
{
    if (m_overwritten.empty())
        return nullptr;
    for (const auto& card : *m_liveCards) {
        for (const auto& field : card->fields) {
            if (m_overwritten.contains(field.id))
                return card;
        }
    }
    return nullptr;
}

bool Store::restoreOverwritten(const Overwritten& record)
{
    const auto found = field(record.field);
    if (!found)
        return false;
    if (found->card->isScratch()) {
        // A scratch text's name is the time it was put in: only its value
        // can be put back.
        if (record.name != "value" || !updateScratchText(record.field, record.value))
            return false;
    } else {
        StashCard copy = *found->card;
        for (auto& field : copy.fields) {
            if (field.id == record.field) {
                (record.name == "name" ? field.name : field.value) = record.value;
                break;
            }
        }
        // Against the card as found, the merge changes that one text of the
        // stored card and nothing else.
        if (!save(copy, std::nullopt, *found->card, true))
            return false;
    }
    if (m_repository)
        (void)storeWrote(m_repository->forgetOverwritten(record.field, record.name), "forget an overwritten value");
    loadOverwritten();
    Q_EMIT reloadedAfterSync();
    return true;
}

void Store::dismissOverwritten(const Overwritten& record)
{
    if (m_repository)
        (void)storeWrote(m_repository->forgetOverwritten(record.field, record.name), "forget an overwritten value");
    loadOverwritten();
}

} // namespace pelk

/*
 * Reads and edits the scratch card, which holds loose texts and files, and the order its items are
 * shown in. An edit of a text finds the card, writes through the repository, and only then changes
 * a copy of the card and publishes it with `replaceLiveCard`, so a failed write leaves the
 * published state as it was. The order lives apart from the card, in `m_scratchOrder`, and may
 * lack an item or name one that is gone. `scratchRows` reconciles the two, and `moveScratchItem`
 * works from its result.
 */
#include "app/Model/Store.h"

#include "app/Design/Strings.h"
#include "app/Model/StoreError.h"
#include "app/Model/StoreLists.h"

#include "core/Repository/CardRepository.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace pelk {

namespace {

// The kind a scratch text takes from its line breaks.
FieldType scratchType(const std::string& text)
{
    return StashField{.value = text}.isMultiline() ? FieldType::multilineText : FieldType::text;
}

} // namespace

std::string Store::scratchTextName(Date at)
{
    // The C locale writes the digits and separators the pattern asks for,
    // whatever the language; the zone is the desktop's.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(at.toMillis()).toLocalTime();
    // Month and day carry no leading zero, hours and minutes do: five past nine on 3 July gives
    // "7/3 09:05".
    return QLocale::c().toString(local, QStringLiteral("M/d HH:mm")).toStdString();
}

SharedCard Store::scratch() const
{
    const auto index = livePlaces().scratch;
    return index ? (*m_liveCards)[*index] : nullptr;
}

SharedCard Store::ensureScratch()
{
    if (SharedCard existing = scratch())
        return existing;
    // The title is stored in the language in force now; it is not
    // translated again later.
    const StashCard card{
        .id = StashCard::scratchID(), .title = m_strings.say("scratchTitle").toStdString(), .createdAt = now()};
    if (!save(card))
        return nullptr;
    return scratch();
}

bool Store::putInScratch(const std::string& text, bool keepingWhitespace)
{
    // A text of whitespace alone is refused here, before a scratch card is created for it.
    const QString trimmed = QString::fromStdString(text).trimmed();
    if (trimmed.isEmpty())
        return false;
    if (!ensureScratch())
        return false;
    StashField field{.id = Uuid::random(),
                     .name = scratchTextName(now()),
                     .value = keepingWhitespace ? text : trimmed.toStdString()};
    field.type = scratchType(field.value);
    return insertScratchText(field);
}

bool Store::insertScratchText(const StashField& field)
{
    const SharedCard scratchCard = scratch();
    if (!scratchCard || !m_repository
        || !storeWrote(m_repository->insertScratchText(field), "add a text to the scratch"))
        return false;
    StashCard updated = *scratchCard;
    updated.fields.push_back(field);
    replaceLiveCard(*liveIndexOf(updated.id), std::move(updated));
    // Direct listeners of `liveCardsChanged` have run by now; they saw the new field on top too,
    // since an item missing from the order stands there.
    m_scratchOrder.insert(m_scratchOrder.begin(), field.id);
    return true;
}

bool Store::updateScratchText(const Uuid& fieldID, const std::string& text)
{
    const SharedCard scratchCard = scratch();
    if (!scratchCard || !scratchCard->field(fieldID))
        return false;
    const FieldType type = scratchType(text);
    if (!m_repository || !storeWrote(m_repository->updateScratchText(fieldID, text, type), "change a scratch text"))
        return false;
    // Published cards are shared and immutable, so the edit goes into a copy. The item keeps its
    // place, as the order holds ids alone.
    StashCard updated = *scratchCard;
    for (auto& field : updated.fields) {
        if (field.id == fieldID) {
            field.value = text;
            field.type = type;
        }
    }
    replaceLiveCard(*liveIndexOf(updated.id), std::move(updated));
    return true;
}

bool Store::removeScratchText(const Uuid& fieldID)
{
    const SharedCard scratchCard = scratch();
    if (!scratchCard || !scratchCard->field(fieldID) || !m_repository)
        return false;
    const auto removed = m_repository->removeScratchText(fieldID);
    // A removal that succeeds but finds no row also answers false and leaves the published card
    // alone.
    if (!storeWrote(removed, "remove a scratch text") || *removed == 0)
        return false;
    StashCard updated = *scratchCard;
    std::erase_if(updated.fields, [&](const StashField& field) { return field.id == fieldID; });
    replaceLiveCard(*liveIndexOf(updated.id), std::move(updated));
    std::erase(m_scratchOrder, fieldID);
    return true;
}

HUDRows Store::scratchRows() const
{
    const SharedCard scratchCard = scratch();
    if (!scratchCard)
        return {};
    const Uuid& cardID = scratchCard->id;
    // Taking rows out by id shows an item once even if the order lists it twice, and skips ids
    // with no item.
    std::unordered_map<Uuid, HUDRow> rows;
    for (const auto& field : scratchCard->fields)
        rows.emplace(field.id, HUDRow{HUDRow::Field{.cardID = cardID, .field = field}});
    for (const auto& attachment : scratchCard->attachments)
        rows.emplace(attachment.id, HUDRow{HUDRow::Attachment{.cardID = cardID, .attachment = attachment}});

    HUDRows ordered;
    for (const Uuid& id : m_scratchOrder) {
        if (auto row = rows.extract(id))
            ordered.push_back(std::move(row.mapped()));
    }
    // Items the order does not list yet stand on top, newest first: the
    // card's last field down to its first, then its last attachment down to
    // its first.
    HUDRows result;
    // With fields f1, f2, f3, an attachment a1 and the order [f1, x], `ordered` took f1 and
    // skipped x; the result is f3, f2, a1, f1.
    result.reserve(ordered.size() + rows.size());
    const auto takeUnordered = [&](const Uuid& id) {
        if (auto row = rows.extract(id))
            result.push_back(std::move(row.mapped()));
    };
    for (auto field = scratchCard->fields.rbegin(); field != scratchCard->fields.rend(); ++field)
        takeUnordered(field->id);
    for (auto attachment = scratchCard->attachments.rbegin(); attachment != scratchCard->attachments.rend();
         ++attachment)
        takeUnordered(attachment->id);
    std::move(ordered.begin(), ordered.end(), std::back_inserter(result));
    return result;
}

std::optional<Uuid> Store::scratchItemID(const HUDRow& row)
{
    // The card id is checked because other cards' fields and attachments come in the same row
    // types.
    if (const auto* field = row.as<HUDRow::Field>(); field && field->cardID == StashCard::scratchID())
        return field->field.id;
    if (const auto* attachment = row.as<HUDRow::Attachment>();
        attachment && attachment->cardID == StashCard::scratchID())
        return attachment->attachment.id;
    return std::nullopt;
}

bool Store::moveScratchItem(const Uuid& itemID, int offset)
{
    // The move is counted in the order shown, so the ids written also include items the order
    // lacked and drop those that are gone.
    std::vector<Uuid> ids;
    for (const auto& row : scratchRows()) {
        if (auto id = scratchItemID(row))
            ids.push_back(*id);
    }
    const auto found = std::find(ids.begin(), ids.end(), itemID);
    if (found == ids.end() || offset == 0)
        return false;
    const std::ptrdiff_t index = found - ids.begin();
    // Counted before the erase, the target is also the final position: in [a, b, c, d], moving b
    // by 2 gives target 3, and inserting at 3 into [a, c, d] gives [a, c, d, b]. A target past
    // either end is refused, not clamped.
    const std::ptrdiff_t target = index + offset;
    if (target < 0 || target >= static_cast<std::ptrdiff_t>(ids.size()))
        return false;
    ids.erase(found);
    ids.insert(ids.begin() + target, itemID);
    if (!m_repository || !storeWrote(m_repository->setScratchOrder(ids), "reorder the scratch"))
        return false;
    // Nothing is published: the caller reads `scratchRows()` again.
    m_scratchOrder = std::move(ids);
    return true;
}

bool Store::moveScratchAttachment(const Uuid& attachmentID, const Uuid& toCardID)
{
    // Source and target would be one card here, and the second replacement below would leave it
    // holding the attachment twice.
    if (toCardID == StashCard::scratchID())
        return false;
    const SharedCard scratchCard = scratch();
    if (!scratchCard)
        return false;
    const auto attachment = std::find_if(scratchCard->attachments.begin(), scratchCard->attachments.end(),
                                         [&](const StashAttachment& a) { return a.id == attachmentID; });
    if (attachment == scratchCard->attachments.end())
        return false;
    const auto target = liveIndexOf(toCardID);
    if (!target || !m_repository
        || !storeWrote(m_repository->move(attachmentID, toCardID), "move a scratch file to a card"))
        return false;
    StashCard moved = *(*m_liveCards)[*target];
    moved.attachments.push_back(*attachment);
    StashCard remaining = *scratchCard;
    std::erase_if(remaining.attachments, [&](const StashAttachment& a) { return a.id == attachmentID; });
    // The order keeps the id: it no longer names a scratch item, so the rows
    // leave it out.
    const auto source = *liveIndexOf(remaining.id);
    // Both cards change in one publication, so no listener sees the file on two cards or on none.
    // Replacing moves no other card, so both positions hold for the second step.
    setLiveCards(StoreLists::replacing(StoreLists::replacing(m_liveCards, source, std::move(remaining)), *target,
                                       std::move(moved)));
    return true;
}

} // namespace pelk

/*
 * Computes the drop screen's texts, counts and sizes from a pending drop, the cards and the string
 * table. The functions keep no state between calls, so the screen can ask for them again after
 * each change. The list functions share one row limit, so the height stops growing at the same
 * chip count after which the header hint appears. The footer depends on the drop, its destination
 * and a title lookup made at call time, while the item lines need the drop alone.
 */
#include "app/HUD/State/DropScreenLogic.h"

#include "app/Design/Strings.h"
#include "app/Model/HUDRows.h"

#include "core/Platform/Unicode.h"

#include <algorithm>

namespace pelk::DropScreenLogic {

bool showsCapacityWarning(std::int64_t storedBytes, std::int64_t totalBytes)
{
    // Multiplies before dividing, which keeps the precision: a total of 15 gives 135 / 10 = 13, so
    // 13 stored bytes already warn. The total must stay below a ninth of the 64-bit range.
    return storedBytes >= totalBytes * 9 / 10;
}

std::size_t visibleCount(std::size_t chipCount) { return std::min(chipCount, visibleRows); }

// Three chips give 102; five or more give 170.
double listHeight(std::size_t chipCount) { return rowHeight * double(visibleCount(chipCount)); }

std::optional<QString> headerTrailing(const Strings& strings, std::size_t chipCount, std::size_t cardCount)
{
    // Exactly five chips still fit, so the hint starts at six. The number it names is cardCount,
    // not the chip count that decides whether it shows.
    if (chipCount <= visibleRows)
        return std::nullopt;
    return strings.say("cards", Strings::Count{std::int64_t(cardCount)}) + QStringLiteral(" · ")
           + strings.say("typeToFilter");
}

double headerTrailingOpacity(const std::optional<PendingDrop>& drop)
{
    return !drop || drop->cardQuery.isEmpty() ? 1 : 0;
}

std::size_t itemCount(const PendingDrop& drop) { return drop.attachments.size() + (drop.text ? 1 : 0); }

Lines lines(const Strings& strings, const PendingDrop& drop)
{
    Lines out;
    if (const StashAttachment* scratch = drop.scratchFile())
        out.scratchFile = *scratch;
    const bool isOnly = drop.isSingle();
    // With five files, three get a line and moreFiles becomes 2. The drop's last file is then not
    // listed.
    const std::size_t shown = std::min<std::size_t>(drop.attachments.size(), 3);
    for (std::size_t i = 0; i < shown; ++i) {
        const PendingAttachment& file = drop.attachments[i];
        const QString meta = strings.fileLabel(QString::fromStdString(file.kindLabel()), file.byteSize);
        out.files.push_back(FileLine{.file = file,
                                     .isOnly = isOnly,
                                     .meta = isOnly ? strings.say("droppedFromFileManager", meta) : meta,
                                     .namesRemoveKey = file == drop.attachments.back()});
    }
    if (drop.attachments.size() > 3)
        out.moreFiles = std::int64_t(drop.attachments.size() - 3);
    // A sole file carries the "dropped" wording in its own meta, so the summary takes it only when
    // there is more than one item.
    if (!drop.attachments.empty() && !isOnly)
        out.summary = strings.say("droppedFromFileManager", drop.summaryLabel(strings));
    if (drop.text)
        out.text = TextLine{.text = QString::fromStdString(*drop.text),
                            .characters = std::int64_t(Unicode::characterCount(*drop.text)),
                            .namesRemoveKey = drop.attachments.empty()};
    return out;
}

ThumbnailSize thumbnailSize(bool large) { return large ? ThumbnailSize{34, 44} : ThumbnailSize{26, 32}; }

RowTexts rowTexts(const Strings& strings, int chip, const std::vector<SharedCard>& cards,
                  std::optional<int> scratchChip, const std::optional<PendingDrop>& drop)
{
    // Tested first, so the scratch row wins even if its index also lies within cards.
    if (scratchChip && *scratchChip == chip)
        return {strings.say("scratchTitle"), {}};
    // An index outside cards, or an entry that is null, falls through to the new card's texts.
    if (chip >= 0 && std::size_t(chip) < cards.size() && cards[std::size_t(chip)]) {
        const StashCard& card = *cards[std::size_t(chip)];
        return {QString::fromStdString(card.title), countsText(strings, card)};
    }
    return {strings.say("newCardChip"), drop ? trimmedQuery(drop->cardQuery) : QString()};
}

Footer footer(const Strings& strings, const std::optional<PendingDrop>& drop,
              const std::function<std::optional<QString>(const Uuid&)>& cardTitle, bool destinationIsGone)
{
    using Kind = PendingDrop::Destination::Kind;
    if (!drop)
        return {strings.say("dropToContinue"), std::nullopt};
    const bool offersAction = !drop->isSaving && !destinationIsGone;
    // Decided before the destination checks below: a text headed for a new card keeps the naming
    // footer even when destinationIsGone is set, and loses just its action.
    const bool naming = drop->isTextOnly() && drop->destination && drop->destination->kind == Kind::newCard;
    if (naming)
        return {strings.say("dropFooterNaming"),
                offersAction ? std::optional(strings.say("nameAction")) : std::nullopt};
    if (!drop->destination)
        return {strings.say("dropDestinationGone"), std::nullopt};
    QString name;
    switch (drop->destination->kind) {
    case Kind::card: {
        // An unset function counts as no title, since calling an empty std::function would throw.
        const std::optional<QString> title = cardTitle ? cardTitle(drop->destination->cardID) : std::nullopt;
        if (!title)
            return {strings.say("dropDestinationGone"), std::nullopt};
        name = *title;
        break;
    }
    case Kind::newCard:
        name = strings.say("aNewCard");
        break;
    case Kind::scratch:
        name = strings.say("scratchTitle");
        break;
    }
    // One file with a text counts as two items, so it asks for the plural form.
    return {strings.dropFooter(name, itemCount(*drop) > 1),
            offersAction ? std::optional(strings.say("saveAction")) : std::nullopt};
}

double revealOffset(double offset, double viewportHeight, double rowTop, double rowSpan)
{
    // The top edge is checked first, so a row above the view is aligned to its top even if it is
    // taller than the viewport. With offset 0 and a viewport of 170, a row at 170 spanning 34
    // gives 204 - 170 = 34.
    if (rowTop < offset)
        return rowTop;
    if (rowTop + rowSpan > offset + viewportHeight)
        return rowTop + rowSpan - viewportHeight;
    return offset;
}

} // namespace pelk::DropScreenLogic

/*
 * Picks the card screen's footer texts, its sole image and its sync notes from the values passed
 * in, and keeps no state. The footer depends on the kind of the selected row, which may be null
 * when nothing is selected.
 */
#include "app/HUD/State/CardScreenLogic.h"

#include "app/Design/FieldTypeTraits.h"
#include "app/Design/Strings.h"

#include <cmath>

namespace pelk::CardScreenLogic {

namespace {

// The result points into the row, so it is valid only as long as the row is.
const StashField* selectedField(const HUDRow* row)
{
    if (!row)
        return nullptr;
    const auto* field = std::get_if<HUDRow::Field>(&row->value);
    return field ? &field->field : nullptr;
}

bool isAttachment(const HUDRow* row) { return row && std::holds_alternative<HUDRow::Attachment>(row->value); }

} // namespace

QString footerLeading(const Strings& strings, const FooterInputs& in)
{
    if (!in.hasOpenCard)
        return QString();
    // Comes before the checks on the row, so the scratch card keeps its own two texts whatever is
    // selected.
    if (in.isScratch)
        return strings.say(isAttachment(in.selected) ? "scratchFooterOnFile" : "scratchFooterOnText");
    if (isAttachment(in.selected))
        return strings.say("cardFooterOnFile");
    if (const StashField* field = selectedField(in.selected)) {
        if (field->isSensitive) {
            std::optional<std::int64_t> seconds;
            // An infinite or NaN delay has no whole number to round to, so it is passed on as no
            // time, like clearing being off; 29.6 becomes 30.
            if (in.clearing.enabled && std::isfinite(in.clearing.seconds))
                seconds = std::llround(in.clearing.seconds);
            return strings.cardFooterOnSensitiveField(seconds);
        }
        if (const char* action = traits(field->type).openActionKey)
            return strings.say("cardFooterOnOpenableField", strings.say(action));
        return strings.say("cardFooterFields");
    }
    if (!in.selected)
        return strings.say("cardFooterEmpty");
    return strings.say("cardFooterFields");
}

QString footerTrailing(const Strings& strings, const HUDRow* selected)
{
    const StashField* field = selectedField(selected);
    if (field && field->isSensitive)
        return strings.say("revealHint", QStringLiteral("10"));
    return QStringLiteral("esc");
}

bool showsSoleImage(const StashCard& card) { return card.id != StashCard::scratchID() && card.soleImage(); }

int soleImageRow(const HUDRowList& rows, const Uuid& imageID)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The kind is checked before the row is fetched, which also keeps std::get from throwing
        // on another kind. The result is -1 when no row holds the image.
        if (rows.kindAt(i) != HUDRowList::kindOf<HUDRow::Attachment>())
            continue;
        const HUDRow row = rows.at(i);
        if (std::get<HUDRow::Attachment>(row.value).attachment.id == imageID)
            return int(i);
    }
    return -1;
}

QString noteText(const Strings& strings, bool fieldIsSensitive, const Store::Overwritten& entry)
{
    // Only the value of a sensitive field is withheld; its other overwritten entries are shown as
    // they are.
    if (fieldIsSensitive && entry.name == "value")
        return strings.say("syncOverwrittenHidden");
    return strings.say("syncOverwritten", QString::fromStdString(entry.value));
}

} // namespace pelk::CardScreenLogic

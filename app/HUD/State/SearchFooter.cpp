/*
 * Picks the hint text under the search list. rowHints() chooses a string by the kind of the
 * selected row; footerHints() feeds it the clearing delay and adds the favourites clause, and
 * footerLeading() trims that result once a query is typed. Trimming works on finished, translated
 * text and knows a clause by the chord it begins with, so a translation that puts the chord
 * elsewhere keeps its clause.
 */
#include "app/HUD/State/SearchFooter.h"

#include "app/Design/FieldTypeTraits.h"
#include "app/Design/Strings.h"
#include "app/Platform/Shortcut.h"

#include "core/Model/StashCard.h"

#include <cmath>

namespace pelk::SearchFooter {

namespace {

const QString separator = QStringLiteral(" · ");

// Drops each clause that begins with `chord`, matching case, and rejoins the rest; the result is
// empty when none is left. A clause that names the chord further in stays.
QString withoutClausesLedBy(const QString& text, const QString& chord)
{
    QStringList kept;
    for (const QString& clause : hintClauses(text))
        if (!clause.startsWith(chord))
            kept.push_back(clause);
    return kept.join(separator);
}

// A sensitive field's hint: no pop-out clause (it cannot pop out), and a
// clause saying when the clipboard clears.
QString sensitive(const Strings& strings, const QString& text, std::optional<std::int64_t> clearingAfter)
{
    QString result = withoutClausesLedBy(text, QStringLiteral("Ctrl+Y"));
    // The separator is added only if a clause survived, so the hint never begins with one.
    if (clearingAfter)
        result += (result.isEmpty() ? QString() : separator) + strings.say("sensitiveCopyHint", *clearingAfter);
    return result;
}

QString fieldHints(const Strings& strings, const HUDRow::Field& row, std::optional<std::int64_t> clearingAfter)
{
    // Tested before sensitivity, so a sensitive field on the scratch card gets the scratch hint,
    // without a clearing clause.
    if (row.cardID == StashCard::scratchID())
        return strings.say("searchFooterOnScratchText");
    const char* action = traits(row.field.type).openActionKey;
    const QString text =
        action ? strings.say("searchFooterOnOpenableField", strings.say(action)) : strings.say("searchFooterOnField");
    return row.field.isSensitive ? sensitive(strings, text, clearingAfter) : text;
}

} // namespace

QString rowHints(const Strings& strings, const HUDRow* selected, bool hasRows,
                 std::optional<std::int64_t> clearingAfter)
{
    // The order matters: an empty list wins over whatever `selected` holds, and the null test must
    // come before the row's kind is asked for. No selection shares its wording with the fallback
    // at the end.
    if (!hasRows)
        return strings.say("searchFooterNoMatches");
    if (selected == nullptr)
        return strings.say("searchFooterOnField");
    if (const auto* field = selected->as<HUDRow::Field>())
        return fieldHints(strings, *field, clearingAfter);
    if (selected->is<HUDRow::Card>())
        return strings.say("searchFooterOnCard");
    if (const auto* attachment = selected->as<HUDRow::Attachment>())
        return strings.say(attachment->cardID == StashCard::scratchID() ? "searchFooterOnScratchFile"
                                                                        : "searchFooterOnFile");
    if (selected->is<HUDRow::ExternalFile>())
        return strings.say("searchFooterOnExternalFile");
    if (selected->is<HUDRow::TrashLink>() || selected->is<HUDRow::AllCardsLink>())
        return strings.say("searchFooterOnLink");
    return strings.say("searchFooterOnField");
}

std::optional<std::int64_t> clearingDelay(bool autoClearEnabled, double autoClearSeconds)
{
    // The settings offer whole seconds; anything else (a damaged setting)
    // names no delay rather than a nonsensical one.
    static constexpr double longest = 100.0 * 366 * 24 * 3600;
    if (!autoClearEnabled || !std::isfinite(autoClearSeconds))
        return std::nullopt;
    // The limits apply to the rounded value: 0.5 becomes 1 and is named, 0.4 becomes 0 and is not.
    // The upper limit also keeps the conversion to an integer in range.
    const double rounded = std::round(autoClearSeconds);
    if (rounded < 1 || rounded > longest)
        return std::nullopt;
    return std::int64_t(rounded);
}

QString footerHints(const Strings& strings, const Inputs& in)
{
    QString text = rowHints(strings, in.selected, in.hasRows, clearingDelay(in.autoClearEnabled, in.autoClearSeconds));
    // The index is tested for being negative before its cast to unsigned, where -1 would turn into
    // a huge number. The upper bound is exclusive: with favourites {0, 3}, rows 0 to 2 get the
    // clause.
    if (in.favorites && in.selectedIndex >= 0 && std::size_t(in.selectedIndex) >= in.favorites->first
        && std::size_t(in.selectedIndex) < in.favorites->second)
        text += separator + strings.say("favoriteMoveHint");
    return text;
}

QString footerLeading(const QString& query, const QString& hints)
{
    if (query.isEmpty())
        return hints;
    return withoutClausesLedBy(hints, QStringLiteral("Ctrl+Backspace"));
}

} // namespace pelk::SearchFooter

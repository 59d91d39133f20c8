/*
 * Builds the whole band from one set of inputs and keeps nothing between calls. bandModel maps
 * idle to search, lets the screen choose the title, back target and buttons, asks trailingMeta for
 * the right part, and last picks the notch gap or the hint. trailingMeta builds the texts of the
 * edit, card and all-cards screens itself and leaves the rest to trailingText. The results compare
 * by value, so equal inputs give equal models.
 */
#include "app/HUD/State/BandModel.h"

#include "app/Design/Strings.h"
#include "app/HUD/State/EditDraft.h"
#include "app/Model/HUDRowList.h"

#include <QTextBoundaryFinder>

namespace pelk {

namespace {

const QString dot = QStringLiteral(" · ");

// Line breaks are not dropped by this one, while isSpaceOrBreak drops them too.
bool isSpaceOrTab(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }
bool isSpaceOrBreak(QChar c) { return c.isSpace(); }

// Both ends close in until each meets a kept character: "  a b " gives from 2 and to 5, so "a b".
// When everything is dropped the two meet and the result is empty.
QString trimmed(const QString& text, bool (*drop)(QChar))
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && drop(text.at(from)))
        ++from;
    while (to > from && drop(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

// A blank query shows the number of cards; otherwise the result rows are counted by kind. Kinds
// with no rows are left out, so 3 fields and 1 card give two parts joined by the dot. No rows, or
// a null list, gives the same text as an empty store.
QString searchCounts(const Strings& strings, const BandInputs& inputs)
{
    if (trimmed(inputs.query, isSpaceOrTab).isEmpty()) {
        const std::size_t total = inputs.cardCount;
        return total == 0 ? strings.say("nothingYet") : strings.say("cards", Strings::Count{std::int64_t(total)});
    }
    std::int64_t fields = 0;
    std::int64_t files = 0;
    std::int64_t cards = 0;
    if (inputs.rows) {
        for (std::size_t i = 0; i < inputs.rows->size(); ++i) {
            const std::size_t kind = inputs.rows->kindAt(i);
            if (kind == HUDRowList::kindOf<HUDRow::Field>())
                ++fields;
            else if (kind == HUDRowList::kindOf<HUDRow::Attachment>())
                ++files;
            else if (kind == HUDRowList::kindOf<HUDRow::Card>())
                ++cards;
        }
    }
    QStringList parts;
    if (fields > 0)
        parts.append(strings.say("fields", Strings::Count{fields}));
    if (files > 0)
        parts.append(strings.say("files", Strings::Count{files}));
    if (cards > 0)
        parts.append(strings.say("cards", Strings::Count{cards}));
    return parts.isEmpty() ? strings.say("nothingYet") : parts.join(dot);
}

// Blank text is tested first, so even a scratch edit shows the default text until something is
// typed. The parser gets the trimmed text and runs on each call.
QString capturePreview(const Strings& strings, const BandInputs& inputs)
{
    const QString text = trimmed(inputs.capture, isSpaceOrBreak);
    if (text.isEmpty())
        return strings.say("staysOnThisComputer");
    if (inputs.scratchEdit)
        return strings.say("scratchTitle");
    StashCard card;
    if (inputs.captureParser) {
        card = inputs.captureParser(text);
    } else {
        // Without a parser the first line is the title and the field count is 0. That line cannot
        // be empty, since the leading breaks are already trimmed.
        card.title = text.section(QLatin1Char('\n'), 0, 0).toStdString();
    }
    const QString title = Band::prefixWithEllipsis(QString::fromStdString(card.title), 18);
    return title + dot + strings.say("fields", Strings::Count{std::int64_t(card.fields.size())});
}

} // namespace

namespace Band {

// Counts graphemes, so an emoji or an accented letter made of several code units is not split. The
// cut is noted at character `count`, but the text is shortened only once a further character is
// found: with a count of 3, "abc" stays whole and "abcd" becomes "abc…". `count` must be at least
// 1, or no cut is noted.
QString prefixWithEllipsis(const QString& text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int characters = 0;
    qsizetype cut = -1;
    for (qsizetype end = finder.toNextBoundary(); end != -1 && end > 0; end = finder.toNextBoundary()) {
        ++characters;
        if (characters == count)
            cut = end;
        if (characters > count)
            return text.left(cut) + QStringLiteral("…");
    }
    return text;
}

QString editTitle(const Strings& strings, const EditDraft* draft)
{
    if (!draft)
        return {};
    // A new draft keeps this title even after the user has typed a name for the card.
    if (draft->isNew())
        return strings.say("newCard");
    if (!draft->title.empty())
        return strings.say("editingCard", QString::fromStdString(draft->title));
    return strings.say("editCard");
}

QString trailingText(const Strings& strings, const BandInputs& inputs, HUDScreen rendered)
{
    switch (rendered) {
    case HUDScreen::idle:
    case HUDScreen::search:
        return searchCounts(strings, inputs);
    case HUDScreen::capture:
        return capturePreview(strings, inputs);
    case HUDScreen::trash:
        return strings.say("cards", Strings::Count{std::int64_t(inputs.trashedCount)});
    default:
        return strings.say("staysOnThisComputer");
    }
}

// Fills the text before the star, the star, and the text after it. A favourite has no text before
// the star, so its counts move behind it with the dot in front; otherwise they stand alone in
// `before`.
BandModel::Meta trailingMeta(const Strings& strings, const BandInputs& inputs, HUDScreen rendered)
{
    switch (rendered) {
    case HUDScreen::edit: {
        if (!inputs.draft)
            return {};
        std::int64_t filled = 0;
        // Only fields with something in them count: a value of spaces or line breaks is skipped.
        for (const auto& field : inputs.draft->fields)
            if (!trimmed(QString::fromStdString(field.value), isSpaceOrBreak).isEmpty())
                ++filled;
        const QString counts = strings.say("fields", Strings::Count{filled});
        if (inputs.draft->isFavorite)
            return {QString(), true, dot + counts};
        return {counts, false, QString()};
    }
    case HUDScreen::card: {
        if (!inputs.openCard)
            return {};
        // The scratch card is counted from inputs.scratch and not from openCard: 2 fields and 1
        // attachment make 3 items, and a null scratch makes 0.
        if (inputs.openCard->isScratch()) {
            const std::int64_t items =
                inputs.scratch ? std::int64_t(inputs.scratch->fields.size() + inputs.scratch->attachments.size()) : 0;
            return {strings.say("scratchItems", Strings::Count{items}), false, QString()};
        }
        if (inputs.openCard->isFavorite)
            return {QString(), true, dot + countsText(strings, *inputs.openCard)};
        return {countsText(strings, *inputs.openCard), false, QString()};
    }
    case HUDScreen::allCards: {
        const auto total = std::int64_t(inputs.cardCount);
        const auto favourites = std::int64_t(inputs.favoriteCardCount);
        BandModel::Meta meta{strings.say("cards", Strings::Count{total}), false, QString()};
        // With 12 cards and 3 favourites the parts are the count of 12 with a dot, the star, then
        // " 3". Without favourites only the count is left.
        if (favourites > 0) {
            meta.before += dot;
            meta.pinned = true;
            meta.after = QLatin1Char(' ') + strings.number(favourites);
        }
        return meta;
    }
    default:
        return {trailingText(strings, inputs, rendered), false, QString()};
    }
}

} // namespace Band

BandModel bandModel(const Strings& strings, const BandInputs& inputs)
{
    BandModel model;
    // Done before anything reads the screen, so idle and search give the same model; everything
    // below must use `rendered`.
    const HUDScreen rendered = inputs.screen == HUDScreen::idle ? HUDScreen::search : inputs.screen;
    model.screen = rendered;
    // Cases that do not set `leading` or `back` keep the defaults, a plain title and no way back.
    switch (rendered) {
    case HUDScreen::idle:
    case HUDScreen::search:
        model.leading = BandModel::Leading::searchField;
        model.buttons = {{QStringLiteral("plus"), BandModel::Action::newCard},
                         {QStringLiteral("note.text"), BandModel::Action::scratchpad},
                         {QStringLiteral("gearshape"), BandModel::Action::settings}};
        break;
    case HUDScreen::locked:
        // Before the launch's opening lands there is nothing to unlock.
        switch (inputs.drawerWait) {
        case DrawerWait::none:
            model.title = strings.say("lockedTitle");
            break;
        case DrawerWait::opening:
            model.title = strings.say("drawerOpeningTitle");
            break;
        case DrawerWait::keyring:
            model.title = strings.say("keyringWaitTitle");
            break;
        }
        break;
    case HUDScreen::allCards:
        model.leading = BandModel::Leading::backAndTitle;
        model.back = BandModel::Back::toSearch;
        model.title = strings.say("allCards");
        break;
    case HUDScreen::card:
        model.leading = BandModel::Leading::backAndTitle;
        model.back = BandModel::Back::leaveCard;
        // With no open card the title stays empty, but the back target and the pencil are still
        // set.
        if (inputs.openCard) {
            model.title = inputs.openCard->isScratch() ? strings.say("scratchTitle")
                                                       : QString::fromStdString(inputs.openCard->title);
            if (inputs.openCard->subtitle)
                model.subtitle = QString::fromStdString(*inputs.openCard->subtitle);
        }
        model.buttons = {{QStringLiteral("pencil"), BandModel::Action::editCard}};
        break;
    case HUDScreen::drop:
        // Tests whether there is a query, not whether it has text: an empty one still shows the
        // field.
        if (inputs.dropCardQuery)
            model.leading = BandModel::Leading::dropField;
        else
            model.title = strings.say("keepThisInPelk");
        break;
    case HUDScreen::edit:
        model.title = Band::editTitle(strings, inputs.draft);
        break;
    case HUDScreen::capture:
        model.title = inputs.scratchEdit ? strings.say("scratchEditTitle") : strings.say("keepThisInPelk");
        break;
    case HUDScreen::trash:
        model.leading = BandModel::Leading::backAndTitle;
        model.back = BandModel::Back::toSearch;
        model.title = strings.say("trash");
        break;
    case HUDScreen::templates:
        model.leading = BandModel::Leading::backAndTitle;
        model.back = BandModel::Back::leaveTemplates;
        model.title = strings.say("templatesTitle");
        break;
    }
    model.meta = Band::trailingMeta(strings, inputs, rendered);
    // The gap takes the place of the hint, so a notch 180 wide gives a gap of 200 and showsHint
    // stays false. A width of 0 means no notch.
    if (inputs.notchWidth > 0)
        model.notchGap = inputs.notchWidth + 20;
    else
        model.showsHint = !inputs.shortcutHint.isEmpty();
    return model;
}

} // namespace pelk

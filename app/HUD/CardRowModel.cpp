/*
 * Turns one card and the state of its row into plain data, then works out the row's height and the
 * place of each part. make() settles the texts, colours and optional parts; height() and layout()
 * read those choices back, so they belong on a model that make() has filled. Neither measures
 * text: the caller passes in the title and detail heights. Lengths here are multiplied by the
 * look's scale, except labelWidth, which arrives scaled.
 */
#include "app/HUD/CardRowModel.h"

#include "app/Design/Strings.h"

#include "core/Model/StashCard.h"

#include <algorithm>

namespace pelk {

CardRowModel CardRowModel::make(const Strings& strings, RowLook look, const StashCard& card, const CardRowInputs& in)
{
    CardRowModel m;
    m.look = look;
    const bool selected = in.isSelected;
    m.labelWidth = in.labelWidth;
    m.plate = RowLook::plate(selected, in.isHovering);
    m.isLifted = in.isLifted;
    m.title = RowLook::text(QString::fromStdString(card.title), look.style(11.5), RowLook::muted(selected), 2);
    m.title.selectable = in.hasCopySelection;
    // The second press's words follow how the first came: a click, or the
    // keys. The line wraps rather than lose the end of what it asks.
    if (in.isArmed)
        m.detail = RowLook::text(strings.say(in.armedByClick ? "armedToTrashByClick" : "armedToTrash"),
                                 look.style(10, TextWeight::regular, true), &Palette::accent, 2);
    else
        m.detail = RowLook::text(countsText(strings, card), look.style(12), RowLook::muted(selected));

    // Without a shortcut callback the actions stay away even under the pointer, because a press on
    // one is carried out through that callback. While they show, star stays empty even for a
    // favorite card.
    m.actionsShowing = (in.isHovering || in.isArmed || in.voiceOver) && in.canPerformShortcut;
    if (m.actionsShowing) {
        RowLook::appendAction(m.actions, Action::edit, RowLook::editAction(strings));
        RowLook::appendAction(m.actions, Action::trash, RowLook::trashAction(strings, in.isArmed));
        RowLook::appendAction(m.actions, Action::favorite, RowLook::favoriteAction(strings, card.isFavorite, selected));
    } else if (card.isFavorite) {
        m.star = RowLook::text(QStringLiteral("★"), look.style(11),
                               selected ? &Palette::accentOnSelection : &Palette::accent, 1, TextElide::none);
    }
    const RowText handle =
        RowLook::text(QStringLiteral("⠿"), look.style(15), RowLook::muted(selected), 1, TextElide::none);
    // A handle out of hover is still set, with opacity 0, so layout() takes off the same width for
    // it whether the pointer is there or not.
    if (in.isDraggable) {
        m.dragHandle = handle;
        m.dragHandle->opacity = (in.isHovering || in.isLifted) ? 1 : 0;
    }
    if (in.hasReorder) {
        m.reorderHandle = handle;
        m.reorderHandle->opacity = in.isHovering ? 1 : 0;
    }
    m.chevron = RowLook::text(QStringLiteral("›"), look.style(16, TextWeight::regular, true),
                              selected ? &Palette::hintOnSelection : &Palette::copyGlyph, 1, TextElide::none);
    return m;
}

double CardRowModel::height(double titleHeight, double detailHeight) const
{
    // At scale 1, a title 28 high beside a detail 14 high gives 28 + 16 = 44; with shorter texts
    // the 16-unit floor gives 32.
    return std::max({titleHeight, detailHeight, look.scaled(16)}) + look.scaled(16);
}

CardRowModel::Geometry CardRowModel::layout(QSizeF size, double titleHeight, double detailHeight) const
{
    const double s = look.scaled(1);
    const double slot = RowLook::trailingSlotWidth * s;
    const double spacing = 12 * s;
    const double middle = size.height() / 2;
    // The width is held at zero or more, so a row too narrow for its parts gets an empty detail
    // rect and not an inverted one.
    const auto centred = [middle](double left, double width, double h) {
        return QRectF(left, middle - h / 2, std::max(0.0, width), h);
    };
    Geometry g;
    double left = 12 * s;
    double right = size.width() - 12 * s;
    g.title = centred(left, labelWidth, titleHeight);
    left += labelWidth + spacing;
    // From the trailing end: chevron, the handles, then the actions or star;
    // an invisible handle keeps its slot.
    g.chevron = centred(right - slot, slot, 16 * s);
    right -= slot + spacing;
    if (reorderHandle) {
        g.reorderHandle = QRectF(right - slot, 0, slot, size.height());
        right -= slot + spacing;
    }
    if (dragHandle) {
        g.dragHandle = centred(right - slot, slot, 16 * s);
        right -= slot + spacing;
    }
    if (actionsShowing) {
        double x = right;
        // Rects are placed from right to left but each goes in at the front, so index i in
        // g.actions is the i-th from the left and pairs with m.actions[i] when the view paints and
        // tests hits.
        for (std::size_t i = 0; i < actions.size(); ++i) {
            g.actions.insert(g.actions.begin(), centred(x - slot, slot, 16 * s));
            x -= slot + RowLook::actionSpacing * s;
        }
        // The loop leaves x one action gap too far left. Three actions thus take three slots and
        // two gaps, followed by the ordinary spacing.
        right = x + RowLook::actionSpacing * s - spacing;
    } else if (star) {
        g.star = centred(right - slot, slot, 16 * s);
        right -= slot + spacing;
    }
    g.detail = centred(left, right - left, detailHeight);
    return g;
}

} // namespace pelk

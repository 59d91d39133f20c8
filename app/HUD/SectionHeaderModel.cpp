/*
 * Turns a section title and an optional trailing text into styled texts and scaled spacings, ready
 * for a view to measure and paint.
 */
#include "app/HUD/SectionHeaderModel.h"

namespace pelk {

SectionHeaderModel SectionHeaderModel::make(RowLook look, const QString& title, bool isFirst,
                                            const std::optional<QString>& trailing, double trailingOpacity)
{
    SectionHeaderModel m;
    TextStyle caption = look.style(10, TextWeight::semibold, true);
    // Tracking follows the scaled size: where scaled(10) is 10, it is 1.6.
    caption.tracking = look.scaled(10) * 0.16;
    // The caption is never cut: the rule gives way instead.
    m.title = RowLook::text(title, caption, &Palette::sectionTitle, 1, TextElide::none);
    if (trailing) {
        m.trailing =
            RowLook::text(*trailing, look.style(10, TextWeight::regular, true), &Palette::muted, 1, TextElide::none);
        m.trailing->opacity = trailingOpacity;
        m.trailingAccessible = trailingOpacity > 0;
    }
    // The first caption has less space above it, 7 instead of 11 before scaling.
    m.paddingTop = look.scaled(isFirst ? 7 : 11);
    m.paddingBottom = look.scaled(3);
    m.paddingSide = look.scaled(12);
    m.spacing = look.scaled(8);
    return m;
}

} // namespace pelk

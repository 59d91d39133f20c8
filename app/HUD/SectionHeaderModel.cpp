#include "app/HUD/SectionHeaderModel.h"

namespace pelk {

SectionHeaderModel SectionHeaderModel::make(const QString& title, bool isFirst,
                                            const std::optional<QString>& trailing, double trailingOpacity)
{
    using RowLook::scaled;
    SectionHeaderModel m;
    TextStyle caption = RowLook::style(10, TextWeight::semibold, true);
    caption.tracking = scaled(10) * 0.16;
    // The caption is never cut: the rule gives way instead.
    m.title = RowLook::text(title, caption, &Palette::sectionTitle, 1, TextElide::none);
    if (trailing) {
        m.trailing = RowLook::text(*trailing, RowLook::style(10, TextWeight::regular, true), &Palette::muted, 1,
                                   TextElide::none);
        m.trailing->opacity = trailingOpacity;
        m.trailingAccessible = trailingOpacity > 0;
    }
    m.paddingTop = scaled(isFirst ? 7 : 11);
    m.paddingBottom = scaled(3);
    m.paddingSide = scaled(12);
    m.spacing = scaled(8);
    return m;
}

} // namespace pelk

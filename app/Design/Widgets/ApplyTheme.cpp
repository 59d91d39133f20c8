/*
 * Fetches or makes the window's DesignContext and passes it the theme to follow.
 */
#include "app/Design/Widgets/ApplyTheme.h"

#include "app/Design/Widgets/DesignContext.h"

namespace pelk {

void applyTheme(QWidget* window, AppTheme theme, const DesktopAppearance& appearance)
{
    DesignContext::attach(window)->follow(theme, appearance);
}

} // namespace pelk

/*
 * Turns a theme into its stored text and back; reading searches through the writer's own output,
 * so both directions share one spelling.
 */
#include "app/Design/AppTheme.h"

namespace pelk {

QString rawValue(AppTheme theme)
{
    switch (theme) {
    case AppTheme::system:
        return QStringLiteral("system");
    case AppTheme::light:
        return QStringLiteral("light");
    case AppTheme::dark:
        return QStringLiteral("dark");
    }
    // Reached only by a value outside the enumeration, which yields a null string.
    return {};
}

std::optional<AppTheme> appThemeFromRaw(const QString& text)
{
    for (AppTheme theme : allAppThemes) {
        if (rawValue(theme) == text)
            return theme;
    }
    return std::nullopt;
}

} // namespace pelk

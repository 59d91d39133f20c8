#pragma once

#include <QString>

#include <array>
#include <optional>

namespace pelk {

// The appearance the user picks for pelk's windows: follow the desktop,
// always light or always dark.
enum class AppTheme { system, light, dark };

inline constexpr std::array<AppTheme, 3> allAppThemes{AppTheme::system, AppTheme::light, AppTheme::dark};

// The stored text of a theme: "system", "light", "dark".
QString rawValue(AppTheme theme);
// Exactly those three texts (case-sensitive); anything else is no theme.
std::optional<AppTheme> appThemeFromRaw(const QString& text);

// Whether a window under `theme` is dark, the desktop preferring dark or not.
constexpr bool isDark(AppTheme theme, bool desktopPrefersDark)
{
    return theme == AppTheme::dark || (theme == AppTheme::system && desktopPrefersDark);
}

} // namespace pelk

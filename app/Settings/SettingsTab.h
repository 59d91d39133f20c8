#pragma once

#include <QString>

#include <array>
#include <optional>

namespace pelk {

class Strings;

// The four tabs of the settings window, in the sidebar's order.
enum class SettingsTab { general, appearance, files, security };

namespace SettingsTabs {

inline constexpr std::array<SettingsTab, 4> all{SettingsTab::general, SettingsTab::appearance, SettingsTab::files,
                                                SettingsTab::security};

QString label(const Strings& strings, SettingsTab tab);
// "general", "appearance", "files", "security".
QString rawValue(SettingsTab tab);
// The tab of a raw value; none for any other text.
std::optional<SettingsTab> fromRaw(const QString& raw);
// The name of the sidebar symbol (SettingsIcons).
QString symbol(SettingsTab tab);

} // namespace SettingsTabs

} // namespace pelk

/*
 * Maps each settings tab to its label, its raw text and its symbol name, and finds a tab from its
 * raw text. The switches have no default, so a compiler can warn when a new tab lacks a case.
 */
#include "app/Settings/SettingsTab.h"

#include "app/Design/Strings.h"

namespace pelk::SettingsTabs {

QString label(const Strings& strings, SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return strings.say("settingsTabGeneral");
    case SettingsTab::appearance:
        return strings.say("settingsTabAppearance");
    case SettingsTab::files:
        return strings.say("settingsTabFiles");
    case SettingsTab::security:
        return strings.say("settingsTabSecurity");
    }
    // Reached only by a value outside the enumerators; it gives an empty string.
    return {};
}

QString rawValue(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return QStringLiteral("general");
    case SettingsTab::appearance:
        return QStringLiteral("appearance");
    case SettingsTab::files:
        return QStringLiteral("files");
    case SettingsTab::security:
        return QStringLiteral("security");
    }
    return {};
}

// Searches with rawValue(), so both directions share one spelling. The match is exact and
// case-sensitive: "files" gives the files tab, "Files" gives none.
std::optional<SettingsTab> fromRaw(const QString& raw)
{
    for (SettingsTab tab : all) {
        if (rawValue(tab) == raw)
            return tab;
    }
    return std::nullopt;
}

QString symbol(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return QStringLiteral("gearshape");
    case SettingsTab::appearance:
        return QStringLiteral("paintbrush");
    case SettingsTab::files:
        return QStringLiteral("folder");
    case SettingsTab::security:
        return QStringLiteral("lock");
    }
    return {};
}

} // namespace pelk::SettingsTabs

#pragma once

#include "app/Platform/LoginItemService.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <vector>

namespace pelk {

// The folders XDG autostart reads entries from.
struct AutostartPlaces {
    // $XDG_CONFIG_HOME/autostart: the user's own entries, which win.
    std::filesystem::path userFolder;
    // <each of $XDG_CONFIG_DIRS>/autostart, most important first.
    std::vector<std::filesystem::path> systemFolders;

    // The folders of this user's environment, with the XDG base directory
    // format's defaults (~/.config, /etc/xdg) for what is unset.
    static AutostartPlaces standard();
};

// pelk's login item as an XDG autostart entry, "co.brenvale.pelk.desktop".
// On means an entry that starts: the user's own, or, without one, the first
// system-wide one. Registering writes the user's entry (running this
// executable with the autostart argument), or, where a system-wide entry
// would start pelk, only takes away the user's copy that hid it;
// unregistering removes the user's entry, or hides a system-wide one behind
// a user copy with Hidden=true. Autostart has no approval step, so the
// status is never requiresApproval; an entry that cannot be read is
// notFound.
class AutostartLoginItemService final : public LoginItemService {
public:
    // Opens a folder for the user (the desktop's file manager).
    using OpenFolder = std::function<void(const std::filesystem::path& folder)>;

    AutostartLoginItemService(AutostartPlaces places, QString executable, OpenFolder openFolder);

    // The program the entry starts when `running` is the one running now:
    // that program, unless it lies in the build folder `buildFolder`, which
    // the next build replaces and a clean removes; then `installed`, where
    // installing puts pelk. The one-argument form takes the build folder
    // `running` lies in (buildFolderOf) and this build's installed path.
    static QString entryProgram(const QString& running, const QString& buildFolder, const QString& installed);
    static QString entryProgram(const QString& running);
    // The build folder `program` lies in: the nearest folder above it that
    // holds a CMakeCache.txt; empty for a program outside any. Found from
    // the program's place, so that pelk carries no path of the machine it
    // was built on.
    static QString buildFolderOf(const QString& program);

    LoginItemStatus readStatus() override;
    [[nodiscard]] Status registerItem() override;
    [[nodiscard]] Status unregisterItem() override;
    // Opens the user's autostart folder, made first if need be.
    void openSettings() override;

private:
    [[nodiscard]] Status writeUserEntry(bool hidden) const;
    [[nodiscard]] Status removeUserEntry() const;
    // Whether a system-wide entry would start pelk were the user's copy gone.
    bool systemEntryStarts() const;

    AutostartPlaces m_places;
    QString m_executable;
    OpenFolder m_openFolder;
};

} // namespace pelk

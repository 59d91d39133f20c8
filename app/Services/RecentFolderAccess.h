#pragma once

#include "app/Model/RecentFileSource.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>

namespace pelk {

class SecurityScopeRegistry;
class Strings;

class DefaultsStore;

// The user's permission to list recent files of the Desktop and Documents
// folders: a folder bookmark per source, kept in the settings under
// "recentFolderBookmark.<source>", checked against the real folder whenever
// it is read, and the dialogue that asks for it. Downloads needs none.
// Main thread only.
class RecentFolderAccess {
public:
    enum class State {
        missing, // nothing stored
        valid,   // leads to the source's folder
        stale,   // leads to the source's folder, which was replaced since
        invalid, // unreadable, gone, or leads somewhere else
    };
    struct Resolution {
        std::optional<std::filesystem::path> url; // with links resolved
        State state = State::missing;
        friend bool operator==(const Resolution&, const Resolution&) = default;
    };

    // How the dialogue reaches the user.
    struct Dialogs {
        // The folder the user chose, starting at `start`; none when cancelled.
        std::function<std::optional<std::filesystem::path>(const std::filesystem::path& start, const QString& message)>
            chooseFolder;
        std::function<void(const QString& message)> alert;
    };
    // A folder-only file dialog and a message box, both modal.
    static Dialogs standardDialogs();

    // `defaults`, `scopes` and `strings` must outlive the object.
    RecentFolderAccess(DefaultsStore& defaults, SecurityScopeRegistry& scopes, const Strings& strings,
                       Dialogs dialogs = standardDialogs());

    // Where accesses to the chosen folders are held.
    SecurityScopeRegistry& scopes() const { return m_scopes; }

    static QString key(RecentFileSource source);
    // The source's folder (the desktop's user folder); none without a home.
    static std::optional<std::filesystem::path> directory(RecentFileSource source);
    // `path` with every link resolved, as far as it exists, standardised.
    static std::filesystem::path resolved(const std::filesystem::path& path);
    // Both lead to the same place.
    static bool matches(const std::filesystem::path& url, const std::filesystem::path& expected);

    // What the stored bookmark of `source` leads to. Neither starts access
    // nor rewrites what is stored.
    Resolution resolve(RecentFileSource source) const;
    // Stores a new bookmark of `url` for `source`; false when none could be
    // made.
    bool remember(RecentFileSource source, const std::filesystem::path& url);
    // Asks the user to choose the source's folder and stores the bookmark.
    // False when cancelled, when another folder was chosen (with an alert)
    // or when no bookmark could be made (with an alert). Downloads is
    // granted at once.
    bool authorize(RecentFileSource source);

private:
    DefaultsStore& m_defaults;
    SecurityScopeRegistry& m_scopes;
    const Strings& m_strings;
    Dialogs m_dialogs;
};

} // namespace pelk

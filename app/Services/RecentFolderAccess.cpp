/*
 * Keeps the user's grant for a folder as a stored bookmark and checks whether it still leads to
 * the standard folder of its source. `authorize` asks through the injected dialogs, checks the
 * choice and has `remember` write the bookmark; `resolve` reads it back under the same key and
 * reports the outcome as a state. Both compare folders in resolved form, so a path spelled
 * differently but leading to the same place is accepted.
 */
#include "app/Services/RecentFolderAccess.h"

#include "app/Design/Strings.h"
#include "app/Model/DefaultsStore.h"
#include "app/Model/Preferences.h"

#include "core/Model/SecurityScopedAccess.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/FolderBookmark.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>

#include <cstdlib>
#include <memory>

namespace fs = std::filesystem;

namespace pelk {

RecentFolderAccess::Dialogs RecentFolderAccess::standardDialogs()
{
    Dialogs dialogs;
    dialogs.chooseFolder = [](const fs::path& start, const QString& message) -> std::optional<fs::path> {
        QFileDialog dialog(nullptr, message, QString::fromStdString(start.string()));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return fs::path(dialog.selectedFiles().first().toStdString());
    };
    dialogs.alert = [](const QString& message) {
        QMessageBox box;
        box.setIcon(QMessageBox::Warning);
        box.setText(message);
        box.exec();
    };
    return dialogs;
}

RecentFolderAccess::RecentFolderAccess(DefaultsStore& defaults, SecurityScopeRegistry& scopes, const Strings& strings,
                                       Dialogs dialogs)
    : m_defaults(defaults), m_scopes(scopes), m_strings(strings), m_dialogs(std::move(dialogs))
{
}

QString RecentFolderAccess::key(RecentFileSource source) { return Preferences::bookmarkKey(source); }

std::optional<fs::path> RecentFolderAccess::directory(RecentFileSource source)
{
    QStandardPaths::StandardLocation location = QStandardPaths::DownloadLocation;
    switch (source) {
    case RecentFileSource::downloads:
        location = QStandardPaths::DownloadLocation;
        break;
    case RecentFileSource::desktop:
        location = QStandardPaths::DesktopLocation;
        break;
    case RecentFileSource::documents:
        location = QStandardPaths::DocumentsLocation;
        break;
    }
    const QString folder = QStandardPaths::writableLocation(location);
    if (folder.isEmpty())
        return std::nullopt;
    return fs::path(folder.toStdString());
}

fs::path RecentFolderAccess::resolved(const fs::path& path)
{
    // Given a null buffer, realpath allocates the result itself, and it must be given back with
    // free.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (real)
        return fs::path(real.get());
    // realpath fails for a path that does not exist. The part that does exist is still resolved:
    // with /link leading to /data, /link/new becomes /data/new.
    std::error_code error;
    fs::path partly = fs::weakly_canonical(path, error);
    return FileTree::standardized(error ? path : partly);
}

bool RecentFolderAccess::matches(const fs::path& url, const fs::path& expected)
{
    return resolved(url).native() == resolved(expected).native();
}

// `missing` means nothing is stored; `invalid` means something is, but it cannot be decoded or
// found, or leads elsewhere. A path comes back only with `valid` or `stale`.
RecentFolderAccess::Resolution RecentFolderAccess::resolve(RecentFileSource source) const
{
    const auto data = m_defaults.bytes(key(source));
    if (!data)
        return {std::nullopt, State::missing};
    const auto bookmark =
        FolderBookmark::decode(std::string_view(data->constData(), static_cast<std::size_t>(data->size())));
    if (!bookmark)
        return {std::nullopt, State::invalid};
    const auto found = bookmark->resolve();
    if (!found)
        return {std::nullopt, State::invalid};
    // The standard folder is looked up anew each time, so a bookmark for /home/a/Desktop turns
    // invalid once the desktop location is set to /home/a/Desk.
    const auto expected = directory(source);
    if (!expected || !matches(found->path, *expected))
        return {std::nullopt, State::invalid};
    return {found->path, found->standing == FolderBookmark::Standing::stale ? State::stale : State::valid};
}

bool RecentFolderAccess::remember(RecentFileSource source, const fs::path& url)
{
    auto bookmark = FolderBookmark::make(url);
    // On failure the record stored earlier stays as it was.
    if (!bookmark.ok())
        return false;
    const std::string record = bookmark->encoded();
    m_defaults.setBytes(key(source), QByteArray(record.data(), static_cast<qsizetype>(record.size())));
    return true;
}

// A cancelled dialog returns false without a message, while a wrong folder or a failed save also
// raises an alert. Nothing is stored until the choice has matched.
bool RecentFolderAccess::authorize(RecentFileSource source)
{
    if (source == RecentFileSource::downloads)
        return true;
    const auto expected = directory(source);
    if (!expected)
        return false;
    const auto chosen = m_dialogs.chooseFolder(*expected, m_strings.say("recentFolderAuthorization"));
    if (!chosen)
        return false;
    // Downloads returned at the top, so the message has just two folder names to choose from.
    if (!matches(*chosen, *expected)) {
        const QString folder =
            source == RecentFileSource::desktop ? m_strings.say("sourceDesktop") : m_strings.say("sourceDocuments");
        m_dialogs.alert(m_strings.say("recentFolderWrong", folder));
        return false;
    }
    // Held while the bookmark is made, as a sandbox would require.
    const auto access = m_scopes.start(*chosen);
    if (!access || !remember(source, *chosen)) {
        m_dialogs.alert(m_strings.say("recentFolderFailed"));
        return false;
    }
    return true;
}

} // namespace pelk

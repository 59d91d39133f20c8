/*
 * Switches pelk's start at log-in on and off by way of autostart files, and reads the state back
 * from them. Nothing is cached: each status, registration or removal looks at the folders again,
 * so changes made by other programs count. The user's file is consulted before the system-wide
 * ones, and it is the only one written or removed. Both switching on and switching off first ask
 * whether a system-wide entry would start pelk, since that decides between writing the user's file
 * and deleting it.
 */
#include "app/Platform/Linux/AutostartLoginItemService.h"

#include "app/Platform/Linux/AutostartBuild.h"
#include "app/Platform/Linux/AutostartEntry.h"

#include "core/Platform/DurableFile.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/SystemError.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace pelk {

namespace {

// Far more than any desktop entry; a bigger file is not ours to read.
constexpr std::size_t entryLimit = 64 * 1024;

// What stands at `path`: nothing, an entry, or something unreadable.
enum class Found { nothing, starts, doesNotStart, unreadable };

// Keeps a missing file apart from one that fails to read or has no entry group: callers go on to
// the next folder only when there is nothing here.
Found entryAt(const std::filesystem::path& path)
{
    // A link is followed: some tools install autostart entries as links.
    auto bytes = FileIO::readRegularFile(path, entryLimit, FileIO::Links::follow);
    if (!bytes)
        return isNoSuchFile(bytes.error()) ? Found::nothing : Found::unreadable;
    const std::string_view text = asText(*bytes);
    const auto reading = AutostartEntry::read(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    if (!reading)
        return Found::unreadable;
    return reading->starts() ? Found::starts : Found::doesNotStart;
}

// An unset variable gives an empty path, which is not absolute, so the caller's one check covers
// unset, empty and relative values.
std::filesystem::path pathFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::filesystem::path(value) : std::filesystem::path();
}

} // namespace

AutostartPlaces AutostartPlaces::standard()
{
    AutostartPlaces places;
    std::filesystem::path configHome = pathFromEnvironment("XDG_CONFIG_HOME");
    // The XDG base directory format ignores a relative path in these variables.
    if (!configHome.is_absolute())
        configHome = std::filesystem::path(QDir::homePath().toStdString()) / ".config";
    places.userFolder = configHome / "autostart";
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    const QString list = dirs && *dirs ? QString::fromLocal8Bit(dirs) : QStringLiteral("/etc/xdg");
    // The order is kept, because the first folder with an entry wins. "/etc/xdg:conf:/opt/xdg"
    // gives /etc/xdg/autostart and then /opt/xdg/autostart; the relative "conf" is dropped.
    for (const QString& dir : list.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const std::filesystem::path folder(dir.toStdString());
        if (folder.is_absolute())
            places.systemFolders.push_back(folder / "autostart");
    }
    return places;
}

AutostartLoginItemService::AutostartLoginItemService(AutostartPlaces places, QString executable, OpenFolder openFolder)
    : m_places(std::move(places)), m_executable(std::move(executable)), m_openFolder(std::move(openFolder))
{
}

QString AutostartLoginItemService::entryProgram(const QString& running, const QString& buildFolder,
                                                const QString& installed)
{
    // The running program's path has its links resolved; the folder may
    // have been named through one.
    const QString canonical = QFileInfo(buildFolder).canonicalFilePath();
    const QString folder = QDir::cleanPath(canonical.isEmpty() ? buildFolder : canonical);
    const QString program = QDir::cleanPath(running);
    // With an empty folder the prefix tested below would be "/", which every absolute path starts
    // with, so no build folder has to mean the running program.
    if (folder.isEmpty() || folder == QLatin1String("/"))
        return running;
    // The added slash keeps sibling folders apart: /src/build covers /src/build/bin/pelk but not
    // /src/build2/pelk.
    if (program == folder || program.startsWith(folder + QLatin1Char('/')))
        return installed;
    return running;
}

QString AutostartLoginItemService::entryProgram(const QString& running)
{
    return entryProgram(running, buildFolderOf(running), QString::fromUtf8(AutostartBuild::installedExecutable));
}

QString AutostartLoginItemService::buildFolderOf(const QString& program)
{
    const QString path = QDir::cleanPath(program);
    // A relative path would be looked up from the current directory, which says nothing about
    // where the program lies.
    if (!QFileInfo(path).isAbsolute())
        return {};
    // Climbs one folder at a time: for /src/build/app/pelk it tries /src/build/app, then
    // /src/build. The root ends the walk and is not itself tried.
    for (QDir folder = QFileInfo(path).dir(); !folder.isRoot();
         folder.setPath(QDir::cleanPath(folder.path() + QStringLiteral("/..")))) {
        if (QFileInfo(folder.filePath(QStringLiteral("CMakeCache.txt"))).isFile())
            return folder.path();
    }
    return {};
}

LoginItemStatus AutostartLoginItemService::readStatus()
{
    Found found = entryAt(m_places.userFolder / AutostartEntry::fileName);
    // Only a missing user entry lets the system-wide ones speak; one that is hidden, switched off
    // or unreadable settles the status by itself.
    if (found == Found::nothing)
        found = systemEntryStarts() ? Found::starts : Found::nothing;
    switch (found) {
    case Found::starts:
        return LoginItemStatus::enabled;
    case Found::unreadable:
        return LoginItemStatus::notFound;
    case Found::nothing:
    case Found::doesNotStart:
        break;
    }
    return LoginItemStatus::notRegistered;
}

Status AutostartLoginItemService::registerItem()
{
    // The system's own entry starts pelk as its package means it to; only
    // the user's copy hiding it has to go.
    if (systemEntryStarts())
        return removeUserEntry();
    return writeUserEntry(false);
}

Status AutostartLoginItemService::unregisterItem()
{
    // Deleting the user's file would not be enough here, as the system-wide entry would then start
    // pelk. The hidden copy masks it by having the same file name.
    if (systemEntryStarts())
        return writeUserEntry(true);
    return removeUserEntry();
}

void AutostartLoginItemService::openSettings()
{
    std::error_code ignored;
    // A failure here is ignored, and the folder is handed on regardless.
    std::filesystem::create_directories(m_places.userFolder, ignored);
    if (m_openFolder)
        m_openFolder(m_places.userFolder);
}

Status AutostartLoginItemService::writeUserEntry(bool hidden) const
{
    std::error_code error;
    // A folder that already exists is no error, so this runs before each write.
    std::filesystem::create_directories(m_places.userFolder, error);
    if (error)
        return PosixError(error.value(), "mkdir", m_places.userFolder.string());
    const QByteArray text = AutostartEntry::text(m_executable, hidden).toUtf8();
    return DurableFile::write(asBytes(std::string_view(text.constData(), static_cast<std::size_t>(text.size()))),
                              m_places.userFolder / AutostartEntry::fileName);
}

Status AutostartLoginItemService::removeUserEntry() const
{
    const std::filesystem::path path = m_places.userFolder / AutostartEntry::fileName;
    // An entry that is already gone counts as removed, so switching off twice succeeds. The folder
    // is synchronised only after a file was really taken away.
    if (::unlink(path.c_str()) != 0)
        return errno == ENOENT ? success() : posixError("unlink", path.string());
    return DurableFile::synchronizeDirectory(m_places.userFolder);
}

bool AutostartLoginItemService::systemEntryStarts() const
{
    // The first folder holding the entry decides.
    for (const auto& folder : m_places.systemFolders) {
        const Found found = entryAt(folder / AutostartEntry::fileName);
        // A hidden, switched-off or unreadable entry answers false at once, even if a less
        // important folder holds one that would start.
        if (found != Found::nothing)
            return found == Found::starts;
    }
    return false;
}

} // namespace pelk

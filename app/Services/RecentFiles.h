#pragma once

// moc cannot parse the standard headers the core headers reach (<compare>,
// <concepts>); it needs none of them, and its output includes this header
// whole.
#ifndef Q_MOC_RUN
#include "app/Model/RecentFile.h"
#include "app/Services/RecentFileList.h"
#include "app/Platform/AppPaths.h"
#include "core/Model/ContentType.h"
#include "core/Platform/MainQueue.h"
#include "core/Platform/SerialQueue.h"
#include "core/Platform/Time.h"
#endif

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

class Preferences;
class RecentFileIndex;
class RecentFileQuery;
class RecentFolderAccess;
class SecurityScopedAccess;
struct RecentFileItem;

// The few user files touched most recently, for the panel's default list:
// a live search of the recent-file index over Downloads and, where the user
// granted access, Desktop and Documents, limited to the last day, filtered
// down to ordinary documents, the 4 newest kept, published with an icon
// each.
//
// The panel starts the service while it shows the default list and stops it
// otherwise. The search and its results are handled on the service's own
// queue; `start`, `stop`, the published list, icons and accesses belong to
// the main thread. A stop drops everything a running collection would still
// publish.
class RecentFiles final : public RecentFileList {
    Q_OBJECT

public:
    static constexpr std::size_t maximumCount = 4;
    static constexpr double window = 86'400; // seconds searched back
    static constexpr double iconSide = 18;   // points, times the interface scale

    // An icon of the desktop's theme: its name and the generic one to fall
    // back on.
    struct IconName {
        QString name;
        QString fallback;
        friend bool operator==(const IconName&, const IconName&) = default;
    };
    // Makes an icon of `pixels` square on the main thread.
    using IconMaker = std::function<QImage(const IconName& icon, int pixels)>;
    // The theme's icon (QIcon is for the GUI thread only).
    static QImage themeIcon(const IconName& icon, int pixels);
    // The theme's icon names for a file's MIME type; safe on any thread.
    static IconName iconNameFor(const std::filesystem::path& file);

    // Where pelk's own files lie: never offered as recent files.
    class OwnFolders {
    public:
        explicit OwnFolders(const AppPaths& paths);
        // Under the data folder (or a sibling whose name begins with its
        // name), or a "pelk-" entry of the temporary root.
        bool contains(const std::filesystem::path& url) const;

    private:
        std::string m_data;
        std::string m_temporary;
    };

    // Every reference must outlive the service.
    RecentFiles(Preferences& preferences, RecentFolderAccess& folders, RecentFileIndex& index, MainQueue& main,
                const Clock& clock, const AppPaths& paths, IconMaker iconMaker = &RecentFiles::themeIcon,
                QObject* parent = nullptr);
    ~RecentFiles() override;

    // Starts the search when recent files are on, none runs and a folder is
    // available.
    void start() override;
    // Stops the search, drops what it would still publish, gives up the
    // folders' access and empties the list.
    void stop() override;
    // Nothing to prepare: the index keeps no state between searches.
    void warmUp() override { }

    // At most 4, newest first.
    const std::vector<RecentFile>& files() const override { return m_files; }
    // The icon made for the file when it was published; a null image when
    // none.
    QImage icon(const RecentFile& file) const override;
    // The folder access held for the Desktop or Documents folder that holds
    // `url`; none for anything else.
    std::shared_ptr<const SecurityScopedAccess> access(const std::filesystem::path& url) const override;

    // Whether a file of this type at this place is worth offering.
    static bool accepts(const std::filesystem::path& url, const ContentType& type, const OwnFolders& own);
    // The record for an item of the index; none when it has no path, no
    // usable type or no date, or the filter refuses it.
    static std::optional<RecentFile> file(const RecentFileItem& item, const OwnFolders& own);

private:
    struct Run;
    struct Collected;
    std::vector<std::filesystem::path> scopes();
    static void collect(RecentFileQuery& query, const std::shared_ptr<Run>& run, MainQueue& main);
    void publish(const Run& run, Collected collected);
    void settingsWereChanged();

    std::vector<RecentFile> m_files;
    QHash<QString, QImage> m_icons; // by path
    std::uint64_t m_generation = 0;
    std::vector<std::shared_ptr<const SecurityScopedAccess>> m_accesses;
    Preferences& m_preferences;
    RecentFolderAccess& m_folders;
    RecentFileIndex& m_index;
    MainQueue& m_main;
    const Clock& m_clock;
    OwnFolders m_own;
    IconMaker m_iconMaker;
    std::shared_ptr<RecentFileQuery> m_query;
    std::shared_ptr<Run> m_run;
    // Last, so it finishes its jobs before anything they use goes.
    SerialQueue m_queue{"co.brenvale.pelk.recent-files"};
};

} // namespace pelk

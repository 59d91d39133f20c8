/*
 * Turns the results of a live folder search into a short sorted list with icons. `start` creates a
 * Run and has the query started on the service's queue; the query's callbacks lead to `collect`,
 * which filters and sorts and then posts to the main thread, where `publish` stores the list and
 * emits the change. The Run carries what both threads need, including a cancel flag under a mutex
 * and the generation it began in. `stop` sets the flag and raises the generation, so that results
 * still being collected or already posted are dropped.
 */
#include "app/Services/RecentFiles.h"

#include "app/Model/Preferences.h"
#include "app/Platform/RecentFileIndex.h"
#include "app/Services/RecentFolderAccess.h"

#include "core/Model/SecurityScopedAccess.h"

#include <QIcon>
#include <QMimeDatabase>
#include <QMimeType>
#include <QPixmap>
#include <QPointer>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <string_view>

namespace fs = std::filesystem;

namespace pelk {

// One start of the search and what it has handed on.
struct RecentFiles::Run {
    Run(std::uint64_t generation_, double side_, OwnFolders own_, RecentFiles* owner_)
        : generation(generation_), side(side_), own(std::move(own_)), owner(owner_)
    {
    }

    const std::uint64_t generation;
    const double side; // the icons' side in points
    const OwnFolders own;
    const QPointer<RecentFiles> owner; // read on the main thread only
    // Weak, so the run does not keep the search alive; `m_query` and the queued jobs do that.
    std::weak_ptr<RecentFileQuery> query;

    // The last list sent to the main thread; on the service's queue only.
    std::vector<RecentFile> published;

    bool isCancelled() const
    {
        std::lock_guard hold(m_lock);
        return m_cancelled;
    }
    void cancel()
    {
        std::lock_guard hold(m_lock);
        m_cancelled = true;
    }

private:
    // Guards the flag, which the main thread sets while the service's queue reads it.
    mutable std::mutex m_lock;
    bool m_cancelled = false;
};

struct RecentFiles::Collected {
    std::vector<RecentFile> files;
    std::vector<IconName> icons; // one per file
};

namespace {

bool conformsToAny(const ContentType& type, std::initializer_list<std::string_view> identifiers)
{
    return std::any_of(identifiers.begin(), identifiers.end(), [&](std::string_view identifier) {
        // An identifier that ContentType does not know counts as no match.
        const auto other = ContentType::known(identifier);
        return other && type.conforms(*other);
    });
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    // An empty prefix must match nothing: the data prefix is empty when there is no data folder,
    // and each file would otherwise pass for one of pelk's own.
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

// Both prefixes are resolved here because `contains` resolves the path it is given; links on
// either side would otherwise spoil the text comparison. A temporary root of /tmp gives the prefix
// /tmp/pelk-, which matches /tmp/pelk-a/b.
RecentFiles::OwnFolders::OwnFolders(const AppPaths& paths)
    : m_data(paths.data.empty() ? std::string() : RecentFolderAccess::resolved(paths.data).string())
    , m_temporary((RecentFolderAccess::resolved(paths.temporaryRoot) / "pelk-").string())
{
}

bool RecentFiles::OwnFolders::contains(const fs::path& url) const
{
    const std::string path = RecentFolderAccess::resolved(url).string();
    return startsWith(path, m_data) || startsWith(path, m_temporary);
}

QImage RecentFiles::themeIcon(const IconName& icon, int pixels)
{
    QIcon themed = QIcon::fromTheme(icon.name, QIcon::fromTheme(icon.fallback));
    if (themed.isNull())
        themed = QIcon::fromTheme(QStringLiteral("text-x-generic"));
    if (themed.isNull())
        return {};
    // The ratio of 1.0 keeps the size in plain pixels, since `publish` has already doubled it for
    // dense screens.
    return themed.pixmap(QSize(pixels, pixels), 1.0).toImage();
}

RecentFiles::IconName RecentFiles::iconNameFor(const fs::path& file)
{
    // The default matching may read the file's content as well as its name, which is why `collect`
    // calls this on the service's queue and not on the main thread.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(QString::fromStdString(file.string()));
    return {mime.iconName(), mime.genericIconName()};
}

RecentFiles::RecentFiles(Preferences& preferences, RecentFolderAccess& folders, RecentFileIndex& index, MainQueue& main,
                         const Clock& clock, const AppPaths& paths, IconMaker iconMaker, QObject* parent)
    : RecentFileList(parent)
    , m_preferences(preferences)
    , m_folders(folders)
    , m_index(index)
    , m_main(main)
    , m_clock(clock)
    , m_own(paths)
    , m_iconMaker(std::move(iconMaker))
{
    connect(&m_preferences, &Preferences::recentFilesEnabledChanged, this, &RecentFiles::settingsWereChanged);
    connect(&m_preferences, &Preferences::recentFileSourcesChanged, this, &RecentFiles::settingsWereChanged);
}

RecentFiles::~RecentFiles() { stop(); }

void RecentFiles::settingsWereChanged()
{
    // The job may run after the service is gone, so it goes through a QPointer and not a bare
    // `this`.
    m_main.post([self = QPointer<RecentFiles>(this)] {
        if (!self)
            return;
        // Stopping comes before the signal, so a listener can call `start` at once; with a query
        // still held, `start` would return without doing anything.
        self->stop();
        Q_EMIT self->settingsChanged();
    });
}

std::vector<fs::path> RecentFiles::scopes()
{
    std::vector<fs::path> found;
    for (RecentFileSource source : m_preferences.recentFileSources()) {
        if (source == RecentFileSource::downloads) {
            // Downloads needs no permission of its own.
            if (auto folder = RecentFolderAccess::directory(source))
                found.push_back(RecentFolderAccess::resolved(*folder));
            continue;
        }
        const auto resolution = m_folders.resolve(source);
        if (!resolution.url)
            continue;
        auto access = m_folders.scopes().start(*resolution.url);
        if (!access)
            continue;
        // A stale bookmark is written anew while access to the folder is held. If that fails the
        // folder is left out of the search, and the access just taken ends with this pass of the
        // loop.
        if (resolution.state == RecentFolderAccess::State::stale && !m_folders.remember(source, *resolution.url))
            continue;
        m_accesses.push_back(std::move(access));
        found.push_back(RecentFolderAccess::resolved(*resolution.url));
    }
    return found;
}

void RecentFiles::start()
{
    if (!m_preferences.recentFilesEnabled() || m_query)
        return;
    auto folders = scopes();
    if (folders.empty()) {
        m_accesses.clear();
        return;
    }
    // The side is fixed for the whole run. At a scale of 1.1 it is 19.8 points, and `publish` asks
    // for icons of 2 * 19.8 = 39.6, rounded up to 40 pixels.
    auto run = std::make_shared<Run>(m_generation, m_preferences.uiScale() * iconSide, m_own, this);
    // Captures no `this`, as it runs on the service's queue while the service belongs to the main
    // thread. The run is held weakly, so a callback that comes after the run has gone does
    // nothing.
    auto deliver = [weak = std::weak_ptr<Run>(run), main = &m_main] {
        auto current = weak.lock();
        if (!current)
            return;
        if (auto query = current->query.lock())
            collect(*query, current, *main);
    };
    std::shared_ptr<RecentFileQuery> query =
        m_index.query({std::move(folders), m_clock.now().addingSeconds(-window)}, m_queue, {deliver, deliver});
    // Set before the job below is queued, because the callbacks reach the query through the run
    // and would find none.
    run->query = query;
    m_query = query;
    m_run = run;
    m_queue.async([run, query, main = &m_main] {
        // A stop that came before this job ran has cancelled the run, and the search is then not
        // started at all.
        if (run->isCancelled() || query->start())
            return;
        // A failed start is cleaned up on the main thread. Comparing the query keeps a late job
        // from stopping a newer search that has begun in the meantime.
        main->post([run, query] {
            RecentFiles* self = run->owner.data();
            if (self && self->m_query == query)
                self->stop();
        });
    });
}

void RecentFiles::stop()
{
    if (m_run) {
        m_run->cancel();
        m_run.reset();
    }
    auto accesses = std::move(m_accesses);
    m_accesses.clear();
    // Queued behind the job that starts the query, so the two calls cannot overlap or change
    // places.
    if (m_query) {
        // The folders stay open until the search has stopped.
        m_queue.async([query = std::move(m_query), accesses = std::move(accesses)] { query->stop(); });
        m_query.reset();
    }
    // Invalidates a list that is already posted but not yet published: its run still carries the
    // old number, and `publish` turns it away.
    ++m_generation;
    m_icons.clear();
    if (!m_files.empty()) {
        m_files.clear();
        Q_EMIT filesChanged(m_files);
    }
}

// Static, and handed all it needs, because it runs off the main thread; the service itself is
// touched only inside the job it posts.
void RecentFiles::collect(RecentFileQuery& query, const std::shared_ptr<Run>& run, MainQueue& main)
{
    if (run->isCancelled())
        return;
    Collected collected;
    const std::size_t count = query.resultCount();
    for (std::size_t i = 0; i < count; ++i) {
        if (run->isCancelled())
            return;
        if (auto record = file(query.result(i), run->own))
            collected.files.push_back(std::move(*record));
    }
    // Stable, so files with equal times keep the order in which the index gave them.
    std::stable_sort(collected.files.begin(), collected.files.end(),
                     [](const RecentFile& a, const RecentFile& b) { return a.touchedAt > b.touchedAt; });
    // Cut before the icon names are looked up, so at most 4 files need a MIME lookup however many
    // were found.
    if (collected.files.size() > maximumCount)
        collected.files.resize(maximumCount);
    // Compared after the cut: a change to the fifth newest file leaves the list as it was, and
    // nothing is posted.
    if (collected.files == run->published)
        return;
    run->published = collected.files;
    for (const RecentFile& record : collected.files) {
        if (run->isCancelled())
            return;
        collected.icons.push_back(iconNameFor(record.url));
    }
    main.post([run, collected = std::move(collected)]() mutable {
        if (RecentFiles* self = run->owner.data())
            self->publish(*run, std::move(collected));
    });
}

void RecentFiles::publish(const Run& run, Collected collected)
{
    if (m_generation != run.generation || !m_preferences.recentFilesEnabled())
        return;
    // Icons are made here, once per new path: the theme's icons are for
    // the GUI thread only.
    const int pixels = static_cast<int>(std::ceil(2 * run.side));
    // Built afresh from the current files, so icons of files that have left the list go when it
    // replaces `m_icons`.
    QHash<QString, QImage> icons;
    for (std::size_t i = 0; i < collected.files.size(); ++i) {
        const QString key = QString::fromStdString(collected.files[i].url.string());
        auto held = m_icons.constFind(key);
        icons.insert(key, held != m_icons.constEnd() ? *held : m_iconMaker(collected.icons[i], pixels));
    }
    m_icons = std::move(icons);
    // The icons are in place before the signal goes out, so a listener may call `icon` for the new
    // files straight away.
    if (m_files != collected.files) {
        m_files = std::move(collected.files);
        Q_EMIT filesChanged(m_files);
    }
}

QImage RecentFiles::icon(const RecentFile& file) const
{
    return m_icons.value(QString::fromStdString(file.url.string()));
}

std::shared_ptr<const SecurityScopedAccess> RecentFiles::access(const fs::path& url) const
{
    const std::string target = RecentFolderAccess::resolved(url).string();
    for (const auto& held : m_accesses) {
        // The added slash makes the match end at a folder boundary: /home/a/Desktop must not claim
        // /home/a/Desktop2/x.
        const std::string folder = RecentFolderAccess::resolved(held->url()).string() + "/";
        if (startsWith(target, folder))
            return held;
    }
    return nullptr;
}

bool RecentFiles::accepts(const fs::path& url, const ContentType& type, const OwnFolders& own)
{
    const std::string name = url.filename().string();
    if (!name.empty() && name.front() == '.')
        return false;
    if (own.contains(url))
        return false;
    // Refusals are checked before the accepted types, so a type that conforms to both lists is
    // refused.
    if (conformsToAny(type,
                      {"com.apple.application", "com.apple.application-bundle", "public.unix-executable",
                       "com.apple.systempreference.prefpane", "public.disk-image", "com.microsoft.internet-shortcut",
                       "public.symlink", "com.apple.alias-file", "public.folder"}))
        return false;
    if (conformsToAny(type,
                      {"public.image", "com.adobe.pdf", "public.text", "public.rtf", "com.apple.rtfd",
                       "com.apple.flat-rtfd", "public.spreadsheet", "public.presentation", "public.audiovisual-content",
                       "public.archive", "org.idpf.epub-container", "public.vcard", "public.calendar-event"}))
        return true;
    static constexpr std::array<std::string_view, 9> documents{
        "org.openxmlformats.wordprocessingml.document",
        "org.openxmlformats.spreadsheetml.sheet",
        "org.openxmlformats.presentationml.presentation",
        "com.microsoft.word.doc",
        "com.microsoft.excel.xls",
        "com.microsoft.powerpoint.ppt",
        "com.apple.iwork.pages.pages",
        "com.apple.iwork.numbers.numbers",
        "com.apple.iwork.keynote.key",
    };
    // These types must match by exact identifier; conforming to one of them is not enough.
    return std::find(documents.begin(), documents.end(), type.identifier()) != documents.end();
}

std::optional<RecentFile> RecentFiles::file(const RecentFileItem& item, const OwnFolders& own)
{
    if (!item.path)
        return std::nullopt;
    // Resolved first, so a link is filtered and listed by the file it leads to.
    const fs::path url = RecentFolderAccess::resolved(*item.path);
    std::optional<ContentType> type;
    if (item.contentType)
        type = ContentType::known(*item.contentType);
    // With no type from the index, or one that is not known, the extension decides: ".pdf" is
    // looked up as "pdf", without its dot.
    if (!type) {
        const std::string extension = url.extension().string();
        if (!extension.empty())
            type = ContentType::forExtension(std::string_view(extension).substr(1), ContentType::data());
    }
    if (!type || !accepts(url, *type, own))
        return std::nullopt;
    std::optional<Date> touched;
    // The latest of the dates present wins: last used at 9:00, added at 10:00 and no change date
    // gives 10:00.
    for (const auto& date : {item.lastUsed, item.dateAdded, item.contentChanged})
        if (date && (!touched || *date > *touched))
            touched = date;
    if (!touched)
        return std::nullopt;
    RecentFile record;
    record.url = url;
    record.name = item.displayName.value_or(QString::fromStdString(url.filename().string()));
    record.touchedAt = *touched;
    record.contentType = std::string(type->identifier());
    record.byteSize = item.byteSize;
    return record;
}

} // namespace pelk

#include "app/Design/Strings.h"
#include "app/Model/Preferences.h"
#include "app/Platform/AppPaths.h"
#include "app/Platform/KeyboardLayouts.h"
#include "app/Platform/Linux/RecentFileScan.h"
#include "app/Platform/RecentFileIndex.h"
#include "app/Services/RecentFiles.h"
#include "app/Services/RecentFolderAccess.h"

#include "core/Platform/SerialQueue.h"
#include "core/Model/SecurityScopedAccess.h"
#include "tests/doubles/ManualMainQueue.h"
#include "tests/doubles/app/MemoryDefaults.h"

#include <QIcon>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>

using namespace pelk;
namespace fs = std::filesystem;

// The recent-file index scans the user's folders on the service's queue
// whenever they change: 5,000 files in 300 folders (over the three scopes)
// should take at most 50 ms. Publishing puts the 4 newest on the GUI thread
// with an icon each from the desktop theme: at most 2 ms.
namespace {

struct Folders {
    QTemporaryDir dir;
    std::vector<fs::path> scopes;

    Folders()
    {
        const fs::path root(dir.path().toStdString());
        const char* extensions[] = {".txt", ".pdf", ".png", ".docx", ".zip"};
        int made = 0;
        for (const char* scope : {"Downloads", "Desktop", "Documents"}) {
            scopes.push_back(root / scope);
            for (int folder = 0; folder < 100; ++folder) {
                // Half the folders one level down, half two.
                const fs::path where = root / scope / ("group" + std::to_string(folder % 10))
                                       / (folder % 2 ? "sub" + std::to_string(folder) : std::string());
                fs::create_directories(where);
                for (int file = 0; file < 17 && made < 5000; ++file, ++made)
                    std::ofstream(where / ("file" + std::to_string(made) + extensions[made % 5])) << "x";
            }
        }
    }
};

void BM_ScanFiveThousandFiles(benchmark::State& state)
{
    const Folders folders;
    const RecentFileScan scan;
    const Date since{static_cast<double>(::time(nullptr)) - 86400};
    std::size_t found = 0;
    for (auto _ : state) {
        auto items = scan.run(folders.scopes, since, RecentlyUsedList::read(folders.scopes.front() / "none.xbel"));
        found = items.size();
        benchmark::DoNotOptimize(items);
    }
    state.counters["items"] = static_cast<double>(found);
}
BENCHMARK(BM_ScanFiveThousandFiles)->Unit(benchmark::kMillisecond);

// An index whose search holds fixed results and gathers when told to.
class FixedIndex final : public RecentFileIndex {
public:
    std::vector<RecentFileItem> items;
    std::function<void()> gathered;

    std::unique_ptr<RecentFileQuery> query(Search, SerialQueue&, Callbacks callbacks) override
    {
        gathered = callbacks.gathered;
        return std::make_unique<Query>(items);
    }

private:
    class Query final : public RecentFileQuery {
    public:
        explicit Query(const std::vector<RecentFileItem>& items) : m_items(items) { }
        bool start() override { return true; }
        void stop() override { }
        std::size_t resultCount() const override { return m_items.size(); }
        RecentFileItem result(std::size_t index) const override { return m_items[index]; }

    private:
        const std::vector<RecentFileItem>& m_items;
    };
};

void BM_PublishFourWithIcons(benchmark::State& state)
{
    // The offscreen platform has no desktop theme: name the one a desktop
    // would use, where a desktop finds it.
    QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    QTemporaryDir home;
    const fs::path downloads = fs::path(home.path().toStdString()) / "Downloads";
    fs::create_directories(downloads);
    qputenv("HOME", home.path().toUtf8());
    test::MemoryDefaults defaults;
    const auto layouts = KeyboardLayouts::compiled({});
    Strings strings{AppLanguage::english};
    Preferences preferences(defaults, *layouts, strings, {QStringLiteral("en-US")});
    preferences.setRecentFilesEnabled(true);
    const std::shared_ptr<SecurityScopeRegistry> securityScopes = SecurityScopeRegistry::make(systemSecurityScope());
    RecentFolderAccess folders(defaults, *securityScopes, strings, {});
    FixedIndex index;
    const char* names[] = {"report.pdf", "photo.png", "notes.txt", "letter.docx"};
    const double now = static_cast<double>(::time(nullptr));
    for (int i = 0; i < 4; ++i) {
        std::ofstream(downloads / names[i]) << "x";
        RecentFileItem item;
        item.path = downloads / names[i];
        item.contentChanged = Date{now - i};
        index.items.push_back(item);
    }
    test::ManualMainQueue main;
    const AppPaths paths = AppPaths::under(fs::path(home.path().toStdString()) / "data", home.path().toStdString(),
                                           home.path().toStdString());
    RecentFiles service(preferences, folders, index, main, SystemClock::shared(), paths);
    for (auto _ : state) {
        state.PauseTiming();
        service.stop(); // forgets the icons, so each round makes all four
        service.start();
        main.runUntilIdle();
        // Collects as the service's queue would, and leaves the publish
        // step waiting on the main queue.
        index.gathered();
        state.ResumeTiming();
        main.runUntilIdle();
    }
    if (service.files().size() != 4 || service.icon(service.files().front()).isNull())
        state.SkipWithError(("nothing was published: " + std::to_string(service.files().size()) + " files").c_str());
}
BENCHMARK(BM_PublishFourWithIcons)->Unit(benchmark::kMicrosecond);

} // namespace

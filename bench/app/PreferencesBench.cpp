#include "app/Design/Strings.h"
#include "app/Model/IniDefaultsStore.h"
#include "app/Model/Preferences.h"
#include "app/Platform/KeyboardLayouts.h"
#include "app/Platform/QtMainQueue.h"

#include <QObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace pelk;

// A settings window toggles and drags values on the main thread: one
// assignment (publish, write to the store, schedule the file's write-back)
// should stay within 20 µs. The file itself is written a second later.
namespace {

// A queue that forgets each job at once: every assignment then finds no
// write-back waiting and schedules one, as the first change after a
// write-back does.
class ForgetfulQueue final : public MainQueue {
public:
    explicit ForgetfulQueue(MainQueue& inner) : m_inner(inner) { }
    void post(Job job) override { m_inner.post(std::move(job)); }
    Pending postAfter(Seconds delay, Job job) override
    {
        Pending pending = m_inner.postAfter(delay, std::move(job));
        pending.cancel();
        return pending;
    }
    Seconds now() const override { return m_inner.now(); }

private:
    MainQueue& m_inner;
};

struct Settings {
    explicit Settings(bool everyAssignmentSchedules = false)
        : queue(everyAssignmentSchedules ? static_cast<MainQueue&>(forgetful) : qtQueue)
    {
    }

    QTemporaryDir folder;
    QObject context;
    QtMainQueue qtQueue{&context};
    ForgetfulQueue forgetful{qtQueue};
    MainQueue& queue;
    std::unique_ptr<IniDefaultsStore> store = std::make_unique<IniDefaultsStore>(folder.path().toStdString(), queue);
    std::unique_ptr<KeyboardLayouts> layouts = KeyboardLayouts::compiled({});
    Strings strings{AppLanguage::english};
    Preferences preferences{*store, *layouts, strings, {QStringLiteral("en-US")}};
};

// With the argument 1 every assignment also schedules the write-back; the
// posted jobs wait in Qt's queue until the run ends, hence the fixed count.
void BM_AssignBoolean(benchmark::State& state)
{
    Settings settings(state.range(0) != 0);
    bool on = false;
    for (auto _ : state) {
        settings.preferences.setTopEdgeEnabled(on);
        on = !on;
    }
}
BENCHMARK(BM_AssignBoolean)->ArgName("schedules")->Arg(0);
BENCHMARK(BM_AssignBoolean)->ArgName("schedules")->Arg(1)->Iterations(200000);

void BM_AssignScale(benchmark::State& state)
{
    Settings settings;
    const double scales[] = {1.0, 1.15, 1.3};
    std::size_t next = 0;
    for (auto _ : state)
        settings.preferences.setUiScale(scales[next++ % 3]);
}
BENCHMARK(BM_AssignScale);

void BM_AssignLanguage(benchmark::State& state)
{
    Settings settings;
    bool english = false;
    for (auto _ : state) {
        settings.preferences.setLanguage(english ? AppLanguage::english : AppLanguage::japanese);
        english = !english;
    }
}
BENCHMARK(BM_AssignLanguage);

// Two folders in and out: bookmark removals and a sorted list written.
void BM_AssignRecentSources(benchmark::State& state)
{
    Settings settings;
    const RecentFileSources one{RecentFileSource::downloads};
    const RecentFileSources three{RecentFileSource::downloads, RecentFileSource::desktop, RecentFileSource::documents};
    bool all = false;
    for (auto _ : state) {
        settings.preferences.setRecentFileSources(all ? three : one);
        all = !all;
    }
}
BENCHMARK(BM_AssignRecentSources);

// A recorded chord: two assignments and, for the default chord, two
// removals.
void BM_SetShortcut(benchmark::State& state)
{
    Settings settings;
    bool back = false;
    for (auto _ : state) {
        settings.preferences.setShortcut({49, back ? 2048u : 256u}, ShortcutPolicy::Target::panel);
        back = !back;
    }
}
BENCHMARK(BM_SetShortcut);

// The write-back a second later, for reference: a changed value and the
// whole file written through QSettings.
void BM_WriteBack(benchmark::State& state)
{
    Settings settings;
    bool on = false;
    for (auto _ : state) {
        settings.preferences.setTopEdgeEnabled(on);
        on = !on;
        settings.store->flush();
    }
}
BENCHMARK(BM_WriteBack)->Unit(benchmark::kMicrosecond);

} // namespace

#include "core/Database/DatabaseQueue.h"
#include "core/Restore/VaultRestore.h"
#include "core/Vault/RestoreJournal.h"
#include "core/Vault/Vault.h"
#include "core/Vault/VaultError.h"
#include "core/Vault/VaultSchema.h"
#include "tests/core/Restore/RestoreTestSupport.h"
#include "tests/doubles/ManualClock.h"

namespace restoreCrashMatrixTest {

using namespace pelk;
using namespace pelk::test;
namespace fs = std::filesystem;

namespace {

// Every checkpoint a commit passes when a drawer existed and no upgrade is
// pending, in order, up to the journal's removal.
const std::vector<std::string> commitCheckpoints = {
    "step1",
    "intent.pending.renamed",
    "intent.pending.synced",
    "step2",
    "step3",
    "step4.before",
    "step4.renamed",
    "step4",
    "step5.before",
    "step5.renamed",
    "step5",
    "step6.before",
    "step6",
    "step7.before",
    "intent.committed.renamed",
    "intent.committed.synced",
    "step7",
    "cleanup.beforeReceipt",
    "step8",
    "cleanup.beforeDelete",
    "cleanup.removed",
    "step9",
};

// The restored key rules from "step6" on: everything after it completes.
bool completesAfter(const std::string& checkpoint)
{
    auto at = std::find(commitCheckpoints.begin(), commitCheckpoints.end(), checkpoint);
    auto noReturn = std::find(commitCheckpoints.begin(), commitCheckpoints.end(), "step6");
    return at >= noReturn;
}

// An old drawer, opened once with its own key, and a staged empty drawer
// beside it, each carrying a file that names it.
struct World {
    TempDir temp;
    fs::path drawer = temp / "pelk";
    MemoryKeychain keychain;
    KeyManager keys{keychain};
    SecretBytes oldKey;
    SecretBytes newKey;
    std::shared_ptr<StagedRestore> staged;
    SourceConnections::Registry connections;

    Vault vault(RestoreCheckpoint checkpoint = {})
    {
        return Vault(drawer, keys, VaultSchema::Plan::current(pelk::test::systemClock()), connections,
                     SystemClock::shared(), RestoreHooks{std::move(checkpoint), {}});
    }

    World()
    {
        auto queue = vault().open();
        EXPECT_OK(queue);
        EXPECT_OK(VaultSchema::Plan::current(pelk::test::systemClock()).migrator.migrate(*queue->queue()));
        (void)queue->shut();
        writeFile(drawer / "which", "old");
        oldKey = *keys.rootKey().value();

        Vault stager = vault();
        auto prepared = VaultRestore(stager).prepareEmpty();
        EXPECT_OK(prepared);
        staged = *prepared;
        writeFile(staged->directory() / "which", "new");
    }

    // The set-aside suffix the commit chose, read from its journal.
    std::string suffix;

    Result<RestoreReport> commit(const RestoreCheckpoint& hook)
    {
        RestoreCheckpoint watching = [this, hook](const std::string& name) -> Status {
            if (suffix.empty()) {
                auto journal = RestoreIntent::load(drawer, keys);
                if (journal && journal->has_value())
                    suffix = (*journal)->suffix;
            }
            return hook ? hook(name) : success();
        };
        Vault committing = vault(watching);
        auto report = VaultRestore(committing).commit(staged, true, 0);
        if (report)
            newKey = *keys.rootKey().value();
        return report;
    }

    // Opens the drawer as the next launch would; returns which drawer it found.
    std::string reopen(std::optional<RestoreResolution>* resolution = nullptr, const RestoreCheckpoint& hook = {})
    {
        Vault opening = vault(hook);
        auto queue = opening.open();
        if (resolution)
            *resolution = opening.restoreResolution();
        if (!queue)
            return "failed: " + queue.error().description();
        (void)queue->shut();
        return drawerAt(drawer);
    }

    // What the application does after an opening: the clean-up task.
    void cleanUp()
    {
        auto queue = vault().open();
        ASSERT_OK(queue);
        if (auto task = queue->cleanupTask([] { return false; }))
            task();
        (void)queue->shut();
    }

    std::vector<std::string> foldersBeside() const
    {
        std::vector<std::string> names;
        for (const std::string& name : namesIn(temp.path()))
            if (!name.starts_with("."))
                names.push_back(name);
        return names;
    }
};

} // namespace

// One case per checkpoint and kind of stop, so each runs (and fails) on its
// own: a crash leaves everything as a dying process would, an ordinary
// failure lets the commit clean up what it may.
class CommitStop : public ::testing::TestWithParam<std::tuple<std::string, bool>> { };

std::string stopName(const ::testing::TestParamInfo<std::tuple<std::string, bool>>& info)
{
    std::string name = std::string(std::get<1>(info.param) ? "crash_" : "failure_") + std::get<0>(info.param);
    for (char& c : name)
        if (c == '.')
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(RestoreCrashMatrixTest, CommitStop,
                         ::testing::Combine(::testing::ValuesIn(commitCheckpoints), ::testing::Bool()), stopName);

TEST_P(CommitStop, IsFinishedOrRolledBackAtTheNextOpening)
{
    const std::string point = std::get<0>(GetParam());
    const bool crash = std::get<1>(GetParam());
    World w;
    CheckpointRecorder recorder;
    recorder.failAt = point;
    recorder.crash = crash;
    (void)w.commit(recorder.hook());

    // Wherever it stopped, the old drawer is in one of its two places and
    // the old key is the root key or kept under the journal's suffix.
    EXPECT_TRUE(drawerAt(w.drawer) == "old" || drawerAt(w.temp / ("pelk-" + w.suffix)) == "old");
    EXPECT_TRUE(w.keys.rootKey().value() == w.oldKey
                || (!w.suffix.empty() && w.keys.setAsideKey(w.suffix).value() == w.oldKey));

    const bool swapped = completesAfter(point);
    std::optional<RestoreResolution> resolution;
    const std::string opened = w.reopen(&resolution);
    w.staged.reset(); // the application drops it: a live staging is discarded
    if (!swapped) {
        EXPECT_EQ(opened, "old");
        EXPECT_EQ(w.keys.rootKey().value(), w.oldKey);
        if (resolution) {
            EXPECT_FALSE(resolution->completed);
        }
    } else {
        // The restored drawer opened, so the root key is the restored one.
        EXPECT_EQ(opened, "new");
        EXPECT_NE(w.keys.rootKey().value(), w.oldKey);
        if (resolution) {
            EXPECT_TRUE(resolution->completed);
        }
    }

    // After the clean-up nothing of an undone restore is left, and no
    // journal of a done one.
    w.cleanUp();
    EXPECT_FALSE(fs::exists(RestoreIntent::location(w.drawer).value()));
    if (!swapped) {
        EXPECT_EQ(w.foldersBeside(), std::vector<std::string>{"pelk"});
        if (!w.suffix.empty()) {
            EXPECT_FALSE(w.keys.setAsideKey(w.suffix).value().has_value()) << "a set-aside key was left";
        }
    }
}

const std::vector<std::string> resolutionCheckpoints = {
    "recovery.beforeSync",        "recovery.synced",           "rollback.beforePhase",
    "intent.rollingBack.renamed", "intent.rollingBack.synced", "rollback.removedNew",
    "rollback.restoredOld",       "cleanup.beforeReceipt",     "step8",
    "cleanup.beforeDelete",       "cleanup.removed",           "step9",
};
// Commit stops that leave each kind of work for the resolution: a copy of
// the key only, the old drawer moved aside, both drawers moved, the new key
// stored, the journal committed.
const std::vector<std::string> commitStops = {"step3", "step4.renamed", "step5.renamed", "step6",
                                              "intent.committed.synced"};

class ResolutionStop : public ::testing::TestWithParam<std::tuple<std::string, std::string>> { };

std::string resolutionName(const ::testing::TestParamInfo<std::tuple<std::string, std::string>>& info)
{
    std::string name = std::get<0>(info.param) + "_then_" + std::get<1>(info.param);
    for (char& c : name)
        if (c == '.')
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(RestoreCrashMatrixTest, ResolutionStop,
                         ::testing::Combine(::testing::ValuesIn(commitStops),
                                            ::testing::ValuesIn(resolutionCheckpoints)),
                         resolutionName);

TEST_P(ResolutionStop, IsResolvedByTheOpeningAfter)
{
    const std::string stop = std::get<0>(GetParam());
    const std::string point = std::get<1>(GetParam());
    World w;
    CheckpointRecorder commitHook;
    commitHook.failAt = stop;
    ASSERT_FALSE(w.commit(commitHook.hook()).ok());
    w.staged.reset();

    CheckpointRecorder resolveHook;
    resolveHook.failAt = point;
    const std::string interrupted = w.reopen(nullptr, resolveHook.hook());
    if (interrupted.starts_with("failed")) {
        EXPECT_NE(interrupted.find("restore interrupted"), std::string::npos) << interrupted;
    }
    EXPECT_TRUE(drawerAt(w.drawer) == "old" || drawerAt(w.temp / ("pelk-" + w.suffix)) == "old"
                || completesAfter(stop));

    const std::string opened = w.reopen();
    if (completesAfter(stop)) {
        EXPECT_EQ(opened, "new");
        EXPECT_NE(w.keys.rootKey().value(), w.oldKey);
    } else {
        EXPECT_EQ(opened, "old");
        EXPECT_EQ(w.keys.rootKey().value(), w.oldKey);
        EXPECT_FALSE(w.keys.setAsideKey(w.suffix).value().has_value());
        w.cleanUp();
        EXPECT_EQ(w.foldersBeside(), std::vector<std::string>{"pelk"});
    }
    EXPECT_FALSE(fs::exists(RestoreIntent::location(w.drawer).value()));
}

} // namespace restoreCrashMatrixTest

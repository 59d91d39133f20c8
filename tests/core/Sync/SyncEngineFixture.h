/*
 * Gives tests two devices that share one sync group, each working on its own replica of the
 * folder. SetUp creates the group in replica "a", has the relay deliver to "b", then builds both
 * engines from the same key and the same reads. The round helpers run part of a round by hand:
 * sendAll and readAll both begin with begin and continue from the record it returns.
 */
#pragma once

#include "core/Sync/SyncEngine+Steps.h"
#include "core/Sync/SyncEngine.h"
#include "core/Sync/SyncFile.h"
#include "core/Sync/SyncReads.h"

#include "tests/core/Sync/SyncTestSupport.h"
#include "tests/doubles/SharedFolderRelay.h"
#include "tests/doubles/SyncTestDevice.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

namespace pelk::test {

inline void writeText(const std::filesystem::path& path, const std::string& text)
{
    // Lets a test write into a folder that does not exist yet. An existing file is truncated and
    // refilled, not replaced, so it keeps its inode.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets a file's modification date, as a file-sync tool keeps its writer's.
inline void setModified(const std::filesystem::path& path, Date date)
{
    // Whole seconds only, with the nanoseconds set to 0; access time and modification time get the
    // same value.
    const auto seconds = static_cast<std::time_t>(date.secondsSince1970);
    const timespec when{seconds, 0};
    const timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Two devices of one group, each on its own replica of the shared folder.
class SyncEngineFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        auto group = SyncEngine::create(relay.replica("a"), key, a.clock.now());
        ASSERT_OK(group);
        groupId = *group;
        relay.deliverAll("a", "b");
        engineA = a.engine(folderOf("a"), groupId, key, reads, checkpointOf(failAtA));
        engineB = b.engine(folderOf("b"), groupId, key, reads, checkpointOf(failAtB));
    }

    std::filesystem::path folderOf(const std::string& device)
    {
        return SyncEngine::groupFolder(relay.replica(device), groupId);
    }
    // Paths relative to the replicas' root.
    std::filesystem::path relativeOf(const SyncWriterRecord& record, const std::string& sub, std::int64_t n)
    {
        return std::filesystem::path(std::string(SyncEngine::directoryName)) / groupId.lower() / record.deviceId.lower()
               / sub / SyncFile::name(n);
    }

    static SyncEngine::Checkpoint checkpointOf(std::string& failAt)
    {
        // The step name is held by reference, so a test can set failAtA or failAtB after SetUp and
        // the next checkpoint of that name stops the engine.
        return [&failAt](std::string_view step) -> Status {
            if (step == failAt)
                return GenericError("stopped at " + std::string(step));
            return success();
        };
    }

    // The opening steps of a round: record, folder, recovery.
    SyncWriterRecord begin(SyncEngine& engine)
    {
        SyncEngineSteps steps(engine);
        auto record = steps.currentRecord();
        EXPECT_OK(record);
        EXPECT_OK(steps.prepare(*record));
        auto recovered = steps.recover(*record);
        EXPECT_OK(recovered);
        // Hands on the record as recovery left it, which need not be the one read first.
        return recovered->record;
    }
    SyncWriterRecord sendAll(SyncEngine& engine, SyncRoundReport& report)
    {
        SyncEngineSteps steps(engine);
        auto record = steps.send(begin(engine), report, {});
        EXPECT_OK(record);
        return record.ok() ? *record : SyncWriterRecord();
    }
    SyncRoundReport readAll(SyncEngine& engine)
    {
        SyncEngineSteps steps(engine);
        SyncRoundReport report;
        EXPECT_OK(steps.read(begin(engine), report, {}));
        return report;
    }

    SecretBytes key = fixedGroupKey();
    SyncReads reads;
    SharedFolderRelay relay;
    SyncTestDevice a{"Mac A"};
    SyncTestDevice b{"Mac B"};
    std::string failAtA;
    std::string failAtB;
    Uuid groupId;
    // Declared after the strings their checkpoints refer to, so the engines are destroyed before
    // those strings.
    std::unique_ptr<SyncEngine> engineA;
    std::unique_ptr<SyncEngine> engineB;
};

} // namespace pelk::test

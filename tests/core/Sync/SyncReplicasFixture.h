#pragma once

#include "tests/core/Sync/SyncEngineFixture.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace pelk::test {

// Members A, B and C of one group, and a computer J that may join it, each
// on its own replica of the shared folder; the test says how the file-sync
// tool carries files between the replicas (`carry`).
class SyncReplicasFixture {
public:
    virtual ~SyncReplicasFixture() = default;

    SyncTestDevice& device(const std::string& replica)
    {
        return replica == "a" ? a : replica == "b" ? b : replica == "c" ? c : j;
    }
    std::filesystem::path folderOf(const std::string& replica)
    {
        return SyncEngine::groupFolder(relay.replica(replica), groupId);
    }
    std::filesystem::path groupFile() const
    {
        return std::filesystem::path(std::string(SyncEngine::directoryName)) / groupId.lower() / "group.json";
    }
    Uuid idOf(const std::string& replica) { return device(replica).writer->stored()->deviceId; }
    std::filesystem::path ownFolder(const std::string& replica)
    {
        return std::filesystem::path(std::string(SyncEngine::directoryName)) / groupId.lower() / idOf(replica).lower();
    }

    virtual void carry() = 0;
    // The file-sync tool as most tests drive it: each of `owners`' own
    // folder goes from its replica to every other of `to`, deletions too;
    // paths in `kept` are left as they are, and the group file travels only
    // when a test says.
    void carryOwnFolders(const std::vector<std::string>& owners, const std::vector<std::string>& to,
                         const std::set<std::filesystem::path>& kept = {})
    {
        for (const std::string& owner : owners) {
            const std::filesystem::path own = ownFolder(owner);
            const auto owned = relay.files(owner);
            const std::set<std::filesystem::path> present(owned.begin(), owned.end());
            auto mine = [&](const std::filesystem::path& file) {
                return std::mismatch(own.begin(), own.end(), file.begin(), file.end()).first == own.end()
                       && !kept.contains(file);
            };
            for (const std::string& other : to) {
                if (other == owner)
                    continue;
                for (const auto& file : owned) {
                    if (mine(file) && readBytes(relay.replica(owner) / file) != readBytes(relay.replica(other) / file))
                        relay.deliver(owner, other, file);
                }
                for (const auto& file : relay.files(other)) {
                    if (mine(file) && !present.contains(file))
                        relay.deliverDeletion(other, file);
                }
            }
        }
    }
    SyncRoundReport round(const std::string& member)
    {
        auto report = members.at(member)->round();
        EXPECT_OK(report);
        return report.ok() ? *report : SyncRoundReport{};
    }
    // Every member's round, then the tool's carrying, `passes` times.
    void settle(int passes = 4)
    {
        for (int pass = 0; pass < passes; ++pass) {
            for (const auto& [name, engine] : members)
                round(name);
            carry();
        }
    }
    bool holds(const std::string& member, const std::string& title)
    {
        const auto titles = device(member).titles();
        return std::find(titles.begin(), titles.end(), title) != titles.end();
    }

    SecretBytes key = fixedGroupKey();
    SyncReads reads;
    SharedFolderRelay relay;
    SyncTestDevice a{"Computer A"}, b{"Computer B"}, c{"Computer C"}, j{"Computer J"};
    std::map<std::string, std::unique_ptr<SyncEngine>> members;
    Uuid groupId;
};

} // namespace pelk::test

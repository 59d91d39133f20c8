#include "tests/core/Sync/SyncReplicasFixture.h"

#include <algorithm>
#include <map>
#include <set>

namespace pelk::test::syncDamageTest {
namespace {

// One member's file arrives damaged at every other computer: none of it may
// stop anyone. Members A, B and C work on their own replicas of the shared
// folder; B's file (or the group file) reaches A, C and a joining device J
// damaged, B's own copy stays whole.
enum class Fault { group, device, log, snapshot };
enum class Damage { bitFlip, cutInHalf, empty, pastTheLimit };

struct Case {
    Fault fault;
    Damage damage;
};

std::string nameOf(const Case& c)
{
    static const std::map<Fault, std::string> faults = {
        {Fault::group, "Group"}, {Fault::device, "Device"}, {Fault::log, "Log"}, {Fault::snapshot, "Snapshot"}};
    static const std::map<Damage, std::string> damages = {{Damage::bitFlip, "BitFlip"},
                                                          {Damage::cutInHalf, "CutInHalf"},
                                                          {Damage::empty, "Empty"},
                                                          {Damage::pastTheLimit, "PastTheLimit"}};
    return faults.at(c.fault) + damages.at(c.damage);
}

class SyncDamageTest : public ::testing::TestWithParam<Case>, public SyncReplicasFixture {
public:
    void SetUp() override
    {
        groupId = SyncEngine::create(relay.replica("a"), key, a.clock.now()).value();
        for (const char* name : {"b", "c"})
            relay.deliver("a", name, groupFile());
        members["a"] = a.engine(folderOf("a"), groupId, key, reads);
        members["b"] = b.engine(folderOf("b"), groupId, key, reads);
        members["c"] = c.engine(folderOf("c"), groupId, key, reads);
        if (GetParam().fault == Fault::snapshot)
            members["b"]->setSnapshotEvery(1); // every log of B is folded into a snapshot at once
        a.addCard("from A");
        b.addCard("from B");
        c.addCard("from C");
        settle();
    }

    // The file-sync tool: every device's own folder goes from its replica
    // to the others, deletions included, and the group file from A's; the
    // damaged path is left alone.
    void carry() override
    {
        for (const auto& [owner, engine] : members) {
            const std::filesystem::path own = ownFolder(owner);
            const auto owned = relay.files(owner);
            const std::set<std::filesystem::path> present(owned.begin(), owned.end());
            for (const auto& [to, other] : members) {
                if (to == owner)
                    continue;
                for (const auto& file : owned) {
                    const bool mine =
                        std::mismatch(own.begin(), own.end(), file.begin(), file.end()).first == own.end();
                    const bool shared = owner == "a" && file == groupFile();
                    if ((mine || shared) && file != damaged
                        && readBytes(relay.replica(owner) / file) != readBytes(relay.replica(to) / file))
                        relay.deliver(owner, to, file);
                }
                for (const auto& file : relay.files(to)) {
                    const bool mine =
                        std::mismatch(own.begin(), own.end(), file.begin(), file.end()).first == own.end();
                    if (mine && file != damaged && !present.contains(file))
                        relay.deliverDeletion(to, file);
                }
            }
        }
    }

    // The file of B (or the group's) that the fault is about, relative.
    std::filesystem::path faultyFile()
    {
        const std::filesystem::path own = ownFolder("b");
        const auto newest = [&](const char* sub) {
            const auto listed = SyncEngine::numbered(relay.replica("b") / own / sub).value();
            EXPECT_FALSE(listed.empty());
            return own / sub / SyncFile::name(listed.empty() ? 1 : listed.rbegin()->first);
        };
        switch (GetParam().fault) {
        case Fault::group:
            return groupFile();
        case Fault::device:
            return own / "device.json";
        case Fault::log:
            return newest("log");
        case Fault::snapshot:
            return newest("snapshot");
        }
        return {};
    }
    // Places the damaged copy of the whole file `whole` in a replica.
    void placeDamaged(const std::string& replica)
    {
        const std::filesystem::path path = relay.replica(replica) / damaged;
        Bytes bytes = whole;
        const bool descriptor = GetParam().fault == Fault::group || GetParam().fault == Fault::device;
        switch (GetParam().damage) {
        case Damage::bitFlip:
            bytes.back() ^= 0x10;
            break;
        case Damage::cutInHalf:
            bytes.resize(bytes.size() / 2);
            break;
        case Damage::empty:
            bytes.clear();
            break;
        case Damage::pastTheLimit:
            break;
        }
        writeText(path, std::string(asText(bytes)));
        if (GetParam().damage == Damage::pastTheLimit)
            std::filesystem::resize_file(path, (descriptor ? SyncReads::descriptorLimit : SyncReads::fileLimit) + 1);
    }
    bool names(const SyncRoundReport& report, const Uuid& member)
    {
        return std::any_of(report.problems.begin(), report.problems.end(), [&](const SyncProblem& p) {
            switch (GetParam().fault) {
            case Fault::group:
                return p.kind == SyncProblem::Kind::groupDamaged;
            case Fault::device:
                return p == SyncProblem::descriptionDamaged(member);
            case Fault::log:
            case Fault::snapshot:
                return p.kind == SyncProblem::Kind::damaged && p.device == member;
            }
            return false;
        });
    }

    std::filesystem::path damaged;
    Bytes whole;
};

TEST_P(SyncDamageTest, OneMembersDamagedFileStopsNoOne)
{
    // B's next file, whole in B's replica, arrives damaged everywhere else.
    b.addCard("B next");
    EXPECT_GT(round("b").sent, 0);
    damaged = faultyFile();
    whole = readBytes(relay.replica("b") / damaged);
    carry();
    for (const char* replica : {"a", "c"})
        placeDamaged(replica);

    // The others keep exchanging at once.
    a.addCard("A two");
    c.addCard("C two");
    for (int pass = 0; pass < 2; ++pass) {
        for (const char* member : {"a", "c", "b"})
            round(member);
        carry();
    }
    EXPECT_TRUE(holds("a", "C two"));
    EXPECT_TRUE(holds("c", "A two"));
    EXPECT_TRUE(holds("b", "A two"));
    EXPECT_TRUE(holds("b", "C two"));

    // A device joining meanwhile: its replica as the file-sync tool left it.
    j.addCard("from J");
    for (const auto& file : relay.files("a")) {
        if (file != damaged)
            relay.deliver("a", "j", file);
    }
    placeDamaged("j");
    members["j"] = j.engine(folderOf("j"), groupId, key, reads, {}, SyncTestDevice::quickTimings(), false);
    const Uuid member = b.writer->stored()->deviceId;
    const SyncRoundReport early = round("j"); // a damaged group file holds no one back at all

    // After the grace the damaged member is named, and no one waits on it.
    for (SyncTestDevice* waiting : {&a, &c, &j})
        waiting->clock.advance(SyncEngine::damageGrace + 60);
    const SyncRoundReport joined = round("j");
    EXPECT_TRUE(names(joined, member)) << ::testing::PrintToString(joined.problems.size());
    EXPECT_FALSE(joined.incomplete);
    EXPECT_TRUE(joined.sendRan);
    EXPECT_GT(early.sent + joined.sent, 0);
    EXPECT_TRUE(j.database->isSeeded().value());
    const SyncRoundReport byA = round("a");
    if (GetParam().fault == Fault::group) {
        // A and C had read it whole: each wrote that copy back at once.
        EXPECT_FALSE(names(byA, member));
        for (const char* replica : {"a", "c"})
            EXPECT_EQ(readBytes(relay.replica(replica) / damaged), whole) << replica;
    } else {
        EXPECT_TRUE(names(byA, member));
    }
    EXPECT_FALSE(byA.incomplete);
    carry();
    round("a");
    EXPECT_TRUE(holds("a", "from J"));

    // Nothing local was lost.
    EXPECT_TRUE(holds("a", "from A") && holds("a", "A two"));
    EXPECT_TRUE(holds("b", "from B") && holds("b", "B next"));
    EXPECT_TRUE(holds("c", "from C") && holds("c", "C two"));
    EXPECT_TRUE(holds("j", "from J"));

    // Repaired: everyone converges, and no one names B any more.
    for (const char* replica : {"a", "c", "j"})
        relay.deliver("b", replica, damaged);
    damaged.clear();
    for (int pass = 0; pass < 3; ++pass) {
        for (const auto& [name, engine] : members)
            round(name);
        carry();
    }
    std::map<std::string, SyncRoundReport> last;
    for (const auto& [name, engine] : members)
        last[name] = round(name);
    const std::vector<std::string> all = {"from A", "A two", "from B", "B next", "from C", "C two", "from J"};
    for (const auto& [name, engine] : members) {
        SCOPED_TRACE(name);
        for (const std::string& title : all)
            EXPECT_TRUE(holds(name, title)) << title;
        EXPECT_FALSE(names(last[name], member));
        EXPECT_FALSE(last[name].incomplete);
    }
}

std::vector<Case> allCases()
{
    std::vector<Case> out;
    for (Fault fault : {Fault::group, Fault::device, Fault::log, Fault::snapshot})
        for (Damage damage : {Damage::bitFlip, Damage::cutInHalf, Damage::empty, Damage::pastTheLimit})
            out.push_back({fault, damage});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Faults, SyncDamageTest, ::testing::ValuesIn(allCases()),
                         [](const auto& one) { return nameOf(one.param); });

} // namespace
} // namespace pelk::test::syncDamageTest

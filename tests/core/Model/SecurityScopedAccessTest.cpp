/*
 * Checks that holders of one URL share a single platform start and stop. A recording double takes
 * the platform's place and logs both kinds of call as text, so the tests can compare the sequence
 * of calls with an expected list. The first holder of a URL causes a start and the release of the
 * last one causes a stop, while holders that come and go in between leave no event. One test runs
 * the registry over the system's own scope instead of the double.
 */
#include "core/Model/SecurityScopedAccess.h"
#include "tests/doubles/TestSupport.h"

#include <set>
#include <thread>
#include <vector>

namespace securityScopedAccessTest {

using namespace pelk;

namespace {

// Records the platform's starts and stops, and refuses the URLs it is told to.
class RecordingScope final : public SecurityScope {
public:
    bool startAccessing(const std::filesystem::path& url) override
    {
        std::lock_guard lock(m_mutex);
        // Logged before the refusal is decided, so a refused start still shows up in the events.
        events.push_back("start " + url.native());
        return !refused.count(url.native());
    }
    void stopAccessing(const std::filesystem::path& url) override
    {
        std::lock_guard lock(m_mutex);
        events.push_back("stop " + url.native());
    }

    std::vector<std::string> events;
    std::set<std::string> refused;

private:
    // Guards both containers inside the overrides. The tests read and fill them directly without
    // it, so they must do that while no other thread is using the registry.
    std::mutex m_mutex;
};

struct Fixture {
    std::shared_ptr<RecordingScope> scope = std::make_shared<RecordingScope>();
    // Members are initialised in declaration order, so scope has to stay above registry, which is
    // built from it.
    std::shared_ptr<SecurityScopeRegistry> registry = SecurityScopeRegistry::make(scope);
};

} // namespace

TEST(SecurityScopedAccessTest, HoldersOfOneUrlShareOneStartAndStop)
{
    Fixture f;
    auto first = f.registry->start("/home/u/doc.pdf");
    auto second = f.registry->start("/home/u/doc.pdf");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(f.registry->holderCount("/home/u/doc.pdf"), 2);
    EXPECT_EQ(second->url(), "/home/u/doc.pdf");
    EXPECT_EQ(*first, *second);

    first.reset();
    // A stop in the list here would mean the first release had ended the access that the second
    // holder still relies on.
    EXPECT_EQ(f.scope->events, std::vector<std::string>{"start /home/u/doc.pdf"});
    second.reset();
    EXPECT_EQ(f.scope->events, (std::vector<std::string>{"start /home/u/doc.pdf", "stop /home/u/doc.pdf"}));
    EXPECT_EQ(f.registry->holderCount("/home/u/doc.pdf"), 0);

    // A later holder starts the platform's access anew.
    auto third = f.registry->start("/home/u/doc.pdf");
    // The three events are start, stop, start; the third holder is still alive, so its stop has
    // not come yet.
    EXPECT_EQ(f.scope->events.size(), 3u);
}

TEST(SecurityScopedAccessTest, RefusedStartLeavesNoTrace)
{
    Fixture f;
    f.scope->refused.insert("/locked");
    EXPECT_FALSE(f.registry->start("/locked"));
    EXPECT_EQ(f.registry->holderCount("/locked"), 0);
    EXPECT_FALSE(f.registry->start("/locked"));
    // Two starts and no stop: a refusal is not remembered, so the platform is asked again, and a
    // start that failed is not balanced by a stop.
    EXPECT_EQ(f.scope->events, (std::vector<std::string>{"start /locked", "start /locked"}));
}

TEST(SecurityScopedAccessTest, DifferentlySpelledUrlsAreSeparateEntries)
{
    Fixture f;
    auto a = f.registry->start("/data/folder");
    auto b = f.registry->start("/data/folder/");
    auto c = f.registry->start("/data//folder");
    ASSERT_TRUE(a && b && c);
    EXPECT_FALSE(*a == *b);
    EXPECT_FALSE(*a == *c);
    // As std::filesystem::path values, /data//folder and /data/folder compare equal, because
    // comparison goes element by element. Three starts show that entries go by the spelling
    // instead.
    EXPECT_EQ(f.scope->events.size(), 3u);
    b.reset();
    EXPECT_EQ(f.scope->events.back(), "stop /data/folder/");
    EXPECT_EQ(f.registry->holderCount("/data/folder"), 1);
}

TEST(SecurityScopedAccessTest, ConcurrentHoldersKeepCountAndAlternateStartsAndStops)
{
    Fixture f;
    const std::filesystem::path url = "/shared/file";
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                auto held = f.registry->start(url);
                // Taken while the first hold is alive, so this start finds a holder already there
                // and must add no platform event.
                auto again = f.registry->start(url);
                ASSERT_TRUE(held && again);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(f.registry->holderCount(url), 0);
    ASSERT_FALSE(f.scope->events.empty());
    // How many start and stop pairs occur depends on how the threads interleave, so the order
    // alone is checked. Two starts in a row would mean two threads had both acted as the first
    // holder.
    for (std::size_t i = 0; i < f.scope->events.size(); ++i)
        EXPECT_EQ(f.scope->events[i], (i % 2 == 0 ? "start " : "stop ") + url.native()) << i;
}

TEST(SecurityScopedAccessTest, LinuxGrantsEveryStart)
{
    const std::shared_ptr<SecurityScopeRegistry> registry = SecurityScopeRegistry::make(systemSecurityScope());
    auto access = registry->start("/nonexistent/anything");
    ASSERT_TRUE(access);
    EXPECT_EQ(access->url(), "/nonexistent/anything");
    EXPECT_EQ(registry->holderCount("/nonexistent/anything"), 1);
}

} // namespace securityScopedAccessTest

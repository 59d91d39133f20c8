/*
 * Gives repository tests a real encrypted database in a temporary folder, a repository over it and
 * a clock that moves when told to. SetUp opens the queue first and then builds the repository on
 * that queue and clock, so a test starts with both ready. Tests change cards through `repo`, while
 * the SQL helpers reach the same database through the same queue and can check what was really
 * stored. The builder functions make model values in memory and write nothing.
 */
#pragma once

#include "core/Attachments/AttachmentKeyring.h"
#include "core/Database/Database.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Model/StashCard.h"
#include "core/Platform/Time.h"
#include "core/Repository/CardRepository.h"
#include "core/Vault/VaultSchema.h"

#include "tests/doubles/ManualClock.h"
#include "tests/doubles/TestRepository.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

namespace pelk::test {

// Time moved by hand; starts at a fixed, whole-millisecond moment.
class SteppedClock final : public Clock {
public:
    Date now() const override { return Date::fromMillis(m_ms.load()); }
    // Uptime comes from the same counter as `now`, so one call moves both. At the start it is
    // 1,700,000,000,000 / 1000 = 1,700,000,000 seconds.
    double uptime() const override { return static_cast<double>(m_ms.load()) / 1000.0; }
    void set(std::int64_t ms) { m_ms = ms; }
    // Steps relative to the present moment; a negative step moves time back, and uptime with it.
    void advance(std::int64_t ms) { m_ms += ms; }
    std::int64_t millis() const { return m_ms.load(); }

private:
    // Atomic, so a test may move the time while another thread reads it.
    std::atomic<std::int64_t> m_ms{1'700'000'000'000};
};

// A real, keyed SQLCipher drawer database in a fresh folder with the
// repository over it.
class RepositoryFixture : public ::testing::Test {
public:
    // A failed assertion here ends SetUp, and googletest then skips the test body, so tests may
    // use `repo` without checking it.
    void SetUp() override
    {
        auto queue =
            DatabaseQueue::open(dir / "vault.sqlite", DatabaseConfiguration::drawer(SecretBytes(Bytes(32, 7))));
        ASSERT_OK(queue);
        m_queue = *queue;
        auto repository = pelk::test::makeRepository(m_queue, clock);
        ASSERT_OK(repository);
        repo = *repository;
    }

    // Raw SQL for arranging or inspecting rows behind the repository's back.
    template <class... A> void exec(const std::string& sql, A&&... args)
    {
        // The lambda captures the arguments by reference, which works because the status is back
        // before this helper returns.
        auto status = m_queue->write([&](Database& db) { return db.execute(sql, std::forward<A>(args)...); });
        ASSERT_OK(status);
    }
    template <class... A> std::optional<std::int64_t> integer(const std::string& sql, A&&... args)
    {
        auto value = m_queue->read([&](Database& db) { return db.scalarInt64(sql, std::forward<A>(args)...); });
        EXPECT_OK(value);
        // An empty result is ambiguous by itself: a failed read gives it too, but has by then been
        // recorded as a test failure.
        return value.ok() ? *value : std::nullopt;
    }
    template <class... A> std::optional<std::string> text(const std::string& sql, A&&... args)
    {
        auto value = m_queue->read([&](Database& db) { return db.scalarText(sql, std::forward<A>(args)...); });
        EXPECT_OK(value);
        return value.ok() ? *value : std::nullopt;
    }
    std::int64_t revision()
    {
        auto r = repo->revision();
        EXPECT_OK(r);
        // -1 stands for a failed read, which the line above has already reported.
        return r.ok() ? *r : -1;
    }

    static StashField field(std::string name, std::string value, bool favorite = false)
    {
        return StashField{.id = Uuid::random(),
                          .name = std::move(name),
                          .value = std::move(value),
                          .type = FieldType::text,
                          .isSensitive = false,
                          .isFavorite = favorite,
                          .sourceAttachmentID = std::nullopt};
    }
    // Not static, unlike the other builders, because createdAt is taken from the fixture's clock.
    // Advance the clock between two calls to get cards of different age.
    StashCard card(std::string title, std::vector<StashField> fields = {}, bool favorite = false)
    {
        return StashCard{.id = Uuid::random(),
                         .title = std::move(title),
                         .subtitle = std::nullopt,
                         .isFavorite = favorite,
                         .aliases = {},
                         .fields = std::move(fields),
                         .attachments = {},
                         .createdAt = clock.now()};
    }
    // `size` is a claim in the metadata; no file of that length is created.
    static StashAttachment attachment(std::int64_t size, std::string name = "file.pdf")
    {
        return StashAttachment{.id = Uuid::random(),
                               .title = "File",
                               .fileName = std::move(name),
                               .contentType = ContentType::pdf(),
                               .byteSize = size};
    }
    // The wrapped key is 60 equal bytes rather than the result of wrapping a key, so it suits
    // tests that store and compare it, not ones that decrypt.
    static KeptAttachment kept(std::int64_t size)
    {
        return KeptAttachment{.attachment = attachment(size), .wrappedKey = Bytes(60, 1)};
    }

    // The folder and the clock are declared before the queue and the repository, and members are
    // destroyed in reverse, so both outlast what is built on them.
    TempDir dir;
    SteppedClock clock;
    std::shared_ptr<DatabaseQueue> m_queue;
    std::shared_ptr<CardRepository> repo;
};

} // namespace pelk::test

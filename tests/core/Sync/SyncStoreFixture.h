#pragma once

#include "core/Database/Database.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Platform/Crypto.h"
#include "core/Repository/CardRepository.h"
#include "core/Sync/SyncDatabase.h"

#include "tests/core/Repository/RepositoryTestSupport.h"
#include "tests/core/Sync/SyncTestSupport.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>

namespace pelk::test {

// An entry gate double: admits until closed, counts who is inside and can
// run a step when one leaves.
class GateDouble {
public:
    EntryGate gate()
    {
        return [this]() -> std::optional<std::function<void()>> {
            if (closed)
                return std::nullopt;
            ++inside;
            ++entries;
            return std::function<void()>([this] {
                --inside;
                ++leaves;
            });
        };
    }
    std::atomic<bool> closed{false};
    std::atomic<int> inside{0};
    std::atomic<int> entries{0};
    std::atomic<int> leaves{0};
};

// Content keys that wrap like the drawer does: AES-GCM under a wrapping key.
struct SyncKeyMaterial {
    SecretBytes wrapping = Crypto::randomKey().value();
    SyncKeys group = keysOf(fixedGroupKey());
    std::function<Result<Bytes>(const Uuid&)> digest = [](const Uuid&) -> Result<Bytes> { return Bytes(32, 0xd1); };
    SyncContentKeys keys() const
    {
        return SyncContentKeys(wrapping, group, [this](const Uuid& id) { return digest(id); });
    }
    Bytes wrap(ByteView contentKey) const { return Crypto::seal(wrapping, contentKey).value(); }
};

// A real keyed drawer with its repository and a register store over it.
class SyncStoreFixture : public RepositoryFixture {
public:
    void SetUp() override
    {
        RepositoryFixture::SetUp();
        store = std::make_unique<SyncDatabase>(m_queue, gates.gate());
    }

    struct Reg {
        std::string value;
        std::int64_t hlc = 0;
        std::optional<std::string> device;
        friend bool operator==(const Reg&, const Reg&) = default;
    };
    // "entity/id/name" to the row.
    std::map<std::string, Reg> registers()
    {
        std::map<std::string, Reg> out;
        EXPECT_OK(m_queue->read([&](Database& db) {
            return db.query("SELECT entity, id, name, value, hlc, device FROM syncRegister", [&](Row& r) {
                out[r.text(0) + "/" + r.text(1) + "/" + r.text(2)] = {r.text(3), r.int64(4), r.optionalText(5)};
            });
        }));
        return out;
    }
    std::optional<std::string> meta(const std::string& key)
    {
        return text("SELECT value FROM meta WHERE key = ?", key);
    }
    std::int64_t count(const std::string& sql) { return integer(sql).value_or(-1); }

    // An attachment row with a real wrapped key, on an existing card.
    Uuid addAttachment(const Uuid& card, std::int64_t size = 100, std::optional<Bytes> wrapped = std::nullopt)
    {
        KeptAttachment kept{attachment(size), wrapped ? *wrapped : material.wrap(Bytes(32, 0x42))};
        EXPECT_OK(repo->append(kept, card));
        return kept.attachment.id;
    }

    std::vector<StashCard> allCards()
    {
        auto cards = m_queue->read([](Database& db) { return CardRepository::cards(db); });
        EXPECT_OK(cards);
        return cards.ok() ? *cards : std::vector<StashCard>{};
    }

    GateDouble gates;
    SyncKeyMaterial material;
    std::unique_ptr<SyncDatabase> store;
};

inline SyncRegister reg(SyncEntity entity, const std::string& id, std::string name, SyncValue value,
                        std::uint64_t clock, const Uuid& device = deviceB)
{
    return makeRegister(entity, id, std::move(name), std::move(value), clock, device);
}

// A clock of a real moment: milliseconds in the upper bits.
inline std::uint64_t at(std::int64_t ms, std::uint16_t counter = 0)
{
    return SyncHLC::fromMilliseconds(ms, counter).rawValue();
}

} // namespace pelk::test

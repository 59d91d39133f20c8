#pragma once

#include "core/Model/SyncValue.h"
#include "core/Platform/Error.h"
#include "core/Platform/Uuid.h"
#include "core/Sync/SyncStamp.h"

#include <array>
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace pelk {

// The kind of thing a register belongs to; in JSON its raw text.
enum class SyncEntity { vault, card, field, attachment };

inline constexpr std::array<SyncEntity, 4> allSyncEntities = {SyncEntity::vault, SyncEntity::card, SyncEntity::field,
                                                              SyncEntity::attachment};
std::string_view rawValue(SyncEntity entity);
// The entity whose raw text is exactly `raw`, or nothing.
std::optional<SyncEntity> syncEntity(std::string_view raw);

// Which property of which thing a register describes: "card/<uuid>/title".
struct SyncRegisterKey {
    static constexpr std::string_view vaultID = "vault";

    SyncEntity entity = SyncEntity::vault;
    std::string id;   // lower-case UUID text, or "vault"
    std::string name; // "title", "itemOrder", "deleted", ...

    SyncRegisterKey() = default;
    SyncRegisterKey(SyncEntity e, std::string i, std::string n) : entity(e), id(std::move(i)), name(std::move(n)) { }
    SyncRegisterKey(SyncEntity e, const Uuid& i, std::string n) : entity(e), id(i.lower()), name(std::move(n)) { }

    // "purged" and "deleted": a true value under these names beats every
    // other value of the key.
    bool isTerminal() const { return name == "purged" || name == "deleted"; }
    // entity/id/name
    std::string text() const;

    friend bool operator==(const SyncRegisterKey&, const SyncRegisterKey&) = default;
    // By the entity's raw text, then id, then name, each as text.
    friend std::strong_ordering operator<=>(const SyncRegisterKey& a, const SyncRegisterKey& b);
};

// One last-writer-wins register: a value of one key with its stamp.
struct SyncRegister {
    SyncRegisterKey key;
    SyncValue value;
    SyncStamp stamp;

    // The flat JSON object {"d": device in lower case, "e": entity, "h": hex
    // clock, "i": id, "n": name, "v": value}, keys sorted, "/" unescaped.
    void appendJson(std::string& out) const;
    std::string json() const;
    // Reads one register object: all six keys required ("d" in either case),
    // unknown keys ignored. Failures are DecodingErrors ("not a UUID" at "d",
    // the clock's text at "h", "unsupported register value" at "v").
    static Result<SyncRegister> decode(std::string_view text);

    friend bool operator==(const SyncRegister&, const SyncRegister&) = default;
};

} // namespace pelk

template <> struct std::hash<pelk::SyncRegisterKey> {
    std::size_t operator()(const pelk::SyncRegisterKey& key) const noexcept;
};
template <> struct std::hash<pelk::SyncRegister> {
    std::size_t operator()(const pelk::SyncRegister& reg) const noexcept;
};

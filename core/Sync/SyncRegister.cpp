/*
 * Gives registers and their keys a text form, an order, a hash and JSON. The entity's raw text
 * serves JSON, `text` and the order alike; only the hash takes the enum's number. JSON is written
 * here piece by piece, but read back through SyncJsonReader.
 */
#include "core/Sync/SyncRegister.h"

#include "core/Model/Hashing.h"
#include "core/Sync/SyncJsonReader.h"

namespace pelk {

std::string_view rawValue(SyncEntity entity)
{
    switch (entity) {
    case SyncEntity::vault:
        return "vault";
    case SyncEntity::card:
        return "card";
    case SyncEntity::field:
        return "field";
    case SyncEntity::attachment:
        return "attachment";
    }
    return {};
}

// Matches case and all: "card" is found, "Card" and an empty text are not.
std::optional<SyncEntity> syncEntity(std::string_view raw)
{
    for (const SyncEntity entity : allSyncEntities) {
        if (rawValue(entity) == raw)
            return entity;
    }
    return std::nullopt;
}

std::string SyncRegisterKey::text() const
{
    std::string out(rawValue(entity));
    out += '/';
    out += id;
    out += '/';
    out += name;
    return out;
}

// Raw text, not declaration order, decides: attachment sorts before card, field and vault, though
// vault is declared first.
std::strong_ordering operator<=>(const SyncRegisterKey& a, const SyncRegisterKey& b)
{
    if (auto order = rawValue(a.entity) <=> rawValue(b.entity); order != 0)
        return order;
    if (auto order = a.id <=> b.id; order != 0)
        return order;
    return a.name <=> b.name;
}

void SyncRegister::appendJson(std::string& out) const
{
    // The pieces must stay in this order for the keys to come out sorted. Only id and name can
    // hold characters that need escaping.
    out += "{\"d\":\"";
    out += stamp.device.lower();
    out += "\",\"e\":\"";
    out += rawValue(key.entity);
    out += "\",\"h\":\"";
    out += stamp.hlc.hex();
    out += "\",\"i\":";
    SyncValue::appendJsonString(out, key.id);
    out += ",\"n\":";
    SyncValue::appendJsonString(out, key.name);
    out += ",\"v\":";
    value.appendJson(out);
    out += '}';
}

std::string SyncRegister::json() const
{
    std::string out;
    appendJson(out);
    return out;
}

Result<SyncRegister> SyncRegister::decode(std::string_view text)
{
    SyncJsonReader reader(SyncJsonReader::Top::oneRegister);
    reader.parse(text.begin(), text.end());
    // The reader is used up here; a failed parse comes out as this result's error.
    return std::move(reader).oneRegister();
}

} // namespace pelk

// Covers the same members as equality, so equal keys hash alike.
std::size_t std::hash<pelk::SyncRegisterKey>::operator()(const pelk::SyncRegisterKey& key) const noexcept
{
    std::size_t seed = static_cast<std::size_t>(key.entity);
    pelk::hashCombine(seed, std::hash<std::string>{}(key.id));
    pelk::hashCombine(seed, std::hash<std::string>{}(key.name));
    return seed;
}

std::size_t std::hash<pelk::SyncRegister>::operator()(const pelk::SyncRegister& reg) const noexcept
{
    std::size_t seed = std::hash<pelk::SyncRegisterKey>{}(reg.key);
    pelk::hashCombine(seed, std::hash<pelk::SyncValue>{}(reg.value));
    pelk::hashCombine(seed, std::hash<pelk::SyncStamp>{}(reg.stamp));
    return seed;
}

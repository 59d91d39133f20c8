/*
 * Fixed ids, a fixed key and small builders for the sync tests. Nothing here is random, so files
 * and registers built from these values come out the same in every run and can be compared with
 * stored ones.
 */
#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Uuid.h"
#include "core/Platform/Crypto.h"
#include "core/Sync/SyncFile.h"
#include "core/Sync/SyncKeys.h"
#include "core/Sync/SyncRegister.h"
#include "core/Sync/SyncRoundValues.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

namespace pelk {

// Problems as failures show them: kind, device, number, text.
inline void PrintTo(const SyncProblem& p, std::ostream* out)
{
    *out << "problem " << static_cast<int>(p.kind) << " " << p.device.lower().substr(0, 8) << " " << p.number << " "
         << p.text;
}

} // namespace pelk

namespace pelk::test {

// Takes the value without a check, so the text must be a valid UUID.
inline Uuid uuid(std::string_view text) { return Uuid::parse(text).value(); }

// The first bytes differ on purpose-relevant ordering: groupB (0a) lies below groupA (6f), and
// deviceA (11) below deviceB (aa).
inline const Uuid groupA = uuid("6f1b0c3a-2d4e-4f60-9a7b-8c9d0e1f2a3b");
inline const Uuid groupB = uuid("0a0b0c0d-1e2f-4a3b-8c4d-5e6f7a8b9c0d");
inline const Uuid deviceA = uuid("11111111-2222-4333-8444-555555555555");
inline const Uuid deviceB = uuid("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee");

// 00 01 02 ... 1f: the group key of every golden file.
inline SecretBytes fixedGroupKey()
{
    SecretBytes key(32);
    for (std::size_t i = 0; i < key.size(); ++i)
        key.data()[i] = static_cast<std::uint8_t>(i);
    return key;
}

inline SyncKeys keysOf(ByteView groupKey) { return SyncKeys::derive(groupKey).value(); }

// The clock is the raw SyncHLC value, not a count of milliseconds.
inline SyncRegister makeRegister(SyncEntity entity, std::string id, std::string name, SyncValue value,
                                 std::uint64_t clock, const Uuid& device)
{
    return SyncRegister{SyncRegisterKey(entity, std::move(id), std::move(name)), std::move(value),
                        SyncStamp{SyncHLC(clock), device}};
}

// A sync file built by hand: any format, header text and box plaintext,
// sealed as the format seals.
inline Bytes sealedByHand(std::uint16_t format, std::string_view header, ByteView plaintext, const SyncKeys& keys,
                          const GcmNonce& nonce)
{
    // Layout: magic, format in two bytes, header length in four, header, box. Numbers are
    // big-endian, so format 0x0102 gives 01 02.
    Bytes out(SyncFile::magic.begin(), SyncFile::magic.end());
    out.push_back(static_cast<std::uint8_t>(format >> 8));
    out.push_back(static_cast<std::uint8_t>(format));
    appendBigEndian32(out, static_cast<std::uint32_t>(header.size()));
    out.insert(out.end(), header.begin(), header.end());
    // The seal also takes everything written so far, so the prefix must be complete before this
    // call. The caller's nonce keeps the result repeatable.
    const Bytes box = Crypto::seal(keys.log(), plaintext, out, nonce).value();
    out.insert(out.end(), box.begin(), box.end());
    return out;
}

inline std::filesystem::path syncData(const std::string& name)
{
    // PELK_TEST_DATA_DIR has to be defined by the build.
    return std::filesystem::path(PELK_TEST_DATA_DIR) / "sync" / name;
}

} // namespace pelk::test

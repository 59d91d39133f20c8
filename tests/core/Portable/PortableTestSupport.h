/*
 * Builds portable archives for tests and reads them back while logging what the reader reported. A
 * Sample holds a document, its attachments' bytes and the matching entry list. From there write()
 * goes through writePortable, while plain() and plainWith() give plaintext for sealedFile() to
 * seal directly. readArchive() runs readPortable over such bytes and collects its callbacks in a
 * Recorder. Sealing and reading share the one key from testKey(), and a document changed after
 * construction needs refresh() before its entries are used.
 */
#pragma once

#include "core/Archive/PortableArchive.h"
#include "core/Portable/PortableArchiveReader.h"
#include "core/Portable/PortableDocument.h"
#include "tests/core/Archive/ArchiveTestSupport.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace pelk::test::portable {

inline constexpr const char* password = "pw";

// Names in a folder, hidden ones included, sorted.
inline std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Stretched once per process: every archive of a test run shares its salt,
// so reading with the password and with the key agree.
inline const VaultArchive::PortableKey& testKey()
{
    static const VaultArchive::PortableKey key = VaultArchive::PortableKey::stretch(password).value();
    return key;
}

// Ignores the manifest it is given, so the salt and rounds stored in a file have no say in which
// key opens it.
inline VaultArchive::PortableKeyChooser fixedKey()
{
    return [](const VaultArchive::Manifest&) -> Result<SecretBytes> { return testKey().key; };
}

inline VaultArchive::Manifest manifest()
{
    VaultArchive::Manifest m;
    m.format = VaultArchive::format;
    m.kind = VaultArchive::Manifest::Kind::portable;
    m.createdAt = 1700000000000;
    // Salt and rounds must be the ones the key was stretched with, or a reader that stretches the
    // password from this manifest would arrive at another key.
    m.salt = testKey().salt;
    m.rounds = testKey().rounds;
    return m;
}

// One card holding attachments of the given sizes, all present, with the
// document's bytes and the archive's entry list.
struct Sample {
    PortableDocument document;
    std::vector<Bytes> contents; // of the present attachments, in order
    Bytes json;
    std::vector<VaultArchive::Entry> entries;

    // Sizes {5, 0} give attachments A0 of 5 bytes and A1 of none, both in one card.
    explicit Sample(const std::vector<std::size_t>& sizes)
    {
        document.exportedAt = 1700000000000;
        PortableDocument::Card card;
        card.id = Uuid::random();
        card.title = "Card";
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            PortableDocument::Attachment a;
            a.id = Uuid::random();
            a.title = "A" + std::to_string(i);
            a.fileName = "a" + std::to_string(i) + ".bin";
            a.contentType = "public.data";
            a.byteSize = static_cast<std::int64_t>(sizes[i]);
            contents.push_back(patternBytes(sizes[i], static_cast<std::uint8_t>(i + 3)));
            a.sha256 = PortableDocument::digest(contents.back());
            card.attachments.push_back(a);
        }
        document.cards.push_back(card);
        refresh();
    }

    // The JSON and the entry list are derived copies, so call this again after changing the
    // document. The list is assigned afresh, with data.json first, so repeated calls do not pile
    // up entries.
    void refresh()
    {
        json = document.encoded().value();
        entries = {{"data.json", static_cast<std::int64_t>(json.size()), PortableDocument::digest(json)}};
        for (const auto& a : document.present())
            entries.push_back({"attachments/" + a.id.upper(), a.byteSize, *a.sha256});
    }

    // An unknown entry name yields no bytes. Attachments are looked up in the first card only, and
    // one index serves both its list and contents, so the two must keep the same order.
    Bytes bytesOf(const VaultArchive::Entry& entry) const
    {
        if (entry.name == "data.json")
            return json;
        const auto id = VaultArchive::attachmentID(entry.name);
        const auto& list = document.cards[0].attachments;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].id == id)
                return contents[i];
        return {};
    }

    // Payload length, payload and every entry's bytes: what the records carry.
    Bytes plain() const { return plainWith(payload()); }
    // Sizes and digests are copied from entries, not worked out again, so a test that alters an
    // entry gets a payload that disagrees with the bytes.
    std::string payload() const
    {
        OrderedJson list = OrderedJson::array();
        for (const auto& e : entries)
            list.push_back(OrderedJson{{"name", e.name}, {"size", e.size}, {"digest", e.digest}});
        OrderedJson p = OrderedJson::object();
        p["entries"] = list;
        return p.dump();
    }
    // The text need not describe the entries, whose bytes follow it regardless. A text of 300
    // bytes gives the prefix 00 00 01 2C, and the first entry starts at offset 304.
    Bytes plainWith(std::string_view payloadText) const
    {
        Bytes out;
        appendBigEndian32(out, static_cast<std::uint32_t>(payloadText.size()));
        out.insert(out.end(), payloadText.begin(), payloadText.end());
        for (const auto& e : entries) {
            const Bytes b = bytesOf(e);
            out.insert(out.end(), b.begin(), b.end());
        }
        return out;
    }

    // Written by the real writer, with the shared key.
    Status write(const std::filesystem::path& to) const
    {
        return VaultArchive::writePortable(
            entries, testKey(), document.exportedAt, [] { return false; },
            [this](const VaultArchive::Entry& entry, const VaultArchive::PortableSink& sink) -> Status {
                const Bytes b = bytesOf(entry);
                // The last piece is cut to what remains: one byte more than two chunks goes out as
                // two full pieces and one of a single byte. An empty entry never reaches the sink.
                for (std::size_t at = 0; at < b.size(); at += VaultArchive::chunkBytes)
                    PELK_TRY(sink(ByteView(b).subspan(at, std::min(VaultArchive::chunkBytes, b.size() - at))));
                return success();
            },
            to, FileMover::system());
    }
};

// A format 3 file sealed around any plaintext with the shared key.
inline Bytes sealedFile(ByteView plain, std::size_t chunk = VaultArchive::chunkBytes)
{
    return archive::archiveBytes(manifest(), testKey().key, plain, chunk);
}

// Every callback of a read, in order.
struct Recorder {
    // Appended pieces are not logged, so the expected lines do not depend on how the reader splits
    // an attachment.
    std::vector<std::string> log;
    std::vector<Bytes> attachments;

    // The callbacks hold a pointer to this Recorder, which must therefore stay alive and in place
    // while they are in use.
    VaultArchive::PortableReadCallbacks callbacks()
    {
        VaultArchive::PortableReadCallbacks c;
        c.onDocument = [this](const PortableDocument& d) {
            log.push_back("document " + std::to_string(d.present().size()));
            return success();
        };
        c.beginAttachment = [this](const Uuid& id, std::int64_t size) {
            log.push_back("begin " + id.upper() + " " + std::to_string(size));
            attachments.emplace_back();
            return success();
        };
        c.appendAttachment = [this](ByteView piece) {
            EXPECT_LE(piece.size(), VaultArchive::chunkBytes);
            // Relies on beginAttachment having added an element first, since back() on an empty
            // vector is undefined.
            attachments.back().insert(attachments.back().end(), piece.begin(), piece.end());
            return success();
        };
        c.finishAttachment = [this] {
            log.push_back("finish");
            return success();
        };
        return c;
    }
};

inline Result<PortableDocument> readArchive(ByteView file, Recorder& recorder, VaultArchive::IsCancelled cancel = {})
{
    MemoryInput input(file);
    return VaultArchive::readPortable(input, fixedKey(), cancel, recorder.callbacks());
}

} // namespace pelk::test::portable

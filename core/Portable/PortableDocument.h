#pragma once

#include "core/Archive/VaultArchive.h"
#include "core/Model/FieldType.h"
#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"
#include "core/Platform/Uuid.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pelk {

// "data.json" of a portable archive: every card, live and trashed, with its
// fields and attachment records, the favourite order, copy counts and, when
// the lists alone cannot tell it, the scratch card's order. A plain value;
// times are milliseconds since 1970.
struct PortableDocument {
    static constexpr std::string_view formatName = "pelk.portable";
    static constexpr std::string_view presentState = "present";
    static constexpr std::string_view missingState = "missing";

    struct Producer {
        std::string app = "pelk";
        std::string version;
        friend bool operator==(const Producer&, const Producer&) = default;
    };

    struct Field {
        Uuid id;
        std::string name;
        std::string value;
        FieldType type = FieldType::text;
        bool isSensitive = false;
        bool isFavorite = false;
        std::optional<Uuid> sourceAttachmentId;
        std::int64_t createdAt = 0;
        std::int64_t updatedAt = 0;
        std::optional<std::int64_t> deletedAt;
        friend bool operator==(const Field&, const Field&) = default;
    };

    struct Attachment {
        Uuid id;
        std::string title;
        std::string fileName;
        std::string contentType;
        std::int64_t byteSize = 0;
        std::int64_t createdAt = 0;
        std::int64_t updatedAt = 0;
        std::optional<std::int64_t> deletedAt;
        std::string contentState = "present"; // "present" or "missing"
        std::optional<std::string> sha256;    // of the plaintext; set exactly when present
        bool isPresent() const { return contentState == presentState; }
        friend bool operator==(const Attachment&, const Attachment&) = default;
    };

    struct Card {
        Uuid id;
        std::string title;
        std::optional<std::string> subtitle;
        std::vector<std::string> aliases;
        bool isFavorite = false;
        std::int64_t createdAt = 0;
        std::int64_t updatedAt = 0;
        std::optional<std::int64_t> deletedAt;
        std::vector<Field> fields;
        std::vector<Attachment> attachments;
        friend bool operator==(const Card&, const Card&) = default;
    };

    struct Favorite {
        std::string kind; // "card" or "field"
        Uuid id;
        friend auto operator<=>(const Favorite&, const Favorite&) = default;
        friend bool operator==(const Favorite&, const Favorite&) = default;
    };

    struct Usage {
        Uuid fieldId;
        std::int64_t count = 0;
        std::int64_t lastUsed = 0;
        friend bool operator==(const Usage&, const Usage&) = default;
    };

    std::string format = std::string(formatName);
    std::int64_t dataFormatVersion = 1;
    std::int64_t exportedAt = 0;
    std::optional<Producer> producer = defaultProducer();
    std::vector<std::string> requiredCapabilities;
    std::vector<Card> cards;
    std::vector<Favorite> favoriteOrder;
    std::vector<Usage> fieldUsage;
    std::optional<std::vector<Uuid>> scratchOrder;

    // "pelk" and this build's version.
    static Producer defaultProducer();

    // Every attachment, card by card; those whose content travels (the
    // archive's entry order); the sum of their sizes; every id.
    std::vector<Attachment> attachments() const;
    std::vector<Attachment> present() const;
    std::int64_t presentBytes() const;
    std::set<Uuid> allIDs() const;

    // The text of "data.json": fixed top-level order, each card ending in
    // "fields" and "attachments", no white space. Validates first.
    Result<Bytes> encoded() const;
    // The document alone: ids, sizes, references, favourites, scratch order
    // and copy counts. PortableError values.
    Status validate() const;
    // The archive's entry list against a validated document.
    Status verify(const std::vector<VaultArchive::Entry>& entries) const;
    // 64 hexadecimal digits of either case.
    static bool validDigest(std::string_view digest);
    // The strict reader: `newer` for what a later version may write,
    // `invalid` for what is malformed, `limit` past the bounds.
    static Result<PortableDocument> decode(ByteView data);
    // Lower-case hexadecimal SHA-256.
    static std::string digest(ByteView data);

    friend bool operator==(const PortableDocument&, const PortableDocument&) = default;
};

} // namespace pelk

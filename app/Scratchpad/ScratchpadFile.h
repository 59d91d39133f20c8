#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace pelk {

class Keychain;

// The scratchpad's text and caret in one sealed file beside the drawer
// folder, under a key of its own. A file that cannot be read is moved out
// of the way, never overwritten or removed: the bytes may still matter to
// the user.
//
// The file is AES-256-GCM in its combined form (nonce, ciphertext, tag) of
// the compact JSON {"text": ..., "caret": ...}; no header, no version.
//
// Load and save do their work synchronously on the calling thread and take
// no locks; the value is immutable, so a copy may save on a worker.
struct ScratchpadFile {
    struct Page {
        QString text;
        // The selection's location when saved, in UTF-16 units; not checked
        // against the text here (the controller clamps it).
        std::int64_t caret = 0;
        friend bool operator==(const Page&, const Page&) = default;
    };

    // The file was unreadable and now lies at `path`.
    struct SetAside {
        std::filesystem::path path;
    };
    // The file or its key could not be reached; nothing was moved.
    struct Unavailable {
        Error error;
    };
    using Loaded = std::variant<Page, SetAside, Unavailable>;

    // None: no key stored yet.
    using ReadKey = std::function<Result<std::optional<SecretBytes>>()>;
    using StoreKey = std::function<Status(const SecretBytes&)>;
    using Now = std::function<QDateTime()>;

    // A sealed box needs a nonce and a tag.
    static constexpr std::size_t sealOverhead = 28;
    // Reads stop here, so a planted huge file never fills memory.
    static constexpr std::size_t maximumBytes = std::size_t(1) << 30;

    std::filesystem::path url;
    ReadKey readKey;
    StoreKey storeKey;
    // The local time a set-aside name carries.
    Now now = [] { return QDateTime::currentDateTime(); };

    // The drawer's scratchpad: the file "<drawer name> scratchpad" beside the
    // drawer folder, its key under the drawer's key account + ".scratchpad"
    // of the default service. Touches neither disk nor keychain; `keychain`
    // must outlive the value.
    static ScratchpadFile live(Keychain& keychain, const std::filesystem::path& drawer, const std::string& keysAccount);
    // The keychain account of that key.
    static std::string keyAccount(const std::string& keysAccount);
    static std::filesystem::path location(const std::filesystem::path& drawer);
    // "<name> unreadable yyyy-MM-dd HHmmss" beside `file`.
    static std::filesystem::path setAsideLocation(const std::filesystem::path& file, const QDateTime& when);

    static std::string encode(const Page& page);
    // Both members with their types; other members are ignored.
    static Result<Page> decode(ByteView json);

    // Never fails as a call: every failure is one of its cases. Makes no key
    // and writes nothing, apart from moving an unreadable file aside.
    Loaded load() const;
    // Makes and stores a key first when there is none, then replaces the
    // file durably (flushed file and folder, mode 0600).
    [[nodiscard]] Status save(const Page& page) const;

private:
    Loaded setAside() const;
};

} // namespace pelk

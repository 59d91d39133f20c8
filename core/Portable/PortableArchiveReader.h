#pragma once

#include "core/Archive/PortableArchive.h"
#include "core/Portable/PortableDocument.h"

#include <filesystem>
#include <functional>
#include <string_view>

namespace pelk::VaultArchive {

// What the portable reader hands on: the checked document once, then each
// attachment as begin, pieces of at most one record, finish (after its
// digest matched). Calls never overlap; an error of one ends the read.
struct PortableReadCallbacks {
    std::function<Status(const PortableDocument& document)> onDocument;
    std::function<Status(const Uuid& id, std::int64_t size)> beginAttachment;
    std::function<Status(ByteView piece)> appendAttachment;
    std::function<Status()> finishAttachment;
};

// Reads a portable archive and returns its document. "data.json" is decoded
// and checked against the entry list before any attachment callback runs.
Result<PortableDocument> readPortable(const std::filesystem::path& archive, std::string_view password,
                                      const IsCancelled& isCancelled, const PortableReadCallbacks& callbacks);
Result<PortableDocument> readPortable(ArchiveInput& input, const PortableKeyChooser& key,
                                      const IsCancelled& isCancelled, const PortableReadCallbacks& callbacks);

// Each attachment whole, up to 32 MiB; a larger one is refused before any
// of its bytes are read.
using WholeAttachment = std::function<Status(const Uuid& id, Bytes bytes)>;
Result<PortableDocument> readPortable(const std::filesystem::path& archive, std::string_view password,
                                      const IsCancelled& isCancelled,
                                      const std::function<Status(const PortableDocument&)>& onDocument,
                                      const WholeAttachment& onAttachment);
Result<PortableDocument> readPortable(ArchiveInput& input, const PortableKeyChooser& key,
                                      const IsCancelled& isCancelled,
                                      const std::function<Status(const PortableDocument&)>& onDocument,
                                      const WholeAttachment& onAttachment);

} // namespace pelk::VaultArchive

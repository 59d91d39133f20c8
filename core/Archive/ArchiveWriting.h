#pragma once

#include "core/Archive/VaultArchive.h"

#include <cstdint>
#include <filesystem>
#include <functional>

namespace pelk::VaultArchive {

// The one way an archive file is written: a partial file (checked by
// `checkPartial` before it is opened) gets the header and the records that
// `fill` appends; the final record, the flush and the move onto
// `destination` follow. Any failure removes the partial file and leaves the
// destination as it was.
Status writeSealed(const std::filesystem::path& destination, const FileMover& mover, std::uint16_t headerFormat,
                   const Bytes& manifestBytes, ByteView key, const IsCancelled& isCancelled,
                   const std::function<Status(const PartialFile&)>& checkPartial,
                   const std::function<Status(Sealer&)>& fill);

} // namespace pelk::VaultArchive

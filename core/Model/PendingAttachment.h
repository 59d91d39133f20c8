#pragma once

#include "core/Model/ContentType.h"
#include "core/Model/SecurityScopedAccess.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace pelk {

// A file the user chose to attach, not yet taken into the drawer. Copies
// share one access object, so the file stays reachable until the last copy
// is gone.
struct PendingAttachment {
    // Null when the platform refused access.
    std::shared_ptr<const SecurityScopedAccess> access{};
    std::filesystem::path sourceURL{};
    std::string fileName{}; // last path component of `sourceURL` when made
    ContentType contentType{};
    std::int64_t byteSize = 0; // 0 when the file system reports no size (a folder)

    // Takes the facts of the file at `sourceURL`, holding `access` or, when
    // none is given, a new access for `sourceURL` from `registry`. Never
    // fails: refused access leaves `access` null, and facts that cannot be
    // read fall back to the type of the extension (or the generic data type)
    // and size 0.
    static PendingAttachment make(std::filesystem::path sourceURL, std::shared_ptr<const SecurityScopedAccess> access,
                                  SecurityScopeRegistry& registry);

    // "<KIND> · <size>" for the chooser, in English (the panel writes the
    // size through `Strings::fileLabel`).
    std::string metaLabel() const;
    // The short kind of the file ("PDF"), as `AttachmentMeta::kindLabel`.
    std::string kindLabel() const;
    // The file name without its last extension ("Report.final.pdf" suggests
    // "Report.final").
    std::string suggestedTitle() const;

    // Accesses compare by URL (both absent, or both present with equal URLs).
    friend bool operator==(const PendingAttachment& a, const PendingAttachment& b)
    {
        return sameAccess(a.access, b.access) && a.sourceURL.native() == b.sourceURL.native()
               && a.fileName == b.fileName && a.contentType == b.contentType && a.byteSize == b.byteSize;
    }
};

// The last path component of a URL, trailing slashes ignored ("/a/b/" gives
// "b"; "/" gives "/").
std::string lastPathComponent(const std::filesystem::path& url);

} // namespace pelk

template <> struct std::hash<pelk::PendingAttachment> {
    std::size_t operator()(const pelk::PendingAttachment& p) const noexcept;
};

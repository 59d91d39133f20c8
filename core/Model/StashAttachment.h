#pragma once

#include "core/Model/ContentType.h"
#include "core/Platform/Uuid.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace pelk {

// The metadata of one stored attachment; its bytes live in the attachment
// store, in a sealed blob named after `id`. Equal when every member is.
struct StashAttachment {
    Uuid id = Uuid::random();
    std::string title{};
    std::string fileName{}; // as taken in, with its extension
    ContentType contentType{};
    std::int64_t byteSize = 0; // of the plain content

    bool isImage() const { return contentType.isImage(); }

    friend bool operator==(const StashAttachment&, const StashAttachment&) = default;
};

} // namespace pelk

template <> struct std::hash<pelk::StashAttachment> {
    std::size_t operator()(const pelk::StashAttachment& a) const noexcept;
};

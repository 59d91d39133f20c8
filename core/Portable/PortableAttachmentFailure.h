#pragma once

#include "core/Platform/Error.h"
#include "core/Platform/Uuid.h"

#include <string>

namespace pelk {

// An attachment that a portable transfer could not carry over: the transfer
// goes on without it and lists it to the user afterwards.
struct PortableAttachmentFailure final : ErrorInfo {
    Uuid id;
    std::string fileName;
    std::string detail; // why, in English, for logs and support

    PortableAttachmentFailure(Uuid attachmentID, std::string name, std::string why)
        : id(attachmentID), fileName(std::move(name)), detail(std::move(why))
    {
    }

    std::string description() const override;
};

} // namespace pelk

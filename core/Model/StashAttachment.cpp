/*
 * Starts a hash from the id and folds the title, file name, content type and byte size into it, so
 * attachments that compare equal hash alike.
 */
#include "core/Model/StashAttachment.h"

#include "core/Model/Hashing.h"

std::size_t std::hash<pelk::StashAttachment>::operator()(const pelk::StashAttachment& a) const noexcept
{
    std::size_t seed = std::hash<pelk::Uuid>{}(a.id);
    pelk::hashCombine(seed, std::hash<std::string>{}(a.title));
    pelk::hashCombine(seed, std::hash<std::string>{}(a.fileName));
    pelk::hashCombine(seed, std::hash<pelk::ContentType>{}(a.contentType));
    pelk::hashCombine(seed, std::hash<std::int64_t>{}(a.byteSize));
    return seed;
}

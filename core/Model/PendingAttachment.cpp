/*
 * Turns a chosen path into a pending attachment and derives its display texts. `make` secures
 * access first, then reads type and size with one `stat`, and falls back to the file name's
 * extension when that request fails. The labels and the suggested title are computed on demand
 * from the stored members, without touching the disk again. The hash covers the same members as
 * `operator==`, so equal attachments hash alike.
 */
#include "core/Model/PendingAttachment.h"

#include "core/Model/AttachmentMeta.h"
#include "core/Model/Hashing.h"

#include <optional>

#include <sys/stat.h>

namespace pelk {

namespace {

struct FileFacts {
    std::optional<ContentType> contentType;
    std::optional<std::int64_t> byteSize;
};

// The file system's facts about a URL, read in one request. Like the
// platform's resource values, a link is followed, a folder has a type but no
// size, and a failed request leaves both facts missing.
FileFacts readFileFacts(const std::filesystem::path& url)
{
    struct stat st { };
    if (::stat(url.c_str(), &st) != 0)
        return {};
    FileFacts facts;
    if (S_ISDIR(st.st_mode)) {
        facts.contentType = ContentType::folder();
    } else if (S_ISREG(st.st_mode)) {
        const std::string name = lastPathComponent(url);
        // A regular file's type comes from its name alone, as its contents are never opened; an
        // extension without a data type in the table gives the generic type.
        facts.contentType = ContentType::forExtension(AttachmentMeta::fileNameExtension(name), ContentType::data())
                                .value_or(ContentType::data());
        facts.byteSize = static_cast<std::int64_t>(st.st_size);
    } else {
        facts.contentType = ContentType::item();
    }
    return facts;
}

} // namespace

std::string lastPathComponent(const std::filesystem::path& url)
{
    std::string_view text = url.native();
    // Stopping at one character keeps the root: "//" shrinks to "/", while "/a/b//" becomes "/a/b"
    // and then gives "b". An empty path stays empty.
    while (text.size() > 1 && text.back() == '/')
        text.remove_suffix(1);
    if (text == "/")
        return "/";
    const std::size_t slash = text.rfind('/');
    return std::string(slash == std::string_view::npos ? text : text.substr(slash + 1));
}

PendingAttachment PendingAttachment::make(std::filesystem::path sourceURL,
                                          std::shared_ptr<const SecurityScopedAccess> access,
                                          SecurityScopeRegistry& registry)
{
    PendingAttachment pending;
    // Access has to start before the facts are read, and `sourceURL` may be moved from only after
    // `start` has used it. A given access is kept without comparing its URL to `sourceURL`.
    pending.access = access ? std::move(access) : registry.start(sourceURL);
    pending.sourceURL = std::move(sourceURL);
    const FileFacts facts = readFileFacts(pending.sourceURL);
    pending.fileName = lastPathComponent(pending.sourceURL);
    // The type is missing only when `stat` failed, so a folder or special file keeps the type
    // found for it.
    if (facts.contentType) {
        pending.contentType = *facts.contentType;
    } else {
        pending.contentType =
            ContentType::forExtension(AttachmentMeta::fileNameExtension(pending.fileName), ContentType::data())
                .value_or(ContentType::data());
    }
    pending.byteSize = facts.byteSize.value_or(0);
    return pending;
}

std::string PendingAttachment::metaLabel() const
{
    return AttachmentMeta::label(AttachmentMeta::kindLabel(contentType, fileName), byteSize);
}

std::string PendingAttachment::kindLabel() const { return AttachmentMeta::kindLabel(contentType, fileName); }

std::string PendingAttachment::suggestedTitle() const
{
    const std::string name = lastPathComponent(sourceURL);
    const std::string_view extension = AttachmentMeta::fileNameExtension(name);
    // Without this return, the subtraction below would cut the last character of a name that has
    // no extension.
    if (extension.empty())
        return name;
    // The extra 1 is the dot: "Report.pdf" has 10 characters, so 10 - 3 - 1 keeps the 6 of
    // "Report".
    return name.substr(0, name.size() - extension.size() - 1);
}

} // namespace pelk

std::size_t std::hash<pelk::PendingAttachment>::operator()(const pelk::PendingAttachment& p) const noexcept
{
    // Hashes the access by URL rather than by pointer, because equality does too; an absent access
    // gets a fixed seed.
    std::size_t seed = p.access ? std::hash<std::string>{}(p.access->url().native()) : 0x5eed;
    pelk::hashCombine(seed, std::hash<std::string>{}(p.sourceURL.native()));
    pelk::hashCombine(seed, std::hash<std::string>{}(p.fileName));
    pelk::hashCombine(seed, std::hash<pelk::ContentType>{}(p.contentType));
    pelk::hashCombine(seed, std::hash<std::int64_t>{}(p.byteSize));
    return seed;
}

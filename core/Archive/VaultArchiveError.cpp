/*
 * Builds the values that report archive failures and turns them into user-facing sentences. A
 * factory sets the code first and then the one field that belongs to it, and description() later
 * switches on that code and reads only the matching field. Because the pairing lives in these two
 * places, a change to what a failure carries has to be made in both.
 */
#include "core/Archive/VaultArchiveError.h"

namespace pelk {

namespace {

// The last path component, as a file URL names it even with a trailing slash.
std::string lastPathComponent(const std::filesystem::path& url)
{
    const std::filesystem::path name = url.filename();
    if (!name.empty())
        return name.string();
    // A trailing slash leaves filename() empty, so the parent is asked instead: "/data/backups/"
    // becomes "/data/backups" and yields "backups". A bare root "/" still gives an empty string.
    return url.parent_path().filename().string();
}

} // namespace

VaultArchiveError VaultArchiveError::unsupportedFormat(std::int64_t format)
{
    VaultArchiveError e(Code::unsupportedFormat);
    e.format = format;
    return e;
}

VaultArchiveError VaultArchiveError::unsupportedKDF(std::uint32_t rounds)
{
    VaultArchiveError e(Code::unsupportedKDF);
    e.rounds = rounds;
    return e;
}

VaultArchiveError VaultArchiveError::damaged(std::string reason)
{
    VaultArchiveError e(Code::damaged);
    // The parameter is taken by value and moved on, so a caller passing a temporary pays for no
    // copy of the text.
    e.reason = std::move(reason);
    return e;
}

VaultArchiveError VaultArchiveError::unexpectedContent(std::string name)
{
    VaultArchiveError e(Code::unexpectedContent);
    e.name = std::move(name);
    return e;
}

VaultArchiveError VaultArchiveError::cannotRead(std::filesystem::path url)
{
    VaultArchiveError e(Code::cannotRead);
    e.url = std::move(url);
    return e;
}

VaultArchiveError VaultArchiveError::cannotWrite(std::filesystem::path url)
{
    VaultArchiveError e(Code::cannotWrite);
    e.url = std::move(url);
    return e;
}

VaultArchiveError VaultArchiveError::otherGeneration(std::int64_t generation)
{
    VaultArchiveError e(Code::otherGeneration);
    e.generation = generation;
    return e;
}

std::string VaultArchiveError::description() const
{
    // There is no default label, which lets compilers warn when a new code has no case here.
    switch (code) {
    case Code::unsupportedFormat:
        // The 3 is part of the literal text, as is 6000000 in the next case; neither follows a
        // limit changed elsewhere.
        return "that archive was written by a newer version of pelk (format " + std::to_string(format)
               + "; this build understands 3). Update pelk to restore from it.";
    case Code::unsupportedKDF:
        return "this backup requests " + std::to_string(rounds)
               + " password derivation rounds; this build supports up to 6000000. Update pelk to read backups "
                 "using a newer policy.";
    case Code::damaged:
        return "that archive is damaged: " + reason;
    case Code::unexpectedContent:
        return "that archive contains something a vault does not: " + name;
    case Code::cannotRead:
        return "cannot read " + lastPathComponent(url);
    case Code::cannotWrite:
        return "cannot write " + lastPathComponent(url);
    case Code::otherGeneration:
        return "that snapshot was made with an earlier backup password (generation " + std::to_string(generation) + ")";
    case Code::notAnArchive:
        return "that file is not a pelk archive";
    case Code::wrongPassword:
        return "that password does not open this archive";
    case Code::emptyPassword:
        return "an archive needs a password — it is the only thing protecting what is in it";
    case Code::isSnapshot:
        return "that file is one snapshot from a pelk backup folder, not a whole backup. Choose the backup folder "
               "it is in to restore from it.";
    case Code::notASnapshot:
        return "that file is a whole-drawer archive, not a snapshot from a backup folder";
    }
    // Reached only when code holds a value outside the enumerators, since each listed case
    // returns.
    return "archive error";
}

} // namespace pelk

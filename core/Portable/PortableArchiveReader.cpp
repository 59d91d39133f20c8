/*
 * Turns the records that unsealPortable delivers into a checked PortableDocument and a series of
 * attachment callbacks. The overload taking an ArchiveInput and PortableReadCallbacks does the
 * work and the others lead to it: the path versions open the file and derive the key from a
 * password, and the whole-attachment versions collect the pieces in a buffer first. The document
 * is decoded and compared with the entry list before the caller sees it, and it is returned only
 * when the entire read has succeeded.
 */
#include "core/Portable/PortableArchiveReader.h"

#include "core/Model/PortableError.h"

namespace pelk::VaultArchive {

namespace {

// The lambda keeps a view of the password, not a copy, so the characters must outlive the chooser.
// Salt and rounds come from the manifest, so the key can only be derived once that has been read.
PortableKeyChooser stretching(std::string_view password)
{
    return [password](const Manifest& m) { return derive(password, m.salt, m.rounds); };
}

// The streaming callbacks that gather each attachment in memory.
PortableReadCallbacks gathering(const std::function<Status(const PortableDocument&)>& onDocument,
                                const WholeAttachment& onAttachment, std::optional<Uuid>& current, Bytes& buffer)
{
    // The lambdas hold current, buffer and onAttachment by reference, so all three must outlive
    // the returned callbacks. onDocument is copied and may be empty; onAttachment must hold a
    // callable.
    PortableReadCallbacks callbacks;
    callbacks.onDocument = onDocument;
    callbacks.beginAttachment = [&current, &buffer](const Uuid& id, std::int64_t size) -> Status {
        // Exactly 32 MiB still passes.
        if (size > inMemoryAttachmentBytes)
            return PortableError::limit("in-memory attachment callback is limited to 32 MiB; use the streaming sink");
        current = id;
        buffer.clear();
        return success();
    };
    callbacks.appendAttachment = [&buffer](ByteView piece) -> Status {
        buffer.insert(buffer.end(), piece.begin(), piece.end());
        return success();
    };
    callbacks.finishAttachment = [&current, &buffer, &onAttachment]() -> Status {
        if (!current)
            return PortableError::invalid("attachment sink identity");
        Status handed = onAttachment(*current, std::move(buffer));
        // A moved-from container has unspecified contents, so a fresh one is put in its place,
        // even when the handler returned an error.
        buffer = Bytes();
        return handed;
    };
    return callbacks;
}

} // namespace

Result<PortableDocument> readPortable(ArchiveInput& input, const PortableKeyChooser& key,
                                      const IsCancelled& isCancelled, const PortableReadCallbacks& callbacks)
{
    std::optional<PortableDocument> document;
    PortableCallbacks records;
    // The order matters: the caller's onDocument sees the document only after decode() and
    // verify() have passed, and document is set only if that callback agrees.
    records.onDocument = [&](ByteView bytes, const std::vector<Entry>& entries) -> Status {
        PELK_TRY_ASSIGN(PortableDocument decoded, PortableDocument::decode(bytes));
        PELK_TRY(decoded.verify(entries));
        if (callbacks.onDocument)
            PELK_TRY(callbacks.onDocument(decoded));
        document = std::move(decoded);
        return success();
    };
    const auto none = [](auto&&...) -> Status { return success(); };
    // An unset callback becomes one that accepts and drops its input, so a caller can ask for the
    // document alone.
    records.beginAttachment = callbacks.beginAttachment ? callbacks.beginAttachment : none;
    records.appendAttachment = callbacks.appendAttachment ? callbacks.appendAttachment : none;
    records.finishAttachment =
        callbacks.finishAttachment ? callbacks.finishAttachment : std::function<Status()>([] { return success(); });
    const IsCancelled cancelled = isCancelled ? isCancelled : IsCancelled(neverCancelled);
    PELK_TRY(unsealPortable(input, key, cancelled, records));
    // A complete read always met "data.json" first.
    if (!document)
        return PortableError::invalid("no document");
    return std::move(*document);
}

Result<PortableDocument> readPortable(const std::filesystem::path& archive, std::string_view password,
                                      const IsCancelled& isCancelled, const PortableReadCallbacks& callbacks)
{
    PELK_TRY_ASSIGN(FileHandle file, FileHandle::openForReading(archive));
    // The file handle is a local of this function and stays open until the nested call has
    // returned.
    return readPortable(file, stretching(password), isCancelled, callbacks);
}

Result<PortableDocument> readPortable(ArchiveInput& input, const PortableKeyChooser& key,
                                      const IsCancelled& isCancelled,
                                      const std::function<Status(const PortableDocument&)>& onDocument,
                                      const WholeAttachment& onAttachment)
{
    std::optional<Uuid> current;
    Bytes buffer;
    return readPortable(input, key, isCancelled, gathering(onDocument, onAttachment, current, buffer));
}

Result<PortableDocument> readPortable(const std::filesystem::path& archive, std::string_view password,
                                      const IsCancelled& isCancelled,
                                      const std::function<Status(const PortableDocument&)>& onDocument,
                                      const WholeAttachment& onAttachment)
{
    PELK_TRY_ASSIGN(FileHandle file, FileHandle::openForReading(archive));
    return readPortable(file, stretching(password), isCancelled, onDocument, onAttachment);
}

} // namespace pelk::VaultArchive

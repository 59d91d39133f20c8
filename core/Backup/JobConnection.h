#pragma once

#include "core/Backup/BackupSource.h"
#include "core/Database/SourceConnections.h"
#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"
#include "core/Platform/Uuid.h"

#include <functional>
#include <memory>

namespace pelk {

class CardRepository;
class DatabaseQueue;

// A job's own connection to the live drawer: admitted by the drawer's
// connection counter (so a restore waits for it or is put off), with its own
// database queue and repository, and the key that unwraps attachment content
// keys. Owns the queue and the admission; both end at `close()` or when the
// connection is dropped.
class JobConnection {
public:
    JobConnection(std::shared_ptr<CardRepository> repository, std::shared_ptr<DatabaseQueue> queue,
                  std::shared_ptr<SourceConnections::Admission> admission, SecretBytes wrappingKey,
                  BackupSource source);
    ~JobConnection();
    JobConnection(const JobConnection&) = delete;
    JobConnection& operator=(const JobConnection&) = delete;

    CardRepository& repository() const { return *m_repository; }
    const BackupSource& source() const { return m_source; }
    bool isAdmitted() const { return m_admission != nullptr; }

    // The SHA-256 of the attachment's sealed blob file, computed while every
    // chunk is proved to open under its content key. Fails with
    // AttachmentStoreError::missingKey before touching the file when the row
    // has no wrapped key; otherwise the reader's errors pass unchanged.
    [[nodiscard]] Result<Bytes> verifiedBlobDigest(const Uuid& attachment,
                                                   const std::function<bool()>& isCancelled) const;

    // Closes the queue, then gives back the admission. A queue that does not
    // close keeps the admission counted; dropping the connection tries again.
    void close();

private:
    std::shared_ptr<CardRepository> m_repository;
    std::shared_ptr<DatabaseQueue> m_queue;
    std::shared_ptr<SourceConnections::Admission> m_admission;
    SecretBytes m_wrappingKey;
    BackupSource m_source;
    bool m_queueClosed = false;
};

} // namespace pelk

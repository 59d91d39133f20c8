#pragma once

#include "app/Model/SessionCancellation.h"

#include "core/Attachments/AttachmentStore.h"
#include "core/Database/SourceConnections.h"
#include "core/Platform/Bytes.h"
#include "core/Platform/Uuid.h"
#include "core/Sync/SyncDatabase.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace pelk {

// The open drawer as the sync service reaches it: the app lock and the
// vault session in the application (`SessionSyncDrawer`), a test drawer in
// tests. Main thread only, apart from what the source lends out.
class SyncDrawer {
public:
    // The drawer lent to one round or job, for one generation: its register
    // store enters only that generation's gate, so work that outlives a
    // lock meets a closed drawer, never the next one.
    struct Source {
        std::shared_ptr<SyncDatabase> database;
        std::shared_ptr<SyncBlobs> blobs;
        SecretBytes wrapping;
        std::int64_t generation = 0;
        std::shared_ptr<SessionCancellation> cancellation;
    };

    virtual ~SyncDrawer() = default;

    virtual bool isUnlocked() const = 0;
    virtual std::int64_t generation() const = 0;
    // The drawer folder.
    virtual std::filesystem::path directory() const = 0;
    // The card repository's revision; none while closed or when it fails.
    virtual std::optional<std::int64_t> revision() const = 0;
    virtual std::optional<Source> syncSource() const = 0;
    // An admission of the drawer's connections; null while it is closed
    // for a restore.
    virtual std::shared_ptr<SourceConnections::Admission> admit() = 0;
    // Reads the drawer again after sync changed it.
    virtual void reloadAfterSync() = 0;
    // The ids of every card, live and in the trash.
    virtual std::vector<Uuid> cardIds() const = 0;
    // Those of `cardIds` that are still untouched samples with only the
    // given sample files.
    virtual std::vector<Uuid> untouchedSamples(const std::vector<Uuid>& cardIds,
                                               const std::unordered_set<Uuid>& fileIds) const = 0;
    // Asks the user to unlock; `completion` says whether the drawer opened.
    virtual void unlock(std::function<void(bool)> completion) = 0;
};

} // namespace pelk

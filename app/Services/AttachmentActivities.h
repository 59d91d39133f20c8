#pragma once

#include "app/Model/AttachmentActivityRegistry.h"

#include "core/Attachments/AttachmentLease.h"
#include "core/Model/StashAttachment.h"
#include "core/Platform/Error.h"
#include "core/Platform/MainQueue.h"
#include "core/Platform/SerialQueue.h"
#include "core/Platform/Time.h"
#include "core/Platform/Uuid.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace pelk {

class AttachmentStore;
class Strings;

// The attachment jobs long enough to be shown: decrypted copies for the HUD,
// file intakes and drag preparations, each with its progress, and the
// failure texts of drag preparations for a while. Owns the queues the jobs
// run on and the copies finished drag preparations hold ready. One per
// application, made by the composition root; main thread unless noted.
class AttachmentActivities final : public QObject, public AttachmentActivityRegistry {
    Q_OBJECT

public:
    using Items = std::unordered_map<Uuid, Activity>;
    using Failures = std::unordered_map<Uuid, QString>;
    using DragAction = std::function<void(const Uuid& attachmentID)>;

    // How long a failure text stays, in seconds.
    static constexpr double failureLifetime = 10.0;
    // The shortest gap between two progress reports of one activity that
    // reach the main thread, in seconds.
    static constexpr double progressInterval = 0.05;

    // `strings`, which write the failure texts, outlive the activities.
    AttachmentActivities(MainQueue& mainQueue, const Clock& clock, const Strings& strings, QObject* parent = nullptr);
    // Waits for the jobs still on the queues; their late results are dropped.
    ~AttachmentActivities() override;

    // Running activities and ready drag preparations, by activity id.
    const Items& items() const { return m_items; }
    // The last failed drag preparation's text, by attachment id.
    const Failures& failures() const { return m_failures; }

    // An activity as its starter makes it: nothing done yet, not ready; one
    // without a source always names an attachment (its own id when none is
    // given), one with a source never does.
    static Activity makeActivity(const Uuid& id, std::optional<Uuid> attachmentID, QString name,
                                 std::optional<std::filesystem::path> source, std::int64_t total,
                                 std::shared_ptr<AttachmentWork> work);
    // Whether any of `items` takes in a user's file.
    static bool hasIntake(const Items& items);

    // Shows a job the caller started (a lease of the HUD, say).
    void insert(Activity activity);
    // Bytes of a job done so far. Any thread; at most one report per
    // `progressInterval` per activity goes on, and a report for a job that
    // no longer stands under `id` is dropped.
    void progress(const Uuid& id, const std::shared_ptr<AttachmentWork>& work, std::int64_t bytes);
    // The job ended: its activity goes.
    void finish(const Uuid& id);
    // Stops the job and drops its activity and any copy it holds ready.
    void cancel(const Uuid& id);
    // The attachment's running activity, else its ready one.
    std::optional<Activity> activity(const Uuid& attachmentID) const;
    // Stops the drag preparations still running; ready ones stay.
    void cancelPreparingDrags();
    // Drops every failure text, every activity without a source and every
    // ready copy; intakes go on.
    void releasePrepared() override;

    // Decrypts a large attachment ahead of a drag, on the lease queue.
    void prepareDrag(const StashAttachment& attachment, std::shared_ptr<AttachmentStore> store);
    // The copy a finished preparation holds for the attachment, taken out;
    // none while it still runs or when the file has gone.
    std::shared_ptr<AttachmentLease> takePrepared(const Uuid& attachmentID);

    // Told whenever a drag of an attachment starts.
    void setOnDragAction(DragAction action) { m_onDragAction = std::move(action); }
    // A drag of the attachment starts: tells the hook above.
    void dragStarted(const Uuid& attachmentID);

    // Where decrypted copies are made: two at a time ("pelk.attachment-lease").
    QThreadPool& leaseQueue() { return m_leaseQueue; }

    // AttachmentActivityRegistry
    void purge() override;
    void cancelAttachment(const Uuid& attachmentID) override;
    void beginIntake(Activity activity) override;
    void intakeProgress(const Uuid& intakeID, const std::shared_ptr<AttachmentWork>& work, std::int64_t bytes) override;
    void endIntake(const Uuid& intakeID) override;
    SerialQueue& intakeQueue() override { return m_intakeQueue; }

Q_SIGNALS:
    void itemsChanged();
    void failuresChanged();

private:
    void recordFailure(const Error& error, const Uuid& attachmentID);
    void forgetFailure(const Uuid& attachmentID);
    void forgetAllFailures();
    void releaseAllPrepared();
    void forgetProgress(const Uuid& id);
    void removeItem(const Uuid& id);
    void releasePreparedCopy(const Uuid& attachmentID);

    MainQueue& m_mainQueue;
    const Clock& m_clock;
    const Strings& m_strings;
    // Alive as long as the object: blocks on the main queue check it first.
    std::shared_ptr<AttachmentActivities*> m_life;
    const std::weak_ptr<AttachmentActivities*> m_weak;

    Items m_items;
    Failures m_failures;
    // Only the latest failure's expiry removes its text.
    std::unordered_map<Uuid, Uuid> m_failureTokens;
    std::unordered_map<Uuid, std::shared_ptr<AttachmentLease>> m_prepared;
    DragAction m_onDragAction;

    std::mutex m_progressLock; // guards m_nextProgress only
    std::unordered_map<Uuid, double> m_nextProgress;

    // Last, so the queues stop before anything their jobs reach goes.
    QThreadPool m_leaseQueue;
    SerialQueue m_intakeQueue{"pelk.attachment-intake"};
};

} // namespace pelk

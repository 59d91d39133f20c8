/*
 * Keeps a main-thread table of running attachment jobs and feeds it from worker threads. A drag
 * preparation enters the table, makes its lease on a pool thread and posts the outcome back to the
 * main queue, where the copy becomes ready or a failure text is stored. Intakes use the same table
 * through the registry calls. Posted blocks reach the object through a weak pointer and compare
 * the work object under the id before they touch an item, so the result of a cancelled or replaced
 * job falls away.
 */
#include "app/Services/AttachmentActivities.h"

#include "app/Design/Strings.h"

#include "core/Attachments/AttachmentStore.h"
#include "core/Attachments/AttachmentWork.h"

#include <system_error>
#include <utility>
#include <vector>

namespace pelk {

AttachmentActivities::AttachmentActivities(MainQueue& mainQueue, const Clock& clock, const Strings& strings,
                                           QObject* parent)
    : QObject(parent)
    , m_mainQueue(mainQueue)
    , m_clock(clock)
    , m_strings(strings)
    , m_life(std::make_shared<AttachmentActivities*>(this))
    , m_weak(m_life)
{
    m_leaseQueue.setObjectName(QStringLiteral("pelk.attachment-lease"));
    m_leaseQueue.setMaxThreadCount(2);
}

AttachmentActivities::~AttachmentActivities()
{
    // Reset first, so blocks still waiting on the main queue find the weak pointer expired. The
    // wait below is needed because a lease job uses `this` directly, for its progress and for the
    // main queue.
    m_life.reset();
    for (auto& [id, activity] : m_items)
        if (activity.work)
            activity.work->cancel();
    m_leaseQueue.waitForDone();
}

AttachmentActivityRegistry::Activity AttachmentActivities::makeActivity(const Uuid& id,
                                                                        std::optional<Uuid> attachmentID, QString name,
                                                                        std::optional<std::filesystem::path> source,
                                                                        std::int64_t total,
                                                                        std::shared_ptr<AttachmentWork> work)
{
    // A source marks an intake, so an attachment id passed along with it is dropped; otherwise
    // activity() and cancelAttachment() would match the intake too.
    if (source)
        attachmentID.reset();
    else if (!attachmentID)
        attachmentID = id;
    return Activity{.id = id,
                    .attachmentID = attachmentID,
                    .name = std::move(name),
                    .source = std::move(source),
                    .total = total,
                    .completed = 0,
                    .ready = false,
                    .work = std::move(work)};
}

bool AttachmentActivities::hasIntake(const Items& items)
{
    for (const auto& [id, activity] : items)
        if (activity.source)
            return true;
    return false;
}

void AttachmentActivities::insert(Activity activity)
{
    // Copied before the move, so the key does not hang on an activity being moved from in the same
    // call. An activity already under this id is replaced, and its work is not cancelled here.
    const Uuid id = activity.id;
    m_items.insert_or_assign(id, std::move(activity));
    Q_EMIT itemsChanged();
}

void AttachmentActivities::progress(const Uuid& id, const std::shared_ptr<AttachmentWork>& work, std::int64_t bytes)
{
    // The gate drops reports, it does not delay them: after one at 10.00 s, one at 10.03 s is lost
    // and one at 10.06 s goes through. The last bytes of a job may therefore never show, and
    // `completed` can stop short of `total`.
    const double now = m_clock.uptime();
    {
        std::lock_guard lock(m_progressLock);
        auto next = m_nextProgress.find(id);
        if (next != m_nextProgress.end() && now < next->second)
            return;
        m_nextProgress[id] = now + progressInterval;
    }
    m_mainQueue.post([weak = m_weak, id, work, bytes] {
        const auto life = weak.lock();
        if (!life)
            return;
        AttachmentActivities& self = **life;
        auto item = self.m_items.find(id);
        // The id alone is not enough: a new job may stand under the same id by the time this runs,
        // so the work pointer must match as well.
        if (item == self.m_items.end() || item->second.work != work || work->isCancelled())
            return;
        if (item->second.completed == bytes)
            return;
        item->second.completed = bytes;
        Q_EMIT self.itemsChanged();
    });
}

void AttachmentActivities::forgetProgress(const Uuid& id)
{
    std::lock_guard lock(m_progressLock);
    m_nextProgress.erase(id);
}

void AttachmentActivities::removeItem(const Uuid& id)
{
    if (m_items.erase(id) != 0)
        Q_EMIT itemsChanged();
}

void AttachmentActivities::finish(const Uuid& id)
{
    // The gate goes with the job, so that a new job under the same id does not have its first
    // report held back by the old one.
    forgetProgress(id);
    removeItem(id);
}

void AttachmentActivities::releasePreparedCopy(const Uuid& attachmentID)
{
    auto copy = m_prepared.find(attachmentID);
    if (copy == m_prepared.end())
        return;
    // Taken out of the table before the release, so the table never holds a lease that was already
    // released.
    std::shared_ptr<AttachmentLease> lease = std::move(copy->second);
    m_prepared.erase(copy);
    lease->release();
}

// Each step does nothing for an unknown id, so repeated calls do no harm. The id serves both as
// activity id and as attachment id, because a drag preparation uses one for both. A lease job
// still running posts its result later, finds no item and releases its copy itself.
void AttachmentActivities::cancel(const Uuid& id)
{
    if (auto item = m_items.find(id); item != m_items.end())
        if (item->second.work)
            item->second.work->cancel();
    releasePreparedCopy(id);
    forgetProgress(id);
    removeItem(id);
}

std::optional<AttachmentActivityRegistry::Activity> AttachmentActivities::activity(const Uuid& attachmentID) const
{
    // A running activity wins at once, while the first ready one is only remembered as a fallback.
    // The table is unordered, so among several of the same state the choice is not fixed.
    const Activity* first = nullptr;
    for (const auto& [id, activity] : m_items) {
        if (activity.attachmentID != attachmentID)
            continue;
        if (!activity.ready)
            return activity;
        if (!first)
            first = &activity;
    }
    if (!first)
        return std::nullopt;
    return *first;
}

void AttachmentActivities::forgetFailure(const Uuid& attachmentID)
{
    // The token goes with the text, so an expiry still waiting on the main queue finds nothing to
    // match.
    m_failureTokens.erase(attachmentID);
    if (m_failures.erase(attachmentID) != 0)
        Q_EMIT failuresChanged();
}

void AttachmentActivities::forgetAllFailures()
{
    m_failureTokens.clear();
    if (!m_failures.empty()) {
        m_failures.clear();
        Q_EMIT failuresChanged();
    }
}

void AttachmentActivities::releaseAllPrepared()
{
    auto prepared = std::exchange(m_prepared, {});
    for (auto& [id, lease] : prepared)
        lease->release();
}

void AttachmentActivities::cancelAttachment(const Uuid& attachmentID)
{
    forgetFailure(attachmentID);
    // The ids are collected first because cancel() erases from `m_items`, which would break the
    // loop over it.
    std::vector<Uuid> keys;
    for (const auto& [id, activity] : m_items)
        if (activity.attachmentID == attachmentID)
            keys.push_back(id);
    for (const Uuid& id : keys)
        cancel(id);
    // Covers a copy whose activity is already gone: finish() drops the activity but leaves the
    // prepared copy.
    releasePreparedCopy(attachmentID);
}

void AttachmentActivities::cancelPreparingDrags()
{
    std::vector<Uuid> keys;
    // prepareDrag() gives the activity the attachment's own id, and that equality is how a drag
    // preparation is recognised here.
    for (const auto& [id, activity] : m_items)
        if (activity.attachmentID == id && !activity.ready)
            keys.push_back(id);
    for (const Uuid& id : keys)
        cancel(id);
}

void AttachmentActivities::releasePrepared()
{
    forgetAllFailures();
    std::vector<Uuid> keys;
    for (const auto& [id, activity] : m_items)
        if (!activity.source)
            keys.push_back(id);
    for (const Uuid& id : keys)
        cancel(id);
    releaseAllPrepared();
}

void AttachmentActivities::purge()
{
    forgetAllFailures();
    // Intakes are stopped here too, unlike in releasePrepared(). The works are cancelled directly
    // and the table is cleared in one go, so listeners hear one change instead of one per item.
    for (auto& [id, activity] : m_items)
        if (activity.work)
            activity.work->cancel();
    releaseAllPrepared();
    if (!m_items.empty()) {
        m_items.clear();
        Q_EMIT itemsChanged();
    }
    std::lock_guard lock(m_progressLock);
    m_nextProgress.clear();
}

void AttachmentActivities::beginIntake(Activity activity) { insert(std::move(activity)); }

void AttachmentActivities::intakeProgress(const Uuid& intakeID, const std::shared_ptr<AttachmentWork>& work,
                                          std::int64_t bytes)
{
    progress(intakeID, work, bytes);
}

void AttachmentActivities::endIntake(const Uuid& intakeID) { finish(intakeID); }

void AttachmentActivities::recordFailure(const Error& error, const Uuid& attachmentID)
{
    // Each failure gets its own token. If an attachment fails at 0 s and again at 6 s, the first
    // timer finds a different token at 10 s and leaves the newer text, which goes at 16 s.
    const Uuid token = Uuid::random();
    m_failures[attachmentID] = m_strings.attachmentError(error);
    m_failureTokens[attachmentID] = token;
    Q_EMIT failuresChanged();
    m_mainQueue.postAfter(MainQueue::Seconds(failureLifetime), [weak = m_weak, attachmentID, token] {
        const auto life = weak.lock();
        if (!life)
            return;
        AttachmentActivities& self = **life;
        auto stored = self.m_failureTokens.find(attachmentID);
        if (stored != self.m_failureTokens.end() && stored->second == token)
            self.forgetFailure(attachmentID);
    });
}

void AttachmentActivities::prepareDrag(const StashAttachment& attachment, std::shared_ptr<AttachmentStore> store)
{
    const Uuid id = attachment.id;
    // An activity under this id, running or ready, makes a repeated call do nothing; the hook is
    // not told again either.
    if (m_items.count(id) != 0)
        return;
    dragStarted(id);
    cancelPreparingDrags();
    forgetFailure(id);

    auto admitted = store->beginWork(AttachmentWork::Kind::plaintext);
    if (!admitted) {
        recordFailure(admitted.error(), id);
        return;
    }
    std::shared_ptr<AttachmentWork> work = std::move(*admitted);
    insert(makeActivity(id, id, QString::fromStdString(attachment.fileName), std::nullopt, attachment.byteSize, work));

    // The job may use `this` because the destructor waits for the pool. The block it posts can run
    // after that, so it goes through the weak pointer instead.
    m_leaseQueue.start([this, weak = m_weak, store = std::move(store), attachment, work] {
        auto made = store->lease(attachment, AttachmentPurpose::dragOut, *work,
                                 [this, id = attachment.id, work](std::int64_t bytes) { progress(id, work, bytes); });
        m_mainQueue.post([weak, id = attachment.id, work, made = std::move(made)]() mutable {
            const auto life = weak.lock();
            AttachmentActivities* self = life ? *life : nullptr;
            Activity* item = nullptr;
            if (self) {
                if (auto found = self->m_items.find(id); found != self->m_items.end())
                    item = &found->second;
            }
            // Cancelled or replaced meanwhile: a late copy goes at once, an
            // error without a word.
            if (!item || work->isCancelled() || item->work != work) {
                if (made)
                    (*made)->release();
                work->finish();
                return;
            }
            if (!made) {
                // finish() erases the entry `item` points to, so `item` must not be used after it.
                self->recordFailure(made.error(), id);
                self->finish(id);
            } else {
                // The copy is stored before the signal, so a listener that sees `ready` can take
                // it right away. A listener may also remove the entry, so `item` is not touched
                // after the signal.
                self->m_prepared[id] = std::move(*made);
                item->ready = true;
                Q_EMIT self->itemsChanged();
            }
            work->finish();
        });
    });
}

void AttachmentActivities::dragStarted(const Uuid& attachmentID)
{
    if (m_onDragAction)
        m_onDragAction(attachmentID);
}

std::shared_ptr<AttachmentLease> AttachmentActivities::takePrepared(const Uuid& attachmentID)
{
    auto copy = m_prepared.find(attachmentID);
    if (copy == m_prepared.end())
        return nullptr;
    std::shared_ptr<AttachmentLease> lease = std::move(copy->second);
    m_prepared.erase(copy);
    // The activity goes even if the file turns out to be missing, since its lease has already left
    // the table. The check below does not throw, and an error during it counts as a missing file.
    finish(attachmentID);
    std::error_code ec;
    if (std::filesystem::exists(lease->url(), ec))
        return lease;
    lease->release();
    return nullptr;
}

} // namespace pelk

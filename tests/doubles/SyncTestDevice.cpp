/*
 * Builds a complete sync device for tests and hands out engines that work on it. Construction
 * opens the drawer, then makes the repository, attachment store and sync database on top of it,
 * and the destructor takes them down in the opposite direction. The engines share the device's
 * database, attachment store, clock and writer record, so a later engine carries on from what an
 * earlier one left. A setup step that fails throws, which ends the test with the step's name and
 * the error's description.
 */
#include "tests/doubles/SyncTestDevice.h"

#include "core/Model/ContentType.h"
#include "tests/doubles/TestRepository.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace pelk::test {

namespace {
// Unwraps a result or throws, so setup code can be written as a straight run of steps.
template <class T> T must(Result<T> result, const char* what)
{
    if (!result)
        throw std::runtime_error(std::string(what) + ": " + result.error().description());
    return std::move(result).value();
}
void must(const Status& status, const char* what)
{
    if (!status)
        throw std::runtime_error(std::string(what) + ": " + status.error().description());
}
} // namespace

Result<std::optional<SyncWriterRecord>> MemoryWriterStorage::load()
{
    std::lock_guard lock(m_lock);
    if (m_failLoads)
        return GenericError("writer record could not be loaded");
    return m_record;
}

Status MemoryWriterStorage::save(const SyncWriterRecord& record)
{
    std::lock_guard lock(m_lock);
    ++m_saves;
    // Saves are numbered from 1 and failed ones count too. Clearing m_failAt makes the failure
    // happen once, and the early return leaves the previous record in place, as a write that did
    // not happen would.
    if (m_failAt != 0 && m_saves == m_failAt) {
        m_failAt = 0;
        return GenericError("writer record could not be saved");
    }
    m_record = record;
    return success();
}

std::optional<SyncWriterRecord> MemoryWriterStorage::stored() const
{
    std::lock_guard lock(m_lock);
    return m_record;
}

void MemoryWriterStorage::setStored(std::optional<SyncWriterRecord> record)
{
    std::lock_guard lock(m_lock);
    m_record = std::move(record);
}

int MemoryWriterStorage::saves() const
{
    std::lock_guard lock(m_lock);
    return m_saves;
}

void MemoryWriterStorage::failSave(int n)
{
    std::lock_guard lock(m_lock);
    // Turns a relative number into an absolute one: after 3 saves, failSave(2) sets 5, so the
    // fourth save succeeds, the fifth fails and the sixth succeeds.
    m_failAt = m_saves + n;
}

void MemoryWriterStorage::failLoads(bool fail)
{
    std::lock_guard lock(m_lock);
    m_failLoads = fail;
}

SyncTestDevice::SyncTestDevice(std::string name)
    // Whole milliseconds, as the drawer stores its dates.
    : clock(Date::fromMillis(Date::fromSystem(std::chrono::system_clock::now()).toMillis())), m_name(std::move(name))
{
    vault = std::make_unique<Vault>(m_dir.path() / "pelk", KeyManager(keychain),
                                    VaultSchema::Plan::current(sharedClock(clock)), connections, clock);
    // The steps below need the open drawer: the repository and the sync database use its queue,
    // and the attachment store needs its key and the repository.
    opened.emplace(must(vault->open(), "open drawer"));
    repository = must(makeRepository(opened->queue(), clock), "repository");
    wrapping = must(opened->attachmentKey(), "attachment key");
    attachments =
        VaultAttachmentStore::make(m_dir.path() / "pelk", connections, wrapping, repository, m_dir.path() / "tmp");
    database = std::make_shared<SyncDatabase>(opened->queue());
}

// Lets go of the queue's users before shutting the drawer, all before the members, and with them
// the temporary folder, are destroyed. The store is closed explicitly because an engine or test
// may still share it, and then the reset alone would not end it. The checks allow for a test that
// has already reset these public members.
SyncTestDevice::~SyncTestDevice()
{
    database.reset();
    if (attachments)
        attachments->close();
    attachments.reset();
    repository.reset();
    if (opened)
        (void)opened->shut();
    opened.reset();
    vault.reset();
}

SyncEngine::Timings SyncTestDevice::quickTimings()
{
    // Fields not set here keep the defaults of SyncEngine::Timings.
    SyncEngine::Timings timings;
    timings.readTimeout = 20;
    timings.descriptionTimeout = 20;
    timings.copyStall = 20;
    timings.copySlice = 0.1;
    timings.groupsBudget = 20;
    timings.devicesBudget = 20;
    return timings;
}

std::unique_ptr<SyncEngine> SyncTestDevice::engine(const std::filesystem::path& groupFolder, const Uuid& group,
                                                   const SecretBytes& syncKey, SyncReads& reads,
                                                   SyncEngine::Checkpoint checkpoint, SyncEngine::Timings timings,
                                                   bool seeded)
{
    // The drawer is bound to the group before it is seeded. Both happen on every call, so a second
    // engine for the device adopts and, by default, seeds again.
    must(database->adopt(group, false), "adopt");
    if (seeded)
        must(database->seed(clock.now()), "seed");
    SyncEngine::Parts parts;
    parts.folder = groupFolder;
    parts.groupId = group;
    parts.syncKey = syncKey;
    parts.database = database;
    parts.blobs = attachments;
    parts.wrapping = wrapping;
    parts.writer = writer;
    parts.deviceName = m_name;
    // The clock and the reads are passed by address, so this device and the caller's reads must
    // outlive the engine.
    parts.clock = &clock;
    parts.scratch = ProcessScratch(m_dir.path() / "scratch");
    parts.reads = &reads;
    parts.timings = timings;
    parts.checkpoint = std::move(checkpoint);
    return must(SyncEngine::make(std::move(parts)), "engine");
}

Uuid SyncTestDevice::addCard(const std::string& title)
{
    StashField field{.id = Uuid::random(),
                     .name = "Note",
                     .value = title + " value",
                     .type = FieldType::text,
                     .isSensitive = false,
                     .isFavorite = false,
                     .sourceAttachmentID = std::nullopt};
    StashCard card{.id = Uuid::random(),
                   .title = title,
                   .subtitle = std::nullopt,
                   .isFavorite = false,
                   .aliases = {},
                   .fields = {field},
                   .attachments = {},
                   .createdAt = clock.now()};
    must(repository->insert(card), "insert card");
    return card.id;
}

std::pair<Uuid, Uuid> SyncTestDevice::addCardWithAttachment(const std::string& title, ByteView data)
{
    // The card goes in first because append needs its id. If keep or append throws, the card
    // remains without the attachment.
    const Uuid card = addCard(title);
    KeptAttachment kept = must(attachments->keep(data, "file.pdf", ContentType::pdf(), "File"), "keep");
    must(repository->append(kept, card), "append");
    // The card's id comes first, the attachment's second; both have the same type, so the compiler
    // will not catch a swap.
    return {card, kept.attachment.id};
}

std::vector<std::string> SyncTestDevice::titles()
{
    std::vector<std::string> out;
    for (const StashCard& card : must(repository->loadCards(), "cards"))
        out.push_back(card.title);
    // Sorted so that tests do not depend on load order; equal titles stay as separate entries.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace pelk::test

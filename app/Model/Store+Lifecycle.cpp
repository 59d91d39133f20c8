#include "app/Model/Store.h"

#include "app/Model/StoreLists.h"

#include "core/Attachments/AttachmentStore.h"
#include "core/Repository/CardRepository.h"

#include <cstdio>
#include <set>

namespace pelk {

namespace {

std::set<Uuid> ordered(const std::unordered_set<Uuid>& ids) { return std::set<Uuid>(ids.begin(), ids.end()); }

} // namespace

Status Store::load(std::shared_ptr<CardRepository> repository, std::shared_ptr<AttachmentStore> attachments)
{
    m_seededCardIDs.clear();
    m_seededFileIDs.clear();
    m_repository = std::move(repository);
    m_attachments = std::move(attachments);
    m_thumbnails = m_makeThumbnails(m_attachments);

    PELK_TRY(seedIfNew());
    std::unordered_set<Uuid> listed;
    PELK_TRY(readDrawer(&listed));

    m_reconciliation = m_attachments->reconcile(ordered(listed));
    // Not an error: the stray files are gone and the rows stay; the line is
    // for whoever reads the log. Written directly, one line, no prefix of
    // the log's own.
    if (!m_reconciliation.isClean())
        std::fprintf(stderr, "pelk: attachments — %s\n", m_reconciliation.summary().c_str());
    buildSearchIndexAhead();
    return success();
}

Status Store::seedIfNew()
{
    PELK_TRY_ASSIGN(const bool seeded, m_repository->hasBeenSeeded());
    if (seeded)
        return success();
    PELK_TRY_ASSIGN(const bool createdHere, m_repository->wasCreatedHere());
    if (createdHere) {
        // Trashed rows count: a drawer that only holds a trash is not new.
        PELK_TRY_ASSIGN(const bool empty, m_repository->isEmpty());
        if (empty && m_seeding) {
            PELK_TRY_ASSIGN(Seeded samples, m_seeding(*m_repository, *m_attachments));
            m_seededCardIDs = std::move(samples.cardIDs);
            m_seededFileIDs = std::move(samples.fileIDs);
        }
    }
    return m_repository->markSeeded();
}

// Every list the store holds, as the drawer has it now, and the ids of the
// attachment rows. The live cards, the trash and the favourite order come
// from one read, so a card moving between the lists meanwhile is in exactly
// one of them, and the favourites are those of the same rows.
Status Store::readDrawer(std::unordered_set<Uuid>* listed)
{
    PELK_TRY_ASSIGN(CardRepository::DrawerLoad load, m_repository->loadCardsTrashAndFavorites());
    setCardLists(StoreLists::sharing(std::move(load.cards.live)), StoreLists::sharing(std::move(load.cards.trashed)));
    // Each step that changes one of these counts, so a failed later step
    // leaves no default list made over the earlier maps.
    rankingChanged();
    PELK_TRY_ASSIGN(m_usage, m_repository->loadUsage());
    PELK_TRY_ASSIGN(m_opened, m_repository->loadCardOpened());
    m_favoriteOrder = std::move(load.favoriteOrder);
    PELK_TRY_ASSIGN(m_scratchOrder, m_repository->loadScratchOrder());
    rankingChanged();
    loadOverwritten();
    PELK_TRY_ASSIGN(*listed, m_repository->attachmentIDs());
    // Made here, behind the unlock's or the sync's own wait, rather than by
    // the next opening of the panel: each reads every card, and after a load
    // none of them is in the cache yet.
    (void)livePlaces();
    (void)defaultEntries();
    return success();
}

void Store::close()
{
    writeOpenings();
    for (const Uuid& id : std::vector<Uuid>(m_provisionalCards.begin(), m_provisionalCards.end()))
        (void)removeIfStillEmpty(id);
    m_provisionalCards.clear();
    m_activities->purge();
    m_reservations.clear();
    m_intakeNames.clear();

    setCardLists(StoreLists::empty<StashCard>(), StoreLists::empty<TrashedCard>());
    m_usage.clear();
    m_opened.clear();
    m_favoriteOrder.clear();
    rankingChanged();
    m_scratchOrder.clear();
    setOverwritten({});
    m_reconciliation = {};

    if (m_thumbnails)
        m_thumbnails->purge();
    if (m_attachments)
        m_attachments->close();
    m_thumbnails.reset();
    m_attachments.reset();
    m_repository.reset();
}

void Store::reloadAfterSync()
{
    if (!m_repository || !m_attachments)
        return;
    const CardList liveBefore = m_liveCards;
    const TrashList trashedBefore = m_trashed;

    writeOpenings();
    std::unordered_set<Uuid> listed;
    Status reloaded = readDrawer(&listed);
    if (reloaded)
        m_reconciliation.missingBlobs = m_attachments->refreshMissing(ordered(listed));
    else
        std::fprintf(stderr, "pelk: reload after sync failed — %s\n", reloaded.error().description().c_str());

    // After a failed step the lists may not be what the drawer holds, and an
    // attachment missing from them may still have its row: forget nothing
    // then. Otherwise only what the rows no longer name goes.
    std::vector<Uuid> vanished;
    if (reloaded)
        vanished = StoreLists::vanishedAttachments(liveBefore, trashedBefore, m_liveCards, m_trashed, listed);

    Q_EMIT reloadedAfterSync();
    if (!vanished.empty())
        forget(vanished);
}

} // namespace pelk

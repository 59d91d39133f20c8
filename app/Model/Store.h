#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// moc (Qt 6.4) cannot parse the standard library's <compare> and
// <concepts>, which every core header reaches; it reads only the class
// below, and the code it generates includes this header whole.
#ifndef Q_MOC_RUN
#include "app/Model/AttachmentActivityRegistry.h"
#include "app/Model/AttachmentIntakeResult.h"
#include "app/Model/CardList.h"
#include "app/Model/HUDRow.h"
#include "app/Model/HUDRowList.h"
#include "app/Model/HUDRows.h"
#include "app/Model/RecentFile.h"
#include "app/Model/ThumbnailCache.h"

#include "core/Attachments/AttachmentLease.h"
#include "core/Model/FieldUsage.h"
#include "core/Model/PendingAttachment.h"
#include "core/Model/StashCard.h"
#include "core/Platform/Error.h"
#include "core/Platform/MainQueue.h"
#include "core/Platform/Time.h"
#include "core/Platform/Uuid.h"
#include "core/Search/CardSearch.h"
#endif

namespace pelk {

class AttachmentStore;
class CardRepository;
class Strings;

// The open drawer's cards as the application sees them: every live card
// (the scratch card included), the trash, the field values a sync replaced
// and the bytes the attachments take, each published with a change signal;
// and beside them what the lists and the search rank by: usage, openings,
// favourite order and the scratch card's order.
//
// One store lives as long as the application. The vault session fills it
// with `load` at every unlock and empties it with `close` at every lock; the
// sync service calls `reloadAfterSync` after a round that changed the
// drawer. Every operation that changes the drawer writes through the
// repository first and changes what the store publishes only after the
// write committed; it answers false (or none) when the drawer is closed,
// when what it names is not there (a write that changed no row included) or
// when the repository fails, and never reports why: the caller shows its own
// message.
//
// Main thread only. The published lists are shared and immutable: an edit
// publishes a new list sharing every unchanged card, and a change signal is
// emitted once the new value (and the attachment total that follows it) is
// in place. Notifications: `reloadedAfterSync` after a sync reload and after
// an overwritten value was put back; `attachmentsRemoved` with the ids of
// attachments whose rows are gone (posted also when the list is empty).
//
// Collaborators: the clock, the main queue, the attachment activities and the
// thumbnail factory come in at construction (the composition root). The vault session
// installs the seeding step once with `setSeeding` and the session-validity
// capture at every unlock with `setCaptureSessionValidity`.
class Store final : public QObject {
    Q_OBJECT

public:
    // A text of a field that a sync replaced with another device's text.
    struct Overwritten {
        Uuid field;
        std::string name;  // which text: "name" or "value"
        std::string value; // the text this device had before
        friend bool operator==(const Overwritten&, const Overwritten&) = default;
    };
    // Field id to its replaced texts, oldest first.
    using OverwrittenMap = std::unordered_map<Uuid, std::vector<Overwritten>>;

    // What seeding a new drawer put in it.
    struct Seeded {
        std::vector<Uuid> cardIDs;
        std::vector<Uuid> fileIDs;
    };
    // Fills a newly created, empty drawer with sample cards and files.
    using Seeding = std::function<Result<Seeded>(CardRepository&, AttachmentStore&)>;

    // Tells whether the session state captured earlier still holds.
    using ValidityCheck = std::function<bool()>;
    using SessionValidity = std::function<ValidityCheck()>;

    using FieldIDs = std::unordered_set<Uuid>;

    // Receives what an attachment intake did, on the main thread.
    using IntakeCompletion = std::function<void(const AttachmentIntakeResult&)>;

    // A field with the live card that holds it.
    struct FoundField {
        SharedCard card;
        StashField field;
    };

    // Without attachment activities or thumbnails (each a no-op); intakes
    // settle through Qt's event loop. `strings`, which write the refusals
    // and the scratch card's title, outlive the store.
    Store(const Clock& clock, const Strings& strings, QObject* parent = nullptr);
    // `activities` outlives the store (none: a registry that tracks
    // nothing); `thumbnails` makes the cache of each loaded drawer.
    Store(const Clock& clock, const Strings& strings, AttachmentActivityRegistry* activities,
          ThumbnailCache::Factory thumbnails, QObject* parent = nullptr);
    // Intakes settle through `mainQueue`, which outlives the store and the
    // jobs on the activities' intake queue.
    Store(const Clock& clock, const Strings& strings, MainQueue& mainQueue, AttachmentActivityRegistry* activities,
          ThumbnailCache::Factory thumbnails, QObject* parent = nullptr);
    ~Store() override;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // --- Hooks of the vault session

    // Without one, a new drawer is marked seeded with nothing in it.
    void setSeeding(Seeding seeding);
    void setCaptureSessionValidity(SessionValidity capture);
    // Captures the session's state now; the check answers whether it still
    // holds. Until the session sets one, the check always answers true.
    ValidityCheck captureSessionValidity() const;

    // --- Lifecycle

    // Opens the store over an unlocked drawer: seeds a new one, reads every
    // list and checks the attachment rows against the blob files. The first
    // failure ends it and is returned; what earlier steps set stays set, and
    // the session closes the store again.
    [[nodiscard]] Status load(std::shared_ptr<CardRepository> repository, std::shared_ptr<AttachmentStore> attachments);
    // Empties the store and closes the attachment store.
    void close();
    // Reads everything again after a sync changed the drawer, then forgets
    // the attachments whose rows went. Does nothing while closed.
    void reloadAfterSync();
    bool isOpen() const { return m_repository != nullptr; }

    // --- Published state

    const CardList& liveCards() const { return m_liveCards; }
    const TrashList& trashed() const { return m_trashed; }
    const OverwrittenMap& overwritten() const { return m_overwritten; }
    // Total size of the attachments of the live and the trashed cards.
    std::int64_t attachmentBytes() const { return m_attachmentBytes; }

    // --- Lookups

    // The first live card with this id (the scratch card included), or null.
    SharedCard card(const Uuid& id) const;
    // The first live card holding a field with this id, with that field.
    std::optional<FoundField> field(const Uuid& fieldID) const;
    // The live cards without the scratch card, in order. The reference
    // lasts until the list changes; copy the pointer to keep the list.
    const CardList& cards() const;
    // How many cards `cards()` holds, without making that list.
    std::size_t cardCount() const;
    // No card, and no scratch card or one with nothing in it.
    bool holdsNothing() const;

    // --- What the lists and the search read

    // The search index over the live cards, built on first use after each
    // change of the list. The reference lasts until the list changes.
    const CardSearch::Index& searchIndex() const;
    // Builds the index of the live cards on a worker thread, so the first
    // search after an unlock does not wait on a whole drawer's index: the
    // first use takes it then, brought up to the list as it stands. A use
    // before the worker has begun builds its own.
    void buildSearchIndexAhead();
    const CardSearch::UsageMap& usage() const { return m_usage; }
    const std::unordered_map<Uuid, Date>& opened() const { return m_opened; }
    const std::unordered_map<Uuid, std::int64_t>& favoriteOrder() const { return m_favoriteOrder; }
    const std::vector<Uuid>& scratchOrder() const { return m_scratchOrder; }
    const AttachmentReconciliation& reconciliation() const { return m_reconciliation; }
    const std::vector<Uuid>& seededCardIDs() const { return m_seededCardIDs; }
    const std::vector<Uuid>& seededFileIDs() const { return m_seededFileIDs; }
    const std::shared_ptr<CardRepository>& repository() const { return m_repository; }
    const std::shared_ptr<AttachmentStore>& attachments() const { return m_attachments; }
    const std::shared_ptr<ThumbnailCache>& thumbnails() const { return m_thumbnails; }
    // Bytes reserved by each running file intake, and their file names.
    const std::unordered_map<Uuid, std::int64_t>& reservations() const { return m_reservations; }
    const std::unordered_map<Uuid, QString>& intakeNames() const { return m_intakeNames; }

    // --- The panel's lists

    // Search results for the query (spaces and tabs trimmed), or the
    // default list without files when it is blank; built lazily over the
    // search's hits.
    HUDRowList rows(const QString& query) const;
    // Favourites, scratch items, recent entries, the given files, then the
    // all-cards and trash links.
    HUDRows defaultRows(const std::vector<RecentFile>& externalFiles) const;
    // A card's fields, then its attachments; the scratch card's items.
    HUDRows rows(const StashCard& card) const;
    HUDRows allCardRows() const;
    HUDRows trashRows() const;

    // --- Order, favourites, usage and openings

    // Indexes into `cards()`.
    bool moveCard(int from, int to);
    // The favourites in the order the default list shows them: a field's id
    // for a field, a card's id for a card.
    std::vector<Uuid> pinnedIDs() const;
    // Indexes into `pinnedIDs()`.
    bool moveFavorite(int from, int to);
    bool setFavorite(bool isFavorite, const Uuid& cardID);
    bool setFieldFavorite(bool isFavorite, const Uuid& fieldID, const Uuid& cardID);
    // A copy of the field's value; kept in memory when the drawer refuses it.
    void recordUse(const Uuid& fieldID);
    // The card screen opened; kept in memory when the drawer refuses it.
    // The drawer is told a moment later, after the frame that shows the
    // card, or when the store closes or reloads, whichever comes first.
    void recordOpened(const Uuid& cardID);
    // Writes the openings not yet written, in the order they came.
    void writeOpenings();

    // --- Card edits

    // A new empty card at the end of the list.
    SharedCard createCard(const std::string& title);
    // Saves the editor's card. `opened` is the card as the editor opened it
    // (none: as the store holds it now) and `openedFieldIDs` the fields it
    // showed (none: those of `opened`); the edit is merged into the card as
    // the drawer holds it when the write runs. A card the store does not
    // hold is inserted, unless `mustExist`.
    bool save(const StashCard& edited, const std::optional<FieldIDs>& openedFieldIDs = std::nullopt,
              const std::optional<StashCard>& opened = std::nullopt, bool mustExist = false);
    // The edit merged into `live`: what the user changed against `opened`
    // wins, what the user left alone follows `live`; fields removed
    // elsewhere stay removed, fields added elsewhere stay, and the
    // attachments are always `live`'s.
    static StashCard untouched(const StashCard& edit, const StashCard& opened, const StashCard& live);
    bool removeField(const Uuid& fieldID, const Uuid& cardID);
    // Moves a card to the trash; never the scratch card.
    bool deleteCard(const Uuid& cardID);
    bool restore(const Uuid& cardID);
    // Deletes a card for good and forgets its attachments. A card the drawer
    // does not hold counts as purged.
    bool purge(const Uuid& cardID);
    bool emptyTrash();

    // --- The scratch card

    SharedCard scratch() const;
    // The scratch card, created when missing; null when it cannot be.
    SharedCard ensureScratch();
    // A loose text as a new scratch item; false for a blank text.
    bool putInScratch(const std::string& text, bool keepingWhitespace);
    bool insertScratchText(const StashField& field);
    // A new text for a scratch item; its kind follows its line breaks.
    bool updateScratchText(const Uuid& fieldID, const std::string& text);
    // The scratch card's items, top first: items not yet ordered (newest
    // first), then the ordered ones.
    HUDRows scratchRows() const;
    // The scratch item a row shows, if it shows one.
    static std::optional<Uuid> scratchItemID(const HUDRow& row);
    bool moveScratchItem(const Uuid& itemID, int offset);
    bool moveScratchAttachment(const Uuid& attachmentID, const Uuid& toCardID);
    // The name of a scratch text put in at `at`: "M/d HH:mm" in the local
    // time zone, whatever the language.
    static std::string scratchTextName(Date at);

    // --- Attachments

    // Takes files into a card. Each file is admitted or refused at once, in
    // order; an admitted one is reserved, copied and sealed off the main
    // thread, one file at a time, and settled here on the main thread. The
    // completion runs once when every admitted file has settled (on the next
    // main-queue turn when none was admitted), and never when the drawer
    // open now was locked, closed or replaced before that. With
    // `removeEmptyCardOnClose`, the card was made for this intake: closing
    // the drawer meanwhile removes it while it is still empty.
    void attachWithResult(const std::vector<PendingAttachment>& files, const Uuid& cardID, bool removeEmptyCardOnClose,
                          IntakeCompletion completion);
    // Removes a card for good when it holds no field and no attachment.
    bool removeIfStillEmpty(const Uuid& cardID);
    // Removes one attachment of a live card and every link of the card's
    // fields to it.
    bool detach(const Uuid& attachmentID, const Uuid& fromCardID);
    // Appends fields to a live card; the number appended, 0 when nothing was
    // saved.
    int append(const std::vector<StashField>& fields, const Uuid& toCardID);
    // Cards made for an intake that is still running.
    const std::unordered_set<Uuid>& provisionalCards() const { return m_provisionalCards; }

    // --- Samples

    // Those of the recorded sample cards, in the order given, that are
    // still untouched samples carrying only recorded sample files; cards in
    // the trash count.
    std::vector<Uuid> untouchedSamples(const std::vector<Uuid>& cardIDs, const std::unordered_set<Uuid>& fileIDs) const;

    // --- Overwritten field values

    // The first live card with a field that has replaced texts, or null.
    SharedCard cardWithOverwritten() const;
    // Puts a replaced text back and forgets the field's notes for that text.
    bool restoreOverwritten(const Overwritten& record);
    void dismissOverwritten(const Overwritten& record);

Q_SIGNALS:
    void liveCardsChanged();
    void trashedChanged();
    void overwrittenChanged();
    void attachmentBytesChanged();
    void reloadedAfterSync();
    void attachmentsRemoved(const std::vector<pelk::Uuid>& ids);

private:
    struct IntakeCall;
    struct IntakeFile;

    Store(const Clock& clock, const Strings& strings, MainQueue* mainQueue, AttachmentActivityRegistry* activities,
          ThumbnailCache::Factory thumbnails, QObject* parent);

    // Intake: the refusal of a file, or its admission with its work.
    std::optional<QString> admit(IntakeFile& file, const Uuid& cardID);
    void settle(IntakeCall& call, IntakeFile& file);
    void keep(IntakeCall& call, const IntakeFile& file);
    void endIntakeCall(const std::shared_ptr<IntakeCall>& call);

    // Publication: each sets the list, recomputes the attachment total and
    // emits once both are in place. A new live list leaves the search index
    // behind it.
    void setLiveCards(CardList cards);
    void setLiveCards(CardList cards, std::int64_t attachmentBytes);
    // Sets the list and what follows it alone (the search index, the list
    // without the scratch card), announcing nothing. `samePlaces`: every
    // card stands where a card of its id stood, so the places hold.
    void takeLiveCards(CardList cards, bool samePlaces = false);
    // The position of the live card with this id, by the places.
    std::optional<std::size_t> liveIndexOf(const Uuid& id) const;
    // One card changed or added: the total follows from that card alone.
    void replaceLiveCard(std::size_t index, StashCard card);
    void appendLiveCard(StashCard card);
    void setTrashed(TrashList trashed);
    // Both lists of one read, in place before either signal.
    void setCardLists(CardList cards, TrashList trashed);
    void setOverwritten(OverwrittenMap overwritten);
    // After lists were assigned: the attachment total follows them, then
    // each list's signal and, when the total moved, its own.
    void announce(std::initializer_list<void (Store::*)()> listsChanged);
    void refreshAttachmentBytes();
    // Posts `attachmentsRemoved`, cancels their activities, deletes their
    // blobs and drops their thumbnails.
    void forget(const std::vector<Uuid>& attachmentIDs);

    Status seedIfNew();
    Status readDrawer(std::unordered_set<Uuid>* listed);
    void loadOverwritten();
    void reloadFavoriteOrder();
    bool removeScratchText(const Uuid& fieldID);
    Date now() const { return m_clock.now(); }

    // What the row builders read, borrowed for one call.
    RowSources rowSources() const;
    // The default list's entries, made again only after what they follow
    // from changed.
    const DefaultEntries& defaultEntries() const;
    // Usage, openings or favourite order changed. Every change of the usage
    // map comes with one, after it or with no search in between, so the map
    // takes a new version here too.
    void rankingChanged()
    {
        ++m_rankingChanges;
        m_usageVersion = CardSearch::newUsageVersion();
    }

    const Clock& m_clock;
    const Strings& m_strings;
    // Declared before the activities: a default registry's intake thread
    // ends first, and jobs still on it post to a queue that still exists.
    std::unique_ptr<MainQueue> m_ownMainQueue;
    MainQueue* m_mainQueue;
    std::unique_ptr<AttachmentActivityRegistry> m_ownActivities;
    AttachmentActivityRegistry* m_activities;
    ThumbnailCache::Factory m_makeThumbnails;
    Seeding m_seeding;
    SessionValidity m_captureSessionValidity;

    CardList m_liveCards;
    // Counts the lists `m_liveCards` has held, a list changed in place
    // included, so a cache can tell which list it was made over.
    std::uint64_t m_liveGeneration = 0;
    // Over `m_liveCards` while current; else over an earlier list, to be
    // brought up to the present one by the next search.
    mutable std::optional<CardSearch::Index> m_searchIndex;
    mutable bool m_searchIndexCurrent = false;
    // An index being built on a worker, shared with it; see
    // `buildSearchIndexAhead`.
    struct IndexAhead;
    mutable std::shared_ptr<IndexAhead> m_indexAhead;
    // Leaves an index being built to its worker, which drops it.
    void letIndexAheadGo();
    mutable CardList m_cardsWithoutScratch;
    // Where each live card stands and where the scratch card does, made on
    // the first lookup after the list changed shape: a scan of every card a
    // lookup made each refresh of the panel's band cost a pass over the
    // drawer. A card replaced in place keeps them.
    struct LivePlaces {
        std::vector<std::pair<Uuid, std::size_t>> byID; // sorted
        std::optional<std::size_t> scratch;
        std::size_t scratchCards = 0;
    };
    mutable std::optional<LivePlaces> m_livePlaces;
    const LivePlaces& livePlaces() const;
    // The default entries as last made, with the generation of the live
    // list they were made over and the count of ranking changes then.
    struct KeptDefaultEntries {
        std::uint64_t liveGeneration = 0;
        std::uint64_t rankingChanges = 0;
        DefaultEntries made;
    };
    mutable std::optional<KeptDefaultEntries> m_defaultEntries;
    std::uint64_t m_rankingChanges = 0;
    std::vector<Uuid> m_scratchOrder;
    TrashList m_trashed;
    std::shared_ptr<AttachmentStore> m_attachments;
    std::shared_ptr<ThumbnailCache> m_thumbnails;
    std::shared_ptr<CardRepository> m_repository;
    CardSearch::UsageMap m_usage;
    std::uint64_t m_usageVersion = CardSearch::newUsageVersion(); // see `rankingChanged`
    std::unordered_map<Uuid, Date> m_opened;
    // Openings held for `writeOpenings`, and its posted run.
    std::vector<std::pair<Uuid, Date>> m_openingsToWrite;
    MainQueue::Pending m_openingsWrite;
    std::unordered_map<Uuid, std::int64_t> m_favoriteOrder;
    OverwrittenMap m_overwritten;
    AttachmentReconciliation m_reconciliation;
    std::vector<Uuid> m_seededCardIDs;
    std::vector<Uuid> m_seededFileIDs;
    std::unordered_map<Uuid, std::int64_t> m_reservations;
    std::unordered_map<Uuid, QString> m_intakeNames;
    // Cards made for an intake, removed at close while still empty.
    std::unordered_set<Uuid> m_provisionalCards;
    std::int64_t m_liveBytes = 0;
    std::int64_t m_trashedBytes = 0;
    std::int64_t m_attachmentBytes = 0;
};

} // namespace pelk

template <> struct std::hash<pelk::Store::Overwritten> {
    std::size_t operator()(const pelk::Store::Overwritten& record) const noexcept;
};

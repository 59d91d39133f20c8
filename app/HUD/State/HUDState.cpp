/*
 * Stores the panel's state and announces changes to it. Plain setters go through publish, which
 * compares, stores and then emits; a pending drop, the draft and reveals signal on their own
 * terms, even when nothing differs. Screen, query, open card and selection also run a controller
 * hook after the signal. Replacing the rows leaves the selection index as it was, so
 * normalizeSelection has to follow before the index can be relied on. moveSelection and
 * moveSection disarm all confirmations first, while an edit of the draft or capture takes back
 * only its own armed discard.
 */
#include "app/HUD/State/HUDState.h"

#include "app/Design/Strings.h"
#include "app/Model/Preferences.h"

#include "core/Platform/Unicode.h"

#include <QPointer>

#include <algorithm>
#include <cstdint>

namespace pelk {

namespace {

bool sameText(const QString& a, const QString& b)
{
    // The cheap comparison runs first; only texts that differ are converted to UTF-8 and compared
    // by canonical equivalence, so a composed é equals e followed by a combining accent.
    return a == b || Unicode::canonicallyEquivalent(a.toStdString(), b.toStdString());
}

bool isLink(std::size_t kind)
{
    return kind == HUDRowList::kindOf<HUDRow::TrashLink>() || kind == HUDRowList::kindOf<HUDRow::AllCardsLink>();
}

const SharedRowList& emptyRows()
{
    // One shared instance, so writing null rows twice stores the same pointer and the second write
    // announces nothing.
    static const SharedRowList empty = std::make_shared<const HUDRowList>();
    return empty;
}

} // namespace

HUDState::Presentation HUDState::Presentation::current(const Preferences& preferences, const Strings& strings)
{
    return {preferences.shortcutHint(), preferences.uiScale(), strings.language()};
}

// The body limit is derived from the scale here only: at 1.5 it starts at 620 × 1.5 = 930.
HUDState::HUDState(MainQueue& queue, Presentation initial, QObject* parent)
    : QObject(parent)
    , m_queue(queue)
    , m_rows(emptyRows())
    , m_shortcutHint(std::move(initial.shortcutHint))
    , m_maxBodyHeight(baseMaxBodyHeight * initial.uiScale)
    , m_uiScale(initial.uiScale)
    , m_language(initial.language)
{
}

HUDState::~HUDState()
{
    for (const auto& [id, timer] : m_revealTimers)
        timer.cancel();
}

template <class T, class V> bool HUDState::publish(T& member, V&& value, void (HUDState::*changed)())
{
    // What counts as a change is the member type's own ==: texts by content, doubles exactly, row
    // lists by pointer.
    if (member == value)
        return false;
    // Stored before the signal, so a slot that reads the property back gets the new value.
    member = std::forward<V>(value);
    Q_EMIT(this->*changed)();
    return true;
}

template <class T, class V>
void HUDState::publishWithHook(T& member, V&& value, void (HUDState::*changed)(), const std::function<void()>& hook)
{
    // publish must stand first in the condition: with the hook tested first, a state without a
    // hook would never store the value.
    if (publish(member, std::forward<V>(value), changed) && hook)
        hook();
}

// --- Screen, query, rows and selection

void HUDState::setScreen(HUDScreen screen)
{
    publishWithHook(m_screen, screen, &HUDState::screenChanged, m_onCardContextChange);
}

void HUDState::setQuery(const QString& query)
{
    publishWithHook(m_query, query, &HUDState::queryChanged, m_onCardContextChange);
}

void HUDState::setRows(SharedRowList rows)
{
    // Pointers are compared, so handing in the same list again is silent, while a newly built list
    // with equal rows is announced. The selection is not touched.
    publish(m_rows, rows ? std::move(rows) : emptyRows(), &HUDState::rowsChanged);
}

void HUDState::setRows(HUDRowList rows) { setRows(std::make_shared<const HUDRowList>(std::move(rows))); }

void HUDState::setSelectedIndex(int index)
{
    // Stored as given, without a range check; readers such as selectedRow check the bounds
    // themselves.
    publishWithHook(m_selectedIndex, index, &HUDState::selectedIndexChanged, m_onSelectionChange);
}

void HUDState::setOpenCardID(const std::optional<Uuid>& cardID)
{
    publishWithHook(m_openCardID, cardID, &HUDState::openCardIDChanged, m_onCardContextChange);
}

int HUDState::rowCount() const { return static_cast<int>(m_rows->size()); }

bool HUDState::isHeaderAt(int index) const
{
    // The index must lie inside the list: a negative one would turn into a huge unsigned value in
    // the cast.
    return m_rows->kindAt(static_cast<std::size_t>(index)) == HUDRowList::kindOf<HUDRow::SectionHeader>();
}

std::optional<HUDRow> HUDState::selectedRow() const
{
    if (m_selectedIndex < 0 || m_selectedIndex >= rowCount())
        return std::nullopt;
    return m_rows->at(static_cast<std::size_t>(m_selectedIndex));
}

// Can announce the selection twice, once for the clamp and once for the final row. With header, A,
// B, header, C and the selection on 3, a negative `preferring` ends on 2 and any other value on 4.
void HUDState::normalizeSelection(int preferring)
{
    const int count = rowCount();
    if (count == 0) {
        setSelectedIndex(0);
        return;
    }
    if (m_selectedIndex < 0)
        setSelectedIndex(0);
    else if (m_selectedIndex >= count)
        setSelectedIndex(count - 1);

    const int step = preferring < 0 ? -1 : 1;
    auto walk = [&](int direction) -> std::optional<int> {
        for (int i = m_selectedIndex; i >= 0 && i < count; i += direction)
            if (!isHeaderAt(i))
                return i;
        return std::nullopt;
    };
    std::optional<int> found = walk(step);
    if (!found)
        found = walk(-step);
    setSelectedIndex(found.value_or(0));
}

void HUDState::moveSelection(int step)
{
    disarm();
    const int count = rowCount();
    if (count == 0)
        return;
    // 64 bits, so that no index and step overflow; the remainder is taken
    // into 0 to count − 1.
    std::int64_t i = m_selectedIndex;
    // With a step of 1 or −1, count tries visit each row once and end on the starting one, so a
    // list of headers ends the loop. In header, A, B, going up from 1 meets the header at 0, then
    // wraps to B at 2.
    for (int tries = 0; tries < count; ++tries) {
        i = ((i + step) % count + count) % count;
        if (!isHeaderAt(static_cast<int>(i))) {
            setSelectedIndex(static_cast<int>(i));
            return;
        }
    }
}

std::vector<int> HUDState::sectionStarts() const
{
    std::vector<int> starts;
    // True from the outset, so rows ahead of the first header form a section too. It stays true
    // across adjacent headers, so an empty section gets no start. Header, A, B, link, link gives 1
    // and 3.
    bool atStart = true;
    std::size_t previous = 0;
    const int count = rowCount();
    for (int i = 0; i < count; ++i) {
        const std::size_t kind = m_rows->kindAt(static_cast<std::size_t>(i));
        if (kind == HUDRowList::kindOf<HUDRow::SectionHeader>()) {
            atStart = true;
        } else if (isLink(kind)) {
            // A run of links at the end of a list is a section of its own,
            // header or not.
            if (atStart || i == 0 || !isLink(previous))
                starts.push_back(i);
            atStart = false;
        } else {
            if (atStart)
                starts.push_back(i);
            atStart = false;
        }
        previous = kind;
    }
    return starts;
}

void HUDState::moveSection(int step)
{
    disarm();
    const std::vector<int> starts = sectionStarts();
    if (starts.size() < 2)
        return;
    if (step > 0) {
        // The starts are in ascending order, as upper_bound needs, and it finds the first one
        // strictly below the selection. With starts 1, 3, 7, row 3 goes on to 7 and row 8 wraps to
        // 1.
        const auto next = std::upper_bound(starts.begin(), starts.end(), m_selectedIndex);
        setSelectedIndex(next == starts.end() ? starts.front() : *next);
        return;
    }
    // The last start at or above the selection, else the first start.
    auto s = std::upper_bound(starts.begin(), starts.end(), m_selectedIndex);
    s = s == starts.begin() ? starts.begin() : std::prev(s);
    // With starts 1, 3, 7, going back from 4 lands on 3, from 3 on 1, and from 1 wraps to 7. A
    // selection above the first start, such as a header at 0, wraps to 7 as well.
    if (*s < m_selectedIndex)
        setSelectedIndex(*s);
    else
        setSelectedIndex(s == starts.begin() ? starts.back() : *std::prev(s));
}

// --- Sensitive fields shown in clear

void HUDState::reveal(const Uuid& fieldID, double seconds)
{
    m_revealedFieldIDs.insert(fieldID);
    // The earlier timer is stopped first, or it would hide the field too soon: revealed for 10
    // seconds at 0 and again at 6, the field stays until 16, not 10.
    if (const auto running = m_revealTimers.find(fieldID); running != m_revealTimers.end())
        running->second.cancel();
    // The closure holds its own copy of the ID, since the reference may be gone when the timer
    // fires, and a QPointer that turns null if the state is destroyed.
    m_revealTimers[fieldID] =
        m_queue.postAfter(MainQueue::Seconds(seconds), [self = QPointer<HUDState>(this), fieldID] {
            if (self)
                self->conceal(fieldID);
        });
    Q_EMIT revealedFieldIDsChanged();
}

void HUDState::conceal(const Uuid& fieldID)
{
    // Reached from the field's own timer, which has fired by then, so the entry is dropped without
    // a cancel.
    m_revealTimers.erase(fieldID);
    m_revealedFieldIDs.erase(fieldID);
    Q_EMIT revealedFieldIDsChanged();
}

void HUDState::concealAll()
{
    // A timer left running could cut short a later reveal of the same field.
    for (const auto& [id, timer] : m_revealTimers)
        timer.cancel();
    m_revealTimers.clear();
    // One signal covers all the fields, and none is sent when nothing was revealed.
    publish(m_revealedFieldIDs, std::unordered_set<Uuid>(), &HUDState::revealedFieldIDsChanged);
}

// --- The input screens

void HUDState::setPendingDrop(std::optional<PendingDrop> drop)
{
    // A drop has no equality to tell: every write is announced.
    m_pendingDrop = std::move(drop);
    Q_EMIT pendingDropChanged();
}

void HUDState::setFileDragOverDraft(bool over)
{
    publish(m_fileDragOverDraft, over, &HUDState::fileDragOverDraftChanged);
}

void HUDState::setDraft(std::optional<EditDraft> draft)
{
    m_draft = std::move(draft);
    draftWritten();
}

void HUDState::updateDraft(const std::function<void(EditDraft&)>& change)
{
    if (!m_draft)
        return;
    change(*m_draft);
    draftWritten();
}

void HUDState::draftWritten()
{
    Q_EMIT draftChanged();
    // Any edit after the first Escape takes the armed discard back; a write
    // that leaves the content as it was keeps it.
    if (m_draft && m_draft->discardArmed && *m_draft->discardArmed != m_draft->content()) {
        // Listeners to the first signal still saw the discard armed, hence the second one. The
        // reset is written directly, not through updateDraft.
        m_draft->discardArmed.reset();
        Q_EMIT draftChanged();
        withdrawArmedFooter();
    }
}

void HUDState::setCapture(const QString& text)
{
    publish(m_capture, text, &HUDState::captureChanged);
    // Compared by canonical equivalence, unlike publish: a text that only changes its composed
    // form is announced but keeps the discard armed.
    if (m_captureDiscardArmed && !sameText(*m_captureDiscardArmed, m_capture)) {
        setCaptureDiscardArmed(std::nullopt);
        withdrawArmedFooter();
    }
}

void HUDState::setCapturePending(std::vector<PendingAttachment> files)
{
    // Read before publish replaces the list. Only the counts are compared: going from 2 files to 3
    // disarms, from 3 to 2 does not.
    const std::size_t before = m_capturePending.size();
    publish(m_capturePending, std::move(files), &HUDState::capturePendingChanged);
    // A file added is new content to lose; one removed is not.
    if (m_captureDiscardArmed && m_capturePending.size() > before) {
        setCaptureDiscardArmed(std::nullopt);
        withdrawArmedFooter();
    }
}

void HUDState::setModelReading(bool reading) { publish(m_isModelReading, reading, &HUDState::isModelReadingChanged); }

void HUDState::setScratchEdit(std::optional<ScratchEdit> edit)
{
    publish(m_scratchEdit, std::move(edit), &HUDState::scratchEditChanged);
}

// --- Footer and two-press confirmations

void HUDState::setFooterMessage(const std::optional<QString>& message)
{
    publish(m_footerMessage, message, &HUDState::footerMessageChanged);
}

void HUDState::setArmedFooter(const std::optional<QString>& text)
{
    publish(m_armedFooter, text, &HUDState::armedFooterChanged);
}

// Stores the armed card alone; the footer text that goes with it is a separate write.
void HUDState::setPurgeArmed(const std::optional<Uuid>& cardID)
{
    publish(m_purgeArmed, cardID, &HUDState::purgeArmedChanged);
}

void HUDState::setEmptyTrashArmed(bool armed) { publish(m_emptyTrashArmed, armed, &HUDState::emptyTrashArmedChanged); }

void HUDState::setAttachmentDeleteArmed(const std::optional<Uuid>& attachmentID)
{
    publish(m_attachmentDeleteArmed, attachmentID, &HUDState::attachmentDeleteArmedChanged);
}

void HUDState::setFieldDeleteArmed(const std::optional<Uuid>& fieldID)
{
    publish(m_fieldDeleteArmed, fieldID, &HUDState::fieldDeleteArmedChanged);
}

void HUDState::setCaptureDiscardArmed(const std::optional<QString>& text)
{
    publish(m_captureDiscardArmed, text, &HUDState::captureDiscardArmedChanged);
}

void HUDState::disarm()
{
    // Only what is armed is cleared: each change is announced, and a screen
    // fills its rows again for each, on the way to the frame of every
    // screen change.
    if (m_purgeArmed)
        setPurgeArmed(std::nullopt);
    if (m_emptyTrashArmed)
        setEmptyTrashArmed(false);
    if (m_attachmentDeleteArmed)
        setAttachmentDeleteArmed(std::nullopt);
    if (m_fieldDeleteArmed)
        setFieldDeleteArmed(std::nullopt);
    // The guard matters here because updateDraft announces even an unchanged draft. Both flags are
    // cleared in one write, so draftWritten finds no armed discard left and signals once.
    if (m_draft && (m_draft->deleteArmed || m_draft->discardArmed))
        updateDraft([](EditDraft& draft) {
            draft.deleteArmed = false;
            draft.discardArmed.reset();
        });
    if (m_captureDiscardArmed)
        setCaptureDiscardArmed(std::nullopt);
    withdrawArmedFooter();
}

void HUDState::withdrawArmedFooter()
{
    // The message is checked while the armed text is still held; clearing that first would leave
    // nothing to compare with, and the prompt would stay in the footer.
    if (m_armedFooter && m_footerMessage && sameText(*m_armedFooter, *m_footerMessage))
        setFooterMessage(std::nullopt);
    if (m_armedFooter)
        setArmedFooter(std::nullopt);
}

// --- Presentation

void HUDState::setDrawerWait(DrawerWait wait) { publish(m_drawerWait, wait, &HUDState::drawerWaitChanged); }

void HUDState::setNotchWidth(double width) { publish(m_notchWidth, width, &HUDState::notchWidthChanged); }

void HUDState::setShortcutHint(const QString& glyphs)
{
    publish(m_shortcutHint, glyphs, &HUDState::shortcutHintChanged);
}

void HUDState::setPanelRevealed(bool revealed)
{
    publish(m_isPanelRevealed, revealed, &HUDState::isPanelRevealedChanged);
}

void HUDState::setMaxBodyHeight(double height) { publish(m_maxBodyHeight, height, &HUDState::maxBodyHeightChanged); }

// Leaves the body height limit as it is; a new scale needs its own setMaxBodyHeight call.
void HUDState::setUiScale(double scale) { publish(m_uiScale, scale, &HUDState::uiScaleChanged); }

void HUDState::setLanguage(AppLanguage language) { publish(m_language, language, &HUDState::languageChanged); }

} // namespace pelk

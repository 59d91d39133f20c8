/*
 * Moves the panel between search, the list of all cards and an opened card, and keeps the screen,
 * rows, selection and open card in the shared HUDState in step. Apart from a background refresh, a
 * move goes the same way: set screen and rows, choose an index, disarm, then normalize the
 * selection. Opening a card first notes the list and row it came from, and leaving the card uses
 * that note to land on the same row. Rows for the search screen depend on the query: a blank one
 * gives the default list with recent files, other text gives the store's matches.
 */
#include "app/HUD/Roles/PanelPresenter.h"

#include "app/Design/Strings.h"
#include "app/HUD/State/HUDState.h"
#include "app/Model/Store.h"
#include "app/Services/AppLock.h"
#include "app/Services/RecentFileList.h"

#include <QApplication>

namespace pelk {

namespace {

// Newlines and other white space are kept: "\t a b " becomes "a b", but a lone newline does not
// count as blank. For text made of blanks alone, such as two spaces, first runs up to last (2),
// the second loop never starts and the result is empty.
QString trimmedOfSpacesAndTabs(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

// The screens whose views show the state's rows and follow them.
bool screenShowsList(HUDScreen screen)
{
    switch (screen) {
    case HUDScreen::edit:
    case HUDScreen::capture:
    case HUDScreen::drop:
    case HUDScreen::locked:
        return false;
    case HUDScreen::idle:
    case HUDScreen::search:
    case HUDScreen::card:
    case HUDScreen::allCards:
    case HUDScreen::trash:
    case HUDScreen::templates:
        break;
    }
    return true;
}

} // namespace

// --- The lists and the moves between them

const std::vector<RecentFile>& PanelPresenter::recentFiles() const { return m_desktop.recentFiles.files(); }

double PanelPresenter::scale() const { return m_state.uiScale(); }

// Works from the query passed in and does not write it to the state; the rows and the recent files
// both follow that argument.
void PanelPresenter::queryChanged(const QString& query)
{
    // Comes before the screen check, so text typed on a screen other than search is noted too. An
    // emptied query is not.
    if (!query.isEmpty()) {
        m_host.noteTyping();
    }
    if (m_state.screen() != HUDScreen::search)
        return;
    // Trimming decides which list to show and nothing more: three spaces give the default list,
    // while " ab" goes to the store with its space.
    if (trimmedOfSpacesAndTabs(query).isEmpty())
        m_state.setRows(HUDRowList(m_store.defaultRows(recentFiles())));
    else
        m_state.setRows(m_store.rows(query));
    m_state.setSelectedIndex(0);
    m_state.disarm();
    m_state.normalizeSelection(1);
    updateRecentFiles(query);
}

HUDRowList PanelPresenter::searchRows() const
{
    if (trimmedOfSpacesAndTabs(m_state.query()).isEmpty())
        return HUDRowList(m_store.defaultRows(recentFiles()));
    return m_store.rows(m_state.query());
}

// With nullopt the state's query decides. The recent files run while four things hold together:
// unlocked, shown, on the search screen, blank query. Call this again after changing one of them,
// since nothing here watches for the change.
void PanelPresenter::updateRecentFiles(const std::optional<QString>& query)
{
    const QString text = trimmedOfSpacesAndTabs(query.value_or(m_state.query()));
    if (!m_lock.isLocked() && m_isShown && m_state.screen() == HUDScreen::search && text.isEmpty())
        m_desktop.recentFiles.start();
    else
        m_desktop.recentFiles.stop();
}

// Does nothing while a search has text or another screen is up, so callers need not check first.
// The rows go through the host, which keeps the index instead of jumping back to the top.
void PanelPresenter::refreshDefaultList()
{
    if (m_state.screen() != HUDScreen::search || !trimmedOfSpacesAndTabs(m_state.query()).isEmpty())
        return;
    m_host.replaceRowsKeepingIndex(HUDRowList(m_store.defaultRows(recentFiles())));
}

void PanelPresenter::open(const StashCard& card)
{
    m_store.recordOpened(card.id);
    // Must run before the screen and rows change, because it reads both. Run later, it would find
    // the card screen and keep an older origin.
    rememberWhereThisCameFrom();
    m_state.setOpenCardID(card.id);
    // From a screen without a list (the editor a save leaves) the card's rows
    // come first and the card screen is made from them: made before them, it
    // fills its rows with those the state held, then again with these, on
    // the frame of the save. A list screen would fill its own rows with the
    // card's for nothing: there the rows follow the screen.
    const bool rowsFirst = !screenShowsList(m_state.screen());
    if (rowsFirst)
        m_state.setRows(HUDRowList(m_store.rows(card)));
    m_state.setScreen(HUDScreen::card);
    m_state.disarm();
    if (!rowsFirst)
        m_state.setRows(HUDRowList(m_store.rows(card)));
    const HUDRowList& rows = m_state.rows();
    // Starts on the first field: if fields sit at rows 2 and 3, the selection is 2. A card without
    // fields starts at 0, and normalizeSelection settles the rest.
    int first = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows.kindAt(i) == HUDRowList::kindOf<HUDRow::Field>()) {
            first = static_cast<int>(i);
            break;
        }
    }
    m_state.setSelectedIndex(first);
    m_state.normalizeSelection(1);
    m_state.setFooterMessage(std::nullopt);
    m_desktop.window.clearFocus();
}

// Stores the screen and selected row that leaveCard returns to. Idle is stored as search, so
// leaving the card leads to a real list.
void PanelPresenter::rememberWhereThisCameFrom()
{
    const std::optional<HUDRow> row = m_host.selectedRow();
    const std::optional<QString> rowID = row ? std::optional(row->id()) : std::nullopt;
    switch (m_state.screen()) {
    case HUDScreen::idle:
    case HUDScreen::search:
        m_state.setCardCameFrom(ListOrigin{HUDScreen::search, rowID});
        return;
    case HUDScreen::allCards:
        m_state.setCardCameFrom(ListOrigin{HUDScreen::allCards, rowID});
        return;
    case HUDScreen::card:
    case HUDScreen::edit:
        // A card opened from a card keeps the first card's origin.
        return;
    // Clears an origin left by an earlier card; leaveCard then falls back to the search.
    case HUDScreen::locked:
    case HUDScreen::drop:
    case HUDScreen::capture:
    case HUDScreen::trash:
    case HUDScreen::templates:
        m_state.setCardCameFrom(std::nullopt);
        return;
    }
}

// If the row is gone, the old number stays: with row 4 removed, the selection remains 4, now on
// the row that followed it. If that number no longer fits the rows, normalizeSelection has to
// correct it.
void PanelPresenter::setSelectionAfterRebuild(const std::optional<QString>& rowID)
{
    if (rowID) {
        if (const auto index = m_state.rows().indexOf(*rowID))
            m_state.setSelectedIndex(static_cast<int>(*index));
    }
    m_state.normalizeSelection(1);
}

void PanelPresenter::leaveCard()
{
    // Origin and card row are read before the move, since both destinations clear the open card.
    // The card's own row is the second choice, for when the row it was opened from is no longer
    // listed.
    const std::optional<ListOrigin> origin = m_state.cardCameFrom();
    m_state.setCardCameFrom(std::nullopt);
    std::optional<QString> cardRow;
    if (const SharedCard card = openCard())
        cardRow = HUDRow{HUDRow::Card{card}}.id();
    const std::optional<QString> originRow = origin ? origin->rowID : std::nullopt;
    // Tested here because showAllCards, finding no cards, flashes a message and returns, which
    // would leave the panel on the card with its origin already cleared.
    if (origin && origin->screen == HUDScreen::allCards && !isEmptyList(m_store.cards())) {
        showAllCards(originRow, cardRow);
        return;
    }
    backToSearch(originRow, cardRow);
}

// The new rows must already be in the state, as the ids are looked up there. If the first id is
// missing and the second is at row 3, the result is 3.
void PanelPresenter::standOn(const std::optional<QString>& first, const std::optional<QString>& second)
{
    int index = 0;
    for (const auto& id : {first, second}) {
        if (!id)
            continue;
        if (const auto found = m_state.rows().indexOf(*id)) {
            index = static_cast<int>(*found);
            break;
        }
    }
    m_state.setSelectedIndex(index);
    m_state.disarm();
    m_state.normalizeSelection(1);
}

void PanelPresenter::showAllCards(const std::optional<QString>& standingOn, const std::optional<QString>& orOn)
{
    m_host.noteInteraction();
    // With no cards the current screen, rows and selection stay as they are, and the footer says
    // why.
    if (m_store.cardCount() == 0) {
        flash(m_desktop.strings.say("nothingKeptYet"), false, flashSeconds);
        return;
    }
    m_state.setScreen(HUDScreen::allCards);
    m_state.setOpenCardID(std::nullopt);
    m_state.setRows(HUDRowList(m_store.allCardRows()));
    m_state.setFooterMessage(std::nullopt);
    standOn(standingOn, orOn);
    m_desktop.window.clearFocus();
}

// The query is kept, so coming back from a card shows the same search again. The screen is set
// before the focus request, which reads it later to decide whether the text field gets the
// keyboard.
void PanelPresenter::backToSearch(const std::optional<QString>& standingOn, const std::optional<QString>& orOn)
{
    m_state.setScreen(HUDScreen::search);
    m_state.setOpenCardID(std::nullopt);
    m_state.setRows(searchRows());
    standOn(standingOn, orOn);
    focusQueryFieldIfNeeded();
}

void PanelPresenter::refreshAfterSync()
{
    // The id is taken before the rows are replaced; afterwards the same index may point to another
    // row.
    const std::optional<HUDRow> selected = m_host.selectedRow();
    const std::optional<QString> selectedID = selected ? std::optional(selected->id()) : std::nullopt;
    switch (m_state.screen()) {
    case HUDScreen::search:
        m_state.setRows(searchRows());
        break;
    case HUDScreen::allCards:
        m_state.setRows(HUDRowList(m_store.allCardRows()));
        break;
    case HUDScreen::card: {
        const SharedCard card = openCard();
        // The open card may have vanished from the store. backToSearch selects and disarms by
        // itself, hence the early return.
        if (!card) {
            backToSearch(std::nullopt, std::nullopt);
            return;
        }
        m_state.setRows(HUDRowList(m_store.rows(*card)));
        break;
    }
    case HUDScreen::trash:
        m_state.setRows(HUDRowList(m_store.trashRows()));
        break;
    // The remaining screens, such as the editor and the capture, keep their content, selection and
    // armed state.
    default:
        return;
    }
    // What an armed confirmation counted or named may have changed under it:
    // the second press must not act on a list the warning never showed.
    m_state.disarm();
    setSelectionAfterRebuild(selectedID);
}

KeymapSection PanelPresenter::keymapSection() const
{
    // The lock wins over the screen, so the lock's keys apply even if the state still names
    // another screen.
    if (m_lock.isLocked())
        return KeymapSection::lock;
    switch (m_state.screen()) {
    case HUDScreen::idle:
    case HUDScreen::search:
        return KeymapSection::list;
    case HUDScreen::allCards:
        return KeymapSection::allCards;
    case HUDScreen::card: {
        const auto& id = m_state.openCardID();
        return id && *id == StashCard::scratchID() ? KeymapSection::scratch : KeymapSection::card;
    }
    case HUDScreen::drop:
        return KeymapSection::drop;
    case HUDScreen::edit:
        return KeymapSection::edit;
    case HUDScreen::capture:
        return m_state.scratchEdit() ? KeymapSection::stashEdit : KeymapSection::capture;
    case HUDScreen::trash:
        return KeymapSection::trash;
    case HUDScreen::templates:
        return KeymapSection::templates;
    case HUDScreen::locked:
        return KeymapSection::lock;
    }
    return KeymapSection::list;
}

void PanelPresenter::openSettings()
{
    m_host.noteInteraction();
    // Calling an unset std::function throws, so each window callback is tested before use. The
    // interaction is noted either way.
    if (m_windows.settings)
        m_windows.settings();
}

void PanelPresenter::openKeymap()
{
    m_host.noteInteraction();
    if (m_windows.keymap)
        m_windows.keymap(keymapSection());
}

void PanelPresenter::openBackupSettings()
{
    if (m_windows.backupSettings)
        m_windows.backupSettings();
}

void PanelPresenter::openScratchpad()
{
    if (m_windows.scratchpad)
        m_windows.scratchpad();
}

HUDScreen PanelPresenter::screen() const { return m_state.screen(); }

QString PanelPresenter::query() const { return m_state.query(); }

HUDScreen PanelPresenter::templatesCameFrom() const { return m_state.templatesCameFrom(); }

// Gives an empty pointer when no card is open, so callers test the result before using it.
SharedCard PanelPresenter::openCard() const
{
    const auto& id = m_state.openCardID();
    return id ? m_store.card(*id) : SharedCard();
}

void PanelPresenter::setScreen(HUDScreen screen) { m_state.setScreen(screen); }

void PanelPresenter::setQuery(const QString& query) { m_state.setQuery(query); }

void PanelPresenter::clearOpenCard() { m_state.setOpenCardID(std::nullopt); }

// Leaves screen and query alone: a caller that wants the default list clears the query first,
// because searchRows reads it from the state.
void PanelPresenter::resetSearchRows()
{
    m_state.setRows(searchRows());
    m_state.setSelectedIndex(0);
    m_state.disarm();
    m_state.normalizeSelection(1);
}

void PanelPresenter::beep() { QApplication::beep(); }

} // namespace pelk

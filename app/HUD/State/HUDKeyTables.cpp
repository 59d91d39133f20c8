/*
 * Decides what a key press does from the screen, the selection and the modifiers, and carries it
 * out through the roles in HUDActions. Presses come in as intercepted keys, plain keys, Ctrl
 * chords or commands reported by the query and drop fields, and each handler returns whether it
 * consumed the press; false passes it on. Ctrl chords go through a fixed order: lessons,
 * reordering, interface size, the lock, deletion and last a table of character rules. An earlier
 * stage wins over a later one, so moving a stage changes which action a chord reaches.
 */
#include "app/HUD/State/HUDKeyTables.h"

#include "app/Design/Strings.h"
#include "app/HUD/State/HUDActions.h"
#include "app/Model/KeyName.h"
#include "app/Model/Preferences.h"
#include "app/Platform/KeyCodes.h"

#include <QPointer>

#include <cmath>
#include <functional>
#include <initializer_list>

namespace pelk {

namespace {

using Screen = HUDScreen;
using Selector = FieldCommand::Selector;

// The modifiers by this desktop's names; the stored mask keeps its own.
constexpr std::uint32_t ctrl = KeyCodes::command;
constexpr std::uint32_t shift = KeyCodes::shift;
constexpr std::uint32_t alt = KeyCodes::option;
// The mask's control bit is Super here, while Ctrl is its command bit; mixing the two up would
// move every chord to another key.
constexpr std::uint32_t super = KeyCodes::control;

// Sizes closer than this are the same size.
constexpr double sizeTolerance = 0.001;

bool has(std::uint32_t modifiers, std::uint32_t bit) { return (modifiers & bit) != 0; }

bool oneOf(Screen screen, std::initializer_list<Screen> screens)
{
    for (Screen s : screens) {
        if (s == screen)
            return true;
    }
    return false;
}

// The first Unicode scalar of the text.
char32_t firstScalar(const QString& text)
{
    // The text must not be empty, since its first unit is read unchecked; typeToSearch turns empty
    // text away before it asks. A character beyond the basic plane takes two units, so D83D DE00
    // is joined into U+1F600.
    if (text.size() > 1 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(text.at(0), text.at(1));
    return text.at(0).unicode();
}

bool isRowOfScratchCard(const std::optional<HUDRow>& row)
{
    if (!row)
        return false;
    if (const auto* field = row->as<HUDRow::Field>())
        return field->cardID == StashCard::scratchID();
    if (const auto* attachment = row->as<HUDRow::Attachment>())
        return attachment->cardID == StashCard::scratchID();
    return false;
}

// The pointer leads into the row that was passed in, so callers keep that row in a local for as
// long as they use the file.
const RecentFile* externalFileOf(const std::optional<HUDRow>& row)
{
    if (!row)
        return nullptr;
    const auto* external = row->as<HUDRow::ExternalFile>();
    return external ? &external->file : nullptr;
}

} // namespace

// HUDActions is a bundle of references, so the copy kept here copies no role, and the roles must
// outlive any call into the tables.
HUDKeyTables::HUDKeyTables(HUDActions actions, Preferences& preferences, const KeyboardLayouts& layouts,
                           const Strings& strings)
    : m_actions(actions), m_preferences(preferences), m_layouts(layouts), m_strings(strings)
{
}

bool HUDKeyTables::interceptPreviewKey(const KeyPress& key, const KeyFocus& focus)
{
    if (key.keyCode != KeyCodes::escape || !m_actions.files.previewIsVisible())
        return false;
    // An input method composing in a field takes Escape itself.
    if (focus.hasMarkedText)
        return false;
    // Noted only once the key is taken; a press that is turned away above leaves no trace here.
    m_actions.watch.noteInteraction();
    m_actions.files.dismissPreview();
    return true;
}

bool HUDKeyTables::interceptQueryFieldKey(const KeyPress& key, const KeyFocus& focus)
{
    if (key.keyCode != KeyCodes::space || (key.modifiers & KeyCodes::chordModifiers) != 0)
        return false;
    if (!oneOf(m_actions.panel.screen(), {Screen::search, Screen::idle}))
        return false;
    // A space belongs to the query as soon as there is text or an input method is composing, so
    // the key is taken only from an empty, idle field.
    if (!focus.inOneLineField || !focus.fieldText.isEmpty() || focus.hasMarkedText)
        return false;
    if (!m_actions.list.selectionCanPreview())
        return false;
    // The Space branch of handleKeyDown shows the preview, so the key behaves the same with and
    // without the field's focus.
    return handleKeyDown(key);
}

bool HUDKeyTables::handleKeyDown(const KeyPress& key)
{
    m_actions.watch.noteInteraction();
    const Screen screen = m_actions.panel.screen();
    // Shift turns Tab around, both between the parts of a draft and between the sections of a
    // list.
    const int step = has(key.modifiers, shift) ? -1 : 1;
    switch (key.keyCode) {
    case KeyCodes::returnKey:
        if (has(key.modifiers, alt))
            m_actions.list.dragOutSelection();
        else
            m_actions.list.activateSelection();
        return true;
    // On the capture screen Tab is consumed without moving anything.
    case KeyCodes::tab:
        if (screen == Screen::edit)
            m_actions.edit.moveEditFocus(step);
        else if (screen != Screen::capture)
            m_actions.list.moveSection(step);
        return true;
    case KeyCodes::space: {
        const std::optional<HUDRow> row = m_actions.list.selectedRow();
        if (const RecentFile* file = externalFileOf(row)) {
            // A file that has gone is reported by stillThere itself, so there is nothing to do
            // here but skip the preview.
            if (m_actions.files.stillThere(*file))
                m_actions.files.presentPreview(file->url);
        } else if (std::optional<StashAttachment> attachment = m_actions.list.selectedAttachment()) {
            // The copy may be ready only after the panel's objects have gone. The plain pointer to
            // the files role is therefore used only while `alive` still points to the lifetime
            // object, which ends with the roles.
            m_actions.files.requestLease(*attachment, AttachmentPurpose::preview,
                                         [files = &m_actions.files, alive = QPointer<QObject>(&m_actions.lifetime)](
                                             std::shared_ptr<AttachmentLease> lease) {
                                             if (alive)
                                                 files->presentPreview(std::move(lease));
                                         });
        }
        return true;
    }
    // Backspace and Left go back one screen where there is one to leave; elsewhere they are
    // consumed without effect.
    case KeyCodes::deleteKey:
    case KeyCodes::leftArrow:
        if (screen == Screen::templates)
            m_actions.panel.leaveTemplates();
        else if (screen == Screen::card)
            m_actions.panel.leaveCard();
        else if (oneOf(screen, {Screen::trash, Screen::allCards}))
            m_actions.panel.backToSearch(std::nullopt, std::nullopt);
        return true;
    // The order peels off one layer for each press: an open preview closes before the screen
    // beneath it is touched, and the panel itself is dismissed only when no screen is left to back
    // out of.
    case KeyCodes::escape:
        if (m_actions.files.previewIsVisible())
            m_actions.files.dismissPreview();
        else if (screen == Screen::edit)
            m_actions.edit.cancelEdit();
        else if (screen == Screen::capture)
            m_actions.edit.cancelCapture();
        else if (screen == Screen::templates)
            m_actions.panel.leaveTemplates();
        else if (screen == Screen::card)
            m_actions.panel.leaveCard();
        else if (oneOf(screen, {Screen::trash, Screen::allCards}))
            m_actions.panel.backToSearch(std::nullopt, std::nullopt);
        else
            m_actions.panel.dismiss(true, false);
        return true;
    // Card, drop, edit and capture consume the arrow but open nothing.
    case KeyCodes::rightArrow:
        if (!oneOf(screen, {Screen::card, Screen::drop, Screen::edit, Screen::capture}))
            m_actions.list.openSelectedCard();
        return true;
    case KeyCodes::downArrow:
    case KeyCodes::upArrow:
        if (screen != Screen::edit)
            m_actions.list.moveSelection(key.keyCode == KeyCodes::downArrow ? 1 : -1);
        return true;
    default:
        // These screens swallow the remaining plain keys, so a stray letter cannot start a search
        // and throw away a draft, a capture or a drop, or leave the locked screen.
        if (oneOf(screen, {Screen::edit, Screen::capture, Screen::locked, Screen::templates, Screen::drop}))
            return true;
        return typeToSearch(key);
    }
}

bool HUDKeyTables::typeToSearch(const KeyPress& key)
{
    if (has(key.modifiers, ctrl) || key.charactersIgnoringModifiers.isEmpty())
        return false;
    // Letters and digits of any script start a search, and so does anything
    // beyond ASCII; ASCII punctuation, space and control characters do not.
    const char32_t first = firstScalar(key.charactersIgnoringModifiers);
    const bool asciiLetterOrDigit =
        (first >= U'a' && first <= U'z') || (first >= U'A' && first <= U'Z') || (first >= U'0' && first <= U'9');
    // For example "7" and "é" (U+00E9, 233) start a search, while "/" (47) is passed on.
    if (first < 128 && !asciiLetterOrDigit)
        return false;
    // The old state is cleared before the key goes to the query field, so that the typed character
    // begins a fresh query. An open card or a pending drop would otherwise linger behind the
    // search screen.
    m_actions.panel.setScreen(Screen::search);
    m_actions.panel.clearOpenCard();
    m_actions.drop.clearPendingDrop();
    m_actions.panel.setQuery(QString());
    m_actions.keys.beginTypingInQueryField(key);
    return true;
}

bool HUDKeyTables::handleKeyEquivalent(const KeyPress& key)
{
    if (!has(key.modifiers, ctrl))
        return false;
    m_actions.watch.noteInteraction();
    const QString character = KeyName::shortcutCharacter(key, m_layouts);
    // A running lesson gets the first look at every Ctrl chord, even while the drawer is locked.
    // The second call is made only when the first declines.
    if (m_actions.onboarding.handleOnboardingShortcut(character, key.modifiers)
        || m_actions.onboarding.handleOnboardingCommand(character, key.modifiers))
        return true;
    // Ctrl with Left or Right moves between lessons; when no lesson takes it, the press goes on
    // through the stages below.
    if ((key.keyCode == KeyCodes::leftArrow || key.keyCode == KeyCodes::rightArrow)
        && m_actions.onboarding.moveOnboarding(key.keyCode == KeyCodes::rightArrow, key.modifiers))
        return true;
    const std::uint32_t chord = key.modifiers & KeyCodes::chordModifiers;
    // The reorder answer is final: an up or down arrow that moves nothing is passed on from here
    // and does not reach the later stages.
    if (key.keyCode == KeyCodes::upArrow || key.keyCode == KeyCodes::downArrow)
        return handleReorder(key, chord);
    // The size chords work while the drawer is locked.
    if (std::optional<InterfaceSizeStep> step = interfaceSizeStep(character, chord)) {
        stepInterfaceSize(*step);
        return true;
    }
    if (m_actions.lock.isLocked()) {
        // Being let through is not yet being handled: the rule table still decides. Ctrl+Shift+/
        // passes this gate, for instance, but its rule wants Ctrl alone. Ctrl+H without Shift
        // stops here.
        const bool allowed =
            character == u"l" || character == u"," || character == u"/" || (character == u"h" && has(chord, shift));
        if (!allowed)
            return false;
    }
    // The delete key can arrive as either of these control characters, and both lead to the same
    // handler.
    if (character == u"\x7f" || character == u"\b")
        return handleDelete(key, chord);
    return handleCharacter(character, chord);
}

bool HUDKeyTables::handleReorder(const KeyPress& key, std::uint32_t chord)
{
    // The chord must be exactly Ctrl+Alt; adding Shift or Super passes the press on. The lock is
    // checked here because this stage runs before the general lock test.
    if (m_actions.lock.isLocked() || chord != (ctrl | alt))
        return false;
    const int step = key.keyCode == KeyCodes::upArrow ? -1 : 1;
    const Screen screen = m_actions.panel.screen();
    if (screen == Screen::allCards) {
        m_actions.list.moveSelectedCard(step);
        return true;
    }
    if (screen == Screen::edit) {
        m_actions.edit.moveDraftField(step);
        return true;
    }
    const int selected = m_actions.list.selectedIndex();
    // The favourite rows run from `lower` up to but not including `upper`. A negative index means
    // no selection and must be ruled out before the casts, which would turn it into a huge number.
    if (std::optional<HUDActions::RowRange> favorites = m_actions.list.favoriteRows();
        favorites && selected >= 0 && static_cast<std::size_t>(selected) >= favorites->lower
        && static_cast<std::size_t>(selected) < favorites->upper) {
        const std::size_t from = static_cast<std::size_t>(selected);
        // The first and last favourites stay where they are, and say so by
        // consuming the key.
        if ((step < 0 && from == favorites->lower) || (step > 0 && from + 1 >= favorites->upper))
            return true;
        const std::size_t target = step < 0 ? from - 1 : from + 1;
        // Rows are turned into positions among the favourites. With favourites in rows 3 to 5 and
        // row 4 selected, Ctrl+Alt+Up gives a target of 3 and so moves position 1 to position 0.
        m_actions.list.moveFavorite(from - favorites->lower, target - favorites->lower);
        return true;
    }
    // Reached only when the selection is not a favourite, so a row that could count as both moves
    // among the favourites.
    if (m_actions.list.canMoveSelectedScratchItem()) {
        m_actions.list.moveSelectedScratchItem(step);
        return true;
    }
    return false;
}

bool HUDKeyTables::handleDelete(const KeyPress& key, std::uint32_t chord)
{
    const Screen screen = m_actions.panel.screen();
    if (has(chord, super))
        return false;
    // Alt has a meaning for deletion only in a draft and in the trash; the branches for those two
    // screens check the exact chord.
    if (has(chord, alt) && !oneOf(screen, {Screen::edit, Screen::trash}))
        return false;

    // What the press does; a repeat answers the same but does nothing, so
    // that holding the keys never deletes twice.
    std::function<void()> perform;
    bool consumed = false;
    switch (screen) {
    case Screen::idle:
    case Screen::search:
        // With a typed query the field deletes its text, unless a
        // confirmation waits for its second press.
        if (!m_actions.panel.query().isEmpty() && !m_actions.keys.deliveringClick() && !m_actions.list.armedFooter())
            return false;
        // Once the query has been considered, idle and search delete the selected card just as the
        // list of all cards does.
        [[fallthrough]];
    case Screen::allCards:
        // Ctrl alone is accepted; with Shift the press is left unconsumed.
        if (chord == ctrl) {
            perform = [this] { m_actions.list.deleteSelectedCard(); };
            consumed = true;
        }
        break;
    case Screen::card: {
        // The kind of the selected row picks the action. With no row, or a row of another kind,
        // the press is passed on.
        const std::optional<HUDRow> row = m_actions.list.selectedRow();
        if (row && row->is<HUDRow::Field>()) {
            perform = [this] { m_actions.list.deleteSelectedField(); };
            consumed = true;
        } else if (row && row->is<HUDRow::Attachment>()) {
            perform = [this] { m_actions.list.deleteSelectedAttachment(); };
            consumed = true;
        }
        break;
    }
    case Screen::drop: {
        const std::optional<QString> cardQuery = m_actions.drop.dropCardQuery();
        // A typed key deletes in the card query while it has text; a click
        // on the hint removes an item all the same.
        if (cardQuery && !cardQuery->isEmpty() && !m_actions.keys.deliveringClick())
            return false;
        perform = [this] { m_actions.drop.removeLastPendingItem(); };
        consumed = true;
        break;
    }
    // An attachment has no text to edit, so plain Ctrl+Backspace is enough to delete it.
    case Screen::edit:
        // Inside a text, Ctrl+Backspace deletes text; only Ctrl+Alt+Backspace
        // deletes the focused part.
        if (chord == (ctrl | alt) || (m_actions.edit.editFocusIsAttachment() && chord == ctrl)) {
            perform = [this] { m_actions.edit.deleteAtEditFocus(); };
            consumed = true;
        }
        break;
    case Screen::trash:
        // Emptying the whole trash and purging the selection differ only by Shift or Alt, so both
        // chords are compared exactly. Ctrl+Backspace alone does nothing here and is passed on.
        if (chord == (ctrl | shift)) {
            perform = [this] { m_actions.list.emptyTrash(); };
            consumed = true;
        } else if (chord == (ctrl | alt)) {
            perform = [this] { m_actions.list.purgeSelection(); };
            consumed = true;
        }
        break;
    // Nothing can be deleted on these screens, so the chord is passed on; on the capture screen
    // that leaves it to the text.
    case Screen::locked:
    case Screen::capture:
    case Screen::templates:
        break;
    }
    if (perform && !key.isRepeat)
        perform();
    return consumed;
}

bool HUDKeyTables::handleCharacter(const QString& c, std::uint32_t chord)
{
    // Also rules out an empty string, so the first unit can be read freely in the loop below.
    if (c.size() != 1)
        return false;
    const HUDActions& a = m_actions;
    const Screen screen = a.panel.screen();
    const auto on = [screen](std::initializer_list<Screen> screens) { return oneOf(screen, screens); };
    const bool shifted = has(chord, shift);
    const bool onScreen = a.panel.selectionIsOnScreen();
    // A selection that is out of sight counts as no row, which switches off the rules that need a
    // field or a file. The row is kept in a local so that `field` and `file` stay valid while an
    // action changes the list.
    const std::optional<HUDRow> row = onScreen ? a.list.selectedRow() : std::nullopt;
    const HUDRow::Field* field = row ? row->as<HUDRow::Field>() : nullptr;
    const RecentFile* file = externalFileOf(row);
    // During the card lesson Ctrl+N opens the templates instead of a new card. A capture that
    // already holds text is left alone: the press then falls to the capture row for the same
    // character, which consumes it without effect.
    const bool lessonCreatesCard = c == u"n" && a.onboarding.onboardingStep() == OnboardingStep::createCard
                                   && !on({Screen::edit, Screen::drop})
                                   && (screen != Screen::capture || a.edit.capture().isEmpty());
    const auto nothing = [] {};

    // The rows for one character in the order they are tried; the first
    // whose condition holds answers. A character no row takes is passed on.
    struct Rule {
        char16_t character;
        // Worked out for every row when the table is built, not when the row is reached, so a
        // condition must have no side effects and must itself check any pointer it looks through.
        bool applies;
        std::function<void()> action; // none: passed on
        // Rows without an action go with false and leave the key to others; rows with `nothing` go
        // with true and swallow it.
        bool consumed;
    };
    // For one character, narrow rows must stand above broad ones, since a row that is always true
    // hides those below it. Ctrl+Shift+Return shows why: on capture and drop it saves to scratch,
    // and elsewhere the third Return row passes it on, so it does not restore from the trash or
    // commit an edit. The actions capture locals by reference, which holds because the chosen one
    // runs before this method returns.
    const Rule rules[] = {
        {u'l', true, [&] { a.lock.lockNow(); }, true},
        {u'h', shifted, [&] { togglePinned(); }, true},
        {u'\r', shifted && screen == Screen::capture, [&] { a.edit.commitCaptureToScratch(); }, true},
        {u'\r', shifted && screen == Screen::drop, [&] { a.drop.saveDropToScratch(); }, true},
        {u'\r', shifted, {}, false},
        {u'\r', screen == Screen::trash, [&] { a.list.restoreSelection(); }, true},
        {u'\r', screen == Screen::edit, [&] { a.edit.commitEdit(); }, true},
        {u'\r', screen == Screen::capture, [&] { a.edit.commitCapture(); }, true},
        {u'\r', true, [&] { a.list.openSelectedCard(); }, true},
        {u'e', screen == Screen::trash, {}, false},
        {u'e', shifted && screen == Screen::capture, [&] { a.edit.structureCaptureWithModel(); }, true},
        {u'e', on({Screen::idle, Screen::search, Screen::allCards}), [&] { a.edit.editSelectionOrNewCard(); }, true},
        {u'e', screen == Screen::card, [&] { a.edit.beginEditingOpenCard(); }, true},
        {u'e', screen == Screen::capture, [&] { a.edit.structureCapture(); }, true},
        {u'e', screen == Screen::templates, nothing, true},
        {u'n', lessonCreatesCard, [&] { a.panel.showTemplates(); }, true},
        {u'n', screen == Screen::card, [&] { a.edit.addFieldToOpenCard(); }, true},
        {u'n', screen == Screen::drop, [&] { a.drop.createCardFromDrop(); }, true},
        {u'n', screen == Screen::edit, [&] { a.edit.addDraftField(); }, true},
        {u'n', screen == Screen::capture, nothing, true},
        {u'n', true, [&] { a.edit.beginNewCard(); }, true},
        {u'm', chord == (ctrl | shift) && screen == Screen::edit, [&] { a.edit.toggleDraftSensitive(); }, true},
        {u't', chord == (ctrl | alt | shift) && screen == Screen::edit, [&] { a.edit.cycleDraftFieldType(-1); }, true},
        {u't', chord == (ctrl | alt) && screen == Screen::edit, [&] { a.edit.cycleDraftFieldType(1); }, true},
        {u'b', on({Screen::idle, Screen::search, Screen::allCards, Screen::card, Screen::trash}),
         [&] { a.panel.showAllCards(std::nullopt, std::nullopt); }, true},
        {u'd', on({Screen::idle, Screen::search, Screen::allCards, Screen::card, Screen::edit}),
         [&] { a.list.toggleFavoriteSelection(shifted); }, true},
        {u'r', onScreen, [&] { a.list.revealSelectedField(); }, true},
        {u'y', field != nullptr, [&] { a.list.popOutSelection(); }, true},
        {u'k', onScreen, [&] { a.list.putSelectionInScratch(); }, true},
        {u's', chord == ctrl && screen == Screen::edit, [&] { a.edit.commitEdit(); }, true},
        {u's', chord == ctrl && screen == Screen::capture, [&] { a.edit.commitCapture(); }, true},
        {u's', isRowOfScratchCard(row), [&] { a.list.keepScratchItemInCard(); }, true},
        {u'o', screen == Screen::edit, [&] { a.files.openSelectionInDefaultApp(); }, true},
        {u'o', !onScreen, {}, false},
        {u'o', field != nullptr, [&] { a.files.openField(field->field); }, true},
        {u'o', file != nullptr, [&] { openExternalFile(*file); }, true},
        {u'o', true, [&] { a.files.openSelectionInDefaultApp(); }, true},
        {u'c', chord == (ctrl | alt) && screen == Screen::card, [&] { a.list.copyAllFields(); }, true},
        {u'c', file != nullptr && has(chord, alt), [&] { a.files.copyExternalPath(*file); }, true},
        {u'c', file != nullptr, [&] { a.files.copyExternalFile(*file); }, true},
        {u',', true, [&] { a.panel.openSettings(); }, true},
        {u'/', chord == ctrl, [&] { a.panel.openKeymap(); }, true},
        {u'[', screen == Screen::card, [&] { a.panel.leaveCard(); }, true},
        {u'[', true, nothing, true},
    };
    for (const Rule& rule : rules) {
        if (c.at(0) != QChar(rule.character) || !rule.applies)
            continue;
        // Calling an empty std::function throws, so rows without an action have to be skipped
        // here.
        if (rule.action)
            rule.action();
        return rule.consumed;
    }
    return false;
}

void HUDKeyTables::openExternalFile(const RecentFile& file)
{
    // stillThere says itself when the file has gone.
    if (!m_actions.files.stillThere(file))
        return;
    // The panel is dismissed only after the file has opened, so that a failure still has a footer
    // to be shown in.
    if (m_actions.files.openFile(file.url))
        m_actions.panel.dismiss(false, false);
    else
        m_actions.panel.flash(m_strings.say("couldNotOpenFile"), false, HUDActions::flashSeconds);
}

void HUDKeyTables::togglePinned()
{
    // The new state is worked out once and used for both the change and its message, so the two
    // cannot disagree.
    const bool pinned = !m_actions.panel.isPinned();
    m_actions.panel.setPinned(pinned);
    if (pinned)
        m_actions.panel.flash(m_strings.say("held"), true, HUDActions::flashSeconds);
    else
        m_actions.panel.flash(m_strings.say("released"), false, HUDActions::flashSeconds);
}

// Runs before the query field performs a command of its own: true takes the command over, false
// lets the field carry it out.
bool HUDKeyTables::handleQueryFieldCommand(const FieldCommand& command)
{
    m_actions.watch.noteInteraction();
    switch (command.selector) {
    case Selector::moveRight:
        // Until the caret reaches the end, the arrow moves it.
        if (!command.caretAtEnd)
            return false;
        m_actions.list.openSelectedCard();
        return true;
    case Selector::moveUp:
        m_actions.list.moveSelection(-1);
        return true;
    case Selector::moveDown:
        m_actions.list.moveSelection(1);
        return true;
    case Selector::tab:
        m_actions.list.moveSection(1);
        return true;
    case Selector::backtab:
        m_actions.list.moveSection(-1);
        return true;
    case Selector::returnKey:
        m_actions.list.activateSelection();
        return true;
    case Selector::altReturn:
        m_actions.list.dragOutSelection();
        return true;
    case Selector::escape:
        m_actions.panel.dismiss(true, false);
        return true;
    case Selector::other:
        return false;
    }
    return false;
}

// Like the query field's handler, but the selection stays within one list, so there is no moving
// between sections and no opening of a card.
bool HUDKeyTables::handleDropFieldCommand(const FieldCommand& command)
{
    m_actions.watch.noteInteraction();
    switch (command.selector) {
    case Selector::moveUp:
        m_actions.list.moveSelection(-1);
        return true;
    case Selector::moveDown:
        m_actions.list.moveSelection(1);
        return true;
    case Selector::returnKey:
        m_actions.list.activateSelection();
        return true;
    // Consumed without effect, so that the field does not act on them by itself.
    case Selector::tab:
    case Selector::backtab:
    case Selector::altReturn:
        return true;
    case Selector::escape: {
        // Escape works in two steps: the first press empties a typed card query, the next one
        // dismisses the panel.
        const std::optional<QString> cardQuery = m_actions.drop.dropCardQuery();
        if (cardQuery && !cardQuery->isEmpty())
            m_actions.drop.setDropQuery(QString());
        else
            m_actions.panel.dismiss(true, false);
        return true;
    }
    case Selector::moveRight:
    case Selector::other:
        return false;
    }
    return false;
}

std::optional<HUDKeyTables::InterfaceSizeStep> HUDKeyTables::interfaceSizeStep(const QString& character,
                                                                               std::uint32_t chord)
{
    if (character == u"=" && chord == ctrl)
        return InterfaceSizeStep::larger;
    // Plus is taken with or without Shift, because some layouts give it a key of its own and
    // others reach it with Shift. An equals sign counts only without Shift.
    if (character == u"+" && (chord == ctrl || chord == (ctrl | shift)))
        return InterfaceSizeStep::larger;
    if (character == u"-" && chord == ctrl)
        return InterfaceSizeStep::smaller;
    if (character == u"0" && chord == ctrl)
        return InterfaceSizeStep::actualSize;
    return std::nullopt;
}

void HUDKeyTables::stepInterfaceSize(InterfaceSizeStep step)
{
    // The size in force need not be one of the choices. If the choices were 1.0, 1.25 and 1.5, a
    // size of 1.1 would step up to 1.25 and down to 1.0.
    const double current = m_preferences.uiScale();
    std::optional<double> next;
    const std::vector<Preferences::Choice> choices = Preferences::uiScaleChoices(m_strings);
    switch (step) {
    case InterfaceSizeStep::larger:
        // The first larger value is taken, which is the nearest one only if the choices are in
        // ascending order; the smaller step walks the same list backwards and relies on the same
        // order. The tolerance keeps a rounding difference from passing for a step.
        for (const Preferences::Choice& choice : choices) {
            if (choice.value > current + sizeTolerance) {
                next = choice.value;
                break;
            }
        }
        break;
    case InterfaceSizeStep::smaller:
        for (auto it = choices.rbegin(); it != choices.rend(); ++it) {
            if (it->value < current - sizeTolerance) {
                next = it->value;
                break;
            }
        }
        break;
    case InterfaceSizeStep::actualSize:
        // The actual size is fixed at 1.0 and not looked up among the choices.
        next = 1.0;
        break;
    }
    // No value means that the end of the choices was reached. The comparison matters for the
    // actual size, since the other two steps already differ by more than the tolerance. In both
    // cases the beep answers the key and the preference is left unwritten.
    if (!next || std::abs(*next - current) <= sizeTolerance) {
        m_actions.panel.beep();
        return;
    }
    m_preferences.setUiScale(*next);
}

} // namespace pelk

/*
 * Shows the trashed cards with a deletion phrase that keeps counting. fillRow gives each row a
 * function for the phrase instead of finished text, and the row calls it whenever it paints. The
 * timer therefore only has to ask for a repaint, while changes of the armed card, the language or
 * the store go through a refill that sets the rows' contents anew. The clock is held by reference
 * and must outlive the screen.
 */
#include "app/HUD/TrashScreenView.h"

#include "app/Design/Strings.h"
#include "app/HUD/HUDScreenFactory.h"
#include "app/HUD/State/HUDState.h"
#include "app/HUD/State/ListActions.h"
#include "app/Model/Store.h"

#include <QTimer>

#include <chrono>

namespace pelk {

TrashRowView::TrashRowView(const Strings& strings, QWidget* parent) : ListTextRow(parent), m_strings(strings) { }

QString TrashRowView::status(const Strings& strings, bool isArmed, const QString& phrase)
{
    return isArmed ? strings.say("armedToPurge") : strings.say("deletedAgo", phrase);
}

void TrashRowView::setEntry(const TrashedCard& entry, bool isSelected, bool isArmed, std::function<QString()> phrase)
{
    const RowLook look = RowLook::of(this);
    // Both members are set before setStatus below, which reads them.
    m_armed = isArmed;
    m_phrase = std::move(phrase);
    const PaletteRole muted = isSelected ? &Palette::onSelectionMuted : &Palette::muted;
    Texts texts;
    texts.title = RowLook::text(QString::fromStdString(entry.card.title), look.style(11.5), muted, 0, TextElide::none);
    // Beside the armed warning the counts may need a second line
    // (Japanese); they wrap rather than lose their end.
    texts.detail = RowLook::text(countsText(m_strings, entry.card), look.style(12), muted, 2);
    // Armed wins over selected, so the warning keeps its accent colour on a selected row.
    const PaletteRole statusColor = isArmed      ? &Palette::accent
                                    : isSelected ? &Palette::onSelectionMuted
                                                 : &Palette::footerHint;
    // Only the style and colour are set here; the words are left empty for setStatus, which must
    // therefore run after setTexts.
    texts.trailing = RowLook::text(QString(), look.style(10, TextWeight::regular, true), statusColor);
    setTexts(std::move(texts), isSelected);
    setStatus();
    update();
}

void TrashRowView::setStatus()
{
    // An armed row never asks for its phrase, and a row that has not been given one yet uses an
    // empty string instead of calling an empty function.
    setTrailingText(status(m_strings, m_armed, m_armed || !m_phrase ? QString() : m_phrase()));
}

void TrashRowView::paintEvent(QPaintEvent* event)
{
    // Works out the words before the base class paints them, so a plain update() is enough to move
    // the phrase on.
    setStatus();
    ListTextRow::paintEvent(event);
}

TrashScreenView::TrashScreenView(HUDState& state, ListActions& actions, const HUDContext& context, const Clock& clock,
                                 QWidget* parent)
    : ListScreen(state, actions, context, parent, true), m_clock(clock), m_phraseTimer(new QTimer(this))
{
    // The finest unit a phrase names is the second.
    m_phraseTimer->setInterval(std::chrono::seconds(1));
    connect(m_phraseTimer, &QTimer::timeout, this, &TrashScreenView::refreshPhrases);
    // The armed state is handed to a row only by fillRow, so a repaint alone would keep the old
    // warning and colour.
    connect(&state, &HUDState::purgeArmedChanged, this, &TrashScreenView::refill);
    connect(&state, &HUDState::languageChanged, this, &TrashScreenView::refill);
    // A change the store publishes draws the rows again, which refreshes
    // the phrases; the rows themselves stay until the controller rebuilds.
    connect(&m_context.store, &Store::trashedChanged, this, &TrashScreenView::refill);
    connect(&m_context.store, &Store::liveCardsChanged, this, &TrashScreenView::refill);
    // Runs in this constructor so that the row overrides below are the ones called.
    rebuild();
}

void TrashScreenView::registerScreen(HUDScreenFactory& factory)
{
    factory.add(HUDScreen::trash, [](const HUDScreenFactory::Request& request) -> QWidget* {
        return new TrashScreenView(request.state, request.actions.list, request.context, SystemClock::shared(),
                                   request.parent);
    });
}

QWidget* TrashScreenView::makeRow(std::size_t index, QWidget* parent)
{
    if (m_state.rows().kindAt(index) != HUDRowList::kindOf<HUDRow::Trashed>())
        return nullptr;
    return new TrashRowView(m_context.strings, parent);
}

void TrashScreenView::fillRow(QWidget& view, std::size_t index)
{
    const HUDRow value = m_state.rows().at(index);
    const auto* row = std::get_if<HUDRow::Trashed>(&value.value);
    if (!row)
        return;
    const int i = int(index);
    const TrashedCard& entry = *row->trashed;
    // Matched by the card's id, not by its index, so the warning belongs to the card wherever its
    // row stands.
    const bool armed = m_state.purgeArmed() == entry.id();
    // The deletion time is copied because `entry` lives in this call's local row, while the
    // language and the clock are read afresh at each paint.
    auto phrase = [this, deletedAt = entry.deletedAt] {
        return m_dates.forLanguage(m_context.strings.language()).phrase(deletedAt, m_clock.now());
    };
    auto& rowView = static_cast<TrashRowView&>(view);
    rowView.setEntry(entry, i == m_state.selectedIndex(), armed, std::move(phrase));
    rowView.setActions([this, i] { m_actions.select(i); },
                       [this, i] {
                           // The restore takes no index and works on the selection, so this row
                           // has to be selected first.
                           m_actions.select(i);
                           m_actions.restoreSelection();
                       });
}

void TrashScreenView::showEvent(QShowEvent* event)
{
    ListScreen::showEvent(event);
    m_phraseTimer->start();
}

void TrashScreenView::hideEvent(QHideEvent* event)
{
    // A hidden screen has no phrases to keep counting, so the timer rests until showEvent starts
    // it again.
    m_phraseTimer->stop();
    ListScreen::hideEvent(event);
}

void TrashScreenView::refreshPhrases()
{
    // A row scrolled out of view still counts as visible to Qt; its empty visible region is what
    // rules it out.
    for (TrashRowView* row : findChildren<TrashRowView*>())
        if (row->isVisible() && !row->visibleRegion().isEmpty())
            row->update();
}

QString TrashScreenView::footerLeading() const { return m_context.strings.say("trashFooter"); }

} // namespace pelk

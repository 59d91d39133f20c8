/*
 * Shows a pending drop as a zone, a header, a scrolling list of destinations and a footer, stacked
 * by hand instead of by a Qt layout. Signals from the state and the store run the refresh methods,
 * which read the current values, hand them to the child views and end in relayout. A click on a
 * row travels the other way: through the row's callback and the list to the controller, as a chip
 * number. The list makes widgets only for rows near the visible part, so it goes over them again
 * on scrolling, resizing and new choices.
 */
#include "app/HUD/DropScreenView.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/HUD/DropZoneView.h"
#include "app/HUD/FooterView.h"
#include "app/HUD/HUDScreenFactory.h"
#include "app/HUD/RowPainting.h"
#include "app/HUD/SectionHeaderView.h"
#include "app/HUD/State/DropActions.h"
#include "app/HUD/State/HUDState.h"
#include "app/Model/Store.h"
#include "app/Services/AttachmentActivities.h"

#include "core/Attachments/AttachmentLimits.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace pelk {

namespace {

const std::vector<SharedCard>& cardsOf(const Store& store)
{
    // Static because the function returns a reference: it must still be valid after the return
    // when the store holds no cards.
    static const std::vector<SharedCard> none;
    if (!store.cards())
        return none;
    return *store.cards();
}

// A destination row as one button for a screen reader: its texts merged,
// selected while it is the chosen destination, pressed to pick it.
class DestinationRowAccessible : public QAccessibleWidget {
public:
    explicit DestinationRowAccessible(DropDestinationRow* row) : QAccessibleWidget(row, QAccessible::Button) { }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = row()->isSelected();
        return s;
    }
    // The row paints its texts itself and its accessible name already joins them, so there is
    // nothing below it to walk into.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction())
            row()->pick();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    DropDestinationRow* row() const { return static_cast<DropDestinationRow*>(widget()); }
};

// Qt asks with the names of the object's class and its base classes, so a match means the object
// is a row and the cast holds. Null lets Qt go on to other factories.
QAccessibleInterface* makeAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(DropDestinationRow::staticMetaObject.className()))
        return new DestinationRowAccessible(static_cast<DropDestinationRow*>(object));
    return nullptr;
}

} // namespace

// --- A destination row

DropDestinationRow::DropDestinationRow(const Strings& strings, QWidget* parent) : HoverRow(parent), m_strings(strings)
{
    // A static local runs its initializer once, so the factory is installed with the first row and
    // not again for later ones.
    static const bool installed = [] {
        QAccessible::installFactory(&makeAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

void DropDestinationRow::pick()
{
    // A copy: picking may make the rows anew.
    if (const auto action = m_pick)
        action();
}

void DropDestinationRow::setRow(const DropScreenLogic::RowTexts& texts, bool isSelected, std::function<void()> pick)
{
    // Stored before the comparison below, since the list passes a new callback on each build even
    // when the row looks the same. Only a visible change goes on to the repaint.
    m_pick = std::move(pick);
    if (m_texts.title == texts.title && m_texts.detail == texts.detail && m_selected == isSelected)
        return;
    m_texts = texts;
    m_selected = isSelected;
    // One element for a screen reader: the texts merged.
    setAccessibleName(m_texts.detail.isEmpty() ? m_texts.title : m_texts.title + QStringLiteral(", ") + m_texts.detail);
    update();
}

void DropDestinationRow::paintEvent(QPaintEvent*)
{
    const RowLook look = RowLook::of(this);
    const Palette& palette = DesignContext::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF row(0, 0, width(), height());
    if (const auto plate = RowLook::plate(m_selected, isHovering()))
        RowPainting::paintPlate(painter, look, row, *plate, palette);
    const QRectF inner = row.adjusted(look.scaled(12), 0, -look.scaled(12), 0);
    const PaletteRole muted = RowLook::muted(m_selected);
    // The right edge left for the detail text. On the chosen row the hint takes its width and a
    // gap from it: a hint 40 wide at scale 1 moves the edge in by 52.
    double right = inner.right();
    if (m_selected) {
        const KeyHintModel hint = look.keyHint(m_strings.say("saveHint"), &Palette::hintOnSelection);
        const double w = RowPainting::keyHintWidth(hint);
        RowPainting::paintKeyHint(painter, hint,
                                  QRectF(right - w, inner.center().y() - look.scaled(8), w, look.scaled(16)), palette);
        right -= w + look.scaled(12);
    }
    const double label = look.scaled(RowLook::labelWidth);
    RowPainting::paintText(painter, RowLook::text(m_texts.title, look.style(11.5), muted),
                           QRectF(inner.left(), inner.top(), label, inner.height()), palette);
    const double detailLeft = inner.left() + label + look.scaled(12);
    // In a narrow row the detail may start beyond the right edge; the width then stays at zero
    // instead of going negative.
    RowPainting::paintText(painter, RowLook::text(m_texts.detail, look.style(12), muted),
                           QRectF(detailLeft, inner.top(), std::max(0.0, right - detailLeft), inner.height()), palette);
}

void DropDestinationRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Picks on release and only inside the row, so pressing and then dragging off cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        pick();
}

// --- The list

DropDestinationList::DropDestinationList(const Strings& strings, std::function<void(int)> pick, QWidget* parent)
    : QScrollArea(parent), m_strings(strings), m_pick(std::move(pick)), m_content(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hidden but still in use: the bar's value is the scroll offset that build reads and
    // setChoices sets.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content is sized by setChoices to the height of all choices, made or not, so the scroll
    // range covers rows that have no widget.
    setWidgetResizable(false);
    setWidget(m_content);
    // The rows stand on the panel's own surface; setWidget fills by default.
    viewport()->setAutoFillBackground(false);
    // Has to come after setWidget, which turns this property on for the content.
    m_content->setAutoFillBackground(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { build(); });
}

// Null for a chip that is not among the choices, and also for one whose row is out of reach of the
// visible part.
DropDestinationRow* DropDestinationList::row(int chip) const
{
    const auto found = m_rows.find(chip);
    return found == m_rows.end() ? nullptr : found->second;
}

void DropDestinationList::setChoices(std::vector<int> choices, std::optional<int> chosen, Texts texts)
{
    const RowLook look = RowLook::of(this);
    // Both comparisons need the old values, so they come before the moves. The new values are in
    // turn stored before the content is resized or scrolled, because either can move the bar and
    // so run build, which reads them.
    const bool choicesChanged = choices != m_choices;
    const bool chosenChanged = chosen != m_chosen;
    const bool first = !m_shown;
    m_shown = true;
    m_choices = std::move(choices);
    m_chosen = chosen;
    m_texts = std::move(texts);
    const double row = look.scaled(DropScreenLogic::rowHeight);
    // Resized before the scrolling below, as the bar clamps its value to the range this height
    // gives. At scale 1 ten choices make 340.
    m_content->resize(viewport()->width(), int(std::round(row * double(m_choices.size()))));
    if (!first && chosen && (chosenChanged || choicesChanged)) {
        const auto at = std::find(m_choices.begin(), m_choices.end(), *chosen);
        if (at != m_choices.end()) {
            // The chosen row's top within the content: at position 5, with rows of 34, it is 170.
            // A chosen chip that the choices lack scrolls nothing.
            const double top = row * double(at - m_choices.begin());
            QScrollBar* bar = verticalScrollBar();
            const double to = DropScreenLogic::revealOffset(bar->value(), viewport()->height(), top, row);
            bar->setValue(int(std::round(to)));
        }
    }
    // Needed even when the bar has moved and built already, since the texts or the choice can
    // change without any scrolling. A second pass finds its rows by chip and keeps them.
    build();
}

// Moves each row still in reach from m_rows to a new map, making those that are missing; what is
// left in m_rows at the end is out of reach and goes. With rows of 34, a viewport of 136 and an
// offset of 100, rows 2 to 6 are visible and rows 1 to 7 are made.
void DropDestinationList::build()
{
    const RowLook look = RowLook::of(this);
    const double row = look.scaled(DropScreenLogic::rowHeight);
    const int w = viewport()->width();
    if (m_content->width() != w)
        m_content->resize(w, m_content->height());
    // The visible rows and one more at each end.
    const double from = verticalScrollBar()->value();
    // Counts at least one row's height, so a list that has no height yet still makes its first
    // rows.
    const double to = from + std::max(viewport()->height(), int(std::round(row)));
    // At the top the floor less one is -1; it is raised to zero before the cast to an unsigned
    // type.
    const std::size_t lower = std::size_t(std::max(0.0, std::floor(from / row) - 1));
    const std::size_t upper = std::min(m_choices.size(), std::size_t(std::ceil(to / row) + 1));
    std::map<int, DropDestinationRow*> kept;
    for (std::size_t i = lower; i < upper; ++i) {
        const int chip = m_choices[i];
        DropDestinationRow* view = nullptr;
        if (const auto found = m_rows.find(chip); found != m_rows.end()) {
            view = found->second;
            m_rows.erase(found);
        } else {
            view = new DropDestinationRow(m_strings, m_content);
            // A child added to a parent that is already visible stays hidden until it is shown.
            view->show();
        }
        // The callback holds the chip and not the position, so it still names the right
        // destination after a filter has moved the row.
        view->setRow(m_texts ? m_texts(chip) : DropScreenLogic::RowTexts{}, m_chosen && *m_chosen == chip,
                     [pick = m_pick, chip] {
                         if (pick)
                             pick(chip);
                     });
        // Rounded from the exact product rather than summed from rounded heights, so the error
        // does not grow: at 42.5 a row, row 10 starts at 425 and not at 430.
        view->setGeometry(0, int(std::round(row * double(i))), w, int(std::round(row)));
        kept.emplace(chip, view);
    }
    // A row the filter or the scroll took away starts afresh when it comes back.
    for (auto& [chip, view] : m_rows) {
        // Hidden at once but deleted later, because the click that led here may have come from
        // this very row, whose handler is still running.
        view->hide();
        view->deleteLater();
    }
    m_rows = std::move(kept);
}

void DropDestinationList::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    build();
}

// --- The screen

DropScreenView::DropScreenView(HUDState& state, DropActions& actions, const HUDContext& context, QWidget* parent)
    : QWidget(parent), m_state(state), m_actions(actions), m_context(context)
{
    DropZoneView::Actions zoneActions;
    zoneActions.removeFile = [this](const PendingAttachment& file) { m_actions.removePendingFile(file); };
    zoneActions.removeText = [this] { m_actions.removePendingText(); };
    m_zone = new DropZoneView(m_context, std::move(zoneActions), this);
    m_header = new SectionHeaderView(this);
    m_list = new DropDestinationList(
        m_context.strings, [this](int chip) { m_actions.selectDropDestination(chip); }, this);
    m_footer = new FooterView(m_context.strings, m_context.tooltip, this);
    m_footer->setPerformShortcut(m_context.performShortcut);

    connect(&state, &HUDState::pendingDropChanged, this, &DropScreenView::refresh);
    connect(&state, &HUDState::footerMessageChanged, this, &DropScreenView::refreshFooter);
    connect(&m_context.store, &Store::liveCardsChanged, this, &DropScreenView::refresh);
    connect(&m_context.store, &Store::attachmentBytesChanged, this, &DropScreenView::refreshZone);
    // Comes last, since it ends in relayout, which reaches all four child views.
    refresh();
}

DropScreenView::~DropScreenView() = default;

void DropScreenView::registerScreen(HUDScreenFactory& factory)
{
    factory.add(HUDScreen::drop, [](const HUDScreenFactory::Request& request) -> QWidget* {
        return new DropScreenView(request.state, request.actions.drop, request.context, request.parent);
    });
}

void DropScreenView::refresh()
{
    refreshZone();
    refreshDestinations();
    refreshFooter();
}

void DropScreenView::refreshZone()
{
    DropZoneView::Content content;
    const std::int64_t stored = m_context.store.attachmentBytes();
    // Set only when the warning is due; with a limit of 500 and 480 stored it would be 20.
    // Otherwise the zone gets no figure.
    if (DropScreenLogic::showsCapacityWarning(stored, AttachmentLimits::totalBytes))
        content.capacityRemaining = AttachmentLimits::totalBytes - stored;
    if (const auto& drop = m_state.pendingDrop())
        content.lines = DropScreenLogic::lines(m_context.strings, *drop);
    m_zone->setContent(content);
    relayout();
}

void DropScreenView::refreshDestinations()
{
    const auto& drop = m_state.pendingDrop();
    const std::vector<SharedCard>& cards = cardsOf(m_context.store);
    std::vector<int> order = m_actions.dropChipOrder();
    // Counted here because order may be moved away below. The header and the list's height go by
    // all chips, not by the choices offered.
    const std::size_t chipCount = order.size();
    m_header->setHeader(m_context.strings.say("sectionSaveTo"), true,
                        DropScreenLogic::headerTrailing(m_context.strings, chipCount, cards.size()),
                        DropScreenLogic::headerTrailingOpacity(drop));
    const std::optional<int> scratchChip = m_actions.scratchChipIndex();
    // With no drop yet every chip is offered and none is chosen.
    std::vector<int> choices = drop ? m_actions.dropChoices() : std::move(order);
    const std::optional<int> chosen = drop ? m_actions.dropDestinationIndex() : std::nullopt;
    // Runs whenever a row is built, also on a later scroll, and reads the cards and the drop as
    // they are then. The scratch chip is the one found in this refresh.
    m_list->setChoices(std::move(choices), chosen, [this, scratchChip](int chip) {
        return DropScreenLogic::rowTexts(m_context.strings, chip, cardsOf(m_context.store), scratchChip,
                                         m_state.pendingDrop());
    });
    // Based on the full chip count, so a filter that leaves fewer choices does not shrink the
    // screen.
    m_listHeight = DropScreenLogic::listHeight(chipCount);
    relayout();
}

void DropScreenView::refreshFooter()
{
    const auto& drop = m_state.pendingDrop();
    const DropScreenLogic::Footer footer = DropScreenLogic::footer(
        m_context.strings, drop,
        [this](const Uuid& id) -> std::optional<QString> {
            const SharedCard card = m_context.store.card(id);
            return card ? std::optional(QString::fromStdString(card->title)) : std::nullopt;
        },
        m_actions.dropDestinationIsGone());
    std::optional<FooterAction> action;
    // Without a title the footer gets no action at all.
    if (footer.actionTitle)
        action = FooterAction{*footer.actionTitle, QStringLiteral("↩"), [this] { m_actions.saveDrop(); }};
    m_footer->setContent(footer.leading, QStringLiteral("esc"), m_state.footerMessage(), std::move(action));
    relayout();
}

// Adds up the parts relayout stacks, with the gap of 8 under the list; a part added there must be
// counted here too.
int DropScreenView::heightForWidth(int width) const
{
    const RowLook look = RowLook::of(this);
    return m_zone->heightForWidth(width) + m_header->sizeHint().height()
           + int(std::round(look.scaled(m_listHeight) + look.scaled(8))) + m_footer->heightForWidth(width);
}

QSize DropScreenView::sizeHint() const
{
    const RowLook look = RowLook::of(this);
    const int w = int(std::round(look.scaled(520)));
    return QSize(w, heightForWidth(w));
}

bool DropScreenView::event(QEvent* event)
{
    // The zone's lines or the intakes changed their height.
    if (event->type() == QEvent::LayoutRequest)
        relayout();
    return QWidget::event(event);
}

void DropScreenView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Stacks the parts from the top, each as high as it asks for at this width. The header and the
// list are inset by 6 on both sides, so at width 520 and scale 1 they are 508 wide.
void DropScreenView::relayout()
{
    const RowLook look = RowLook::of(this);
    const int w = width();
    const int side = int(std::round(look.scaled(6)));
    int y = 0;
    const int zone = m_zone->heightForWidth(w);
    m_zone->setGeometry(0, y, w, zone);
    y += zone;
    const int header = m_header->sizeHint().height();
    m_header->setGeometry(side, y, std::max(0, w - 2 * side), header);
    y += header;
    const int list = int(std::round(look.scaled(m_listHeight)));
    m_list->setGeometry(side, y, std::max(0, w - 2 * side), list);
    y += list + int(std::round(look.scaled(8)));
    const int footer = m_footer->heightForWidth(w);
    m_footer->setGeometry(0, y, w, footer);
    // Asks the parent for a new height only when the present one does not fit. Resizing runs
    // relayout again, so an unconditional request would repeat without need.
    if (height() != y + footer)
        updateGeometry();
}

} // namespace pelk

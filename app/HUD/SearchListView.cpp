#include "app/HUD/SearchListView.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/HUD/AttachmentRowView.h"
#include "app/HUD/CardRowView.h"
#include "app/HUD/ExternalFileRowView.h"
#include "app/HUD/FieldRowView.h"
#include "app/HUD/FooterView.h"
#include "app/HUD/HUDScreenFactory.h"
#include "app/HUD/LinkRowView.h"
#include "app/HUD/PanelBody.h"
#include "app/HUD/RowDragFilter.h"
#include "app/HUD/RowPainting.h"
#include "app/HUD/SectionHeaderView.h"
#include "app/HUD/State/HUDState.h"
#include "app/HUD/State/ListActions.h"
#include "app/HUD/State/PanelActions.h"
#include "app/HUD/State/ReorderWalk.h"
#include "app/HUD/State/RowOffsets.h"
#include "app/HUD/State/SearchFooter.h"
#include "app/Model/Store.h"
#include "app/Services/AttachmentThumbnails.h"

#include "core/Platform/MainQueue.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace pelk {

namespace {

int heightOf(const QWidget& row, int width)
{
    return row.hasHeightForWidth() ? row.heightForWidth(width) : row.sizeHint().height();
}

// The kinds of row view the list makes, one pool each.
enum class ViewKind { header, field, card, attachment, externalFile, link, none };

ViewKind viewKind(std::size_t rowKind)
{
    if (rowKind == HUDRowList::kindOf<HUDRow::SectionHeader>())
        return ViewKind::header;
    if (rowKind == HUDRowList::kindOf<HUDRow::Field>())
        return ViewKind::field;
    if (rowKind == HUDRowList::kindOf<HUDRow::Card>())
        return ViewKind::card;
    if (rowKind == HUDRowList::kindOf<HUDRow::Attachment>())
        return ViewKind::attachment;
    if (rowKind == HUDRowList::kindOf<HUDRow::ExternalFile>())
        return ViewKind::externalFile;
    if (rowKind == HUDRowList::kindOf<HUDRow::TrashLink>() || rowKind == HUDRowList::kindOf<HUDRow::AllCardsLink>())
        return ViewKind::link;
    return ViewKind::none;
}

} // namespace

// Makes, fills and reuses the row views of one list: which view draws a
// row and with what, and what each of its actions asks of the controller.
class RowViewMaker {
public:
    // What the list does for a reorder drag of a row of a movable section.
    struct Reorder {
        // The section holding the row, if any.
        std::function<std::optional<SearchListLogic::Range>(std::size_t)> sectionOf;
        std::function<void(std::size_t, double)> changed;
        std::function<void(std::size_t, double)> ended;
        std::function<void()> cancelled;
        // The list the drags are measured in.
        QWidget* space = nullptr;
    };

    RowViewMaker(HUDState& state, ListActions& actions, PanelActions& panel, const HUDContext& context)
        : m_state(state), m_actions(actions), m_panel(panel), m_context(context)
    {
    }

    void setReorder(Reorder reorder) { m_reorder = std::move(reorder); }

    // A view for the row at `index`, taken from the pool when one waits.
    QWidget* take(std::size_t index, QWidget* parent)
    {
        const ViewKind kind = viewKind(m_state.rows().kindAt(index));
        std::vector<QWidget*>& pool = m_pools[kind];
        QWidget* view = nullptr;
        if (!pool.empty()) {
            view = pool.back();
            pool.pop_back();
            if (view->parentWidget() != parent)
                view->setParent(parent);
        } else {
            view = make(kind, parent);
            addReorderGesture(kind, *view);
            ++m_made;
        }
        m_kinds[view] = kind;
        m_indices[view] = index;
        fill(*view, index, true);
        view->show();
        return view;
    }

    // Hides the view and keeps it for another row of its kind.
    void give(QWidget* view)
    {
        view->hide();
        if (auto* hover = qobject_cast<HoverRow*>(view))
            hover->setHovering(false);
        m_pools[m_kinds[view]].push_back(view);
    }

    // Gives the view the row at `index` with the state's current marks; a
    // new row (`fresh`) starts without hover.
    void fill(QWidget& view, std::size_t index, bool fresh)
    {
        const HUDRow row = m_state.rows().at(index);
        const int i = int(index);
        const bool selected = i == m_state.selectedIndex();
        if (auto* hover = qobject_cast<HoverRow*>(&view); hover && fresh)
            hover->setHovering(false);
        auto select = [this, i] { m_actions.select(i); };
        auto then = [this, i](void (ListActions::*operation)()) {
            return [this, i, operation] {
                m_actions.select(i);
                (m_actions.*operation)();
            };
        };

        if (const auto* header = std::get_if<HUDRow::SectionHeader>(&row.value)) {
            static_cast<SectionHeaderView&>(view).setHeader(header->title, index == 0);
        } else if (const auto* field = std::get_if<HUDRow::Field>(&row.value)) {
            auto& fieldView = static_cast<FieldRowView&>(view);
            const bool scratch = field->cardID == StashCard::scratchID();
            FieldRowInputs in;
            in.field = field->field;
            in.labelWidth = RowLook::of(&view).scaled(RowLook::labelWidth);
            in.isSelected = selected;
            in.isRevealed = !field->field.isSensitive || m_state.isRevealed(field->field.id);
            in.singleLine = true;
            in.cardTitle = cardLine(field->cardID);
            in.isDiscardArmed = m_state.fieldDeleteArmed() == field->field.id;
            FieldRowView::Callbacks callbacks;
            callbacks.onReveal = then(&ListActions::revealSelectedField);
            callbacks.onDiscard = then(&ListActions::deleteSelectedField);
            if (!scratch)
                callbacks.onToggleFavorite = [this, i] {
                    m_actions.select(i);
                    m_actions.toggleFavoriteSelection(false);
                };
            callbacks.onPopOut = then(&ListActions::popOutSelection);
            callbacks.onCopySelection = [this, value = field->field](const QString& text, bool fromValue) {
                copySelectedText(m_context.strings, m_actions, m_panel, text, fromValue ? &value : nullptr,
                                 m_context.onboarding);
            };
            callbacks.onSelect = select;
            callbacks.onActivate = then(&ListActions::activateSelection);
            callbacks.performShortcut = m_context.performShortcut;
            fieldView.setContent(in, std::move(callbacks));
            // Only on a change: laying the texts out again would drop a
            // text selection the row's selection just kept.
            if (const bool movable = inSection(index); fieldView.inputs().hasReorder != movable)
                fieldView.setReorderable(movable);
        } else if (const auto* card = std::get_if<HUDRow::Card>(&row.value)) {
            auto& cardView = static_cast<CardRowView&>(view);
            CardRowInputs in;
            in.labelWidth = RowLook::of(&view).scaled(RowLook::labelWidth);
            in.isSelected = selected;
            in.hasReorder = inSection(index);
            in.isLifted = m_lifted == std::optional(index);
            CardRowView::Callbacks callbacks;
            callbacks.onCopySelection = [this](const QString& text) {
                copySelectedText(m_context.strings, m_actions, m_panel, text, nullptr, m_context.onboarding);
            };
            callbacks.onSelect = select;
            callbacks.onActivate = then(&ListActions::openSelectedCard);
            callbacks.performShortcut = m_context.performShortcut;
            cardView.setContent(card->card, in, std::move(callbacks));
        } else if (const auto* attachment = std::get_if<HUDRow::Attachment>(&row.value)) {
            auto& attachmentView = static_cast<AttachmentRowView&>(view);
            const bool scratch = attachment->cardID == StashCard::scratchID();
            AttachmentRowInputs in;
            in.isSelected = selected;
            in.showsDivider = false;
            in.cardTitle = cardLine(attachment->cardID);
            in.largeImageThumbnail = false;
            in.isDiscardArmed = m_state.attachmentDeleteArmed() == attachment->attachment.id;
            AttachmentRowView::Callbacks callbacks;
            callbacks.onSelect = select;
            if (scratch)
                callbacks.onDiscard = then(&ListActions::deleteSelectedAttachment);
            callbacks.onDragging = [this](bool dragging) { m_actions.setDraggingOut(dragging); };
            if (scratch && inSection(index)) {
                DragReorder reorder;
                reorder.changed = [this, index](double distance) { m_reorder.changed(index, distance); };
                reorder.ended = [this, index](double distance) { m_reorder.ended(index, distance); };
                reorder.cancelled = [this] { m_reorder.cancelled(); };
                callbacks.reorder = std::move(reorder);
            }
            attachmentView.setCallbacks(std::move(callbacks));
            attachmentView.setAttachment(attachment->attachment, in);
        } else if (const auto* file = std::get_if<HUDRow::ExternalFile>(&row.value)) {
            auto& fileView = static_cast<ExternalFileRowView&>(view);
            fileView.setFile(file->file, m_actions.externalFileIcon(file->file), selected);
            fileView.setActions(select, then(&ListActions::activateSelection));
        } else if (const auto* trash = std::get_if<HUDRow::TrashLink>(&row.value)) {
            auto& link = static_cast<LinkRowView&>(view);
            link.setLink(QStringLiteral("trash"), m_context.strings.say("trash"),
                         m_context.strings.say("deletedCards", Strings::Count{trash->count}), selected,
                         SearchListLogic::isFirstLink(m_state.rows(), index));
            link.setActions(select, [this] { m_panel.showTrash(); });
        } else if (const auto* all = std::get_if<HUDRow::AllCardsLink>(&row.value)) {
            auto& link = static_cast<LinkRowView&>(view);
            link.setLink(QStringLiteral("rectangle.stack"), m_context.strings.say("allCards"),
                         m_context.strings.say("cards", Strings::Count{all->count}), selected,
                         SearchListLogic::isFirstLink(m_state.rows(), index));
            link.setActions(select, [this] { m_panel.showAllCards(std::nullopt, std::nullopt); });
        }
    }

    std::size_t made() const { return m_made; }
    // The row drawn lifted, during a drag.
    void setLifted(std::optional<std::size_t> index) { m_lifted = index; }

private:
    bool inSection(std::size_t index) const { return m_reorder.sectionOf && m_reorder.sectionOf(index).has_value(); }

    // Field and card rows are dragged by their handles, which they show
    // only in a movable section; the row's index is looked up at the
    // press, since the view is reused for other rows.
    void addReorderGesture(ViewKind kind, QWidget& view)
    {
        if ((kind != ViewKind::field && kind != ViewKind::card) || !m_reorder.space)
            return;
        QWidget* row = &view;
        RowDragFilter::Callbacks callbacks;
        callbacks.changed = [this, row](double distance) { m_reorder.changed(m_indices[row], distance); };
        callbacks.ended = [this, row](double distance) { m_reorder.ended(m_indices[row], distance); };
        callbacks.cancelled = [this] { m_reorder.cancelled(); };
        auto* filter = new RowDragFilter(view, *m_reorder.space, RowLook::of(&view).scaled(4), std::move(callbacks));
        filter->setPressArea([this, row, kind](QPointF point) {
            if (!inSection(m_indices[row]))
                return false;
            if (kind == ViewKind::field)
                return static_cast<FieldRowView*>(row)->geometryNow().handle.contains(point);
            return static_cast<CardRowView*>(row)->geometryNow().reorderHandle.contains(point);
        });
    }

    QWidget* make(ViewKind kind, QWidget* parent)
    {
        switch (kind) {
        case ViewKind::header:
            return new SectionHeaderView(parent);
        case ViewKind::field:
            return new FieldRowView(m_context.strings, m_context.selectionGroup, parent);
        case ViewKind::card:
            return new CardRowView(m_context.strings, m_context.selectionGroup, parent);
        case ViewKind::attachment:
            return new AttachmentRowView(AttachmentRowView::environmentOf(m_context), parent);
        case ViewKind::externalFile:
            return new ExternalFileRowView(m_context.strings, parent);
        case ViewKind::link:
            return new LinkRowView(parent);
        case ViewKind::none:
            break;
        }
        // Rows of other screens take up their index and nothing else.
        auto* empty = new QWidget(parent);
        empty->setFixedHeight(0);
        return empty;
    }

    std::optional<QString> cardLine(const Uuid& cardID) const
    {
        std::optional<QString> title;
        if (const SharedCard card = m_context.store.card(cardID))
            title = QString::fromStdString(card->title);
        return SearchListLogic::cardLine(m_context.strings, cardID == StashCard::scratchID(), m_state.query(), title);
    }

    HUDState& m_state;
    ListActions& m_actions;
    PanelActions& m_panel;
    const HUDContext& m_context;
    std::unordered_map<ViewKind, std::vector<QWidget*>> m_pools;
    std::unordered_map<QWidget*, ViewKind> m_kinds;
    std::unordered_map<QWidget*, std::size_t> m_indices;
    Reorder m_reorder;
    std::optional<std::size_t> m_lifted;
    std::size_t m_made = 0;
};

// The plate a lifted row is drawn on, as a widget of its own so that it
// covers the rows the lifted one passes over.
class LiftedPlate : public QWidget {
public:
    explicit LiftedPlate(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        RowPainting::paintLiftedBacking(painter, RowLook::of(this), QRectF(rect()), DesignContext::paletteFor(this));
    }
};

// The scrolling rows: the movable sections and short lists built whole, a
// long rest built only within a screen of the visible part. Unbuilt rows
// stand at an estimated height; a built row is measured.
class SearchListRows : public QWidget {
public:
    SearchListRows(HUDState& state, RowViewMaker& maker, const HUDContext& context, QWidget* parent)
        : QWidget(parent), m_state(state), m_maker(maker), m_context(context)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    std::function<void()> onHeightChanged;
    std::function<QScrollBar*()> scrollBar;
    std::function<int()> viewportHeight;
    // During a reorder drag: each row's offset, and the lifted row.
    std::function<double(std::size_t)> dragOffset;
    std::optional<std::size_t> lifted;

    // The measured height of a built row.
    std::optional<double> measuredHeight(std::size_t index) const
    {
        if (index >= m_offsets.count() || !m_offsets.isMeasured(index))
            return std::nullopt;
        return m_offsets.height(index);
    }

    // Places the built rows again (a drag moved).
    void replace()
    {
        place();
        update();
    }

    // A new list: every row view goes back to its pool.
    void reset(const SearchListLogic::Shape& shape)
    {
        const RowLook look = RowLook::of(this);
        m_shape = shape;
        for (auto& [index, view] : m_built)
            m_maker.give(view);
        m_built.clear();
        m_offsets.reset(shape.scrollEnd, m_estimate > 0 ? m_estimate : look.scaled(46));
        m_empty = m_state.rows().empty();
        update();
        build();
    }

    void setShape(const SearchListLogic::Shape& shape) { m_shape = shape; }

    // The state's marks changed: the built rows are filled again.
    void refill()
    {
        for (auto& [index, view] : m_built)
            m_maker.fill(*view, index, false);
        m_remeasure = true;
        build();
    }

    double top() const { return RowLook::of(this).scaled(6); }
    double bottomInset() const { return m_shape.contentBottomInset; }

    std::optional<QRectF> rowRect(std::int64_t index) const
    {
        if (index < 0 || std::size_t(index) >= m_offsets.count())
            return std::nullopt;
        const auto i = std::size_t(index);
        return QRectF(0, top() + m_offsets.offset(i), width(), m_offsets.height(i));
    }

    // Builds what the scroll position needs, recycles what went out of
    // reach, measures and places the built rows.
    void build()
    {
        const int w = rowWidth();
        const std::size_t count = m_offsets.count();
        std::size_t lower = 0;
        std::size_t upper = count;
        const std::size_t eagerEnd = m_shape.isLazy ? m_shape.movableEnd : count;
        if (m_shape.isLazy) {
            const double visible = std::max(1, viewportHeight ? viewportHeight() : 0) > 1
                                       ? double(viewportHeight())
                                       : m_state.maxBodyHeight();
            const double from = (scrollBar ? scrollBar()->value() : 0) - top();
            // Half a screen either side: scrolling finds its next rows made.
            lower = m_offsets.indexAt(from - visible / 2);
            upper = std::min(count, m_offsets.indexAt(from + 1.5 * visible) + 1);
        }
        // Out of reach: back to the pools.
        for (auto it = m_built.begin(); it != m_built.end();) {
            if (it->first >= eagerEnd && (it->first < lower || it->first >= upper)) {
                m_maker.give(it->second);
                it = m_built.erase(it);
            } else {
                ++it;
            }
        }
        const double before = m_offsets.total();
        const bool remeasure = m_remeasure || w != m_measuredWidth;
        m_remeasure = false;
        m_measuredWidth = w;
        // Rows already built and measured at this width keep their height.
        auto ensure = [&](std::size_t i) {
            auto found = m_built.find(i);
            if (found == m_built.end())
                found = m_built.emplace(i, m_maker.take(i, this)).first;
            else if (!remeasure && m_offsets.isMeasured(i))
                return;
            const int h = heightOf(*found->second, w);
            m_offsets.setHeight(i, h);
            if (m_state.rows().kindAt(i) == HUDRowList::kindOf<HUDRow::Field>())
                m_estimate = h;
        };
        for (std::size_t i = 0; i < std::min(eagerEnd, count); ++i)
            ensure(i);
        for (std::size_t i = std::max(lower, eagerEnd); i < upper; ++i)
            ensure(i);
        place();
        if (m_offsets.total() != before && onHeightChanged)
            onHeightChanged();
    }

    std::size_t builtCount() const { return m_built.size(); }
    std::optional<std::pair<std::size_t, std::size_t>> builtRange() const
    {
        if (m_built.empty())
            return std::nullopt;
        std::size_t low = m_offsets.count();
        std::size_t high = 0;
        for (const auto& [index, view] : m_built) {
            low = std::min(low, index);
            high = std::max(high, index);
        }
        return std::make_pair(low, high);
    }
    QWidget* view(std::size_t index) const
    {
        const auto found = m_built.find(index);
        return found == m_built.end() ? nullptr : found->second;
    }

    double contentHeight() const
    {
        double height = top() + m_offsets.total() + bottomInset();
        if (m_empty)
            height += emptyHeight();
        return height;
    }

    QSize sizeHint() const override { return QSize(520, int(std::ceil(contentHeight()))); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return int(std::ceil(contentHeight())); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (event->oldSize().width() != event->size().width())
            build();
        else
            place();
    }

    void paintEvent(QPaintEvent*) override
    {
        const RowLook look = RowLook::of(this);
        if (!m_empty)
            return;
        const Palette& palette = DesignContext::paletteFor(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        RowText text;
        text.text = emptyText();
        text.style.size = look.scaled(11.5);
        text.color = &Palette::muted;
        const double side = look.scaled(6) + look.scaled(12);
        RowPainting::paintText(
            painter, text,
            QRectF(side, top() + look.scaled(14), width() - 2 * side, RowPainting::lineHeight(text.style)), palette);
    }

private:
    int rowWidth() const
    {
        const RowLook look = RowLook::of(this);
        const int w = width() > 0 ? width() : int(std::round(look.scaled(520)));
        return std::max(0, w - int(std::round(2 * look.scaled(6))));
    }

    void place()
    {
        const RowLook look = RowLook::of(this);
        const int w = rowWidth();
        const int x = int(std::round(look.scaled(6)));
        for (const auto& [index, row] : m_built) {
            const double shift = dragOffset ? dragOffset(index) : 0;
            row->setGeometry(x, int(std::round(top() + m_offsets.offset(index) + shift)), w,
                             int(std::round(m_offsets.height(index))));
            RowPainting::setLiftShadow(*row, lifted == std::optional(index), DesignContext::paletteFor(this));
        }
        QWidget* liftedRow = lifted ? view(*lifted) : nullptr;
        if (!liftedRow) {
            if (m_plate)
                m_plate->hide();
            return;
        }
        // The lifted plate under the row, both over the rows they pass.
        if (!m_plate)
            m_plate = new LiftedPlate(this);
        m_plate->setGeometry(liftedRow->geometry());
        m_plate->show();
        m_plate->raise();
        liftedRow->raise();
    }

    QString emptyText() const
    {
        const bool holdsNothing = m_context.store.holdsNothing();
        return m_context.strings.say(SearchListLogic::emptyTextKey(holdsNothing));
    }

    double emptyHeight() const
    {
        const RowLook look = RowLook::of(this);
        TextStyle style;
        style.size = look.scaled(11.5);
        return 2 * look.scaled(14) + RowPainting::lineHeight(style);
    }

    HUDState& m_state;
    RowViewMaker& m_maker;
    const HUDContext& m_context;
    SearchListLogic::Shape m_shape;
    RowOffsets m_offsets;
    std::unordered_map<std::size_t, QWidget*> m_built;
    double m_estimate = 0;
    bool m_empty = false;
    bool m_remeasure = false;
    int m_measuredWidth = -1;
    LiftedPlate* m_plate = nullptr;
};

// The links pinned below the scrolling rows, on a band that starts 9 below
// the block's top with a divider along its edge.
class SearchListPinned : public QWidget {
public:
    SearchListPinned(HUDState& state, RowViewMaker& maker, QWidget* parent)
        : QWidget(parent), m_state(state), m_maker(maker)
    {
    }

    void reset(const SearchListLogic::Shape& shape)
    {
        m_shape = shape;
        for (QWidget* view : m_views)
            m_maker.give(view);
        m_views.clear();
        for (std::size_t i = shape.scrollEnd; i < m_state.rows().size(); ++i)
            m_views.push_back(m_maker.take(i, this));
        place();
        updateGeometry();
        update();
    }

    void refill()
    {
        for (std::size_t k = 0; k < m_views.size(); ++k)
            m_maker.fill(*m_views[k], m_shape.scrollEnd + k, false);
    }

    QWidget* view(std::size_t index) const
    {
        if (index < m_shape.scrollEnd || index - m_shape.scrollEnd >= m_views.size())
            return nullptr;
        return m_views[index - m_shape.scrollEnd];
    }

    int blockHeight(int width) const
    {
        const RowLook look = RowLook::of(this);
        if (m_views.empty())
            return 0;
        const int w = std::max(0, width - int(std::round(2 * look.scaled(6))));
        double height = m_shape.pinnedBottomInset;
        for (QWidget* view : m_views)
            height += heightOf(*view, w);
        return int(std::ceil(height));
    }

    QSize sizeHint() const override { return QSize(520, blockHeight(520)); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return blockHeight(width); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        place();
    }

    void paintEvent(QPaintEvent*) override
    {
        const RowLook look = RowLook::of(this);
        if (m_views.empty())
            return;
        const Palette& palette = DesignContext::paletteFor(this);
        QPainter painter(this);
        const QRectF band(0, look.scaled(9), width(), height() - look.scaled(9));
        painter.fillRect(band, toQColor(palette.linkBand));
        painter.fillRect(QRectF(0, band.top(), width(), 1), toQColor(palette.divider));
    }

private:
    void place()
    {
        const RowLook look = RowLook::of(this);
        const int x = int(std::round(look.scaled(6)));
        const int w = std::max(0, width() - 2 * x);
        int y = 0;
        for (QWidget* view : m_views) {
            const int h = heightOf(*view, w);
            view->setGeometry(x, y, w, h);
            y += h;
        }
    }

    HUDState& m_state;
    RowViewMaker& m_maker;
    SearchListLogic::Shape m_shape;
    std::vector<QWidget*> m_views;
};

SearchListView::SearchListView(HUDState& state, ListActions& actions, PanelActions& panel, const HUDContext& context,
                               QWidget* parent)
    : QWidget(parent), m_state(state), m_actions(actions), m_context(context),
      m_maker(std::make_unique<RowViewMaker>(state, actions, panel, m_context))
{
    m_body = new PanelBody(m_context.queue, state.maxBodyHeight(), false, {}, this);
    m_rows = new SearchListRows(state, *m_maker, m_context, nullptr);
    m_rows->scrollBar = [this] { return m_body->verticalScrollBar(); };
    m_rows->viewportHeight = [this] { return m_body->viewport()->height(); };
    m_rows->onHeightChanged = [this] {
        m_body->measure();
        relayout();
    };
    m_rows->dragOffset = [this](std::size_t index) { return dragOffset(index); };
    RowViewMaker::Reorder reorder;
    reorder.sectionOf = [this](std::size_t index) { return sectionOf(index); };
    reorder.changed = [this](std::size_t index, double distance) { dragChanged(index, distance); };
    reorder.ended = [this](std::size_t index, double distance) { dragEnded(index, distance); };
    reorder.cancelled = [this] { setDrag(std::nullopt); };
    reorder.space = m_rows;
    m_maker->setReorder(std::move(reorder));
    m_body->setContent(m_rows, [this](PanelBodyLogic::Target target) { return m_rows->rowRect(target); });
    connect(m_body->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_rows->build(); });
    m_pinned = new SearchListPinned(state, *m_maker, this);
    m_footer = new FooterView(m_context.strings, m_context.tooltip, this);
    m_footer->setPerformShortcut(m_context.performShortcut);

    connect(&state, &HUDState::rowsChanged, this, &SearchListView::rowsChanged);
    for (auto signal : {&HUDState::selectedIndexChanged, &HUDState::revealedFieldIDsChanged,
                        &HUDState::fieldDeleteArmedChanged, &HUDState::attachmentDeleteArmedChanged,
                        &HUDState::queryChanged})
        connect(&state, signal, this, &SearchListView::marksChanged);
    // The rows' selectable texts take their colours from the palette.
    if (DesignContext* design = DesignContext::of(this))
        connect(design, &DesignContext::changed, this, &SearchListView::marksChanged);
    connect(&state, &HUDState::footerMessageChanged, this, &SearchListView::refreshFooter);
    connect(&state, &HUDState::maxBodyHeightChanged, this, &SearchListView::relayout);
    rowsChanged();
}

SearchListView::~SearchListView()
{
    // The rows' views go before the maker that pools them.
    delete m_body;
    delete m_pinned;
}

void SearchListView::registerScreen(HUDScreenFactory& factory)
{
    factory.add(HUDScreen::search, [](const HUDScreenFactory::Request& request) -> QWidget* {
        return new SearchListView(request.state, request.actions.list, request.actions.panel, request.context, request.parent);
    });
}

std::vector<SearchListLogic::Range> SearchListView::movableSections() const
{
    std::vector<SearchListLogic::Range> sections;
    if (const auto favorites = m_actions.favoriteRows())
        sections.push_back({favorites->lower, favorites->upper});
    if (const auto scratch = m_actions.scratchSectionRows())
        sections.push_back({scratch->lower, scratch->upper});
    return sections;
}

SearchListLogic::Shape SearchListView::currentShape() const
{
    return SearchListLogic::shape(RowLook::of(this), m_state.rows(), movableSections(), m_state.selectedIndex(),
                                  m_state.maxBodyHeight(), m_pinned->heightForWidth(width() > 0 ? width() : 520));
}

void SearchListView::rowsChanged()
{
    // The pinned block first: the body's limit is what it leaves.
    SearchListLogic::Shape first = SearchListLogic::shape(RowLook::of(this), m_state.rows(), movableSections(),
                                                          m_state.selectedIndex(), m_state.maxBodyHeight(), 0);
    m_pinned->reset(first);
    m_shape = currentShape();
    m_body->setLazy(m_shape.isLazy);
    m_body->setMaxHeight(m_shape.bodyMaxHeight);
    m_rows->reset(m_shape);
    m_body->measure();
    request();
    refreshFooter();
    relayout();
}

void SearchListView::marksChanged()
{
    m_shape = currentShape();
    m_rows->setShape(m_shape);
    m_rows->refill();
    m_pinned->refill();
    request();
    refreshFooter();
}

std::optional<SearchListLogic::Range> SearchListView::sectionOf(std::size_t index) const
{
    for (const SearchListLogic::Range& section : movableSections())
        if (index >= section.lower && index < section.upper)
            return section;
    return std::nullopt;
}

ReorderWalk::Heights SearchListView::spans() const
{
    return [this](int index) -> std::optional<double> {
        if (index < 0)
            return std::nullopt;
        return m_rows->measuredHeight(std::size_t(index));
    };
}

double SearchListView::dragOffset(std::size_t index) const
{
    if (!m_drag)
        return 0;
    const auto section = sectionOf(std::size_t(m_drag->index));
    if (!section)
        return 0;
    return ReorderWalk::offset(int(index), m_drag, {int(section->lower), int(section->upper)}, spans());
}

void SearchListView::setDrag(std::optional<ReorderWalk::Drag> drag)
{
    const bool liftChanged = (drag ? std::optional(drag->index) : std::nullopt) !=
                             (m_drag ? std::optional(m_drag->index) : std::nullopt);
    m_drag = drag;
    const std::optional<std::size_t> lifted = m_drag ? std::optional(std::size_t(m_drag->index)) : std::nullopt;
    m_rows->lifted = lifted;
    m_maker->setLifted(lifted);
    if (liftChanged) {
        m_rows->refill();
        request();
    }
    m_rows->replace();
}

void SearchListView::dragChanged(std::size_t index, double distance)
{
    if (!m_drag) {
        m_actions.select(int(index));
        m_state.disarm();
    }
    setDrag(ReorderWalk::Drag{m_drag ? m_drag->index : int(index), distance});
}

void SearchListView::dragEnded(std::size_t index, double distance)
{
    const std::size_t from = m_drag ? std::size_t(m_drag->index) : index;
    setDrag(std::nullopt);
    const auto section = sectionOf(from);
    if (!section)
        return;
    const auto target = std::size_t(ReorderWalk::target(int(from), distance,
                                                        {int(section->lower), int(section->upper)}, spans()));
    if (target == from)
        return;
    const auto scratch = m_actions.scratchSectionRows();
    if (scratch && scratch->lower == section->lower && scratch->upper == section->upper) {
        // Read again: the section may have changed during the drag.
        const auto now = m_actions.scratchSectionRows();
        if (!now || from < now->lower || from >= now->upper || target < now->lower || target >= now->upper)
            return;
        m_state.setSelectedIndex(int(from));
        m_actions.moveSelectedScratchItem(int(target) - int(from));
        m_state.disarm();
        return;
    }
    m_actions.moveFavorite(from - section->lower, target - section->lower);
}

void SearchListView::request()
{
    PanelBodyLogic::Request request;
    request.dragging = m_drag.has_value();
    if (m_shape.scrollTarget) {
        request.target = PanelBodyLogic::Target(*m_shape.scrollTarget);
        request.position = std::int64_t(*m_shape.scrollTarget);
    }
    request.list = m_state.query();
    m_body->setRequest(request);
}

QString SearchListView::footerLeading() const
{
    const std::optional<HUDRow> selected = m_state.selectedRow();
    SearchFooter::Inputs inputs;
    inputs.selected = selected ? &*selected : nullptr;
    inputs.hasRows = !m_state.rows().empty();
    const ListActions::ClipboardClearing clearing = m_actions.clipboardClearing();
    inputs.autoClearEnabled = clearing.enabled;
    inputs.autoClearSeconds = clearing.seconds;
    inputs.selectedIndex = m_state.selectedIndex();
    if (const auto favorites = m_actions.favoriteRows())
        inputs.favorites = std::make_pair(favorites->lower, favorites->upper);
    return SearchFooter::footerLeading(m_state.query(), SearchFooter::footerHints(m_context.strings, inputs));
}

void SearchListView::refreshFooter()
{
    m_footer->setContent(footerLeading(), QStringLiteral("esc"), m_state.footerMessage());
    relayout();
}

QWidget* SearchListView::pinnedBlock() const { return m_pinned; }

QWidget* SearchListView::rowView(std::size_t index) const
{
    if (QWidget* view = m_rows->view(index))
        return view;
    return m_pinned->view(index);
}

std::size_t SearchListView::builtRowCount() const { return m_rows->builtCount(); }

std::optional<std::pair<std::size_t, std::size_t>> SearchListView::builtRange() const { return m_rows->builtRange(); }

std::size_t SearchListView::madeRowViews() const { return m_maker->made(); }

void SearchListView::settle() { m_rows->build(); }

int SearchListView::heightForWidth(int width) const
{
    const int pinned = m_pinned->heightForWidth(width);
    const int body = m_body->sizeHint().height();
    return body + pinned + m_footer->heightForWidth(width);
}

QSize SearchListView::sizeHint() const
{
    const RowLook look = RowLook::of(this);
    const int w = int(std::round(look.scaled(520)));
    return QSize(w, heightForWidth(w));
}

void SearchListView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void SearchListView::relayout()
{
    const int w = width();
    const double pinnedHeight = m_pinned->heightForWidth(w > 0 ? w : 520);
    const double limit = std::max(0.0, m_state.maxBodyHeight() - pinnedHeight);
    if (limit != m_shape.bodyMaxHeight) {
        m_shape.bodyMaxHeight = limit;
        m_body->setMaxHeight(limit);
    }
    const int bodyHeight = m_body->sizeHint().height();
    const int pinned = int(pinnedHeight);
    const int footer = m_footer->heightForWidth(w);
    m_body->setGeometry(0, 0, w, bodyHeight);
    m_pinned->setGeometry(0, bodyHeight, w, pinned);
    m_footer->setGeometry(0, bodyHeight + pinned, w, footer);
    if (height() != bodyHeight + pinned + footer)
        updateGeometry();
}

} // namespace pelk

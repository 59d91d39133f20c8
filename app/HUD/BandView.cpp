#include "app/HUD/BandView.h"

#include "app/Design/Palette.h"
#include "app/Design/Strings.h"
#include "app/Design/VonuMark.h"
#include "app/Design/Widgets/BlinkingVonuMark.h"
#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/DesignFont.h"
#include "app/Design/Widgets/FavoriteMark.h"
#include "app/Design/Widgets/HUDHelp.h"
#include "app/Design/Widgets/HoverTracker.h"
#include "app/Design/Widgets/IconButton.h"
#include "app/Design/Widgets/VonuMarkWidget.h"
#include "app/HUD/PanelSymbols.h"
#include "app/HUD/QueryFieldView.h"
#include "app/HUD/RetireWidget.h"
#include "app/HUD/State/DropActions.h"
#include "app/HUD/State/HUDState.h"
#include "app/HUD/State/KeyActions.h"
#include "app/HUD/State/PanelActions.h"
#include "app/HUD/State/WatchActions.h"
#include "app/Model/Preferences.h"
#include "app/Model/Store.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pelk {

namespace {

const QString backGlyph = QStringLiteral("‹");

QFont titleFont(double scale) { return Design::font(12.5 * scale, QFont::Medium); }
QFont subtitleFont(double scale) { return Design::font(10.5 * scale, QFont::Normal, Design::FontDesign::monospaced); }
QFont metaFont(double scale) { return Design::font(9.5 * scale, QFont::Normal, Design::FontDesign::monospaced); }
QFont backFont(double scale) { return Design::font(16 * scale, QFont::Normal, Design::FontDesign::monospaced); }

double symbolSide(double scale) { return 13 * scale * 1.2; }

QColor withAlpha(Rgba colour, double opacity)
{
    QColor c = toQColor(colour);
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

} // namespace

// One control of the band: a symbol, or the back glyph. It has no pressed
// look; the pointer over it lights it in `onBar`.
class BandButton final : public IconButton {
public:
    BandButton(BandView& band, QString name, const QString& label, std::function<void()> action)
        : IconButton(label, std::move(action), &band), m_band(band), m_name(std::move(name))
    {
        auto* hover = new HoverTracker(this);
        connect(hover, &HoverTracker::hoveringChanged, this, [this](bool hovering) {
            if (hovering)
                m_band.enterControl(m_name);
            else
                m_band.leaveControl(m_name);
        });
    }

    const QString& name() const { return m_name; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Palette& palette = DesignContext::paletteFor(this);
        const double scale = m_band.scale();
        const QColor colour = toQColor(m_band.hoveredButton() == m_name ? palette.onBar : palette.barMeta);
        QPainter painter(this);
        if (m_name == backGlyph) {
            painter.setFont(backFont(scale));
            painter.setPen(colour);
            painter.drawText(rect(), Qt::AlignCenter, m_name);
        } else {
            const QRectF box(10 * scale, 0, width() - 10 * scale, height());
            paintPanelSymbol(painter, m_name, box, colour, 13 * scale);
        }
    }

private:
    BandView& m_band;
    QString m_name;
};

BandView::BandView(HUDState& state, PanelActions& panel, KeyActions& keys, DropActions& drop, WatchActions& watch,
                   const HUDContext& context, QWidget* parent)
    : QWidget(parent), m_state(state), m_panel(panel), m_keys(keys), m_drop(drop), m_watch(watch), m_context(context)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_field = new QueryFieldView(context.queue, this);
    m_field->hide();
    m_mark = new BlinkingVonuMark(context.queue, context.appearance, context.strings, {}, this);
    m_mark->setAttribute(Qt::WA_TransparentForMouseEvents);

    for (auto signal : {&HUDState::screenChanged, &HUDState::queryChanged, &HUDState::rowsChanged,
                        &HUDState::pendingDropChanged, &HUDState::draftChanged, &HUDState::captureChanged,
                        &HUDState::scratchEditChanged, &HUDState::notchWidthChanged, &HUDState::shortcutHintChanged,
                        &HUDState::openCardIDChanged, &HUDState::drawerWaitChanged})
        connect(&state, signal, this, &BandView::refresh);
    connect(&context.store, &Store::liveCardsChanged, this, &BandView::refresh);
    connect(&context.store, &Store::trashedChanged, this, &BandView::refresh);
    refresh();
}

BandView::~BandView() = default;

BandInputs BandView::inputs() const
{
    BandInputs in;
    in.screen = m_state.screen();
    in.drawerWait = m_state.drawerWait();
    in.query = m_state.query();
    in.rows = &m_state.rows();
    if (m_state.pendingDrop())
        in.dropCardQuery = m_state.pendingDrop()->cardQuery;
    in.draft = m_state.draft() ? &*m_state.draft() : nullptr;
    in.capture = m_state.capture();
    in.scratchEdit = m_state.scratchEdit().has_value();
    in.notchWidth = m_state.notchWidth();
    in.shortcutHint = m_state.shortcutHint();
    // The band refreshes with every change of the store: a count of the
    // cards costs nothing, the list without the scratch card a pass over
    // the drawer.
    in.cardCount = m_context.store.cardCount();
    if (in.screen == HUDScreen::allCards) {
        const CardList& cards = m_context.store.cards();
        in.favoriteCardCount = static_cast<std::size_t>(
            std::count_if(cards->begin(), cards->end(), [](const SharedCard& card) { return card->isFavorite; }));
    }
    in.scratch = m_context.store.scratch();
    in.trashedCount = m_context.store.trashed() ? m_context.store.trashed()->size() : 0;
    in.openCard = m_panel.openCard();
    in.captureParser = m_context.captureParser;
    return in;
}

std::vector<QWidget*> BandView::buttons() const { return {m_buttons.begin(), m_buttons.end()}; }

QWidget* BandView::backButton() const { return m_back; }

double BandView::scale() const { return m_state.uiScale(); }

QSize BandView::sizeHint() const
{
    const double scale = m_state.uiScale();
    return QSize(int(std::ceil(520 * scale)), int(std::ceil(36 * scale)));
}

QString BandView::helpFor(BandModel::Action action) const
{
    switch (action) {
    case BandModel::Action::newCard:
        return m_context.strings.say("newCardTooltip");
    case BandModel::Action::scratchpad:
        return m_context.strings.scratchpadTooltip(
            m_context.preferences.shortcutText(ShortcutPolicy::Target::scratchpad));
    case BandModel::Action::settings:
        return m_context.strings.say("settingsTooltip");
    case BandModel::Action::editCard:
        return m_context.strings.say("editCardTooltip");
    }
    return {};
}

void BandView::refresh()
{
    const BandModel previous = m_model;
    m_model = bandModel(m_context.strings, inputs());

    // The field: the query two ways, or the drop's card query.
    const bool search = m_model.leading == BandModel::Leading::searchField;
    const bool drop = m_model.leading == BandModel::Leading::dropField;
    m_field->setVisible(search || drop);
    if (search) {
        m_field->setPlaceholderText(m_context.strings.say("searchPlaceholder"));
        m_field->setOnTextChange([this](const QString& text) { m_panel.setQuery(text); });
        m_field->setOnCommand([this](const FieldCommand& c) { return m_keys.handleQueryFieldCommand(c); });
        m_field->setBoundText(m_state.query());
        m_field->requestFocus(false);
    } else if (drop) {
        m_field->setPlaceholderText(m_context.strings.say("dropCardSearchPlaceholder"));
        m_field->setOnTextChange([this](const QString& text) { m_drop.setDropQuery(text); });
        m_field->setOnCommand([this](const FieldCommand& c) { return m_keys.handleDropFieldCommand(c); });
        m_field->setBoundText(m_state.pendingDrop() ? m_state.pendingDrop()->cardQuery : QString());
        m_field->requestFocus(true);
    }

    // The back control.
    if (m_model.back != BandModel::Back::none && !m_back) {
        m_back = new BandButton(*this, backGlyph, m_context.strings.say("accessibilityBack"), [this] { goBack(); });
        HUDHelp::attach(m_back, QStringLiteral("esc"), m_context.tooltip);
        m_back->show();
    } else if (m_model.back == BandModel::Back::none && m_back) {
        if (m_hovered == backGlyph)
            m_hovered.reset();
        retireWidget(m_back);
        m_back = nullptr;
    }

    // The buttons, made again only when the screen's set changes.
    if (m_model.buttons != previous.buttons || m_buttons.size() != m_model.buttons.size()) {
        for (BandButton* button : m_buttons) {
            if (m_hovered == button->name())
                m_hovered.reset();
            retireWidget(button);
        }
        m_buttons.clear();
        for (const BandModel::Button& entry : m_model.buttons) {
            const QString help = helpFor(entry.action);
            auto* button =
                new BandButton(*this, entry.symbol, help, [this, action = entry.action] { perform(action); });
            HUDHelp::attach(button, help, m_context.tooltip);
            button->show();
            m_buttons.push_back(button);
        }
    }
    applyFieldLook();
    // Most changes of the panel leave the band as it was (so do most of the
    // signals a save sends); only a new model, scale or hint moves or
    // repaints anything.
    if (m_model == previous && m_laidScale == m_state.uiScale() && m_laidHint == m_state.shortcutHint())
        return;
    relayout();
    update();
}

void BandView::relayout()
{
    const double scale = m_state.uiScale();
    m_laidScale = scale;
    m_laidHint = m_state.shortcutHint();
    const double h = 36 * scale;
    const double markWidth = 20 * scale;
    const double markHeight = 20 * scale * VonuMark::aspect();
    double centreWidth = 0;
    m_hintShown = false;
    if (m_model.notchGap) {
        centreWidth = *m_model.notchGap;
    } else {
        centreWidth = 10 + markWidth + 10;
    }
    // The two sides share the width so that the centre stands in the middle;
    // when the counts and buttons need more than their half, the left side
    // (a field that scrolls, a title that elides) gives way down to a
    // minimum, and the centre moves off the middle rather than the counts
    // being cut.
    const double buttonWidth = 10 * scale + symbolSide(scale);
    const double rightNeeded = metaWidth() + double(m_buttons.size()) * buttonWidth;
    const auto sideFor = [&](double centre) { return std::max(0.0, (width() - 36 * scale - centre) / 2); };
    const auto mostGiven = [&](double side) { return std::max(0.0, side - 90 * scale); };
    // The hot-key hint stands beside the mark while the counts fit with it:
    // the counts say what the search found and go whole, while the tray
    // menu names the chord too. Longer words (Japanese counts, a chord with
    // every modifier) take its place.
    if (!m_model.notchGap && m_model.showsHint) {
        const double withHint = centreWidth + 9 * scale + hintWidth();
        const double side = sideFor(withHint);
        if (rightNeeded <= side + mostGiven(side) + 0.5) {
            centreWidth = withHint;
            m_hintShown = true;
        }
    }
    const double side = sideFor(centreWidth);
    const double give = std::clamp(rightNeeded - side, 0.0, mostGiven(side));
    m_leftArea = QRectF(18 * scale, 0, side - give, h);
    m_centre = QRectF(m_leftArea.right(), 0, centreWidth, h);
    const QRectF right(m_centre.right(), 0, side + give, h);

    m_mark->setVisible(!m_model.notchGap);
    m_mark->setGeometry(QRectF(m_centre.left() + 10, (h - markHeight) / 2, markWidth, markHeight).toAlignedRect());

    // Buttons from the right edge inwards.
    double x = right.right();
    for (auto it = m_buttons.rbegin(); it != m_buttons.rend(); ++it) {
        x -= buttonWidth;
        (*it)->setGeometry(QRectF(x, (h - 20 * scale) / 2, buttonWidth, 20 * scale).toAlignedRect());
    }
    m_metaArea = QRectF(right.left(), 0, std::max(0.0, x - right.left()), h);

    double left = m_leftArea.left();
    if (m_back) {
        const QFontMetricsF metrics(backFont(scale));
        const double w = std::ceil(metrics.horizontalAdvance(backGlyph));
        m_back->setGeometry(QRectF(left, (h - metrics.height()) / 2, w, metrics.height()).toAlignedRect());
        left += w + 11 * scale;
    }
    if (!m_field->isHidden())
        m_field->setGeometry(
            QRectF(m_leftArea.left(), (h - 18 * scale) / 2, m_leftArea.width(), 18 * scale).toAlignedRect());
}

void BandView::applyFieldLook()
{
    // On every refresh, layout or not: a change of theme reaches the field
    // by the next change of the panel, whatever it is (an unchanged look
    // costs the field nothing).
    if (m_field->isHidden())
        return;
    const Palette& palette = DesignContext::paletteFor(this);
    m_field->setLook(QueryFieldView::Look{toQColor(palette.onBar), toQColor(palette.barMeta), toQColor(palette.accent),
                                          Design::font(14 * m_state.uiScale(), QFont::Normal)});
}

void BandView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void BandView::paintEvent(QPaintEvent*)
{
    const Palette& palette = DesignContext::paletteFor(this);
    const double scale = m_state.uiScale();
    QPainter painter(this);
    PanelSurface{palette.bar, palette.barOpacity}.paint(painter, QRectF(rect()), m_context.blur);

    if (auto* blinking = qobject_cast<BlinkingVonuMark*>(m_mark)) {
        blinking->setColour(withAlpha(palette.onBar, 0.8));
        blinking->setLineWidth(1.2 * scale);
    } else if (auto* still = qobject_cast<VonuMarkWidget*>(m_mark)) {
        still->setColour(withAlpha(palette.onBar, 0.8));
        still->setLineWidth(1.2 * scale);
    }

    // Left: the title, after the back control when there is one.
    if (m_model.leading == BandModel::Leading::title || m_model.leading == BandModel::Leading::backAndTitle) {
        double x = m_leftArea.left();
        if (m_back)
            x = m_back->geometry().right() + 1 + 11 * scale;
        const double end = m_leftArea.right();
        const QFontMetricsF titleMetrics(titleFont(scale));
        const QString title = titleMetrics.elidedText(m_model.title, Qt::ElideRight, std::max(0.0, end - x));
        painter.setFont(titleFont(scale));
        painter.setPen(toQColor(palette.onBar));
        painter.drawText(QRectF(x, 0, std::max(0.0, end - x), height()), Qt::AlignLeft | Qt::AlignVCenter, title);
        x += titleMetrics.horizontalAdvance(title);
        if (m_model.subtitle && x + 11 * scale < end) {
            x += 11 * scale;
            const QFontMetricsF metrics(subtitleFont(scale));
            painter.setFont(subtitleFont(scale));
            painter.setPen(toQColor(palette.barMeta));
            painter.drawText(QRectF(x, 0, end - x, height()), Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(*m_model.subtitle, Qt::ElideRight, end - x));
        }
    }

    // Centre: the hot-key hint beside the mark.
    if (m_hintShown) {
        const TypesetText hint = KeyHint::typeset(m_state.shortcutHint(), 10, true, scale);
        const double x = m_centre.left() + 10 + 20 * scale + 9 * scale;
        hint.draw(painter, QPointF(x, (height() - hint.height()) / 2), withAlpha(palette.onBar, 0.6));
    }

    // Right: the counts, the star and the count after it, against the buttons.
    const QFontMetricsF metaMetrics(metaFont(scale));
    const double star = FavoriteMark::side(scale);
    const QString before = shownMeta();
    double total = metaMetrics.horizontalAdvance(before);
    if (m_model.meta.pinned)
        total += star;
    if (!m_model.meta.after.isEmpty())
        total += metaMetrics.horizontalAdvance(m_model.meta.after);
    painter.save();
    painter.setClipRect(m_metaArea);
    painter.setFont(metaFont(scale));
    painter.setPen(toQColor(palette.barMeta));
    double x = m_metaArea.right() - total;
    if (!before.isEmpty()) {
        painter.drawText(QRectF(x, 0, 1e4, height()), Qt::AlignLeft | Qt::AlignVCenter, before);
        x += metaMetrics.horizontalAdvance(before);
    }
    if (m_model.meta.pinned) {
        FavoriteMark::paint(painter, QRectF(x, (height() - star) / 2, star, star), toQColor(palette.accent));
        x += star;
    }
    if (!m_model.meta.after.isEmpty()) {
        painter.setPen(toQColor(palette.barMeta));
        painter.drawText(QRectF(x, 0, 1e4, height()), Qt::AlignLeft | Qt::AlignVCenter, m_model.meta.after);
    }
    painter.restore();
}

double BandView::metaWidth() const
{
    // Measured again only for new counts: the band lays itself out on most
    // changes of the panel, and the counts change on few of them. A few are
    // kept, since moving between screens passes through the same ones (a
    // save goes from the editor's counts to the card's and back).
    const double scale = m_state.uiScale();
    for (const MetaMeasure& kept : m_metaMeasures)
        if (kept.scale == scale && kept.meta == m_model.meta)
            return kept.width;
    const QFontMetricsF metrics(metaFont(scale));
    double total = std::ceil(metrics.horizontalAdvance(m_model.meta.before));
    if (m_model.meta.pinned)
        total += FavoriteMark::side(scale);
    if (!m_model.meta.after.isEmpty())
        total += std::ceil(metrics.horizontalAdvance(m_model.meta.after));
    m_metaMeasures[m_nextMetaMeasure] = {m_model.meta, scale, total};
    m_nextMetaMeasure = (m_nextMetaMeasure + 1) % m_metaMeasures.size();
    return total;
}

double BandView::hintWidth() const
{
    const double scale = m_state.uiScale();
    const QString& hint = m_state.shortcutHint();
    if (m_hintMeasure.scale != scale || m_hintMeasure.hint != hint)
        m_hintMeasure = {hint, scale, KeyHint::typeset(hint, 10, true, scale).width()};
    return m_hintMeasure.width;
}

QString BandView::shownMeta() const
{
    // Only a band too narrow for even its minimum left side shortens the
    // counts, and then with an ellipsis, never cut mid-letter.
    const double scale = m_state.uiScale();
    const QFontMetricsF metrics(metaFont(scale));
    double room = m_metaArea.width();
    if (m_model.meta.pinned)
        room -= FavoriteMark::side(scale);
    if (!m_model.meta.after.isEmpty())
        room -= metrics.horizontalAdvance(m_model.meta.after);
    if (metrics.horizontalAdvance(m_model.meta.before) <= room + 0.5)
        return m_model.meta.before;
    return metrics.elidedText(m_model.meta.before, Qt::ElideRight, std::max(0.0, room));
}

void BandView::enterControl(const QString& name)
{
    m_hovered = name;
    for (QWidget* button : buttons())
        button->update();
    if (m_back)
        m_back->update();
}

void BandView::leaveControl(const QString& name)
{
    // Moving straight to a neighbour may report its entry first.
    if (m_hovered != name)
        return;
    m_hovered.reset();
    for (QWidget* button : buttons())
        button->update();
    if (m_back)
        m_back->update();
}

void BandView::perform(BandModel::Action action)
{
    switch (action) {
    case BandModel::Action::newCard:
        if (const auto chord = ShortcutChord::parse(u"Ctrl+N"))
            m_keys.performShortcut(*chord);
        break;
    case BandModel::Action::editCard:
        if (const auto chord = ShortcutChord::parse(u"Ctrl+E"))
            m_keys.performShortcut(*chord);
        break;
    case BandModel::Action::scratchpad:
        m_watch.noteInteraction();
        m_panel.openScratchpad();
        break;
    case BandModel::Action::settings:
        m_watch.noteInteraction();
        m_panel.openSettings();
        break;
    }
}

void BandView::goBack()
{
    switch (m_model.back) {
    case BandModel::Back::none:
        break;
    case BandModel::Back::toSearch:
        m_panel.backToSearch(std::nullopt, std::nullopt);
        break;
    case BandModel::Back::leaveCard:
        m_panel.leaveCard();
        break;
    case BandModel::Back::leaveTemplates:
        m_panel.leaveTemplates();
        break;
    }
}

} // namespace pelk

/*
 * Draws the guided tour's card and runs its buttons. Signals from the tour, the panel's state and
 * the preferences lead to refresh(), which gathers inputs(), has onboardingRowModel() turn them
 * into a model and, if that differs from the last one, rebuilds the buttons where needed and
 * announces the change. One function, layout(), computes the geometry for measuring, for placing
 * the child widgets and for painting, so the three agree. A click goes through perform() to the
 * tour, the lessons or the panel, and its effect comes back to the row as another refresh.
 */
#include "app/HUD/OnboardingRow.h"

#include "app/Design/Palette.h"
#include "app/Design/Strings.h"
#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/DesignFont.h"
#include "app/Design/Widgets/HUDHelp.h"
#include "app/Design/Widgets/HoverTracker.h"
#include "app/Design/Widgets/PanelPlate.h"
#include "app/Design/Widgets/QuietButton.h"
#include "app/HUD/PanelSymbols.h"
#include "app/HUD/RetireWidget.h"
#include "app/HUD/State/HUDState.h"
#include "app/HUD/State/LockActions.h"
#include "app/HUD/State/OnboardingActions.h"
#include "app/HUD/State/PanelActions.h"
#include "app/Model/HUDOnboarding.h"
#include "app/Model/Preferences.h"
#include "app/Model/Store.h"
#include "app/Platform/Shortcut.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace pelk {

namespace {

using Button = OnboardingRowModel::Button;

// Shared by the measuring in layout() and the drawing in paintEvent(): with different flags the
// instruction could wrap into more lines than its box has room for.
constexpr int wrapFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

QColor faded(Rgba colour, double opacity)
{
    QColor c = toQColor(colour);
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

// The tour's small tracked label is set in capitals by its font: its words
// are the settings' section titles too, written there as titles.
QFont tourLabelFont(double scale)
{
    QFont font = Design::font(9 * scale, QFont::DemiBold);
    font.setCapitalization(QFont::AllUppercase);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8 * scale);
    return font;
}
// layout() measures with these fonts and paintEvent() draws with them, so a size changed here
// moves the boxes and the text together.
QFont progressFont(double scale) { return Design::font(9 * scale, QFont::Normal, Design::FontDesign::monospaced); }
QFont copiedFont(double scale) { return Design::font(11 * scale, QFont::Medium); }
QFont tourTitleFont(double scale) { return Design::font(14 * scale, QFont::DemiBold); }
QFont instructionFont(double scale) { return Design::font(11.5 * scale, QFont::Normal); }
QFont noteFont(double scale) { return Design::font(10 * scale, QFont::Normal); }

double lineHeight(const QFont& font) { return QFontMetricsF(font).height(); }

} // namespace

// --- OnboardingShortcut

OnboardingShortcut::OnboardingShortcut(const QString& keys, QWidget* parent) : QWidget(parent), m_keys(keys)
{
    // Presses on the chord reach the widget under it, so the label never swallows a click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

TypesetText OnboardingShortcut::typeset(const QString& keys, double scale)
{
    return KeyHint::typeset(keys, 9, true, scale);
}

// The fade multiplies the alpha of the colour passed in, so a chord dims along with its title:
// beside a title at 0.4 it is drawn at 0.26.
void OnboardingShortcut::paint(QPainter& painter, const QString& keys, QPointF topLeft, const QColor& colour,
                               double scale)
{
    QColor c = colour;
    c.setAlphaF(c.alphaF() * 0.65F);
    typeset(keys, scale).draw(painter, topLeft, c);
}

// Rounded up, since rounding 12.2 down to 12 would cut off the last part of a glyph.
QSize OnboardingShortcut::sizeHint() const
{
    const TypesetText text = typeset(m_keys, DesignContext::scaleFor(this));
    return QSize(int(std::ceil(text.width())), int(std::ceil(text.height())));
}

void OnboardingShortcut::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, m_keys, QPointF(0, 0), palette().color(QPalette::WindowText), DesignContext::scaleFor(this));
}

// --- OnboardingTourButton

OnboardingTourButton::OnboardingTourButton(const Button& button, QWidget* parent)
    : QAbstractButton(parent), m_button(button), m_hover(new HoverTracker(this))
{
    // paintEvent() draws the title from m_button; the text set here is what Qt gives assistive
    // tools as the button's name.
    setText(button.title);
    setEnabled(button.enabled);
    setCursor(Qt::PointingHandCursor);
    connect(m_hover, &HoverTracker::hoveringChanged, this, qOverload<>(&QWidget::update));
}

// The quiet style multiplies the model's font size by the scale here, while the plate metrics were
// already asked for at that scale and must not be multiplied again.
QFont OnboardingTourButton::titleFont() const
{
    const double scale = DesignContext::scaleFor(this);
    if (m_button.style == Button::Style::quiet)
        return Design::font(m_button.fontSize * scale, QFont::Normal);
    const PanelPlateMetrics metrics = panelPlateMetrics(PanelButtonStyle{}, scale);
    return Design::font(metrics.fontSize, QFont::DemiBold);
}

// The scale is the only key the cached size needs, because m_button is set in the constructor and
// not changed afterwards.
QSize OnboardingTourButton::sizeHint() const
{
    const double scale = DesignContext::scaleFor(this);
    if (m_sizeHint && m_sizeHint->first == scale)
        return m_sizeHint->second;
    const QFontMetricsF metrics(titleFont());
    QSizeF label(metrics.horizontalAdvance(m_button.title), metrics.height());
    if (!m_button.key.isEmpty()) {
        const TypesetText keys = OnboardingShortcut::typeset(m_button.key, scale);
        // The gap of 6 is repeated in paintEvent(), and the two must stay equal or the chord runs
        // past the button's edge. At scale 1 a title 40 wide and a chord 20 wide make a label of
        // 66.
        label.rwidth() += 6 * scale + keys.width();
        label.rheight() = std::max(label.height(), keys.height());
    }
    if (m_button.style != Button::Style::quiet)
        label = panelPlateMetrics(PanelButtonStyle{m_button.style == Button::Style::prominent, false}, scale)
                    .plateSize(label);
    m_sizeHint = std::make_pair(scale, QSize(int(std::ceil(label.width())), int(std::ceil(label.height()))));
    return m_sizeHint->second;
}

void OnboardingTourButton::paintEvent(QPaintEvent*)
{
    const Palette& palette = DesignContext::paletteFor(this);
    const double scale = DesignContext::scaleFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor text;
    double inset = 0;
    if (m_button.style == Button::Style::quiet) {
        const QuietLabelLook look = quietLabelLook(palette, m_hover->isHovering(), isDown());
        // The quiet look is not told whether the button is enabled, so the dimming is applied
        // here; the plate look below receives isEnabled() itself.
        text = faded(look.text, look.opacity * (isEnabled() ? 1 : 0.4));
    } else {
        const PanelButtonStyle style{m_button.style == Button::Style::prominent, false};
        const PanelPlateLook look = panelPlateLook(style, palette, m_hover->isHovering(), isEnabled(), isDown());
        const PanelPlateMetrics metrics = panelPlateMetrics(style, scale);
        // Stays set for the rest of the paint, so the title and the chord fade together with the
        // plate.
        painter.setOpacity(look.opacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(look.fill));
        painter.drawRoundedRect(QRectF(rect()), metrics.radius, metrics.radius);
        text = toQColor(look.text);
        inset = metrics.horizontalInset;
    }
    const QFont font = titleFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(text);
    // Text drawn at a point sits with its baseline there, not its top. In a button 20 high, a font
    // 14 high with an ascent of 11 gets its baseline at 3 + 11 = 14, which centres the line.
    const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    painter.drawText(QPointF(inset, baseline), m_button.title);
    if (!m_button.key.isEmpty()) {
        const TypesetText keys = OnboardingShortcut::typeset(m_button.key, scale);
        const double x = inset + metrics.horizontalAdvance(m_button.title) + 6 * scale;
        OnboardingShortcut::paint(painter, m_button.key, QPointF(x, (height() - keys.height()) / 2), text, scale);
    }
}

// --- OnboardingRow

struct OnboardingRow::Layout {
    // Stays zero, with the rectangles null and the lists empty, while the tour is hidden.
    double height = 0;
    QRectF card;
    QRectF label;
    QRectF progress;
    std::vector<QRectF> dots;
    QRectF symbol;
    QRectF copied;
    QRectF title;
    QRectF instruction;
    std::vector<QRectF> buttons; // the skip button first, then as `leading` and `trailing`
    QRectF loginRows;
    // Null except on the finish part, and paintEvent() tests just that before drawing it.
    QRectF divider;
    QRectF note;
};

// The objects passed in, the context among them, are held by reference and must outlive the row.
OnboardingRow::OnboardingRow(HUDOnboarding& onboarding, HUDState& state, OnboardingActions& lessons, LockActions& lock,
                             PanelActions& panel, const HUDContext& context, QWidget* parent)
    : QWidget(parent)
    , m_onboarding(onboarding)
    , m_state(state)
    , m_lessons(lessons)
    , m_lock(lock)
    , m_panel(panel)
    , m_context(context)
{
    connect(&onboarding, &HUDOnboarding::changed, this, &OnboardingRow::refresh);
    connect(&state, &HUDState::screenChanged, this, &OnboardingRow::refresh);
    connect(&state, &HUDState::openCardIDChanged, this, &OnboardingRow::refresh);
    connect(&state, &HUDState::queryChanged, this, &OnboardingRow::refresh);
    // The lessons name the hot keys only while they work, and the top edge
    // only while it is on.
    const Preferences& preferences = onboarding.preferences();
    connect(&preferences, &Preferences::hotKeyProblemChanged, this, &OnboardingRow::refresh);
    connect(&preferences, &Preferences::scratchpadHotKeyProblemChanged, this, &OnboardingRow::refresh);
    connect(&preferences, &Preferences::topEdgeEnabledChanged, this, &OnboardingRow::refresh);
    refresh();
}

// The model is built from this snapshot and the strings alone. Anything new that the row should
// react to needs a field here and also a signal that calls refresh(), since nothing else makes the
// row read its inputs again.
OnboardingInputs OnboardingRow::inputs() const
{
    const Preferences& preferences = m_onboarding.preferences();
    OnboardingInputs in;
    in.isVisible = m_onboarding.isVisible();
    in.sensitive = m_onboarding.sensitiveVisible();
    in.justCopied = m_onboarding.justCopied();
    in.step = preferences.onboardingStep();
    in.screen = m_state.screen();
    in.isLocked = m_lock.isLocked();
    const std::vector<Uuid>& samples = preferences.onboardingSampleCardIDs();
    const Store& store = m_context.store;
    // The first sample is tracked apart from the rest: with two samples of which the first is
    // deleted, firstSampleLive is false while anySampleLive is true. The check for an empty list
    // also guards front().
    if (!samples.empty()) {
        in.firstSampleID = samples.front();
        in.firstSampleLive = store.card(samples.front()) != nullptr;
    }
    for (const Uuid& id : samples)
        if (store.card(id)) {
            in.anySampleLive = true;
            break;
        }
    // An open card that the store no longer has leaves openCardLiveID unset, as if no card were
    // open.
    if (m_state.openCardID())
        if (const SharedCard card = store.card(*m_state.openCardID()))
            in.openCardLiveID = card->id;
    in.storeHasCards = store.cardCount() > 0;
    in.appLockEnabled = preferences.appLockEnabled();
    in.automaticBackupEnabled = preferences.automaticBackupEnabled();
    in.arrowsWork = m_lessons.onboardingArrowsWork();
    in.canEnableLock = m_lessons.canEnableOnboardingLock();
    in.shortcutDisplay = preferences.shortcutText(ShortcutPolicy::Target::panel);
    in.topEdgeEnabled = preferences.topEdgeOffered();
    in.scratchpadShortcutDisplay = preferences.shortcutText(ShortcutPolicy::Target::scratchpad);
    return in;
}

std::vector<OnboardingTourButton*> OnboardingRow::tourButtons() const { return m_buttons; }

// Null takes the rows away. The widget set before is deleted first, so the same one must not be
// passed twice.
void OnboardingRow::setLoginItemRows(QWidget* rows)
{
    delete m_loginRows;
    m_loginRows = rows;
    if (rows)
        rows->setParent(this);
    refresh();
}

// The order matters: the buttons are rebuilt before relayout(), because layout() reads their sizes
// by index, and contentChanged comes last, so that whoever measures the row in answer to it finds
// the new state.
void OnboardingRow::refresh()
{
    const OnboardingRowModel model = onboardingRowModel(m_context.strings, inputs());
    // Most changes the row hears leave it as it was, and an unchanged row
    // asks the panel for no new layout.
    if (m_refreshed && model == m_model)
        return;
    // The first pass goes through whatever the model says, since it could equal the default one
    // that m_model starts with.
    m_refreshed = true;
    // Has to be worked out before m_model is overwritten. Keeping the buttons when only texts or
    // progress changed also keeps their hover and pressed state.
    const bool sameButtons = model.skip == m_model.skip && model.leading == m_model.leading
                             && model.trailing == m_model.trailing && !m_buttons.empty();
    m_model = model;
    if (!sameButtons) {
        // This refresh may have been set off by a click on one of these very buttons, through
        // perform(), so they go to retireWidget() and are not deleted on the spot.
        for (OnboardingTourButton* button : m_buttons)
            retireWidget(button);
        m_buttons.clear();
        // Skip, leading, trailing: layout() walks m_buttons by index in this same order, so a
        // change here needs the same change there.
        std::vector<Button> all;
        if (m_model.skip)
            all.push_back(*m_model.skip);
        all.insert(all.end(), m_model.leading.begin(), m_model.leading.end());
        all.insert(all.end(), m_model.trailing.begin(), m_model.trailing.end());
        for (const Button& entry : all) {
            auto* button = new OnboardingTourButton(entry, this);
            // The action is captured by value because entry belongs to a list that is gone when
            // this function returns.
            connect(button, &QAbstractButton::clicked, this, [this, action = entry.action] { perform(action); });
            HUDHelp::attach(button, entry.key, m_context.tooltip);
            // A child added to a parent that is already visible stays hidden until it is shown.
            button->show();
            m_buttons.push_back(button);
        }
    }
    if (m_loginRows)
        m_loginRows->setVisible(m_model.shown && m_model.part == OnboardingRowModel::ActionPart::finish);
    relayout();
    updateGeometry();
    update();
    Q_EMIT contentChanged();
}

// Walks down the card with y as the top of the next block, while b is the index of the next button
// to place. The rectangles in out.buttons must be added in the order of m_buttons, as relayout()
// pairs them by index.
OnboardingRow::Layout OnboardingRow::layout(double width) const
{
    const double s = DesignContext::scaleFor(this);
    Layout out;
    if (!m_model.shown)
        return out;
    // The content starts 24 in and the card 10 in, which leaves a padding of 14. At scale 1 a row
    // 520 wide has its content from 24 to 496, that is 472 wide.
    const double x0 = 24 * s;
    const double right = width - 24 * s;
    // A row narrower than its two margins would give a negative width; the floor of 1 keeps the
    // boxes valid.
    const double contentWidth = std::max(1.0, right - x0);
    double y = 24 * s;
    std::size_t b = 0;
    auto buttonSize = [&](std::size_t i) { return QSizeF(m_buttons.at(i)->sizeHint()); };

    // Header.
    const QFontMetricsF labelMetrics(tourLabelFont(s));
    double headerHeight = labelMetrics.height();
    QSizeF skipSize;
    if (m_model.skip) {
        skipSize = buttonSize(b);
        headerHeight = std::max(headerHeight, skipSize.height());
    }
    // The header's parts are centred on one line, whichever is tallest. With a label 12 high and a
    // skip button 18 high at scale 1, mid is 24 + 9 = 33 and the label starts at 27.
    const double mid = y + headerHeight / 2;
    out.label = QRectF(x0, mid - labelMetrics.height() / 2, labelMetrics.horizontalAdvance(m_model.label),
                       labelMetrics.height());
    double x = out.label.right() + 8 * s;
    if (m_model.showsProgress) {
        const QFontMetricsF metrics(progressFont(s));
        const QString text = m_context.strings.say("onboardingProgress", m_model.position, m_model.lessonCount);
        out.progress = QRectF(x, mid - metrics.height() / 2, metrics.horizontalAdvance(text), metrics.height());
        x = out.progress.right() + 8 * s;
        for (int i = 0; i < m_model.lessonCount; ++i) {
            // Dots are 9 wide and 12 apart from start to start, so the gap is 3; five of them take
            // 57 at scale 1.
            out.dots.push_back(QRectF(x, mid - 1.5 * s, 9 * s, 3 * s));
            x += 12 * s;
        }
    }
    // The skip button hangs on the right edge but is added first, matching its place at the front
    // of m_buttons.
    if (m_model.skip)
        out.buttons.push_back(QRectF(QPointF(right - skipSize.width(), mid - skipSize.height() / 2), skipSize));
    if (m_model.skip)
        ++b;
    y += headerHeight + 8 * s;

    // Lesson.
    out.symbol = QRectF(x0, y, 34 * s, 34 * s);
    // The symbol's 34 plus a gap of 12. In a row 520 wide at scale 1 the text column runs from 70
    // to 496.
    const double textX = x0 + 46 * s;
    const double textWidth = std::max(1.0, right - textX);
    double ty = y;
    if (m_model.showsCopied) {
        out.copied = QRectF(textX, ty, textWidth, lineHeight(copiedFont(s)));
        ty += out.copied.height() + 4 * s;
    }
    out.title = QRectF(textX, ty, textWidth, lineHeight(tourTitleFont(s)));
    ty += out.title.height();
    if (m_model.instruction) {
        ty += 4 * s;
        // The box is made far taller than any lesson, so only the width limits the text and the
        // height that comes back is that of the wrapped lines.
        const QRectF box = QFontMetricsF(instructionFont(s))
                               .boundingRect(QRectF(0, 0, textWidth, 1e6), wrapFlags, *m_model.instruction);
        out.instruction = QRectF(textX, ty, textWidth, std::ceil(box.height()));
        ty += out.instruction.height();
    }
    // The block ends at the lower of the symbol and the text. With y at 50 and text down to 78,
    // the symbol's end at 84 wins and the actions start at 92.
    y = std::max(y + 34 * s, ty) + 8 * s;

    // Actions.
    const std::size_t leadingCount = m_model.leading.size();
    if (m_model.part == OnboardingRowModel::ActionPart::finish) {
        if (m_loginRows) {
            const double h = m_loginRows->sizeHint().height();
            out.loginRows = QRectF(x0, y, contentWidth, h);
            y += h + 8 * s;
        }
        out.divider = QRectF(x0, y, contentWidth, 1);
        y += 1 + 8 * s;
    }
    // Counted from b, so the skip button in the header does not stretch this row. Shorter buttons
    // are centred in the height found here.
    double rowHeight = 0;
    for (std::size_t i = b; i < m_buttons.size(); ++i)
        rowHeight = std::max(rowHeight, buttonSize(i).height());
    const double spacing = (m_model.part == OnboardingRowModel::ActionPart::finish ? 12 : 8) * s;
    x = x0;
    for (std::size_t i = 0; i < leadingCount; ++i, ++b) {
        const QSizeF size = buttonSize(b);
        out.buttons.push_back(QRectF(QPointF(x, y + (rowHeight - size.height()) / 2), size));
        x += size.width() + spacing;
    }
    // The trailing group is measured first so that it can end at the right edge. Widths of 60 and
    // 80 with a spacing of 8 make 148, so with right at 496 the first starts at 348 and the second
    // at 416.
    double trailingWidth = 0;
    for (std::size_t i = b; i < m_buttons.size(); ++i)
        trailingWidth += buttonSize(i).width() + (i > b ? spacing : 0);
    x = right - trailingWidth;
    for (; b < m_buttons.size(); ++b) {
        const QSizeF size = buttonSize(b);
        out.buttons.push_back(QRectF(QPointF(x, y + (rowHeight - size.height()) / 2), size));
        x += size.width() + spacing;
    }
    y += rowHeight;
    if (m_model.showsSamplesNote) {
        const QFontMetricsF metrics(noteFont(s));
        out.note = QRectF(x0, y + 3 * s, contentWidth, metrics.height());
        y = out.note.bottom();
    }
    y += 14 * s;
    // The bottom of the card lands on y and the row goes 10 further. If the content with its
    // padding ends at 214 at scale 1, the card is 204 high and the row 224.
    out.card = QRectF(10 * s, 10 * s, width - 20 * s, y - 10 * s);
    out.height = std::ceil(y + 10 * s);
    return out;
}

int OnboardingRow::heightForWidth(int width) const { return int(layout(width).height); }

QSize OnboardingRow::sizeHint() const
{
    const int w = int(std::round(520 * DesignContext::scaleFor(this)));
    return QSize(w, heightForWidth(w));
}

void OnboardingRow::relayout()
{
    const Layout out = layout(width());
    // A hidden row gets no button rectangles from layout(), and the second bound then leaves the
    // buttons where they were.
    for (std::size_t i = 0; i < m_buttons.size() && i < out.buttons.size(); ++i)
        m_buttons[i]->setGeometry(out.buttons[i].toAlignedRect());
    if (m_loginRows)
        m_loginRows->setGeometry(out.loginRows.toAlignedRect());
}

// A hidden row reports nothing, so the stored height remains the one last measured while it was
// shown.
void OnboardingRow::reportHeight(double height)
{
    if (!m_model.shown)
        return;
    if (const auto stored = onboardingHeightToStore(height, m_onboarding.measuredHeight()))
        m_onboarding.setMeasuredHeight(*stored);
}

// A new width moves the right-aligned buttons without any change to the model, so refresh() would
// not place them.
void OnboardingRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void OnboardingRow::paintEvent(QPaintEvent*)
{
    if (!m_model.shown)
        return;
    const Palette& palette = DesignContext::paletteFor(this);
    const double s = DesignContext::scaleFor(this);
    const Layout out = layout(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QColor fill = faded(palette.accent, 0.035);
    const QColor stroke = faded(palette.accent, 0.18);
    // The whole pixels that cover the card. At scale 1.25 the card starts at 12.5, so the pixmap
    // starts at 12 and the card is drawn half a point inside it.
    const QRect plateRect = out.card.toAlignedRect();
    const double ratio = devicePixelRatioF();
    // Each value that the plate's drawing depends on is compared here; one added to the drawing
    // must join the comparison and be stored below, or an old plate stays on screen.
    if (m_plate.isNull() || m_plateCard != out.card || m_plateFill != fill || m_plateStroke != stroke
        || m_plateScale != s || m_plate.devicePixelRatio() != ratio) {
        // Drawn where the card lies within its whole pixels, so the plate's
        // pixels are those the card would get drawn in place.
        m_plate = QPixmap(plateRect.size() * ratio);
        // The pixmap holds device pixels, 1000 across for a plate 500 wide at a ratio of 2, and
        // with the ratio set the painter goes on working in the row's own units.
        m_plate.setDevicePixelRatio(ratio);
        // A new pixmap has undefined content, which would show at the rounded corners.
        m_plate.fill(Qt::transparent);
        QPainter plate(&m_plate);
        plate.setRenderHint(QPainter::Antialiasing);
        plate.translate(-QPointF(plateRect.topLeft()));
        plate.setPen(Qt::NoPen);
        plate.setBrush(fill);
        plate.drawRoundedRect(out.card, 12 * s, 12 * s);
        plate.setBrush(Qt::NoBrush);
        plate.setPen(QPen(stroke, 1));
        // Half the pen's width inwards, so the outline lies wholly inside the card. The radius
        // shrinks by the same half, from 12 to 11.5 at scale 1, to stay concentric with the fill.
        plate.drawRoundedRect(out.card.adjusted(0.5, 0.5, -0.5, -0.5), 12 * s - 0.5, 12 * s - 0.5);
        m_plateCard = out.card;
        m_plateFill = fill;
        m_plateStroke = stroke;
        m_plateScale = s;
    }
    painter.drawPixmap(plateRect.topLeft(), m_plate);

    painter.setPen(toQColor(palette.muted));
    painter.setFont(tourLabelFont(s));
    painter.drawText(out.label, Qt::AlignLeft | Qt::AlignVCenter, m_model.label);
    if (m_model.showsProgress) {
        painter.setFont(progressFont(s));
        painter.drawText(out.progress, Qt::AlignLeft | Qt::AlignVCenter,
                         m_context.strings.say("onboardingProgress", m_model.position, m_model.lessonCount));
        painter.setPen(Qt::NoPen);
        for (std::size_t i = 0; i < out.dots.size(); ++i) {
            // Lessons up to and including the current one are lit: a currentIndex of 2 lights
            // three dots.
            painter.setBrush(int(i) <= m_model.currentIndex ? toQColor(palette.accent) : faded(palette.muted, 0.2));
            painter.drawRoundedRect(out.dots[i], 1.5 * s, 1.5 * s);
        }
    }

    painter.setPen(Qt::NoPen);
    painter.setBrush(faded(palette.accent, 0.1));
    painter.drawRoundedRect(out.symbol, 9 * s, 9 * s);
    paintPanelSymbol(painter, m_model.symbol, out.symbol, toQColor(palette.accent), 16 * s);

    if (m_model.showsCopied) {
        const double side = 11 * s;
        paintPanelSymbol(painter, QStringLiteral("checkmark.circle.fill"),
                         QRectF(out.copied.left(), out.copied.center().y() - side / 2, side, side),
                         toQColor(palette.accent), 11 * s);
        painter.setFont(copiedFont(s));
        painter.setPen(toQColor(palette.accent));
        // The words start after the checkmark and its gap, 15 in at scale 1.
        painter.drawText(out.copied.adjusted(side + 4 * s, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         m_context.strings.say("onboardingCopied"));
    }
    painter.setFont(tourTitleFont(s));
    painter.setPen(toQColor(palette.value));
    painter.drawText(out.title, Qt::AlignLeft | Qt::AlignVCenter, m_model.title);
    if (m_model.instruction) {
        painter.setFont(instructionFont(s));
        painter.setPen(faded(palette.value, 0.75));
        painter.drawText(out.instruction, wrapFlags, *m_model.instruction);
    }
    if (!out.divider.isNull())
        painter.fillRect(out.divider, toQColor(palette.divider));
    if (m_model.showsSamplesNote) {
        painter.setFont(noteFont(s));
        painter.setPen(toQColor(palette.muted));
        painter.drawText(out.note, Qt::AlignLeft | Qt::AlignVCenter,
                         m_context.strings.say("onboardingSamplesRecoverable"));
    }
}

// Writes the same two values as HUDController::endOnboarding, so a click and the chord leave the
// tour in the same state.
void OnboardingRow::endTour()
{
    m_onboarding.preferences().setOnboardingStep(OnboardingStep::done);
    m_onboarding.setSensitiveVisible(false);
}

void OnboardingRow::perform(Button::Action action)
{
    switch (action) {
    case Button::Action::skipTour:
    case Button::Action::done:
        endTour();
        break;
    case Button::Action::back:
        m_onboarding.back();
        break;
    case Button::Action::forward:
        m_onboarding.advance();
        break;
    case Button::Action::backup:
        m_panel.openBackupSettings();
        break;
    case Button::Action::enableLock:
        m_lessons.enableOnboardingLock();
        break;
    case Button::Action::later:
        // Only the prompt is put away here; the tour keeps its step.
        m_onboarding.preferences().setOnboardingSensitivePrompt(SensitivePromptState::done);
        m_onboarding.setSensitiveVisible(false);
        break;
    case Button::Action::removeSamples:
        m_lessons.trashOnboardingSamples();
        break;
    }
}

} // namespace pelk

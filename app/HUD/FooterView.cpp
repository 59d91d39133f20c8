/*
 * Lays out and paints a footer with key hints or a message on the left, and trailing hints with an
 * optional action button on the right. The static layout() computes all positions from its
 * arguments, measured() keeps its last result, and relayout() copies that into m_layout and moves
 * the child widgets to match. Painting and hit testing read only m_layout, so a change to content,
 * size or shortcut handler has to go through relayout(). Hover and press are held as a pair of
 * line and clause, and a press released on the same clause performs its chord.
 */
#include "app/HUD/FooterView.h"

#include "app/Design/Palette.h"
#include "app/Design/Strings.h"
#include "app/Design/Widgets/Colors.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/Design/Widgets/HUDHelp.h"
#include "app/Design/Widgets/HoverTracker.h"
#include "app/Design/Widgets/IconButton.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pelk {

namespace {

const QString separator = QStringLiteral(" · ");

// The padding is 10 on each side and 3 above and below, times the scale: a 60 by 14 title at scale
// 1 gives 80 by 20. The button's paintEvent starts the title at the same 10 and 3, so the two must
// change together.
QSizeF actionSize(const TypesetText& title, double scale)
{
    return QSizeF(title.width() + 20 * scale, title.height() + 6 * scale);
}

} // namespace

// The action's capsule: a button of its own, so that it carries its title
// for assistive technologies and its keys as help text.
class FooterActionButton final : public IconButton {
public:
    // The base class gets a closure that reads m_perform when it runs, so setAction can replace
    // the action without building a new button.
    explicit FooterActionButton(QWidget* parent)
        : IconButton(
            QString(), [this] { performAction(); }, parent)
        , m_hover(new HoverTracker(this))
    {
        connect(m_hover, &HoverTracker::hoveringChanged, this, qOverload<>(&QWidget::update));
    }

    void setAction(const FooterAction& action, HUDTooltip* tooltip)
    {
        m_title = action.title;
        setLabel(action.title);
        m_perform = action.perform;
        // The help is attached once, on the first call that brings a tooltip, and later calls only
        // change its text. Without a tooltip none is made.
        if (tooltip && !m_help)
            m_help = HUDHelp::attach(this, action.keys, *tooltip);
        else if (m_help)
            m_help->setText(action.keys);
        update();
    }

    bool isHovering() const { return m_hover->isHovering(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Palette& palette = DesignContext::paletteFor(this);
        const double scale = DesignContext::scaleFor(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor fill = toQColor(palette.action);
        // Hovering multiplies the palette's own alpha by 0.85, so a fill that is already
        // translucent stays in proportion.
        fill.setAlphaF(fill.alphaF() * (isHovering() ? 0.85F : 1.0F));
        painter.setBrush(fill);
        const QRectF r = rect();
        // A radius of half the height makes both ends full half circles.
        painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        const TypesetText title = FooterView::actionTitle(m_title, scale);
        title.draw(painter, QPointF(10 * scale, 3 * scale), toQColor(palette.onAction));
    }

private:
    void performAction()
    {
        if (m_perform)
            m_perform();
    }

    HoverTracker* m_hover;
    QString m_title;
    std::function<void()> m_perform;
    HUDHelp* m_help = nullptr;
};

// The message over the left area, so that its whole text can be its help.
class FooterMessageLabel final : public QWidget {
public:
    using QWidget::QWidget;
    // Sets only the help text; the message itself is painted by the footer under this widget.
    void setMessage(const QString& message, HUDTooltip* tooltip)
    {
        if (tooltip && !m_help)
            m_help = HUDHelp::attach(this, message, *tooltip);
        else if (m_help)
            m_help->setText(message);
    }

private:
    HUDHelp* m_help = nullptr;
};

FooterView::FooterView(const Strings& strings, HUDTooltip& tooltip, QWidget* parent) : FooterView(strings, parent)
{
    // Set after the delegated constructor has run, which is early enough because help is first
    // attached in setContent.
    m_tooltip = &tooltip;
}

FooterView::FooterView(const Strings& strings, QWidget* parent) : QWidget(parent), m_strings(strings)
{
    // Without tracking, move events would come only while a button is held and clauses would not
    // light up on hover.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_button = new FooterActionButton(this);
    m_button->hide();
    m_messageLabel = new FooterMessageLabel(this);
    m_messageLabel->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_messageLabel->hide();
}

QStringList FooterView::steps(const QString& hint)
{
    const QStringList clauses = KeyHint::clauses(hint);
    // An empty or single hint comes back unchanged, so the list has at least one entry.
    if (clauses.size() < 2)
        return {hint};
    QStringList result;
    // Drops clauses from the end: "a · b · c" gives "a · b · c", then "a · b", then "a".
    for (qsizetype n = clauses.size(); n >= 1; --n)
        result.append(clauses.first(n).join(separator));
    return result;
}

// Used both to measure the button and to paint it, so that the title fits the capsule made for it.
TypesetText FooterView::actionTitle(const QString& title, double scale)
{
    TypesetText text(
        std::vector<TypesetRun>{TypesetRun{title, 11.5 * scale, QFont::DemiBold, Design::FontDesign::standard, 0}});
    return text;
}

// Works from right to left: the trailing hints and the action take their widths first and the left
// area gets the rest. That room is needed before the height is known, since a wrapped message can
// raise the row, and everything is centred on the final height.
FooterLayout FooterView::layout(const Strings& strings, const FooterContent& content, double width, double scale,
                                bool canPerform)
{
    FooterLayout result;
    const double spacing = 8 * scale;
    double rowHeight = hintLineHeight(scale);

    std::optional<TypesetText> title;
    // A message takes the place of the action as well as of the leading hints.
    const bool showsAction = !content.message && content.actionTitle;
    if (showsAction) {
        title = actionTitle(*content.actionTitle, scale);
        rowHeight = std::max(rowHeight, actionSize(*title, scale).height());
        result.trailingText = content.trailing + QLatin1Char(' ') + strings.say("escClose");
    } else {
        result.trailingText = content.trailing;
    }
    result.trailingLine = layoutHintLine(result.trailingText, scale, canPerform);

    // The room the trailing hints and the action leave on the left.
    const double left = 18 * scale;
    // At scale 1, a width of 520 with trailing hints of 100 leaves 520 - 18 - 100 - 8 - 18 = 376.
    // An 80 wide action with its bar and gaps takes 97 more, leaving 279. The left area below
    // comes to the same width, so these sums must stay in step.
    double room = width - 18 * scale - result.trailingLine.width - spacing - left;
    if (title)
        room -= 1 + spacing + actionSize(*title, scale).width() + spacing;
    room = std::max(0.0, room);

    // A message is never cut: where it is wider than the room it wraps, and
    // the footer grows to hold its lines.
    double messageHeight = 0;
    if (content.message) {
        result.message = KeyHint::typeset(*content.message, 11.5, false, scale);
        // The half pixel of tolerance keeps a message that just about fits on one line.
        if (result.message->width() > room + 0.5) {
            for (const QString& line : KeyHint::wrap(*content.message, 11.5, false, scale, room))
                result.messageLines.push_back(KeyHint::typeset(line, 11.5, false, scale));
        } else {
            result.messageLines.push_back(*result.message);
        }
        double lines = 0;
        for (const TypesetText& line : result.messageLines)
            lines += line.height();
        messageHeight = lines;
        rowHeight = std::max(rowHeight, messageHeight);
    }
    // Adds 8 above and 8 below at scale 1, so a row of 20 gives a footer of 36.
    result.height = std::ceil(rowHeight + 16 * scale);
    const double midY = result.height / 2;

    // Marks the right edge of the space still free and moves left past each item placed.
    double right = width - 18 * scale;
    result.trailingOrigin = QPointF(right - result.trailingLine.width, midY - result.trailingLine.height / 2);
    right -= result.trailingLine.width + spacing;
    if (showsAction) {
        result.bar = QRectF(right - 1, midY - 7 * scale, 1, 14 * scale);
        right -= 1 + spacing;
        const QSizeF size = actionSize(*title, scale);
        result.actionRect = QRectF(QPointF(right - size.width(), midY - size.height() / 2), size);
        right -= size.width() + spacing;
    }
    result.leftArea = QRectF(left, 0, std::max(0.0, right - left), result.height);

    if (result.message) {
        double widest = 0;
        for (const TypesetText& line : result.messageLines)
            widest = std::max(widest, line.width());
        result.messageRect =
            QRectF(left, midY - messageHeight / 2, std::min(widest, result.leftArea.width()), messageHeight);
        // No leading line is chosen with a message, so candidate stays at -1.
        return result;
    }
    const QStringList candidates = steps(content.leading);
    // The candidates run from longest to shortest, so the first that fits shows the most clauses.
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        HintLineLayout line = layoutHintLine(candidates.at(i), scale, canPerform);
        if (line.width <= result.leftArea.width() + 0.01) {
            result.candidate = int(i);
            result.leadingLine = std::move(line);
            break;
        }
    }
    // Nothing fits, so the first clause is used although it is too wide, and paintEvent clips it
    // to the left area. With three candidates, candidate becomes 3, one past the last index.
    if (result.candidate < 0) {
        const QStringList clauses = KeyHint::clauses(content.leading);
        result.candidate = int(candidates.size());
        result.compressed = true;
        result.leadingLine = layoutHintLine(clauses.isEmpty() ? content.leading : clauses.first(), scale, canPerform);
    }
    result.leadingOrigin = QPointF(left, midY - result.leadingLine.height / 2);
    return result;
}

void FooterView::setContent(const QString& leading, const QString& trailing, const std::optional<QString>& message,
                            std::optional<FooterAction> action)
{
    // The title is copied before action is moved from below. Having it in the content lets
    // measured() notice a changed title.
    m_content =
        FooterContent{leading, trailing, message, action ? std::optional<QString>(action->title) : std::nullopt};
    m_action = std::move(action);
    // Without an action the button keeps its former one, but relayout() hides it.
    if (m_action)
        m_button->setAction(*m_action, m_tooltip);
    if (message)
        m_messageLabel->setMessage(*message, m_tooltip);
    relayout();
}

void FooterView::setPerformShortcut(PerformShortcut perform)
{
    // Whether a handler exists is passed into the layout of the hint lines, so setting one makes
    // the old layout stale.
    m_perform = std::move(perform);
    relayout();
}

QWidget* FooterView::actionButton() const { return m_button; }

QSize FooterView::sizeHint() const
{
    const double scale = DesignContext::scaleFor(this);
    return QSize(int(std::ceil(520 * scale)), heightForWidth(int(std::ceil(520 * scale))));
}

// The reference points into the one kept result and is good only until a call with another width
// or state replaces it.
const FooterLayout& FooterView::measured(int width) const
{
    const double scale = DesignContext::scaleFor(this);
    const bool canPerform = bool(m_perform);
    const AppLanguage language = m_strings.language();
    // The language is compared too, because the layout adds a translated text that the content
    // does not hold.
    if (!m_measured || m_measured->width != width || m_measured->scale != scale || m_measured->canPerform != canPerform
        || m_measured->language != language || m_measured->content != m_content)
        m_measured = Measured{m_content,  width,    scale,
                              canPerform, language, layout(m_strings, m_content, width, scale, canPerform)};
    return m_measured->layout;
}

int FooterView::heightForWidth(int width) const { return int(std::ceil(measured(width).height)); }

void FooterView::relayout()
{
    // Copied, because a later height request for another width overwrites the kept result while
    // painting still needs this one.
    m_layout = measured(width());
    // The clause numbers belong to the old lines, so the hover is dropped until the pointer moves
    // again.
    m_hovered.reset();
    m_hoveredLeading.reset();
    m_button->setVisible(m_layout.actionRect.has_value());
    // Rounds outward to whole pixels, so that no part of a fractional rectangle is cut off.
    if (m_layout.actionRect)
        m_button->setGeometry(m_layout.actionRect->toAlignedRect());
    m_messageLabel->setVisible(m_layout.message.has_value());
    if (m_layout.message)
        m_messageLabel->setGeometry(m_layout.messageRect.toAlignedRect());
    updateGeometry();
    update();
}

void FooterView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void FooterView::paintEvent(QPaintEvent*)
{
    const Palette& palette = DesignContext::paletteFor(this);
    const double scale = DesignContext::scaleFor(this);
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, width(), 1), toQColor(palette.divider));
    if (m_layout.message) {
        QPointF at = m_layout.messageRect.topLeft();
        for (const TypesetText& line : m_layout.messageLines) {
            line.draw(painter, at, toQColor(palette.accent), m_layout.leftArea.width());
            // Moves down by the same line heights that layout() summed for the message's
            // rectangle.
            at.ry() += line.height();
        }
    } else {
        painter.save();
        // Keeps a compressed clause that is wider than its area from running into the trailing
        // hints.
        painter.setClipRect(m_layout.leftArea);
        std::optional<std::size_t> lit;
        // The clause number lights up here only if the hover is on the leading line; the trailing
        // line makes its own check for 1.
        if (m_hovered && m_hovered->first == 0)
            lit = m_hovered->second;
        paintHintLine(painter, m_layout.leadingLine, m_layout.leadingOrigin, palette, lit, scale);
        painter.restore();
    }
    if (m_layout.bar)
        painter.fillRect(*m_layout.bar, toQColor(palette.divider));
    std::optional<std::size_t> lit;
    if (m_hovered && m_hovered->first == 1)
        lit = m_hovered->second;
    paintHintLine(painter, m_layout.trailingLine, m_layout.trailingOrigin, palette, lit, scale);
}

// The leading line counts only inside the left area, since what lies beyond is clipped, and not at
// all under a message. Points are shifted by each line's origin, as the lines know their clauses
// in their own coordinates.
std::optional<std::pair<int, std::size_t>> FooterView::clauseAt(QPointF point) const
{
    if (!m_layout.message && m_layout.leftArea.contains(point))
        if (auto i = m_layout.leadingLine.clickableClauseAt(point - m_layout.leadingOrigin))
            return std::pair{0, *i};
    if (auto i = m_layout.trailingLine.clickableClauseAt(point - m_layout.trailingOrigin))
        return std::pair{1, *i};
    return std::nullopt;
}

void FooterView::setHovered(std::optional<std::pair<int, std::size_t>> hovered)
{
    // Moves within one clause end here, without a new cursor or repaint.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_hoveredLeading.reset();
    if (hovered && hovered->first == 0)
        m_hoveredLeading = hovered->second;
    setCursor(hovered ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void FooterView::mouseMoveEvent(QMouseEvent* event) { setHovered(clauseAt(event->position())); }

void FooterView::leaveEvent(QEvent*) { setHovered(std::nullopt); }

void FooterView::mousePressEvent(QMouseEvent* event)
{
    // A press with another button or away from a clickable clause clears what was remembered.
    m_pressed = event->button() == Qt::LeftButton ? clauseAt(event->position()) : std::nullopt;
}

void FooterView::mouseReleaseEvent(QMouseEvent* event)
{
    // Takes the remembered press and clears it whatever happens next, so one press performs at
    // most one chord. Releasing over a different clause, or over none, cancels it.
    const auto pressed = std::exchange(m_pressed, std::nullopt);
    if (!pressed || event->button() != Qt::LeftButton || clauseAt(event->position()) != pressed || !m_perform)
        return;
    const HintLineLayout& line = pressed->first == 0 ? m_layout.leadingLine : m_layout.trailingLine;
    if (pressed->second < line.clauses.size() && line.clauses[pressed->second].chord)
        m_perform(*line.clauses[pressed->second].chord);
}

} // namespace pelk

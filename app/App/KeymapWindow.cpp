/*
 * Shows the keyboard shortcuts in a window with a sidebar of sections, a search field and a
 * scrolling list. The model holds the section and the query: clicks, keys and typing change it,
 * and its signals make the sidebar repaint and the content lay itself out again. Painting reads
 * the stored layout only, so whatever alters texts, sizes or scale has to go through `relayout`
 * first. The controller builds the one window when it is first shown, keeps it for later calls and
 * fits it to the screen.
 */
#include "app/App/KeymapWindow.h"

#include "app/App/WindowPlacement.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/DesignContext.h"
#include "app/HUD/KeyHint.h"
#include "app/Model/Preferences.h"

#include "core/Platform/MainQueue.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace pelk {

namespace {

// Used for measuring and painting alike, so a frame measured at a given size fits the text drawn
// in it.
QFont fontOf(double size, bool bold)
{
    QFont font = QApplication::font();
    font.setPointSizeF(size * 72.0 / 96.0);
    // Rounded to whole pixels, so 13 at scale 1.5 (19.5) becomes 20. QFont does not accept a pixel
    // size of zero, hence the floor of 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setWeight(bold ? QFont::DemiBold : QFont::Normal);
    return font;
}

QSizeF measureText(const QString& text, double size, bool bold)
{
    const QFontMetricsF metrics(fontOf(size, bold));
    return {metrics.horizontalAdvance(text), metrics.height()};
}

// Caps set like the panel's key hints: modifier glyphs and chord letters in
// their own fonts.
TypesetText capText(const QString& text, double size, double scale)
{
    return KeyHint::typeset(text, size, false, scale);
}

// Measures the same typeset text that `paintEvent` draws, so each cap's plate fits its glyphs.
QSizeF measureCap(const QString& text, double size, double scale)
{
    const TypesetText typeset = capText(text, size, scale);
    return {typeset.width(), typeset.height()};
}

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

} // namespace

// --- Sidebar

KeymapSidebar::KeymapSidebar(KeymapModel& model, const Strings& strings, QWidget* parent)
    : QWidget(parent), m_model(model), m_strings(strings)
{
    // The highlighted row depends on both signals: a query takes the highlight away, and clearing
    // it brings it back.
    connect(&m_model, &KeymapModel::sectionChanged, this, qOverload<>(&QWidget::update));
    connect(&m_model, &KeymapModel::queryChanged, this, qOverload<>(&QWidget::update));
}

QSize KeymapSidebar::sizeHint() const
{
    const double s = DesignContext::scaleFor(this);
    // The width is the one `applyScale` fixes; the 16 is a margin of 8 above and below the rows.
    return {static_cast<int>(210 * s), static_cast<int>(rowHeight(s) * KeymapSections::count + 16 * s)};
}

// Only the height matters, so a row can be clicked across its whole width. Points above the first
// row or below the last belong to no section.
std::optional<KeymapSection> KeymapSidebar::sectionAt(QPointF point, double scale)
{
    const double top = 8 * scale;
    // The cast below truncates towards zero, so without this check a point just above the rows
    // would count as the first one.
    if (point.y() < top)
        return std::nullopt;
    const int index = static_cast<int>((point.y() - top) / rowHeight(scale));
    if (index < 0 || index >= KeymapSections::count)
        return std::nullopt;
    return KeymapSections::all()[static_cast<std::size_t>(index)];
}

void KeymapSidebar::paintEvent(QPaintEvent*)
{
    const double s = DesignContext::scaleFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().window().color().darker(104));
    const QFont font = fontOf(13 * s, false);
    painter.setFont(font);
    for (int i = 0; i < KeymapSections::count; ++i) {
        const auto section = KeymapSections::all()[static_cast<std::size_t>(i)];
        const QRectF row(8 * s, 8 * s + i * rowHeight(s), width() - 16 * s, rowHeight(s));
        // Search results span sections, so none is marked as selected while a query is active.
        const bool selected = !m_model.isSearching() && section == m_model.section();
        if (selected) {
            QPainterPath plate;
            plate.addRoundedRect(row, 6 * s, 6 * s);
            painter.fillPath(plate, palette().highlight());
        }
        const QRectF iconFrame(row.left() + 6 * s, row.center().y() - 11 * s, 22 * s, 22 * s);
        const QIcon icon = QIcon::fromTheme(KeymapSections::symbol(section));
        // The icon theme may have no such icon. The title keeps its indent then, so the rows stay
        // aligned.
        if (!icon.isNull()) {
            const QRectF symbol = iconFrame.adjusted(2.5 * s, 2.5 * s, -2.5 * s, -2.5 * s);
            icon.paint(&painter, symbol.toRect());
        }
        painter.setPen(selected ? palette().highlightedText().color() : palette().text().color());
        painter.drawText(row.adjusted(36 * s, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         KeymapSections::title(m_strings, section));
    }
}

void KeymapSidebar::mousePressEvent(QMouseEvent* event)
{
    if (auto section = sectionAt(event->position(), DesignContext::scaleFor(this))) {
        // Both steps are needed: while a query is active, `groups` lists its results and ignores
        // the section.
        m_model.setQuery({});
        m_model.setSection(*section);
    }
}

// --- Content

KeymapContentView::KeymapContentView(KeymapModel& model, Preferences& preferences, const Strings& strings,
                                     QWidget* parent)
    : QWidget(parent), m_model(model), m_preferences(preferences), m_strings(strings)
{
    // Each of these changes something the layout is built from: which entries are listed, or the
    // notes on hot keys, which can make a text wrap onto more lines.
    connect(&m_model, &KeymapModel::sectionChanged, this, &KeymapContentView::relayout);
    connect(&m_model, &KeymapModel::queryChanged, this, &KeymapContentView::relayout);
    connect(&m_model, &KeymapModel::abilitiesChanged, this, &KeymapContentView::relayout);
    connect(&preferences, &Preferences::hotKeyProblemChanged, this, &KeymapContentView::relayout);
    connect(&preferences, &Preferences::scratchpadHotKeyProblemChanged, this, &KeymapContentView::relayout);
}

std::vector<KeymapGroup> KeymapContentView::groups() const
{
    // The search is given the display rule with the current shortcuts. Its results are then cut
    // down to what the model's abilities allow, as a single section's entries are.
    if (m_model.isSearching())
        return Keymap::available(Keymap::search(m_strings, m_model.query(),
                                                Keymap::displayRule(m_strings, m_preferences.shortcutDisplay(),
                                                                    m_preferences.scratchpadShortcutDisplay())),
                                 m_model.abilities());
    auto shown = Keymap::available({{m_model.section(), Keymap::entries(m_model.section())}}, m_model.abilities());
    // A section shown on its own keeps its title, were it left empty.
    if (shown.empty())
        shown.emplace_back(m_model.section(), std::vector<KeymapEntry>{});
    return shown;
}

// Rebuilds the stored layout from the model, the preferences and the widget's width, then asks for
// a repaint. It has to run after a change to any of them, since painting computes no positions of
// its own.
void KeymapContentView::relayout()
{
    const double s = m_preferences.uiScale();
    // Never laid out narrower than 520 scaled points, the share of the window's width that `fit`
    // sets aside for the content.
    const double width = std::max(520 * s, static_cast<double>(this->width()));
    // A hot key that is not registered is shown with what to do about it.
    const auto notes = [&strings = m_strings, hud = m_preferences.shortcutText(ShortcutPolicy::Target::panel),
                        scratchpad = m_preferences.shortcutText(ShortcutPolicy::Target::scratchpad)](
                           const QString& token) -> std::optional<QString> {
        const ShortcutText* chord = token == QLatin1String("$hud")          ? &hud
                                    : token == QLatin1String("$scratchpad") ? &scratchpad
                                                                            : nullptr;
        return chord ? strings.keymapShortcutNote(*chord) : std::nullopt;
    };
    m_layout = KeymapContentLayout::build(
        m_strings, groups(), m_model.isSearching(), width, s,
        Keymap::displayRule(m_strings, m_preferences.shortcutDisplay(), m_preferences.scratchpadShortcutDisplay()),
        measureText, measureCap, notes);
    // The scroll area resizes this widget to its viewport but not below its minimum height, so
    // this is what makes a long list scroll. Rounding up keeps the last fraction of a pixel from
    // being cut.
    setMinimumHeight(static_cast<int>(std::ceil(m_layout.height)));
    updateGeometry();
    update();
}

void KeymapContentView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width can change how the texts wrap. The height plays no part in the layout, so a
    // resize that only follows from the new minimum height gives the same result.
    relayout();
}

void KeymapContentView::paintEvent(QPaintEvent*)
{
    // The scale and the font sizes used here must match those in `KeymapContentLayout::build`, or
    // the texts would not fit their frames.
    const double s = m_preferences.uiScale();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = palette().text().color();
    const QColor secondary = withAlpha(primary, 0.55);
    const QColor accent = palette().highlight().color();
    const auto drawMark = [&](QPointF centre) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawEllipse(centre, 2.5 * s, 2.5 * s);
    };
    if (m_layout.legend) {
        const QRectF legend = *m_layout.legend;
        // The dot fills the first 5 points of the legend; its text starts at 11, after a gap of 6.
        drawMark(QPointF(legend.left() + 2.5 * s, legend.center().y()));
        painter.setFont(fontOf(11 * s, false));
        painter.setPen(secondary);
        painter.drawText(legend.adjusted(11 * s, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         m_strings.say("keymapOnlyHere"));
    }
    if (m_layout.noMatches) {
        painter.setFont(fontOf(13 * s, false));
        painter.setPen(secondary);
        painter.drawText(*m_layout.noMatches, Qt::AlignHCenter | Qt::AlignTop, m_strings.say("keymapNoMatches"));
    }
    for (const auto& box : m_layout.boxes) {
        QPainterPath path;
        // The half-pixel inset keeps the outline, one pixel wide, inside the box.
        path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 10 * s, 10 * s);
        painter.fillPath(path, withAlpha(primary, 0.035));
        painter.setPen(QPen(withAlpha(primary, 0.08), 1));
        // Drawing the legend's dot leaves the accent colour as the brush, which would fill the box
        // when its outline is drawn.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    for (const auto& header : m_layout.headers) {
        const QIcon icon = QIcon::fromTheme(header.icon);
        // The icon takes 14 of the 20 points that the layout reserved to the left of the title.
        if (!icon.isNull())
            icon.paint(&painter,
                       QRectF(header.frame.left(), header.frame.center().y() - 7 * s, 14 * s, 14 * s).toRect());
        painter.setFont(fontOf(13 * s, true));
        painter.setPen(primary);
        painter.drawText(header.frame.adjusted(20 * s, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, header.title);
    }
    for (const auto& entry : m_layout.entries) {
        if (entry.dividerY) {
            painter.setPen(QPen(withAlpha(primary, 0.12), 1));
            painter.drawLine(QPointF(entry.dividerLeft, *entry.dividerY), QPointF(entry.dividerRight, *entry.dividerY));
        }
        if (entry.unassigned) {
            painter.setFont(fontOf(12 * s, false));
            painter.setPen(secondary);
            painter.drawText(entry.keyColumn.adjusted(0, 0, 0, 40 * s), Qt::AlignLeft | Qt::AlignTop,
                             m_strings.say("keymapUnassigned"));
        }
        for (const auto& cap : entry.caps) {
            QPainterPath plate;
            plate.addRoundedRect(cap.frame.adjusted(0.5, 0.5, -0.5, -0.5), 5 * s, 5 * s);
            painter.fillPath(plate, withAlpha(primary, 0.07));
            painter.setPen(QPen(withAlpha(primary, 0.12), 1));
            // An earlier entry's mark may have left the accent brush set, which would fill this
            // cap.
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(plate);
            const TypesetText text = capText(cap.text, KeymapContentLayout::capSize(cap.isWord), s);
            // Typeset text is drawn from its top left corner, so half its size is taken off the
            // cap's centre.
            text.draw(painter, cap.frame.center() - QPointF(text.width() / 2, text.height() / 2), primary);
        }
        painter.setFont(fontOf(13 * s, false));
        painter.setPen(primary);
        // Wraps within the width from which the layout worked out the number of lines.
        painter.drawText(entry.textFrame, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, entry.text);
        if (entry.onlyHere)
            drawMark(entry.markCentre);
    }
}

// --- Window

KeymapWindow::KeymapWindow(KeymapModel& model, Preferences& preferences, const Strings& strings, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_model(model)
    , m_preferences(preferences)
    , m_strings(strings)
    , m_search(new QLineEdit(this))
    , m_sidebar(new KeymapSidebar(model, strings, this))
    , m_scroll(new QScrollArea(this))
    , m_content(new KeymapContentView(model, preferences, strings, m_scroll))
{
    setObjectName(QStringLiteral("pelk.keymap"));
    const double s = preferences.uiScale();
    DesignContext::attach(this)->setScale(s);
    m_search->setObjectName(QStringLiteral("keymapSearch"));
    m_search->setPlaceholderText(m_strings.say("keymapSearchPrompt"));
    m_search->setClearButtonEnabled(true);
    // Set before `textChanged` is connected, so filling in the query the model already holds does
    // not send it back.
    m_search->setText(model.query());
    m_search->installEventFilter(this);
    // Tab cannot reach the field, and the scroll area takes no focus at all. Keys therefore go to
    // the window, where arrows and Tab step through sections, until the field is clicked or typing
    // begins.
    m_search->setFocusPolicy(Qt::ClickFocus);
    m_scroll->setWidget(m_content);
    // The content follows the viewport's width, which brings on its `resizeEvent` and a new
    // layout.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(static_cast<int>(12 * s), static_cast<int>(8 * s), static_cast<int>(12 * s),
                            static_cast<int>(8 * s));
    top->addStretch(1);
    top->addWidget(m_search);
    auto* panes = new QHBoxLayout;
    panes->setContentsMargins(0, 0, 0, 0);
    panes->setSpacing(0);
    panes->addWidget(m_sidebar);
    panes->addWidget(m_scroll, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(top);
    column->addLayout(panes, 1);

    connect(m_search, &QLineEdit::textChanged, &m_model, &KeymapModel::setQuery);
    connect(&m_model, &KeymapModel::queryChanged, this, [this](const QString& query) {
        // The query also changes from outside the field, as when a section is clicked. When it
        // came from typing the texts are equal, and setting it again would move the cursor to the
        // end.
        if (m_search->text() != query)
            m_search->setText(query);
    });
    connect(&m_model, &KeymapModel::sectionChanged, this, [this] { m_scroll->verticalScrollBar()->setValue(0); });
    // A search starting or ending goes back to the top; typing on does not.
    connect(&m_model, &KeymapModel::queryChanged, this, [this, searching = m_model.isSearching()]() mutable {
        if (searching != m_model.isSearching())
            m_scroll->verticalScrollBar()->setValue(0);
        searching = m_model.isSearching();
    });
    updateTitle();
    // Sets the sizes that depend on the scale and lays out the content for the first time.
    applyScale();
}

void KeymapWindow::applyScale()
{
    const double s = m_preferences.uiScale();
    // The sidebar and the entries read it from the window when they lay
    // out and paint.
    DesignContext::attach(this)->setScale(s);
    QFont font = m_search->font();
    font.setPixelSize(static_cast<int>(std::lround(13 * s)));
    m_search->setFont(font);
    m_search->setFixedWidth(static_cast<int>(240 * s));
    // Large from 1.15 on, as a large control.
    m_search->setMinimumHeight(static_cast<int>(std::lround((s >= 1.15 ? 28 : 22) * s)));
    m_sidebar->setFixedWidth(static_cast<int>(210 * s));
    m_sidebar->update();
    // Comes after the scale and the sidebar's width are set. A changed scale need not resize the
    // content, so it is told directly.
    m_content->relayout();
}

void KeymapWindow::updateTitle()
{
    // Named as the menu names it, whatever section or search it shows: the
    // desktop's window lists and switchers know it by its title alone, and
    // the section is named in the window's sidebar and headings.
    WindowPlacement::setTitle(*this, m_strings.say("menuKeyboardShortcuts"));
    // Read again here because `retitle` calls this on a window that is already built.
    m_search->setPlaceholderText(m_strings.say("keymapSearchPrompt"));
}

// Tells whether a key press carries text that should begin a search. Blank text does not, so a
// lone space is no query.
bool KeymapWindow::isTyping(const QString& text)
{
    if (text.trimmed().isEmpty())
        return false;
    for (QChar c : text) {
        // Backspace, for one, arrives with a control character as its text.
        if (c.category() == QChar::Other_Control)
            return false;
        // Code points from the private-use area stand for no typed character, so they are not put
        // into the field.
        if (c.unicode() >= 0xF700 && c.unicode() <= 0xF8FF)
            return false;
    }
    return true;
}

// Works in two stages: the first call clears a query, and only with none left does it close the
// window.
void KeymapWindow::cancel()
{
    if (!m_model.query().isEmpty())
        m_model.setQuery({});
    else
        close();
}

// Returns true when the key was used, which tells the callers not to pass it on to QWidget.
bool KeymapWindow::handleKey(QKeyEvent* event)
{
    // Other modifier bits, such as the keypad's, are masked out so that they do not defeat the
    // exact comparisons below.
    const auto mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods == Qt::ControlModifier && event->key() == Qt::Key_W) {
        close();
        return true;
    }
    if (mods == Qt::ControlModifier && event->key() == Qt::Key_F) {
        m_search->setFocus(Qt::ShortcutFocusReason);
        // With the old query selected, the next typed character replaces it.
        m_search->selectAll();
        return true;
    }
    if (mods == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Down:
        case Qt::Key_Tab:
            m_model.step(1);
            return true;
        case Qt::Key_Up:
            m_model.step(-1);
            return true;
        case Qt::Key_Escape:
            cancel();
            return true;
        default:
            break;
        }
    }
    // Qt usually reports Shift+Tab as Key_Backtab, but both forms are accepted.
    if (mods == Qt::ShiftModifier && (event->key() == Qt::Key_Backtab || event->key() == Qt::Key_Tab)) {
        m_model.step(-1);
        return true;
    }
    // Shift is allowed, since capitals need it; with Control, Alt or Meta held the key is no
    // typing.
    if ((mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0 && isTyping(event->text())) {
        // The first character is inserted by hand because this key press went to the window. With
        // the focus moved, the following ones reach the field directly, and the insertion starts
        // the search through `textChanged`.
        m_search->setFocus(Qt::OtherFocusReason);
        m_search->insert(event->text());
        return true;
    }
    return false;
}

bool KeymapWindow::event(QEvent* event)
{
    // Tab steps sections rather than moving focus.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // This has to happen before QWidget::event, which would use Tab to move the focus before
        // `keyPressEvent` saw it. Ctrl+Tab is not handled and goes on to QWidget.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && handleKey(key))
            return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_W || key->key() == Qt::Key_F)) {
            // Accepting the override makes Qt deliver the combination as an ordinary key press,
            // which `handleKey` then receives, instead of triggering a shortcut bound to the same
            // keys.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void KeymapWindow::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(event))
        QWidget::keyPressEvent(event);
}

bool KeymapWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Keys go to the field while it has the focus, so Escape and Ctrl+W are caught here to act as
    // they do in the rest of the window. Other keys are left to the field.
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const auto mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
            cancel();
            return true;
        }
        if (mods == Qt::ControlModifier && key->key() == Qt::Key_W) {
            close();
            return true;
        }
    }
    if (watched == m_search && event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_W) {
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- Controller

KeymapWindowController::KeymapWindowController(Preferences& preferences, const Strings& strings, MainQueue& mainQueue,
                                               QObject* parent)
    : QObject(parent), m_preferences(preferences), m_strings(strings), m_mainQueue(mainQueue)
{
}

// The window is created without a parent, so the controller has to delete it. Deleting null is
// harmless if it was never shown.
KeymapWindowController::~KeymapWindowController() { delete m_window; }

void KeymapWindowController::retitle()
{
    if (!m_window)
        return;
    m_window->updateTitle();
    // New texts have new lengths, so the entries must be measured again and not just repainted.
    m_window->content()->relayout();
    m_window->sidebar()->update();
}

void KeymapWindowController::rescale()
{
    if (!m_window)
        return;
    m_window->applyScale();
    // The job runs later, when the window may be gone, so it holds a guarded pointer and checks
    // it. The scale is read when the job runs, so after several quick changes each job fits the
    // window to the latest one.
    QPointer<KeymapWindow> window = m_window;
    m_mainQueue.post([window, &preferences = m_preferences] {
        if (!window)
            return;
        const QRect available = WindowPlacement::availableArea(*window);
        const QRect frame = fit(window->geometry(), window->isVisible(), available, preferences.uiScale());
        // The width is fixed at the old scale's value. Unless that is lifted first, the window
        // could not take its new width; it is fixed again once placed.
        window->setMinimumWidth(0);
        window->setMaximumWidth(QWIDGETSIZE_MAX);
        WindowPlacement::place(*window, WindowPlacement::frameGeometry(*window).topLeft(), frame.size(), available);
        window->setFixedWidth(frame.width());
    });
}

// The width follows from the scale alone: 210 for the sidebar and 520 for the content. At scale
// 1.5 that is 1095, with a preferred height of 1080. A visible window 1200 high keeps its height,
// a hidden one gets 1080, and an available height of 1000 limits both to 976.
QRect KeymapWindowController::fit(QRect frame, bool visible, QRect available, double scale)
{
    const int width = static_cast<int>(std::lround(210 * scale + 520 * scale));
    const int preferred = static_cast<int>(std::lround(720 * scale));
    int height = visible && frame.height() > preferred ? frame.height() : preferred;
    // Without a valid area there is nothing to limit the height by, so it stays as chosen.
    if (available.isValid())
        height = std::min(height, available.height() - 24);
    return WindowPlacement::nudge(QRect(frame.left(), frame.top(), width, height), available);
}

void KeymapWindowController::show(std::optional<KeymapSection> section)
{
    // Without a section, the one last shown and any query stay as they were.
    if (section) {
        m_model.setQuery({});
        m_model.setSection(*section);
    }
    // Noted before the window is created, because only a new window is centred; a later call
    // leaves it where the user had it.
    const bool built = m_window != nullptr;
    if (!built) {
        m_window = new KeymapWindow(m_model, m_preferences, m_strings);
        if (m_onBuilt)
            m_onBuilt(*m_window);
    }
    m_window->updateTitle();
    const QRect available = WindowPlacement::availableArea(*m_window);
    const QRect frame = fit(m_window->geometry(), m_window->isVisible(), available, m_preferences.uiScale());
    // Fitted sizes leave out the window's frame, so its margins are added here to centre the
    // window as it appears on screen.
    QRect outline(WindowPlacement::frameGeometry(*m_window).topLeft(),
                  frame.size().grownBy(WindowPlacement::frameMargins(*m_window)));
    if (!built && available.isValid())
        outline.moveCenter(available.center());
    m_window->setMinimumWidth(0);
    m_window->setMaximumWidth(QWIDGETSIZE_MAX);
    m_window->setFixedWidth(frame.width());
    // The minimum height never exceeds the fitted height, so on a low screen it does not push the
    // window past the available area.
    m_window->setMinimumHeight(std::min(frame.height(), static_cast<int>(320 * m_preferences.uiScale())));
    WindowPlacement::place(*m_window, outline.topLeft(), frame.size(), available);
    // Comes last, so the window is already sized and placed when it is brought forward.
    WindowPlacement::bringToFront(*m_window, m_mainQueue);
}

} // namespace pelk

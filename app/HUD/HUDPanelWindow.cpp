/*
 * Adapts the HUD controller's window interface to the panel widget: most calls pass straight
 * through, while text focus, theme and key routing are worked out here. Key presses arrive through
 * three handlers installed on the panel, are turned into `KeyPress` values and are answered by the
 * key tables. Field lookups walk the content's widget tree anew on each call, so they follow a
 * rebuilt tree. Apart from the panel reference, the only state kept is the chosen theme.
 */
#include "app/HUD/HUDPanelWindow.h"

#include "app/HUD/HUDPanel.h"
#include "app/HUD/HUDRootView.h"
#include "app/HUD/PlaceholderTextView.h"
#include "app/HUD/QueryFieldView.h"
#include "app/HUD/State/HUDKeyTables.h"
#include "app/Platform/DesktopAppearance.h"
#include "app/Platform/KeyEvent.h"
#include "app/Platform/WindowActivation.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace pelk {

namespace {

// Searches depth-first in child order and returns the first line edit, or null when there is none.
// `widget` itself is tested before its children.
QWidget* firstTextField(QWidget* widget)
{
    if (!widget)
        return nullptr;
    if (qobject_cast<QLineEdit*>(widget))
        return widget;
    for (QObject* child : widget->children()) {
        auto* childWidget = qobject_cast<QWidget*>(child);
        // `isHidden()` is true only for widgets hidden themselves, not for those under an unshown
        // parent, so the search also works before the panel is mapped. A hidden child rules out
        // its whole subtree.
        if (!childWidget || childWidget->isHidden())
            continue;
        if (QWidget* found = firstTextField(childWidget))
            return found;
    }
    return nullptr;
}

// Snapshot of the focused widget, taken anew for each key. With no focus, every member keeps its
// default.
HUDKeyTables::KeyFocus keyFocus(const HUDPanel& panel)
{
    HUDKeyTables::KeyFocus focus;
    QWidget* focused = panel.focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focused)) {
        focus.inOneLineField = true;
        focus.fieldText = line->text();
    }
    if (auto* query = dynamic_cast<QueryFieldView*>(focused))
        focus.hasMarkedText = query->hasMarkedText();
    else if (auto* text = dynamic_cast<PlaceholderTextView*>(focused))
        focus.hasMarkedText = text->hasMarkedText();
    return focus;
}

} // namespace

HUDPanelWindow::HUDPanelWindow(HUDPanel& panel, const DesktopAppearance& appearance) : m_panel(panel)
{
    QObject::connect(&appearance, &DesktopAppearance::changed, &panel, [this] { applyDark(); });
}

void HUDPanelWindow::installKeyTables(HUDKeyTables& tables)
{
    HUDPanel* panel = &m_panel;
    m_panel.setKeyInterceptor([&tables, panel](QKeyEvent& event) {
        const KeyPress key = KeyEvent::keyPress(event);
        const HUDKeyTables::KeyFocus focus = keyFocus(*panel);
        // The preview has first claim: when it consumes the key, the query field's table is not
        // asked.
        return tables.interceptPreviewKey(key, focus) || tables.interceptQueryFieldKey(key, focus);
    });
    m_panel.setKeyEquivalentHandler(
        [&tables](QKeyEvent& event) { return tables.handleKeyEquivalent(KeyEvent::keyPress(event)); });
    m_panel.setKeyDownHandler([&tables](QKeyEvent& event) { return tables.handleKeyDown(KeyEvent::keyPress(event)); });
}

QRect HUDPanelWindow::frame() const { return m_panel.geometry(); }
void HUDPanelWindow::setFrame(const QRect& frame) { m_panel.setFrame(frame); }
void HUDPanelWindow::setDrawnBlock(const QRect& block) { m_panel.setDrawnBlock(block); }
void HUDPanelWindow::orderFront() { m_panel.orderFront(); }
void HUDPanelWindow::orderOut() { m_panel.orderOut(); }
void HUDPanelWindow::setOpacity(double opacity) { m_panel.setWindowOpacity(opacity); }
bool HUDPanelWindow::isKey() const { return m_panel.isKeyWindow(); }
void HUDPanelWindow::makeKey() { m_panel.takeKeyboard(); }
void HUDPanelWindow::acceptActivation(const QString& token)
{
    // `windowHandle()` is null until the native window exists, and `winId()` creates it, so this
    // order matters.
    m_panel.winId(); // the platform window the token goes to
    acceptActivationToken(m_panel.windowHandle(), token);
}

void HUDPanelWindow::slide(bool revealed, double hiddenOffset, double seconds, Timing timing,
                           std::function<void()> completion)
{
    HUDPanel::SlideTiming curve = HUDPanel::SlideTiming::linear;
    if (timing == Timing::easeIn)
        curve = HUDPanel::SlideTiming::easeIn;
    else if (timing == Timing::easeOut)
        curve = HUDPanel::SlideTiming::easeOut;
    m_panel.slide(revealed, hiddenOffset, seconds, curve, std::move(completion));
}

bool HUDPanelWindow::isSliding() const { return m_panel.isSliding(); }

void HUDPanelWindow::focusFirstTextField()
{
    if (QWidget* field = firstTextField(m_panel.content()))
        field->setFocus(Qt::OtherFocusReason);
}

// Null when the first visible line edit is of another kind, even if a query field comes after it.
QueryFieldEditor* HUDPanelWindow::queryFieldEditor()
{
    return dynamic_cast<QueryFieldView*>(firstTextField(m_panel.content()));
}

void HUDPanelWindow::clearFocus()
{
    if (QWidget* focused = m_panel.focusWidget())
        focused->clearFocus();
}

void HUDPanelWindow::layoutAndDraw() { m_panel.layoutContent(); }

void HUDPanelWindow::applyTheme(AppTheme theme)
{
    m_theme = theme;
    applyDark();
}

void HUDPanelWindow::applyDark()
{
    // The root may sit inside a wrapper that catches drops.
    QWidget* content = m_panel.content();
    auto* root = qobject_cast<HUDRootView*>(content);
    // Searched for only when the content is not itself the root view.
    if (!root && content)
        root = content->findChild<HUDRootView*>();
    if (root)
        root->setTheme(m_theme);
}

std::optional<HUDWindow::TextSelection> HUDPanelWindow::focusedTextSelection() const
{
    const auto* field = qobject_cast<const QLineEdit*>(m_panel.focusWidget());
    if (!field)
        return std::nullopt;
    // `selectionStart()` is the lower end whichever way the user selected, so the direction is not
    // kept.
    if (field->hasSelectedText())
        return TextSelection{field->selectionStart(), static_cast<int>(field->selectedText().size())};
    return TextSelection{field->cursorPosition(), 0};
}

void HUDPanelWindow::selectInFocusedText(TextSelection selection)
{
    auto* field = qobject_cast<QLineEdit*>(m_panel.focusWidget());
    if (!field)
        return;
    const int length = static_cast<int>(field->text().size());
    const int start = std::clamp(selection.start, 0, length);
    // `start` is already within the text, so the upper bound cannot be negative. With 5
    // characters, start 3 and length 10 select 2; start 9 becomes 5 and selects nothing.
    const int selected = std::clamp(selection.length, 0, length - start);
    // A zero length stands for a bare cursor, matching what `focusedTextSelection` returns without
    // a selection.
    if (selected == 0)
        field->setCursorPosition(start);
    else
        field->setSelection(start, selected);
}

} // namespace pelk

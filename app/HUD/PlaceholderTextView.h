#pragma once

#include <QPlainTextEdit>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QMenu;

namespace pelk {

class Strings;

// The panel's multi-line text view: a placeholder while it is empty, the
// owner told when the user focuses it, and, while `onCopy` is set (the
// diverting mode), no way for selected text to leave it except through that
// callback: copy and cut go to it, the context menu holds only cut, copy,
// paste and select all, selected text cannot be dragged, and selecting never
// puts the text into X11's PRIMARY selection.
class PlaceholderTextView : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit PlaceholderTextView(const Strings& strings, QWidget* parent = nullptr);

    // A range of the text, in UTF-16 units: start and length.
    using Range = std::pair<int, int>;
    // The texts of the non-empty ranges, in order, joined with line feeds;
    // none when every range is empty.
    static std::optional<QString> joinedSelection(const QString& text, const std::vector<Range>& ranges);

    void setPlaceholder(const QString& text, const QFont& font, const QColor& colour);
    // Room above the first line (the capture box keeps 2 points there).
    void setTopInset(double inset);
    const QString& placeholder() const { return m_placeholder; }
    // The placeholder shows now: empty text, no composition, a placeholder.
    bool showsPlaceholder() const;
    // Where the placeholder's first line starts, in the viewport.
    QPointF placeholderOrigin() const;
    // Qt draws the caret in the text colour: with a caret colour the view
    // paints its own.
    void setCaretColour(const QColor& colour);
    void setOnFocus(std::function<void()> onFocus) { m_onFocus = std::move(onFocus); }
    void setOnCopy(std::function<void(const QString&)> onCopy) { m_onCopy = std::move(onCopy); }
    bool isDiverting() const { return bool(m_onCopy); }
    // Set around a focus change the owner makes, so that it does not count
    // as the user's.
    void setPlacingFromDraft(bool placing) { m_placingFromDraft = placing; }
    bool hasMarkedText() const { return !m_preedit.isEmpty(); }
    // The text a copy would take now.
    std::optional<QString> selectedText() const;

    // Copy and cut: to `onCopy` while diverting, else as the platform does.
    void copyText();
    void cutText();
    // The context menu for the current mode; the caller owns it.
    QMenu* makeContextMenu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    const Strings& m_strings;
    QString m_placeholder;
    QFont m_placeholderFont;
    QColor m_placeholderColour;
    QColor m_caretColour;
    std::function<void()> m_onFocus;
    std::function<void(const QString&)> m_onCopy;
    bool m_placingFromDraft = false;
    QString m_preedit;
};

} // namespace pelk

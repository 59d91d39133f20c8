#pragma once

#include "app/Design/AppLanguage.h"
#include "app/Design/Widgets/ViewCallback.h"
#include "app/HUD/HintLine.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace pelk {

class HUDHelp;
class HUDTooltip;
class FooterActionButton;
class FooterMessageLabel;
class Strings;

// The button a footer may offer on its right, with the hint of the chord
// that does the same as its tooltip.
struct FooterAction {
    QString title;
    QString keys;
    ViewCallback<void()> perform;
};

// What a footer shows: key hints on the left, or a message in their place;
// trailing hints on the right, after the action button when there is one.
struct FooterContent {
    QString leading;
    QString trailing;
    std::optional<QString> message;
    std::optional<QString> actionTitle;

    friend bool operator==(const FooterContent&, const FooterContent&) = default;
};

// Where everything of a footer of a given width stands.
struct FooterLayout {
    double height = 0;
    QRectF leftArea;
    // Without a message: the candidate chosen (an index into the steps; the
    // steps' count for the compressed first clause) and its line.
    int candidate = -1;
    bool compressed = false;
    HintLineLayout leadingLine;
    QPointF leadingOrigin;
    // The message as one line, and as drawn: wrapped where it is wider than
    // the left area.
    std::optional<TypesetText> message;
    std::vector<TypesetText> messageLines;
    QRectF messageRect;
    std::optional<QRectF> actionRect;
    std::optional<QRectF> bar;
    HintLineLayout trailingLine;
    QPointF trailingOrigin;
    QString trailingText;
};

class FooterView : public QWidget {
    Q_OBJECT

public:
    // A footer whose action and message show their help in `tooltip`, as
    // the panel's do.
    FooterView(const Strings& strings, HUDTooltip& tooltip, QWidget* parent = nullptr);
    // A footer without help tooltips, for a window with no tooltip of the
    // panel's kind (the scratchpad's).
    explicit FooterView(const Strings& strings, QWidget* parent = nullptr);

    // The candidate lines of the left area, longest first: the first n
    // clauses for n from all of them down to one; a hint of fewer than two
    // clauses is its only candidate.
    static QStringList steps(const QString& hint);
    static FooterLayout layout(const Strings& strings, const FooterContent& content, double width, double scale,
                               bool canPerform);
    // The action button's title and its tooltip.
    static TypesetText actionTitle(const QString& title, double scale);

    void setContent(const QString& leading, const QString& trailing, const std::optional<QString>& message = {},
                    std::optional<FooterAction> action = {});
    void setPerformShortcut(PerformShortcut perform);

    const FooterContent& content() const { return m_content; }
    std::optional<std::size_t> hoveredLeadingClause() const { return m_hoveredLeading; }
    QWidget* actionButton() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void relayout();
    // `layout` of the current content at `width`, kept for the last width
    // asked: a panel's layout asks a footer's height several times for
    // each change, and each answer would typeset every key hint again.
    const FooterLayout& measured(int width) const;
    // The clickable clause under `point`, as (line, clause): 0 the leading
    // line, 1 the trailing one.
    std::optional<std::pair<int, std::size_t>> clauseAt(QPointF point) const;
    void setHovered(std::optional<std::pair<int, std::size_t>> hovered);

    const Strings& m_strings;
    FooterContent m_content;
    std::optional<FooterAction> m_action;
    PerformShortcut m_perform;
    HUDTooltip* m_tooltip = nullptr; // none: no help tooltips
    FooterLayout m_layout;
    struct Measured {
        FooterContent content;
        int width = 0;
        double scale = 0;
        bool canPerform = false;
        AppLanguage language = AppLanguage::english;
        FooterLayout layout;
    };
    mutable std::optional<Measured> m_measured;
    std::optional<std::pair<int, std::size_t>> m_hovered;
    std::optional<std::size_t> m_hoveredLeading;
    std::optional<std::pair<int, std::size_t>> m_pressed;
    FooterActionButton* m_button = nullptr;
    FooterMessageLabel* m_messageLabel = nullptr;
};

} // namespace pelk

#pragma once

#include "app/Design/Widgets/ViewCallback.h"
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

namespace pelk {

class SelectableText;

// Keeps one selection among all the selectable texts it is given to: a press
// in one clears the selection of the one pressed before. The composition
// root makes one and hands it to every view that shows such text.
class SelectableTextGroup {
public:
    void pressed(SelectableText& text);
    SelectableText* last() const { return m_last; }

private:
    QPointer<SelectableText> m_last;
};

// Read-only text the user can select with the mouse without taking the
// keyboard: it never takes the focus, so the query field keeps it and its
// caret. Releasing the mouse over a selection hands the selected text to the
// owner (`source` maps the range when the shown text is a one-line form of a
// longer value); a click that selects nothing is reported as a click.
// Nothing reaches the clipboard or X11's PRIMARY selection from here: only
// the owner's onCopy decides what to do with the text.
class SelectableText : public QWidget {
    Q_OBJECT

public:
    // A range of the shown text in UTF-16 units: start and length.
    struct Range {
        int start = 0;
        int length = 0;
        friend bool operator==(const Range&, const Range&) = default;
    };

    // The sizes of a text's layouts, kept until more than 32 are held, then
    // dropped whole.
    class Measure {
    public:
        static constexpr std::size_t limit = 32;
        QSizeF size(const QString& text, const QFont& font, double width, std::optional<int> lineLimit);
        std::size_t count() const { return m_sizes.size(); }
        // How many layouts were made (the misses).
        int layouts() const { return m_layouts; }

    private:
        using Key = std::tuple<QString, QFont, double, int>;
        std::map<Key, QSizeF> m_sizes;
        int m_layouts = 0;
    };

    SelectableText(SelectableTextGroup& group, QWidget* parent = nullptr);
    ~SelectableText() override;

    struct Content {
        QString text;
        QFont font;
        QColor colour;
        std::optional<int> lineLimit;
        ViewCallback<void()> onPress;
        ViewCallback<void()> onClick;
        std::function<QString(Range)> source;
        bool keepsSelection = false;
        ViewCallback<void(const QString&)> onCopy;
        // Where the text starts to fade out, to nothing at the right edge;
        // none: no fade.
        std::optional<double> fadeFrom;
    };
    // An update from the owner: the text is replaced, and the selection
    // cleared, unless the text is the same and `keepsSelection` is on; never
    // during a press.
    void setContent(Content content);

    const QString& text() const { return m_content.text; }
    Range selection() const;
    void clearSelection();
    void selectRange(Range range);
    // The copy command: the selection's text to onCopy; nothing without one.
    void copySelection();
    Measure& measure() { return m_measure; }

    // The size for an offered width (none: the text's natural width).
    QSize fittingSize(std::optional<double> width);
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int positionAt(QPointF point) const;
    // The text laid out at the current width, kept until the text, the
    // font, the line limit or the width change: a list scrolling repaints
    // its rows' texts every frame.
    struct Laid;
    const Laid& laid() const;
    QString textToCopy(Range range) const;

    SelectableTextGroup* m_group;
    Content m_content;
    mutable Measure m_measure;
    mutable std::unique_ptr<Laid> m_laid;
    int m_anchor = 0;
    int m_position = 0;
    bool m_tracking = false;
};

} // namespace pelk

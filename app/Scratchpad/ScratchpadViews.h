#pragma once

#include "app/Design/Palette.h"
#include "app/HUD/KeyHint.h"
#include "app/Scratchpad/ScratchpadLayout.h"

#include <QFont>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include <functional>
#include <optional>

namespace pelk {

class FooterView;
class ScratchpadModel;
class ScratchpadPanel;
class Strings;

// The title band of a floating window: it moves the window when dragged,
// and carries a close control on its left.
class FloatingBand final : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QString text;
        QFont font;
        double tracking = 0;
        // The palette's role of the text and of the band behind it.
        Rgba Palette::*colour = &Palette::onBar;
        std::optional<Rgba Palette::*> background;
        double Palette::*backgroundOpacity = nullptr;
        bool symbol = false;
        // Kept clear on either side of the text.
        double sidePadding = 0;
        double height = 28;
        // The interface scale of the close control and the symbol.
        double scale = 1;
    };

    FloatingBand(ScratchpadPanel& panel, QWidget* parent);
    void setLook(Look look);
    const Look& look() const { return m_look; }
    // The close control's area.
    QRectF closeRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    ScratchpadPanel& m_panel;
    Look m_look;
};

// The plain-text editor of a floating window: its text inset from the
// window's edges, no frame, nothing drawn behind the text.
class FloatingEditor final : public QPlainTextEdit {
    Q_OBJECT
public:
    FloatingEditor();
    // The text starts `horizontal` in from either side and `vertical` down.
    void setInsets(double horizontal, double vertical);
};

// The small incremental find bar of a floating window's editor: Ctrl+F in
// the editor opens it, each letter typed finds the next match from where
// the search began, Return finds the next one (wrapping), Escape closes it
// and gives the editor the keyboard back.
class FindBar final : public QWidget {
    Q_OBJECT
public:
    FindBar(QPlainTextEdit& editor, const Strings& strings, double scale, QWidget* parent);
    void open();
    void close();
    QLineEdit& field() const { return *m_field; }
    // Whether the last search found something.
    bool found() const { return m_found; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void search(bool next);

    QPlainTextEdit& m_editor;
    QLineEdit* m_field;
    int m_start = 0;
    bool m_found = true;
};

// Colours an editor from the palette: its text, caret and what is typed
// next take `value`; nothing draws a background, so the surface shows.
void paintEditor(QPlainTextEdit& editor, const Palette& palette);

// The scratchpad's content: band, editor with its empty note, footer.
class ScratchpadRootView final : public QWidget {
    Q_OBJECT
public:
    // `strings` outlive the view.
    ScratchpadRootView(ScratchpadPanel& panel, ScratchpadModel& model, QPlainTextEdit& editor, const Strings& strings,
                       PerformShortcut perform);

    FloatingBand& band() const { return *m_band; }
    FooterView& footer() const { return *m_footer; }
    // The note over the empty editor, or null while none is shown.
    const ScratchpadLayout::Note* note() const;

    // Re-reads the model, the language and the scale.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void placeNote();
    void chooseFooter();

    ScratchpadModel& m_model;
    QPlainTextEdit& m_editor;
    const Strings& m_strings;
    FloatingBand* m_band;
    class NoteView* m_note;
    FooterView* m_footer;
};

} // namespace pelk

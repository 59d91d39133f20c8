#pragma once

#include "app/Design/Palette.h"

#include <QObject>

class QWidget;

namespace pelk {

// What a window's root hands down to every widget below it: the palette of
// the window's appearance (the dark one under a dark scheme). Widgets find
// it through `of` and repaint on `changed`; a widget with no context above it
// draws with the light palette.
class DesignContext : public QObject {
    Q_OBJECT
public:
    // Attached to `root`, which owns it.
    explicit DesignContext(QWidget* root);

    const Palette& palette() const { return m_palette; }
    bool isDark() const { return m_dark; }

    // Picks the light or the dark palette. A change replaces any `bar` the
    // root set, so a root that sets one does so after this.
    void setDark(bool dark);
    // The root's own copy of the palette, for the two roles it may change.
    void setPalette(const Palette& palette);

    // The context of the nearest widget up the parent chain (the widget's
    // own included), or null.
    static DesignContext* of(const QWidget* widget);
    // The palette a widget draws with.
    static const Palette& paletteFor(const QWidget* widget);

Q_SIGNALS:
    void changed();

private:
    Palette m_palette = Palette::light();
    bool m_dark = false;
};

} // namespace pelk

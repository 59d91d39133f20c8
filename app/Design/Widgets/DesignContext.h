#pragma once

#include "app/Design/AppTheme.h"
#include "app/Design/Palette.h"

#include <QMetaObject>
#include <QObject>

class QWidget;

namespace pelk {

class DesktopAppearance;

// What a window's root hands down to every widget below it: the palette of
// the window's appearance (the dark one under a dark scheme) and the
// interface scale. Widgets find it through `of` and read it when they lay
// out and paint; a change repaints the root and everything in it. A widget
// with no context above it draws with the light palette at scale 1.
class DesignContext : public QObject {
    Q_OBJECT
public:
    // Attached to `root`, which owns it.
    explicit DesignContext(QWidget* root);

    // The context `root` holds itself, made if it has none, so that a root
    // never holds two.
    static DesignContext* attach(QWidget* root);

    const Palette& palette() const { return m_palette; }
    bool isDark() const { return m_dark; }
    // The interface scale (1.0, 1.15 or 1.3) the root's widgets are laid
    // out at: every length and font size is a base value times it.
    double scale() const { return m_scale; }

    // Picks the light or the dark palette, and gives the root the matching
    // palette of standard controls. A change replaces any `bar` the root
    // set, so a root that sets one does so after this.
    void setDark(bool dark);
    // The root's own copy of the palette, for the two roles it may change.
    void setPalette(const Palette& palette);

    // Takes the scheme from `theme` and, while that is `system`, from the
    // desktop's preference each time it changes. Replaces the link an
    // earlier call made; the link ends with `appearance` or the context.
    void follow(AppTheme theme, const DesktopAppearance& appearance);

    // Set by the root's owner before it lays the root out again at the new
    // scale; the context itself only repaints.
    void setScale(double scale);

    // The context of the nearest widget up the parent chain (the widget's
    // own included), or null.
    static DesignContext* of(const QWidget* widget);
    // The palette a widget draws with.
    static const Palette& paletteFor(const QWidget* widget);
    // The scale a widget lays itself out at: 1 with no context above it.
    static double scaleFor(const QWidget* widget);

Q_SIGNALS:
    void changed();

private:
    void announce();

    QWidget* m_root;
    Palette m_palette = Palette::light();
    bool m_dark = false;
    double m_scale = 1.0;
    QMetaObject::Connection m_appearanceLink;
};

} // namespace pelk

/*
 * Keeps a palette, a dark flag and a scale for a root widget and finds them again from its
 * descendants by walking up the parent chain. A theme comes in through follow, goes to setDark and
 * ends in announce, which repaints and emits changed; setPalette ends there too, while setScale
 * repaints without the signal.
 */
#include "app/Design/Widgets/DesignContext.h"

#include "app/Design/Widgets/QtPalette.h"
#include "app/Platform/DesktopAppearance.h"

#include <QWidget>

namespace pelk {

DesignContext::DesignContext(QWidget* root) : QObject(root), m_root(root) { }

DesignContext* DesignContext::attach(QWidget* root)
{
    if (auto* context = root->findChild<DesignContext*>(QString(), Qt::FindDirectChildrenOnly))
        return context;
    return new DesignContext(root);
}

void DesignContext::setDark(bool dark)
{
    // The standard controls' palette is set even when the scheme stays, so
    // that a root's first theme gives them one.
    m_root->setPalette(qtPalette(dark ? Palette::dark() : Palette::light()));
    // The same scheme stops here, so roles changed through setPalette survive it and changed is
    // not emitted.
    if (dark == m_dark)
        return;
    m_dark = dark;
    m_palette = dark ? Palette::dark() : Palette::light();
    announce();
}

void DesignContext::setPalette(const Palette& palette)
{
    m_palette = palette;
    announce();
}

void DesignContext::follow(AppTheme theme, const DesktopAppearance& appearance)
{
    // Dropped first so that repeated calls never stack connections; under a fixed theme none is
    // made, and desktop changes no longer reach setDark.
    QObject::disconnect(m_appearanceLink);
    if (theme == AppTheme::system) {
        m_appearanceLink = connect(&appearance, &DesktopAppearance::changed, this,
                                   [this, &appearance] { setDark(appearance.prefersDark()); });
    }
    setDark(pelk::isDark(theme, appearance.prefersDark()));
}

void DesignContext::setScale(double scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    m_root->update();
}

void DesignContext::announce()
{
    m_root->update();
    Q_EMIT changed();
}

DesignContext* DesignContext::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* context = w->findChild<DesignContext*>(QString(), Qt::FindDirectChildrenOnly))
            return context;
    }
    return nullptr;
}

const Palette& DesignContext::paletteFor(const QWidget* widget)
{
    if (const DesignContext* context = of(widget))
        return context->palette();
    return Palette::light();
}

double DesignContext::scaleFor(const QWidget* widget)
{
    if (const DesignContext* context = of(widget))
        return context->scale();
    return 1.0;
}

} // namespace pelk

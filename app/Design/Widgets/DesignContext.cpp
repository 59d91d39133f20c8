#include "app/Design/Widgets/DesignContext.h"

#include <QWidget>

namespace pelk {

DesignContext::DesignContext(QWidget* root) : QObject(root) {}

void DesignContext::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    m_palette = dark ? Palette::dark() : Palette::light();
    Q_EMIT changed();
}

void DesignContext::setPalette(const Palette& palette)
{
    m_palette = palette;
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

} // namespace pelk

#include "app/Design/Widgets/QtPalette.h"

#include "app/Design/Widgets/Colors.h"

namespace pelk {

QPalette qtPalette(const Palette& p)
{
    // The body is drawn translucent over the desktop in the panel; standard
    // controls need it opaque.
    const QColor window = toQColor(p.body);
    const QColor text = toQColor(p.value);
    // Derives Light, Midlight, Mid, Dark and Shadow from the two.
    QPalette palette(toQColor(p.kbdFill), window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, window);
    palette.setColor(QPalette::AlternateBase, toQColor(p.selectionOverImage));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, toQColor(p.onBar));
    palette.setColor(QPalette::PlaceholderText, toQColor(p.muted));
    palette.setColor(QPalette::Highlight, toQColor(p.accent));
    palette.setColor(QPalette::HighlightedText, toQColor(p.onBar));
    // Text controls paint the selection of the one without focus from the
    // inactive group: only the focused one shows it in the accent, so that
    // an editor left with a selection is not taken for the one being typed in.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, toQColor(p.kbdFill));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, text);
    palette.setColor(QPalette::Link, toQColor(p.sectionTitle));
    palette.setColor(QPalette::LinkVisited, toQColor(p.sectionTitle));
    palette.setColor(QPalette::ToolTipBase, toQColor(p.kbdFill));
    palette.setColor(QPalette::ToolTipText, text);
    // Disabled text fades as a disabled panel button does.
    QColor disabled = text;
    disabled.setAlphaF(text.alphaF() * 0.4f);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}

} // namespace pelk

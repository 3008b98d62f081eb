/*
 * Builds the palette for one appearance: a full set of colours for the active and inactive groups,
 * then a muted set of text colours for the disabled group.
 */
#include "QuorvelApp/Design/MenuPalette.hpp"

#include "QuorvelApp/Design/Theme.hpp"

namespace quorvel {

QPalette menuPalette(Appearance appearance)
{
    const QColor background = Theme::grouped.in(appearance);
    const QColor text = Theme::label.in(appearance);
    QPalette palette(text, background);
    // Both groups get the same colours, so a menu does not change its look when its window loses
    // activation.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, background);
        palette.setColor(group, QPalette::Base, background);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::Highlight, Theme::blue.in(appearance));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    // Disabled entries need their own pass, since the loop above covers the other two groups.
    const QColor muted = Theme::label3.in(appearance);
    palette.setColor(QPalette::Disabled, QPalette::Window, background);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, muted);
    palette.setColor(QPalette::Disabled, QPalette::Text, muted);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, muted);
    return palette;
}

} // namespace quorvel

/*
 * Stores an explicit choice as a dynamic property on the widget and the fallback in one
 * process-wide variable. A lookup climbs the parent chain and stops at the first widget that has
 * the property.
 */
#include "QuorvelApp/Design/Appearance.hpp"

#include <QVariant>
#include <QWidget>

namespace quorvel {
namespace {

constexpr const char* appearanceProperty = "quorvelAppearance";
Appearance applicationWide = Appearance::light;

} // namespace

Appearance appearanceOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant chosen = w->property(appearanceProperty);
        if (chosen.isValid())
            return chosen.toInt() == static_cast<int>(Appearance::dark) ? Appearance::dark
                                                                        : Appearance::light;
    }
    return applicationWide;
}

void setAppearance(QWidget* widget, Appearance appearance)
{
    widget->setProperty(appearanceProperty, static_cast<int>(appearance));
    widget->update();
    // The search is recursive, so grandchildren repaint too; a descendant with its own choice
    // still keeps it.
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->update();
}

Appearance applicationAppearance()
{
    return applicationWide;
}

void setApplicationAppearance(Appearance appearance)
{
    // Repaints nothing; widgets pick the value up at their next paint.
    applicationWide = appearance;
}

} // namespace quorvel

#include "QuorvelApp/Design/DesignAccessibility.hpp"

#include "QuorvelApp/Design/AppIcon.hpp"
#include "QuorvelApp/Design/StatusSymbol.hpp"
#include "QuorvelApp/Design/SurfaceMetrics.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

#include <cmath>
#include <mutex>

namespace quorvel {
namespace {

// A badge or an icon: the name or sentence beside it says what it is, so screen readers skip it.
class HiddenDecoration : public QAccessibleWidget {
public:
    explicit HiddenDecoration(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        state.focusable = false;
        return state;
    }
    QString text(QAccessible::Text) const override { return {}; }
};

// A meter: a progress bar whose value is its whole percentage, read as "<n> percent".
class MeterAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit MeterAccessible(Meter* meter) : QAccessibleWidget(meter, QAccessible::ProgressBar), meter_(meter)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return QString::fromStdString(surfaces::meterAccessibilityValue(meter_->value()));
        return QAccessibleWidget::text(type);
    }

    QVariant currentValue() const override { return surfaces::meterPercent(meter_->value()); }
    void setCurrentValue(const QVariant&) override {} // a meter only shows
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    Meter* meter_;
};

constexpr const char* decorationProperty = "quorvelDecoration";

// Our components carry no meta-object of their own, so Qt asks with the class name "QWidget"; the object
// itself tells which component it is.
QAccessibleInterface* designFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("QWidget") || !object || !object->isWidgetType())
        return nullptr;
    if (auto* meter = dynamic_cast<Meter*>(object))
        return new MeterAccessible(meter);
    if (dynamic_cast<StatusSymbol*>(object) || dynamic_cast<AppIcon*>(object) ||
        object->property(decorationProperty).toBool())
        return new HiddenDecoration(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

void installDesignAccessibility()
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(designFactory); });
}

void markAsDecoration(QWidget* widget)
{
    installDesignAccessibility();
    widget->setProperty(decorationProperty, true);
}

} // namespace quorvel

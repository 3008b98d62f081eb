/*
 * Gives each fan-curve handle an accessible face that reads as a slider. Qt calls the factory when
 * an interface is wanted for an object; the handle's description then becomes the slider's value,
 * and the two actions go through adjust() to the editor's step, the path the arrow keys take.
 */
#include "QuorvelApp/Screens/Heat/FanCurveAccessibility.hpp"

#include "QuorvelApp/Screens/Heat/FanCurveEditor.hpp"

#include <QAccessibleWidget>

#include <mutex>

namespace quorvel {

namespace {

class HandleAccessible : public QAccessibleWidget {
public:
    explicit HandleAccessible(FanCurveEditor::Handle* handle)
        : QAccessibleWidget(handle, QAccessible::Slider), handle_(handle)
    {
    }

    QString text(QAccessible::Text type) const override
    {
        // The value is told once, as the value: the children (none) are not read.
        if (type == QAccessible::Value)
            return handle_->accessibleDescription();
        if (type == QAccessible::Description)
            return QString();
        return QAccessibleWidget::text(type);
    }

    QStringList actionNames() const override
    {
        // These names replace the base class's list, and doAction() ignores other names.
        return {increaseAction(), decreaseAction()};
    }

    void doAction(const QString& name) override
    {
        if (name == increaseAction())
            handle_->adjust(true);
        else if (name == decreaseAction())
            handle_->adjust(false);
    }

    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (name == increaseAction())
            return {QStringLiteral("Up")};
        if (name == decreaseAction())
            return {QStringLiteral("Down")};
        return {};
    }

private:
    FanCurveEditor::Handle* handle_;
};

// The handle carries no meta-object of its own, so Qt asks with the class name "QWidget".
QAccessibleInterface* handleFactory(const QString& className, QObject* object)
{
    // Cheap checks come before the cast. Returning null leaves the object to Qt's other factories,
    // so ordinary widgets keep their usual interface.
    if (className != QLatin1String("QWidget") || !object || !object->isWidgetType())
        return nullptr;
    if (auto* handle = dynamic_cast<FanCurveEditor::Handle*>(object))
        return new HandleAccessible(handle);
    return nullptr;
}

} // namespace

void installFanCurveAccessibility()
{
    // Every editor's constructor calls this, so the flag keeps later editors from installing the
    // factory again.
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(handleFactory); });
}

} // namespace quorvel

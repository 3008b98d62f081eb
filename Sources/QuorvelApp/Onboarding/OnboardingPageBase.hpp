#pragma once
// What the three onboarding pages share: the pane background, a column with no spacing of its own, and the
// bottom bar with the page dots and the buttons, where one button may answer the Return key.

#include "QuorvelApp/Design/ButtonStyles.hpp"

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QVBoxLayout;

namespace quorvel {

class CapsuleButton;

class OnboardingPageBase : public QWidget {
public:
    explicit OnboardingPageBase(QWidget* parent = nullptr);

    QVBoxLayout* column() const { return column_; }
    // The button Return presses, if any.
    CapsuleButton* defaultButton() const { return defaultButton_; }

protected:
    // Adds the bottom bar: `sides` from the left and right edges, `bottom` from the bottom edge.
    QHBoxLayout* addBottomBar(int currentPage, int sides, int bottom);
    CapsuleButton* addButton(QHBoxLayout* bar, const QString& title, bool primary, bool isDefault,
                             std::function<void()> action);
    void clearDefaultButton() { defaultButton_ = nullptr; }
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QVBoxLayout* column_;
    CapsuleButton* defaultButton_ = nullptr;
};

} // namespace quorvel

#pragma once
// The one-line footer of the Apps screen: the machine's CPU, memory and energy on the left; on the right how
// far the numbers can be trusted and what Quorvel itself costs, each with its help text.

#include <QWidget>

namespace quorvel {

class AppModel;
class TextLabel;

class StatusBar : public QWidget {
public:
    static constexpr int fixedHeight = 34;

    explicit StatusBar(AppModel& model, QWidget* parent = nullptr);

    void refresh();

    // Label and value of the three readings, in order.
    TextLabel* label(int index) const { return labels_[index]; }
    TextLabel* value(int index) const { return values_[index]; }
    TextLabel* trustNote() const { return trust_; }
    TextLabel* ownCost() const { return ownCost_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppModel& model_;
    TextLabel* labels_[3];
    TextLabel* values_[3];
    TextLabel* trust_;
    TextLabel* ownCost_;
};

} // namespace quorvel

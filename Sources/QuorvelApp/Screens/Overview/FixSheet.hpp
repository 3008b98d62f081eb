#pragma once
// The panel the main window shows over a dimmed backdrop while a fix session is open: a filling ring while
// the machine is watched after a one-click fix, then whether the fix helped, with before → now figures, Undo,
// "Tell me if it comes back" and Stop Watching or Done. It follows the model's fix session; the ring keeps
// creeping between updates.

#include <QVBoxLayout>
#include <QWidget>

#include <optional>

namespace quorvel {

class AppModel;
class CapsuleButton;
class ProgressRing;
class TextLabel;
class ToggleSwitch;

class FixSheet : public QWidget {
public:
    static constexpr int sheetWidth = 560;

    explicit FixSheet(AppModel& model, QWidget* parent = nullptr);

    void refresh();

    ProgressRing* ring() const { return ring_; }
    ToggleSwitch* tellMe() const { return tellMe_; }
    TextLabel* title() const { return title_; }
    TextLabel* detail() const { return detail_; }
    QWidget* table() const { return table_; }
    CapsuleButton* undoButton() const { return undo_; }
    CapsuleButton* finishButton() const { return finish_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildSymbol(int kind);
    void rebuildTable();
    void rebuildNote();
    void rebuildButtons();

    AppModel& model_;
    QWidget* symbolSlot_;
    QWidget* symbol_ = nullptr;
    int symbolKind_ = -1;
    ProgressRing* ring_ = nullptr;
    TextLabel* title_;
    TextLabel* detail_;
    QVBoxLayout* tableSlot_;
    QVBoxLayout* noteSlot_;
    QVBoxLayout* buttonSlot_;
    QWidget* table_ = nullptr;
    QWidget* note_ = nullptr;
    ToggleSwitch* tellMe_;
    QWidget* buttons_ = nullptr;
    CapsuleButton* undo_ = nullptr;
    CapsuleButton* finish_ = nullptr;
};

} // namespace quorvel

#pragma once
// The Apps screen: on its pane the apps table or every process (by the model's list mode) with the status
// bar under it, the mode picker and the search field in the header, and, while something is selected, the
// side panel beside the pane. Everything it shows and changes lives in the app model.
//
// The side panel is built through panelBuilder(): the screen calls it each time a selection appears (or when
// the screen is built with a selection), places the widget it returns in a 344-wide slot, slides it in and,
// when the selection is cleared, slides it out and deletes it. The panel follows selection changes while it
// is shown by itself (AppModel::selectionChanged, AppModel::selectedSubject()).

#include <QWidget>

#include <functional>

namespace quorvel {

class AppModel;
class Pane;
class SearchField;
class SegmentedPicker;
class SidePanelSlot;

class AppsScreen : public QWidget {
public:
    using PanelBuilder = std::function<QWidget*(AppModel&)>;

    // The side panel's builder; a plain placeholder until the process panel installs its own.
    static PanelBuilder& panelBuilder();

    explicit AppsScreen(AppModel& model, QWidget* parent = nullptr);
    ~AppsScreen() override;

    Pane* pane() const { return pane_; }
    SegmentedPicker* modePicker() const { return picker_; }
    SearchField* searchField() const { return search_; }
    QWidget* list() const { return list_; }
    QWidget* statusBar() const { return statusBar_; }
    SidePanelSlot* panelSlot() const { return slot_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshTexts();
    void refreshMode();
    void refreshSelection(bool animated);
    void rebuildList();

    AppModel& model_;
    Pane* pane_;
    SegmentedPicker* picker_;
    SearchField* search_;
    QWidget* listArea_;
    QWidget* list_ = nullptr;
    QWidget* statusBar_;
    SidePanelSlot* slot_;
};

} // namespace quorvel

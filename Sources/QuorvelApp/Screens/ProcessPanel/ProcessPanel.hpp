#pragma once
// The side panel of the Apps screen. It explains the one selected app row or process in one of two faces the
// person switches between, plain English or technical (the model's card tab, so the choice outlives the
// panel), shows "It has stopped" when the selection is no longer in the shown snapshot, and closes with its
// close button or Escape by clearing the selection. It stays on the process it showed for a selection: when
// that process ends, the panel says so with its last name and figures and acts on nothing else, even when the
// selected row still holds other processes, until the person picks again. The slow details of the subject are read off the main
// thread once per process key by its loader, which belongs to the panel, not to either face: switching faces
// reads nothing again. It follows every published update, the selection, the card tab and the paused set.

#include "QuorvelApp/Model/AppModelTypes.hpp"
#include "QuorvelApp/Screens/ProcessPanel/PlainCardPresenter.hpp"
#include "QuorvelApp/Screens/ProcessPanel/ProcessDetailsLoader.hpp"
#include "QuorvelApp/Screens/ProcessPanel/TechnicalCardPresenter.hpp"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QStackedLayout;

namespace quorvel {

class AppModel;
class MainExecutor;
class PlainCard;
class SegmentedPicker;
class TechnicalCard;
class TextLabel;

class ProcessPanel : public QWidget {
public:
    // The width the Apps screen gives the panel.
    static constexpr int width = 344;

    enum class Face { plain, technical, stopped };

    // Where the panel gets what it does not read from the model; forModel() answers for the running app.
    struct Sources {
        ProcessDetailsLoader::Reader reader;
        ProcessDetailsLoader::Background background;
        MainExecutor* main = nullptr;
        ProcessDetailsLoader::CachedTrust cachedTrust;
        // "you", the account name or the number for a user id.
        std::function<std::string(std::uint32_t)> userName;
        std::string home;
        std::function<double()> now;

        static Sources forModel(AppModel& model);
    };

    explicit ProcessPanel(AppModel& model, QWidget* parent = nullptr);
    ProcessPanel(AppModel& model, Sources sources, QWidget* parent = nullptr);
    ~ProcessPanel() override;

    Face face() const { return face_; }
    const ProcessDetailsLoader& loader() const { return *loader_; }
    PlainCard* plainCard() const { return plain_; }
    TechnicalCard* technicalCard() const { return technical_; }
    // What the cards' buttons act on right now; none while the stopped state shows.
    const std::optional<SelectedSubject>& subject() const { return subject_; }
    // The stopped state's line about what ended: its last name and figures; empty when nothing was shown.
    std::string endedText() const;
    // Clears the selection, which makes the Apps screen remove the panel.
    void close();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    // The selected subject, held to the process first shown for the current selection.
    std::optional<SelectedSubject> heldSubject();
    void showStopped();
    QWidget* buildHeader();
    QWidget* buildStopped();

    AppModel& model_;
    Sources sources_;
    std::unique_ptr<ProcessDetailsLoader> loader_;
    Face face_ = Face::stopped;
    SegmentedPicker* picker_ = nullptr;
    QStackedLayout* faces_ = nullptr;
    PlainCard* plain_ = nullptr;
    TechnicalCard* technical_ = nullptr;
    QWidget* stopped_ = nullptr;
    TextLabel* ended_ = nullptr;
    // The selection the panel follows and the process it showed for it (none for a row without processes).
    std::optional<Selection> followed_;
    std::optional<ProcessKey> shownKey_;
    std::optional<SelectedSubject> subject_;
    std::optional<SelectedSubject> lastShown_;
};

} // namespace quorvel

#pragma once
// The Graphics screen: how busy the graphics chip is and which apps use it, its memory in use, whether the
// machine has a Neural Engine, who holds it open now and who used it over the last 24 hours. Texts come from
// GraphicsScreenContent on each publish; the Neural Engine lists from two keyed loads off the main thread.

#include "QuorvelApp/Design/SectionBody.hpp"
#include "QuorvelApp/Model/KeyedLoad.hpp"
#include "QuorvelApp/Screens/Graphics/GraphicsScreenContent.hpp"
#include "QuorvelApp/Screens/PartScreens/PartScreenFrame.hpp"

#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace quorvel {

class AppModel;
class FittingText;
class Meter;
class PartHeader;
class SectionHeader;
class TextLabel;

class GraphicsScreen : public QWidget {
public:
    explicit GraphicsScreen(AppModel& model, QWidget* parent = nullptr);

    PartHeader* header() const { return header_; }
    // Group ids (or entry ids) of the rows now shown in the left and the right lists.
    const std::vector<std::string>& byAppRows() const { return byAppIDs_; }
    const std::vector<std::string>& neuralRows() const { return neuralIDs_; }
    bool showsEverythingElse() const { return everythingElse_; }
    // The Neural Engine's card and list are there only on a machine that has one.
    bool showsNeuralEngine() const { return neuralWord_ != nullptr; }

    void refresh();

private:
    using Day = std::optional<std::vector<PowerLogImporter::NeuralEngineUse>>;

    QWidget* buildChipCard();
    QWidget* buildNeuralCard();
    QWidget* buildNeuralColumn();
    graphicsScreen::NeuralState neuralState() const;
    void refreshByApp();
    void refreshNeuralList();
    void loadUsers();
    void loadDay();

    AppModel& model_;
    PartScreenFrame frame_;
    SectionBody body_;
    std::vector<std::int32_t> anePIDs_;
    bool checkedANE_ = false;
    Day aneDay_;
    bool aneDayLoaded_ = false;
    KeyedLoad<std::vector<std::int32_t>> usersLoad_;
    KeyedLoad<Day> dayLoad_;

    PartHeader* header_ = nullptr;
    FittingText* reading_ = nullptr;
    Meter* meter_ = nullptr;
    TextLabel* memoryLine_ = nullptr;
    TextLabel* neuralWord_ = nullptr;
    TextLabel* neuralCaption_ = nullptr;
    SectionHeader* byAppHeader_ = nullptr;
    SectionBody byAppBody_;
    SectionBody neuralBody_;
    QVBoxLayout* neuralHeaderSlot_ = nullptr;
    std::vector<std::string> byAppIDs_;
    std::vector<std::string> neuralIDs_;
    bool everythingElse_ = false;
    std::string shownByApp_;
    std::string shownNeural_;
};

} // namespace quorvel

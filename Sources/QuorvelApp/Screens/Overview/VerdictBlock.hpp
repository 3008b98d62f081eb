#pragma once
// The left half of the overview's top row: the machine's health in one word, the verdict's headline and
// detail, the primary finding's fix and a way to look closer, and the fix's safety note or a reassurance.

#include "QuorvelApp/Design/SectionBody.hpp"
#include "QuorvelApp/Screens/Overview/VerdictBlockContent.hpp"

#include <QWidget>

#include <optional>
#include <vector>

namespace quorvel {

class AppModel;
class StatusSymbol;
class TextLabel;

class VerdictBlock : public QWidget {
public:
    static constexpr int textWidth = 520;
    static constexpr int captionWidth = 500;

    explicit VerdictBlock(AppModel& model, QWidget* parent = nullptr);

    void refresh();

private:
    void showButtons(const std::vector<VerdictButton>& buttons);
    void showCaption(const VerdictCaption& caption);
    void click(VerdictButton::Target target);

    AppModel& model_;
    SectionBody body_;
    // Made once; a new verdict changes what they say. The buttons and the caption are made again only when
    // they change, which a publish seldom does.
    QWidget* status_;
    StatusSymbol* symbol_;
    TextLabel* word_;
    TextLabel* headline_;
    TextLabel* detail_;
    SectionBody buttons_;
    SectionBody caption_;
    std::optional<std::vector<VerdictButton>> shownButtons_;
    std::optional<VerdictCaption> shownCaption_;
    // The finding the buttons act on.
    std::optional<Finding> primary_;
};

} // namespace quorvel

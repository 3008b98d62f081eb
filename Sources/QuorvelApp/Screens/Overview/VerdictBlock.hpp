#pragma once
// The left half of the overview's top row: the machine's health in one word, the verdict's headline and
// detail, the primary finding's fix and a way to look closer, and the fix's safety note or a reassurance.

#include "QuorvelApp/Screens/Overview/SectionBody.hpp"

#include <QWidget>

namespace quorvel {

class AppModel;

class VerdictBlock : public QWidget {
public:
    static constexpr int textWidth = 520;
    static constexpr int captionWidth = 500;

    explicit VerdictBlock(AppModel& model, QWidget* parent = nullptr);

    void refresh();

private:
    AppModel& model_;
    SectionBody body_;
};

} // namespace quorvel

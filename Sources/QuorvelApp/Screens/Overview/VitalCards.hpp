#pragma once
// The overview's row of five vital tiles sharing the width, all as tall as the tallest.

#include "QuorvelApp/Design/SectionBody.hpp"

#include <QWidget>

#include <vector>

namespace quorvel {

class AppModel;
class VitalCard;

class VitalCards : public QWidget {
public:
    explicit VitalCards(AppModel& model, QWidget* parent = nullptr);

    void refresh();

private:
    AppModel& model_;
    SectionBody body_;
    std::vector<VitalCard*> cards_;
};

} // namespace quorvel

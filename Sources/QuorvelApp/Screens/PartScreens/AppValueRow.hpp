#pragma once
// One row naming an app group with a value at the right: its icon (this computer's for the system's own
// rows), its name over a grey detail, and the value. A click anywhere on the row opens the group on the Apps
// screen. A new publish shows another group or value in the same row.

#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelCore/Model/AppGroup.hpp"

#include <string>

namespace quorvel {

class AppIcon;
class AppModel;
class TextLabel;

class AppValueRow : public GroupRow {
public:
    static constexpr double separatorInset = 52;
    static constexpr double iconSize = 26;

    AppValueRow(AppModel& model, const AppGroup& group, const std::string& detail, const std::string& value,
                bool isFirst, QWidget* parent = nullptr);

    void show(const AppGroup& group, const std::string& detail, const std::string& value);

    const std::string& groupID() const { return groupID_; }
    const TextLabel* nameLabel() const { return name_; }
    const TextLabel* detailLabel() const { return detail_; }
    const TextLabel* valueLabel() const { return value_; }

    // "name, detail, value".
    static std::string accessibilityLabel(const AppGroup& group, const std::string& detail, const std::string& value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    AppModel& model_;
    std::string groupID_;
    AppIcon* icon_;
    TextLabel* name_;
    TextLabel* detail_;
    TextLabel* value_;
};

} // namespace quorvel

#pragma once
// The Menu Bar page: a live preview of the panel, the status icon switch and one row per readout with its
// style menu and switch. Every change is stored at once and applied to the panel through the model.

#include "QuorvelApp/Settings/SettingsContext.hpp"

#include <QWidget>

#include <optional>
#include <string>

namespace quorvel {

class SettingRow;
struct SystemSample;
enum class ReadoutKind;

// The preview bar: the glyph, the readouts switched on and the clock at the trailing end of a gradient.
class MenuBarPreview : public QWidget {
public:
    MenuBarPreview(AppModel& model, ReadoutSettings& readouts, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppModel& model_;
    ReadoutSettings& readouts_;
};

class MenuBarSettings : public QWidget {
public:
    explicit MenuBarSettings(SettingsContext context, QWidget* parent = nullptr);

    // "This Mac doesn't report it" once data has arrived and the sample has no reading of the kind.
    static std::optional<std::string> caption(ReadoutKind kind, const SystemSample& sample, bool hasData);

private:
    void follow();

    SettingsContext context_;
    MenuBarPreview* preview_ = nullptr;
    std::vector<std::pair<ReadoutKind, SettingRow*>> rows_;
};

} // namespace quorvel

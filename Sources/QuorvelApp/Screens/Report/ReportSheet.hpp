#pragma once
// The panel that hands a plain-text report about this computer to someone else: tick boxes for its parts, a
// live preview, and Cancel, Copy and Save as PDF. The text is ReportBuilder's, fed with the app model's
// newest snapshot and verdict, the last four days of history, the startup items and the personal details;
// those last three are read off the main thread once each time the sheet opens. Nothing is stored: every
// opening starts from the builder's default parts.
//
// The other system's sharing picker has no counterpart on a Linux desktop, so there is no Share… button.

#include "QuorvelApp/Model/KeyedLoad.hpp"
#include "QuorvelCore/Report/ReportBuilder.hpp"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QPlainTextEdit;

namespace quorvel {

class AppModel;

class ReportSheet : public QWidget {
public:
    static constexpr int sheetWidth = 800;

    explicit ReportSheet(AppModel& model, QWidget* parent = nullptr);

    // The report as it reads at this moment.
    std::string text() const;
    // Asks where to save; none when the person cancels. A file dialog unless a test replaces it.
    std::function<std::optional<std::filesystem::path>()> chooseFile;

    void copy();
    void savePDF();

    const ReportBuilder::Options& options() const { return options_; }
    bool isLoaded() const { return loaded_; }
    QPlainTextEdit* preview() const { return preview_; }
    // The tick-box rows, in order.
    const std::vector<QAbstractButton*>& checks() const { return checks_; }

    QSize sizeHint() const override;

    // The system's name and version as the report writes it, read once.
    static const std::string& osVersion();
    // Reads the computer's name and serial number; blocking, called off the main thread. The machine's own
    // unless a test replaces it.
    static std::function<ReportBuilder::Personal()>& personalSource();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Loaded {
        std::optional<ReportBuilder::Past> past;
        std::vector<StartupItem> startup;
        ReportBuilder::Personal personal;
    };

    void load();
    void refresh();
    QWidget* buildChoices();

    AppModel& model_;
    ReportBuilder::Options options_;
    std::optional<ReportBuilder::Past> past_;
    std::optional<std::vector<StartupItem>> startup_;
    ReportBuilder::Personal personal_;
    bool loaded_ = false;
    QPlainTextEdit* preview_ = nullptr;
    QWidget* choices_ = nullptr;
    std::vector<QAbstractButton*> checks_;
    KeyedLoad<Loaded> load_;
};

} // namespace quorvel

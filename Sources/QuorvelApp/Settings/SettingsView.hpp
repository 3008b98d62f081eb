#pragma once
// The whole settings window: a bar of six tabs over the selected page. Fixed pages are 581 wide inside 22
// points of padding (625 in all) and as tall as their content, so the window takes each page's height;
// Integrations scrolls in a page 660 high. The selected tab is kept under "settings.tab" and a page is built
// afresh each time its tab is shown.

#include "QuorvelApp/Settings/SettingsContext.hpp"

#include <QWidget>

#include <functional>

class QScrollArea;

namespace quorvel {

class SettingsTabBar;

class SettingsView : public QWidget {
public:
    static constexpr int windowWidth = 625;
    static constexpr int padding = 22;
    static constexpr int contentWidth = windowWidth - 2 * padding;
    static constexpr int scrollingHeight = 660;

    explicit SettingsView(SettingsContext context, QWidget* parent = nullptr);

    std::size_t selected() const { return selected_; }
    void select(std::size_t index);
    // The page area's height for a page whose content is `contentHeight` high.
    static int pageHeight(int contentHeight, bool scrolling);
    int currentPageHeight() const { return pageHeight_; }
    QWidget* page() const { return page_; }
    // Told after the page (and so the wanted height) changed.
    std::function<void()> onResize = [] {};

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int fittedHeight(QWidget* content);
    void showPage();
    QWidget* makePage(std::size_t index);

    SettingsContext context_;
    SettingsTabBar* tabs_ = nullptr;
    QWidget* holder_ = nullptr;
    QWidget* page_ = nullptr;
    QWidget* content_ = nullptr;
    std::size_t selected_ = 0;
    int pageHeight_ = 0;
};

} // namespace quorvel

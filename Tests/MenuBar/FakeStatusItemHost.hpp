/*
 * Stands in for the panel so that tests can read back what a controller did to its items. Making
 * an item hands ownership to the caller while the host keeps a plain pointer to it, and each
 * setter overwrites the stored value, so a test sees the latest state. Images and titles are also
 * counted, which tells a skipped redraw from one that repeated the same value.
 */
#pragma once
// A panel that records what each item was told.

#include "QuorvelApp/MenuBar/StatusItemHost.hpp"

#include <vector>

namespace quorvel::testing {

struct FakeStatusItem : StatusItem {
    std::string name;
    QImage image;
    QString title;
    QString toolTip;
    QString accessibilityLabel;
    bool visible = false;
    int images = 0;
    int titles = 0;
    std::optional<QRect> where;
    std::function<void(QPoint)> onClick;

    void setImage(const QImage& value) override
    {
        image = value;
        ++images;
    }
    void setTitle(const QString& value) override
    {
        title = value;
        ++titles;
    }
    void setToolTip(const QString& value) override { toolTip = value; }
    void setAccessibilityLabel(const QString& value) override { accessibilityLabel = value; }
    void setVisible(bool value) override { visible = value; }
    bool isVisible() const override { return visible; }
    std::optional<QRect> geometry() const override { return where; }
    void setOnClick(std::function<void(QPoint)> value) override { onClick = std::move(value); }
};

struct FakeStatusItemHost : StatusItemHost {
    std::vector<std::string> made;
    std::vector<FakeStatusItem*> live;
    bool dark = true;

    std::unique_ptr<StatusItem> makeItem(const std::string& autosaveName) override
    {
        made.push_back(autosaveName);
        auto item = std::make_unique<FakeStatusItem>();
        item->name = autosaveName;
        // The entry stays after the owner destroys the item, so read it only while that item
        // exists.
        live.push_back(item.get());
        return item;
    }
    bool panelIsDark() const override { return dark; }
    double devicePixelRatio() const override { return 2; }
};

} // namespace quorvel::testing

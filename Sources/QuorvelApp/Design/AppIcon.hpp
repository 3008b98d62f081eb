#pragma once
// The icon at the start of a row: an app's, a program's or this computer's, from the icon cache. It always
// asks the cache for 32 points, so one bitmap serves every size; hidden from accessibility.

#include <QWidget>

#include <optional>
#include <string>

namespace quorvel {

class IconCache;

class AppIcon : public QWidget {
public:
    AppIcon(std::optional<std::string> path, bool isThisMac, double size, QWidget* parent = nullptr,
            IconCache* cache = nullptr);

    static constexpr double requestedPoints = 32;

    // Shows another app's icon, or this computer's.
    void setSource(std::optional<std::string> path, bool isThisMac);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<std::string> path_;
    bool isThisMac_;
    double size_;
    IconCache* cache_;
};

} // namespace quorvel

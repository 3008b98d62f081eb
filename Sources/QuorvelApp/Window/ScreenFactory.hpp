#pragma once
// Builds the widget of each screen of the main window. A screen not registered yet shows its pane with the
// screen's title only; each screen's own code registers its builder at start-up.

#include "QuorvelApp/Design/Screen.hpp"

#include <QWidget>

#include <functional>
#include <map>

namespace quorvel {

class AppModel;

class ScreenFactory {
public:
    using Builder = std::function<QWidget*(AppModel&)>;

    static ScreenFactory& shared();

    void add(Screen screen, Builder builder);
    // A new widget for `screen`, with the property "screen" set to its identifier.
    QWidget* build(Screen screen, AppModel& model) const;

private:
    std::map<Screen, Builder> builders_;
};

} // namespace quorvel

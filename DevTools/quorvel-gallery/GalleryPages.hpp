#pragma once
// One page per component family of the design system, for the gallery to render.

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace quorvel::gallery {

struct Page {
    std::string name;
    std::function<QWidget*()> build;
};

// Every page, in the order the gallery writes them.
std::vector<Page> pages();

} // namespace quorvel::gallery

#pragma once
// The two shapes of the main window: a fixed size per onboarding page, or the resizable main window whose
// frame is remembered.

#include <QSizeF>

#include <optional>
#include <variant>

namespace quorvel {

struct WindowLayout {
    // Absent: the resizable main window.
    std::optional<QSizeF> fixedSize;

    static WindowLayout main() { return {}; }
    static WindowLayout fixed(QSizeF size) { return {size}; }
    bool isMain() const { return !fixedSize; }
    friend bool operator==(const WindowLayout& a, const WindowLayout& b) { return a.fixedSize == b.fixedSize; }
};

} // namespace quorvel

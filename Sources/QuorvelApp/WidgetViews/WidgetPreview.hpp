#pragma once
// A diagnostic for looking at the widgets without a widget host: the four widget views drawn from one
// snapshot in tiles of widget size, side by side, in the light or the dark appearance, at two pixels per
// point.

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelWidgetShared/WidgetSnapshot.hpp"

#include <QImage>
#include <QSize>

#include <filesystem>
#include <optional>

namespace quorvel::WidgetPreview {

// Insets of 20 around a row of two 364-point columns 16 apart, as high as the Today tile.
inline constexpr QSize size{20 + 364 + 16 + 364 + 20, 20 + 382 + 20};

QImage draw(const WidgetSnapshot& snapshot, const std::optional<std::filesystem::path>& iconFolder,
            Appearance appearance, double scale = 2);
// Writes "widgets-light.png" and "widgets-dark.png" into `folder`, made with its parents when missing, each
// through a fresh file renamed over the old one; nothing into a folder that is not ours. A failure only
// leaves an image out.
void write(const WidgetSnapshot& snapshot, const std::optional<std::filesystem::path>& iconFolder,
           const std::filesystem::path& folder);

} // namespace quorvel::WidgetPreview

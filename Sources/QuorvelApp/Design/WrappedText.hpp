#pragma once
// A text label that wraps onto as many lines as its width needs and takes the height that needs (a design
// label keeps one line's height unless told otherwise).

#include "QuorvelApp/Design/TextLabel.hpp"

namespace quorvel {

inline TextLabel* wrappedText(const QString& text, const FontStyle& font, DynamicColor color)
{
    auto* label = new TextLabel(text, font, color);
    label->setWrapping(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

} // namespace quorvel

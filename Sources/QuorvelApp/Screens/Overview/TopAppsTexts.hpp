#pragma once
// The texts of the overview's "Using the most right now" section: the caption and hover help that explain
// the CPU no listed app accounts for, and each row's share.

#include "QuorvelCore/Model/AppGroup.hpp"

#include <string>

namespace quorvel::topApps {

inline constexpr std::size_t rowLimit = 3;
// From this much unattributed CPU the hover help explains the gap; from captionGap the caption does too.
inline constexpr double helpGap = 10;
inline constexpr double captionGap = 20;

// `unattributed` is the machine's CPU no group accounts for, percent.
std::string caption(double unattributed, bool hasData);
std::string help(double unattributed);
// The share of the whole machine: one decimal below 1 %, whole percents from there on.
std::string share(double cpuShare);
std::string accessibilityLabel(const AppGroup& group);

} // namespace quorvel::topApps

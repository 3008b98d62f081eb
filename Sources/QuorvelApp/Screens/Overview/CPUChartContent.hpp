#pragma once
// What the overview's CPU chart card is about: its subject (the app the verdict names, else the busiest) and
// the sentence under its title.

#include "QuorvelCore/Model/AppGroup.hpp"
#include "QuorvelCore/Sampling/Timeline.hpp"
#include "QuorvelCore/Verdict/Verdict.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quorvel::cpuChart {

// The group the primary finding names when it is still in `apps`; else the first group that is not the
// catch-all of the system's own work; else the first group; none without groups.
std::optional<AppGroup> subject(const Verdict& verdict, const std::vector<AppGroup>& apps);

// The caption: when the subject (named by the finding) started climbing, since when the app has watched
// (two bars or fewer), since when the machine has been quiet (all good only), or the plain description.
// Times are clock times in the short style; `startedAt` is when the app model was created.
std::string caption(const Timeline& timeline, const std::optional<AppGroup>& subject, const Verdict& verdict,
                    double startedAt);

} // namespace quorvel::cpuChart

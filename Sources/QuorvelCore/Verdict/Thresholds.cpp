/*
 * Copies the thresholds and multiplies the listed hold times by one factor, leaving levels
 * untouched; a new duration has to be added to the list or it won't scale.
 */
#include "QuorvelCore/Verdict/Thresholds.hpp"

#include <initializer_list>

namespace quorvel {

Thresholds Thresholds::scaled(double factor) const
{
    Thresholds copy = *this;
    for (double* duration :
         {&copy.appShareFor, &copy.processFor, &copy.cpuExitFor, &copy.macCPUActNowFor,
          &copy.pressureWarningFor, &copy.pressureCriticalFor, &copy.pressureExitFor, &copy.thermalSeriousFor,
          &copy.fanFor, &copy.heatExitFor, &copy.drainWindow, &copy.holdBeforeAllGood, &copy.holdBeforeLower})
        *duration *= factor;
    return copy;
}

} // namespace quorvel

#pragma once
// What assistive technologies are told about the fan-curve editor's handles: each is an adjustable element
// named "Point N" whose value is its temperature and speed, and whose increase and decrease actions step its
// share by 0.05, as the arrow keys do.

namespace quorvel {

// Installs, once per process, the factory that gives the handles their accessible faces.
void installFanCurveAccessibility();

} // namespace quorvel

#pragma once
// The gallery's process-panel shots: the panel on its own, at the width the Apps screen gives it, for one app
// row or process of a fixture, in either face, with the guide's words matched as the sampler would match them
// and made-up details (a command line carrying a password, to show it masked).

#include <QWidget>

#include <memory>
#include <string>

namespace quorvel {
class AppModelFixture;
}

namespace quorvel::gallery {

// `choice` is "plain:NAME" or "technical:NAME": NAME is an app row's name (any case) or a process's exact name.
// Null, with `error` set, when the choice names nothing in the fixture.
std::unique_ptr<QWidget> panelShot(AppModelFixture& fixture, const std::string& choice, std::string& error);

} // namespace quorvel::gallery

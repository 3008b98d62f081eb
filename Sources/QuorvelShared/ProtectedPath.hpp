#pragma once
// Whether a program is installed where only root can replace it: the helper serves only such an app and tool,
// and the app tells from the same rule whether the helper could serve it at all.

#include <string>

namespace quorvel {

// Whether `path` is a regular file owned by root and writable by nobody else, in folders owned by root
// that nobody else can write to (a world-writable folder passes only with the sticky bit, as /tmp).
bool isRootOwnedAndProtected(const std::string& path, std::string& whyNot);

} // namespace quorvel

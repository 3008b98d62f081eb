#pragma once
// Where icons come from: the workspace's picture of a file, the generic program icon, this computer and the
// app's own icon. The cache asks it once per key; tests give it a fake.

#include <QIcon>

#include <string>

namespace quorvel {

class IconSource {
public:
    virtual ~IconSource() = default;

    virtual bool exists(const std::string& path) const = 0;
    // The icon of something that exists at `path`.
    virtual QIcon iconForFile(const std::string& path) const = 0;
    // The icon of programs in general, for paths that are missing or absent.
    virtual QIcon genericProgramIcon() const = 0;
    // A picture of this computer; null when there is none.
    virtual QIcon computerIcon() const = 0;
    // The running app's own icon; null when it has none.
    virtual QIcon applicationIcon() const = 0;
};

} // namespace quorvel

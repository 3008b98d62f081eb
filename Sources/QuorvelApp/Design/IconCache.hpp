#pragma once
// Small icon bitmaps made once per path and size and kept for the life of the process: app, program, this
// computer and the app's own icon. Main thread only; nothing is ever evicted or refreshed.

#include "QuorvelApp/Design/IconSource.hpp"

#include <QImage>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace quorvel {

class IconCache {
public:
    explicit IconCache(std::shared_ptr<IconSource> source);

    // The one cache of the app, over the desktop's icons.
    static IconCache& shared();

    // The icon of the file at `path`, or the generic program icon when the path is absent or nothing is
    // there.
    QImage icon(const std::optional<std::string>& path, double points);
    // The app's own icon (transparent when it has none).
    QImage appIcon(double points);
    // This computer's picture, or the generic program icon when there is none.
    QImage thisMac(double points);

    // Keys: whole points, the fraction dropped.
    static std::string iconKey(const std::optional<std::string>& path, double points);
    static std::string appIconKey(double points);
    static std::string thisMacKey(double points);

    // A bitmap of twice `points` pixels square, holding `points` logical pixels, drawn from the icon's best
    // representation with smooth scaling. When no bitmap can be made, the icon's own image is returned.
    static QImage downsized(const QIcon& source, double points);

    size_t count() const { return cache_.size(); }

private:
    template <class Make> QImage cached(const std::string& key, double points, Make makeSource);

    std::shared_ptr<IconSource> source_;
    std::unordered_map<std::string, QImage> cache_;
};

} // namespace quorvel

/*
 * Finds an icon for a path in the icon theme, with fallbacks down to a painted picture. The
 * constructor first widens the theme search paths and may choose a theme, both process-wide
 * settings that the later lookups rely on. iconForFile then sorts paths into desktop entries,
 * folders and other files; a desktop entry is read for its icon name, which iconFromName resolves.
 * Whatever finds nothing ends at genericProgramIcon.
 */
#include "QuorvelApp/Design/DesktopIconSource.hpp"

#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelShared/TextParsing.hpp"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

#include <filesystem>
#include <fstream>

namespace quorvel {
namespace {

std::string trimmed(std::string_view text)
{
    // Dropping the carriage return lets files with Windows line endings parse the same.
    return std::string(TextParsing::trimmed(text, " \t\r"));
}

// Stand-ins drawn once when the icon theme has no such icon (minimal systems, CI).
QIcon paintedIcon(bool computer)
{
    // The shapes below are laid out in this 128-pixel square. QIcon scales the one pixmap down for
    // smaller requests but does not enlarge it.
    QPixmap pixmap(128, 128);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (computer) {
        painter.fillPath(shapes::roundedRect(QRectF(14, 22, 100, 66), 8), QColor(60, 60, 67));
        painter.fillPath(shapes::roundedRect(QRectF(20, 28, 88, 54), 4), QColor(120, 170, 230));
        painter.fillPath(shapes::roundedRect(QRectF(50, 88, 28, 12), 2), QColor(150, 150, 158));
        painter.fillPath(shapes::roundedRect(QRectF(34, 98, 60, 8), 4), QColor(120, 120, 128));
    } else {
        painter.fillPath(shapes::roundedRect(QRectF(12, 12, 104, 104), 22), QColor(45, 45, 50));
        QPen pen(QColor(235, 235, 240), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.drawPolyline(QPolygonF({QPointF(36, 44), QPointF(58, 64), QPointF(36, 84)}));
        painter.drawLine(QPointF(66, 86), QPointF(92, 86));
    }
    return QIcon(pixmap);
}

// The icon folders of the XDG base directories, which Qt searches only under a desktop platform plugin.
QStringList xdgIconFolders()
{
    QStringList folders;
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const QByteArray home = qgetenv("HOME");
    // The user's folder goes in before the system ones, so it is searched ahead of them. With
    // XDG_DATA_HOME unset and HOME set to /home/me, it is /home/me/.local/share/icons.
    if (!dataHome.isEmpty())
        folders << QString::fromLocal8Bit(dataHome) + QStringLiteral("/icons");
    else if (!home.isEmpty())
        folders << QString::fromLocal8Bit(home) + QStringLiteral("/.local/share/icons");
    QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = "/usr/local/share:/usr/share";
    // A list such as "/a::/b" splits into an empty middle entry, which would otherwise become
    // "/icons" at the root.
    for (const QByteArray& dir : dataDirs.split(':'))
        if (!dir.isEmpty())
            folders << QString::fromLocal8Bit(dir) + QStringLiteral("/icons");
    return folders;
}

} // namespace

DesktopIconSource::DesktopIconSource()
{
    QStringList searchPaths = QIcon::themeSearchPaths();
    // Qt's own paths stay in front, and the check keeps a second DesktopIconSource from adding the
    // same folders again.
    for (const QString& folder : xdgIconFolders())
        if (!searchPaths.contains(folder))
            searchPaths << folder;
    QIcon::setThemeSearchPaths(searchPaths);
    // Without a desktop session Qt knows no icon theme; Adwaita is what Debian installs with the desktops.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
        if (std::filesystem::exists("/usr/share/icons/Adwaita"))
            QIcon::setThemeName(QStringLiteral("Adwaita"));
    }
}

bool DesktopIconSource::exists(const std::string& path) const
{
    // With an error code the check does not throw on a file system error, such as a parent folder
    // that may not be searched; it returns false.
    std::error_code error;
    return std::filesystem::exists(path, error);
}

std::optional<std::string> DesktopIconSource::desktopEntryIcon(const std::string& desktopFile)
{
    std::ifstream file(desktopFile);
    if (!file)
        return std::nullopt;
    std::string line;
    bool inEntry = false;
    while (std::getline(file, line)) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // Other groups, such as those for an entry's extra actions, can have an Icon key of
            // their own, so only keys under this header count.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry || line.rfind("Icon", 0) != 0)
            continue;
        const auto equals = line.find('=');
        // The prefix test also lets through longer keys, so only blanks may stand between "Icon"
        // and the equals sign. "Icon = foo" leaves " " and passes; "Icon[de]=foo" leaves "[de]"
        // and is skipped.
        if (equals == std::string::npos || trimmed(line.substr(4, equals - 4)) != "")
            continue;
        std::string value = trimmed(line.substr(equals + 1));
        // An empty value does not end the search; a later Icon line may still supply one.
        if (!value.empty())
            return value;
    }
    return std::nullopt;
}

QIcon DesktopIconSource::iconFromName(const std::string& nameOrPath)
{
    const QString name = QString::fromStdString(nameOrPath);
    if (!nameOrPath.empty() && nameOrPath[0] == '/') {
        std::error_code error;
        // An absolute path is never tried as a theme name; if it is not a regular file the null
        // icon tells the caller to fall back.
        return std::filesystem::is_regular_file(nameOrPath, error) ? QIcon(name) : QIcon();
    }
    QIcon themed = QIcon::fromTheme(name);
    if (!themed.isNull())
        return themed;
    // Icons the icon-theme rules leave to the legacy pixmaps folder.
    for (const char* extension : {".png", ".svg", ".xpm"}) {
        const std::string candidate = "/usr/share/pixmaps/" + nameOrPath + extension;
        std::error_code error;
        // A name with a slash would point outside the folder itself, so it is not tried. The
        // extensions go in order, so a PNG wins over an SVG of the same name.
        if (nameOrPath.find('/') == std::string::npos && std::filesystem::is_regular_file(candidate, error))
            return QIcon(QString::fromStdString(candidate));
    }
    return {};
}

QIcon DesktopIconSource::iconForFile(const std::string& path) const
{
    std::error_code error;
    if (path.ends_with(".desktop")) {
        // An entry without an icon, or with one that cannot be found, shows the generic program
        // rather than an icon guessed from its file name.
        if (const auto icon = desktopEntryIcon(path)) {
            QIcon found = iconFromName(*icon);
            if (!found.isNull())
                return found;
        }
        return genericProgramIcon();
    }
    if (std::filesystem::is_directory(path, error)) {
        QIcon folder = QIcon::fromTheme(QStringLiteral("folder"));
        return folder.isNull() ? genericProgramIcon() : folder;
    }
    // A program is looked up by its bare file name: "/usr/bin/tool" asks the theme for "tool". A
    // path ending in a slash has no file name and skips the lookup.
    const std::string name = std::filesystem::path(path).filename().string();
    if (!name.empty() && QIcon::hasThemeIcon(QString::fromStdString(name)))
        return QIcon::fromTheme(QString::fromStdString(name));
    return genericProgramIcon();
}

QIcon DesktopIconSource::genericProgramIcon() const
{
    // Made once and kept to the end of the process (never destroyed after the application object).
    static const QIcon* icon = [] {
        // The theme is asked at the first call only, so a later theme change does not swap between
        // themed and painted icon.
        QIcon themed = QIcon::fromTheme(QStringLiteral("application-x-executable"));
        return new QIcon(themed.isNull() ? paintedIcon(false) : themed);
    }();
    return *icon;
}

QIcon DesktopIconSource::computerIcon() const
{
    // Kept the same way as the generic icon, by a pointer that is never deleted.
    static const QIcon* icon = [] {
        QIcon themed = QIcon::fromTheme(QStringLiteral("computer"));
        return new QIcon(themed.isNull() ? paintedIcon(true) : themed);
    }();
    return *icon;
}

QIcon DesktopIconSource::applicationIcon() const
{
    // Null when the application has set no window icon; there is no painted fallback here.
    return QGuiApplication::windowIcon();
}

} // namespace quorvel

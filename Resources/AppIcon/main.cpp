// Writes the app's icon as the hicolor theme's PNG files, <folder>/<N>x<N>/apps/<name>.png for each size the
// icon is drawn at, so the desktop's menu shows the same icon as the app's windows.

#include "QuorvelApp/MenuBar/AppIconArt.hpp"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: quorvel-app-icon FOLDER NAME\n", stderr);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication application(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int pixels : quorvel::AppIconArt::sizes) {
        const QString apps = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(pixels);
        if (!QDir().mkpath(apps) || !quorvel::AppIconArt::render(pixels).save(apps + "/" + name + ".png")) {
            std::fprintf(stderr, "quorvel-app-icon: can't write %s\n", qPrintable(apps));
            return 1;
        }
    }
    return 0;
}

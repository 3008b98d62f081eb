// quorvel-gallery: renders every component of the design system in the light and the dark appearance to PNG
// files, so anyone can look at it at once; or, with --shot, one window or screen built from an app-model
// fixture.
//   quorvel-gallery [--out DIR] [--scale N]      (default DIR build/gallery, N 2)
//   quorvel-gallery --shot SUBJECT [--fixture FILE.json] [--history FILE.sqlite] [--sysroot DIR]
//                   [--appearance light|dark]
//                   [--scale N] --out FILE.png
//     --sysroot DIR reads the heat (sensors, fans) from a fixture tree in place of the fixture's
//     SUBJECT: window, a screen identifier (overview, cpu, memory, …), onboarding:welcome|firstlook|helper,
//              popover, banner, toast, toast:mid, widgets or panel:plain|technical:NAME (the process panel)
//   quorvel-gallery --make-history FILE.sqlite [--days N] [--apps N]
//     writes a generated history (default 7 days, 30 apps) that ends this minute, for the screens' charts

#include "GalleryPages.hpp"
#include "ScreenShot.hpp"

#include "Support/AskHistoryFixture.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelCore/Localization/LinuxEnglish.hpp"

#include <QApplication>
#include <QDir>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The offscreen platform warns once per window that it cannot pass size hints to a window manager.
void quietOffscreenNoise(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
}

QImage render(QWidget* page, double scale)
{
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->show();
    page->adjustSize();
    page->resize(page->sizeHint().expandedTo(page->minimumSizeHint()));
    QImage image((QSizeF(page->size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    page->render(&image);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr &&
        std::getenv("WAYLAND_DISPLAY") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    quorvel::LinuxEnglish::use();
    std::string out = "build/gallery";
    double scale = 2;
    quorvel::gallery::ShotRequest shot;
    bool shooting = false;
    std::string historyOut;
    quorvel::testing::AskHistoryShape shape;
    shape.apps = 30;
    shape.deviceColumns = true;
    shape.rollUp = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc) {
            shooting = true;
            shot.subject = argv[++i];
        } else if (std::strcmp(argv[i], "--fixture") == 0 && i + 1 < argc) {
            shot.fixture = argv[++i];
        } else if (std::strcmp(argv[i], "--history") == 0 && i + 1 < argc) {
            shot.history = argv[++i];
        } else if (std::strcmp(argv[i], "--sysroot") == 0 && i + 1 < argc) {
            shot.sysroot = argv[++i];
        } else if (std::strcmp(argv[i], "--make-history") == 0 && i + 1 < argc) {
            historyOut = argv[++i];
        } else if (std::strcmp(argv[i], "--days") == 0 && i + 1 < argc) {
            shape.days = std::clamp(std::atoi(argv[++i]), 1, 400);
        } else if (std::strcmp(argv[i], "--apps") == 0 && i + 1 < argc) {
            shape.apps = std::clamp(std::atoi(argv[++i]), 0, 2000);
        } else if (std::strcmp(argv[i], "--appearance") == 0 && i + 1 < argc) {
            shot.appearance = argv[++i];
        } else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out = argv[++i];
        } else if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
            scale = std::atof(argv[++i]);
            if (!(scale > 0 && scale <= 4))
                scale = 2;
        } else {
            std::fprintf(stderr, "usage: quorvel-gallery [--out DIR] [--scale N]\n"
                                 "       quorvel-gallery --shot SUBJECT [--fixture FILE] [--history FILE] [--sysroot DIR] "
                                 "[--appearance light|dark] [--scale N] --out FILE.png\n"
                                 "       quorvel-gallery --make-history FILE [--days N] [--apps N]\n");
            return 2;
        }
    }
    if (!historyOut.empty()) {
        shape.now = static_cast<double>(std::time(nullptr));
        shape.installed = shape.now - shape.days * 86400.0 - 60;
        shape.yesterday = std::floor(shape.now / 86400) * 86400 - 86400;
        if (!quorvel::testing::writeAskHistoryFile(historyOut, shape)) {
            std::fprintf(stderr, "quorvel-gallery: couldn't write %s\n", historyOut.c_str());
            return 1;
        }
        std::printf("%s\n", historyOut.c_str());
        return 0;
    }

    qInstallMessageHandler(quietOffscreenNoise);
    QApplication app(argc, argv);
    if (shooting) {
        shot.output = out;
        shot.scale = scale;
        return quorvel::gallery::shoot(shot);
    }
    const QDir folder(QString::fromStdString(out));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "Quorvel: couldn't create %s\n", out.c_str());
        return 1;
    }

    int written = 0;
    for (quorvel::Appearance appearance : {quorvel::Appearance::light, quorvel::Appearance::dark}) {
        const std::string appearanceName(quorvel::rawValue(appearance));
        for (const quorvel::gallery::Page& page : quorvel::gallery::pages()) {
            QWidget* widget = page.build();
            if (widget->property("quorvelAppearance").isNull())
                quorvel::setAppearance(widget, appearance);
            const QString file =
                folder.filePath(QString::fromStdString(appearanceName + "-" + page.name + ".png"));
            if (!render(widget, scale).save(file)) {
                std::fprintf(stderr, "Quorvel: couldn't write %s\n", file.toLocal8Bit().constData());
                return 1;
            }
            delete widget;
            ++written;
        }
    }
    std::printf("%d images in %s\n", written, folder.absolutePath().toLocal8Bit().constData());
    return 0;
}

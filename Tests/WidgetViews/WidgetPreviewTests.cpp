// The widget pictures as drawn: the preview's size and background in both appearances, the battery ring's
// colour and direction, app icons read from the icon folder (and only from inside it), and the two files,
// written without following a link.

#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/WidgetViews/WidgetPainter.hpp"
#include "QuorvelApp/WidgetViews/WidgetPreview.hpp"
#include "Support/TemporaryFolder.hpp"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel {
namespace {

using Kind = WidgetSnapshot::Battery::Kind;

// Paints widget views into images in memory and reads back their pixels. Qt needs a
// QGuiApplication before it can draw text, so the fixture makes one when the process has none.
class WidgetPictures : public ::testing::Test {
protected:
    WidgetPictures()
    {
        // A process may hold only one application object, so an existing one is used as it is and
        // not owned here.
        if (QCoreApplication::instance() == nullptr)
            app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }

    // One view painted into a light canvas of `size` at one pixel per point.
    template <class Paint> QImage canvas(QSize size, Paint paint)
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels. The tests also take pure white to mean that
        // nothing was drawn.
        image.fill(Qt::white);
        QPainter painter(&image);
        paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
        return image;
    }

    // Smoothed edges and translucent drawing shift a colour a little, so each channel may differ
    // by up to 39. Alpha is not compared.
    static bool near(QColor a, QColor b)
    {
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
               std::abs(a.blue() - b.blue()) < 40;
    }

private:
    // QGuiApplication keeps references to argc and argv for its whole life. They are members
    // declared before app_, so they are destroyed after it.
    int argc_ = 1;
    char name_[16] = "WidgetPictures";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};

WidgetSnapshot sample()
{
    WidgetSnapshot snapshot;
    snapshot.state = 1;
    snapshot.word = "Needs a look";
    snapshot.headline = "Firefox is using a lot of CPU.";
    snapshot.shortText = "Firefox is busy";
    snapshot.cpuPercent = 62;
    snapshot.memoryUsed = 8ull << 30;
    snapshot.topApps = {{"Firefox", 40, std::nullopt}, {"Terminal", 2, std::nullopt}};
    snapshot.batteries = {{"This Mac", Kind::mac, 80}};
    snapshot.cpuByHour = std::vector<std::optional<double>>(24);
    snapshot.cpuByHour[9] = 36.5;
    snapshot.cpuCelsius = 61.5;
    return snapshot;
}

TEST_F(WidgetPictures, PreviewIsTheCompositionAtTwoPixelsPerPointInEitherAppearance)
{
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        const QImage image = WidgetPreview::draw(sample(), std::nullopt, appearance);
        // 1568 × 844 pixels is 784 × 422 points at two pixels per point.
        ASSERT_EQ(image.size(), QSize(1568, 844));
        // The grey level used for all three channels of the background, in the dark appearance and
        // in the light one.
        const int white = appearance == Appearance::dark ? 20 : 209;
        EXPECT_EQ(image.pixelColor(10, 10), QColor(white, white, white));
        // Inside the Today tile, away from anything drawn on it.
        EXPECT_EQ(image.pixelColor(2 * 400 + 6, 2 * 200), Theme::pane.in(appearance));
    }
}

TEST_F(WidgetPictures, BatteryRingRunsClockwiseFromTheTopInTheChargeColour)
{
    // One battery in a 140 × 100 area: the 36-point ring is centred across, the grid centred down.
    const auto ringAt = [&](long long percent) {
        WidgetSnapshot snapshot;
        snapshot.batteries = {{"This Mac", Kind::mac, percent}};
        return canvas(QSize(140, 100), [&](QPainter& painter, const QRectF& area) {
            WidgetPainter::paintBatteries(painter, area, snapshot, Appearance::light);
        });
    };
    // The ring's height in the area depends on the text below it, so its top is found by going
    // down the middle column of a full ring to the first pixel that is not white.
    const QImage full = ringAt(100);
    int top = 0;
    while (top < 100 && full.pixelColor(70, top) == QColor(Qt::white))
        ++top;
    // If nothing was drawn the search runs to the bottom edge, and the positions worked out below
    // would mean nothing.
    ASSERT_LT(top, 100);
    const int ringTop = top + 1; // the middle of the 3.5-point stroke
    // The radius is 18, so a quarter turn from the top is 18 across and 18 down.
    const QPoint right(70 + 18, ringTop + 18);
    // At 330° the offset from the centre is 18 * sin 30° = 9 to the left and 18 * cos 30° ≈ 15.6
    // up, hence about 3 below the top. A charge of 80 % sweeps 288°: it covers 90° but stops short
    // of 330°.
    const QPoint upperLeft(70 - 9, ringTop + 3); // about 330° clockwise from the top

    const QImage eighty = ringAt(80);
    EXPECT_TRUE(near(eighty.pixelColor(70, ringTop), WidgetPalette::green()));
    EXPECT_TRUE(near(eighty.pixelColor(right), WidgetPalette::green())) << "a quarter round, clockwise";
    EXPECT_FALSE(near(eighty.pixelColor(upperLeft), WidgetPalette::green())) << "the last fifth stays empty";

    // Four pixels to the right of the top is about 13° round, well inside the 72° that 20 %
    // sweeps.
    const QPoint start(70 + 4, ringTop); // just clockwise of the top, where every charge begins
    EXPECT_TRUE(near(ringAt(20).pixelColor(start), WidgetPalette::orange())) << "20 % is low";
    EXPECT_TRUE(near(ringAt(21).pixelColor(start), WidgetPalette::green()));
    // At 0 % not even a dot of the charge colour may show where the ring begins.
    const QImage empty = ringAt(0);
    EXPECT_FALSE(near(empty.pixelColor(start), WidgetPalette::orange())) << "nothing but the track at 0 %";
    EXPECT_FALSE(near(empty.pixelColor(start), WidgetPalette::green()));
}

TEST_F(WidgetPictures, ThreeBatteriesLeaveTheThirdAloneAtTheStartOfTheSecondRow)
{
    WidgetSnapshot snapshot;
    snapshot.batteries = {{"A", Kind::mac, 80}, {"B", Kind::mouse, 80}, {"C", Kind::keyboard, 80}};
    const QImage image = canvas(QSize(140, 160), [&](QPainter& painter, const QRectF& area) {
        WidgetPainter::paintBatteries(painter, area, snapshot, Appearance::light);
    });
    // Where charge-green shows in each quarter of the canvas.
    const auto greenIn = [&](int left, int top) {
        // Stops at the first matching pixel. The quarters are 70 × 80, so the four calls together
        // cover the whole canvas.
        for (int y = top; y < top + 80; ++y)
            for (int x = left; x < left + 70; ++x)
                if (near(image.pixelColor(x, y), WidgetPalette::green()))
                    return true;
        return false;
    };
    EXPECT_TRUE(greenIn(0, 0));
    EXPECT_TRUE(greenIn(70, 0));
    EXPECT_TRUE(greenIn(0, 80)) << "the third cell, in the first column";
    // A third cell centred in its row would show green here as well.
    EXPECT_FALSE(greenIn(70, 80));
}

// Compares whole pictures, so extra apps may add no row, shift none and change no bar. D and E are
// kept below A's 40 because the bar scale looks past the third row: a busier fourth app would
// shorten the bars.
TEST_F(WidgetPictures, OnlyTheFirstThreeAppsAreDrawn)
{
    const auto topApps = [&](std::vector<WidgetSnapshot::App> apps) {
        WidgetSnapshot snapshot;
        snapshot.topApps = std::move(apps);
        return canvas(QSize(330, 260), [&](QPainter& painter, const QRectF& area) {
            WidgetPainter::paintTopApps(painter, area, snapshot, std::nullopt, Appearance::light);
        });
    };
    const std::vector<WidgetSnapshot::App> three{{"A", 40, {}}, {"B", 20, {}}, {"C", 10, {}}};
    std::vector<WidgetSnapshot::App> five = three;
    five.push_back({"D", 5, {}});
    five.push_back({"E", 3, {}});
    EXPECT_EQ(topApps(five), topApps(three));
}

TEST_F(WidgetPictures, TodayCutsALongHeadlineAfterTwoLines)
{
    const auto today = [&](const std::string& headline) {
        WidgetSnapshot snapshot = sample();
        snapshot.headline = headline;
        snapshot.since.reset();
        return canvas(QSize(332, 318), [&](QPainter& painter, const QRectF& area) {
            WidgetPainter::paintToday(painter, area, snapshot, Appearance::light);
        });
    };
    // This text is the start of the longer one, so both pictures break their first lines alike and
    // differ only where the longer one is cut.
    const std::string words = "Firefox is using a lot of CPU and the fans are running faster than";
    const QImage two = today(words);
    const QImage four = today(words + " they should, so the computer is warm and slow to answer today.");
    // Below the headline the pictures are the same: a third line would have pushed the chart down.
    EXPECT_EQ(two.copy(0, 80, 332, 238), four.copy(0, 80, 332, 238));
    // Shows that the headline is drawn and cut; without this the test would also pass if the
    // headline were missing from both pictures.
    EXPECT_NE(two, four) << "the second line ends in an ellipsis";
}

TEST_F(WidgetPictures, AppIconsComeFromTheIconFolderOnly)
{
    testing::TemporaryFolder folder;
    const std::filesystem::path icons = folder.path("icons");
    std::filesystem::create_directories(icons);
    QImage red(64, 64, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString((icons / "app.png").string())));
    // The same red picture outside the folder: if it were ever loaded, the search for red below
    // would find it.
    ASSERT_TRUE(red.save(QString::fromStdString(folder.path("outside.png"))));

    // Draws one app row and looks for pure red. Column 10 is the middle of a 20-point icon at the
    // left edge, and going down 80 rows spares the test from knowing the heading's height.
    const auto iconCentre = [&](std::optional<std::string> file, std::optional<std::filesystem::path> where) {
        WidgetSnapshot snapshot;
        snapshot.topApps = {{"Firefox", 40, std::move(file)}};
        const QImage image = canvas(QSize(330, 140), [&](QPainter& painter, const QRectF& area) {
            WidgetPainter::paintTopApps(painter, area, snapshot, where, Appearance::light);
        });
        // The first row's 20-point icon sits below the heading, at the leading edge.
        for (int y = 0; y < 80; ++y)
            if (image.pixelColor(10, y) == QColor(Qt::red))
                return true;
        return false;
    };
    // The link has a plain name inside the folder, so a check of the name alone would let it pass.
    // It is refused because of where it leads.
    folder.link("icons/linked.png", folder.path("outside.png"));
    // Also red, so its absence from the picture means that it was refused, not that it could not
    // be seen.
    QImage huge(2000, 2000, QImage::Format_ARGB32);
    huge.fill(Qt::red);
    ASSERT_TRUE(huge.save(QString::fromStdString((icons / "huge.png").string())));

    // This has to hold for the refusals below to mean anything: it proves that the search does
    // find a drawn icon.
    EXPECT_TRUE(iconCentre("app.png", icons));
    EXPECT_FALSE(iconCentre("../outside.png", icons)) << "a name may not climb out of the folder";
    EXPECT_FALSE(iconCentre("linked.png", icons)) << "nor a link lead out of it";
    EXPECT_FALSE(iconCentre("huge.png", icons)) << "a picture far bigger than an icon is not decoded";
    EXPECT_FALSE(iconCentre("missing.png", icons));
    EXPECT_FALSE(iconCentre("app.png", std::nullopt));
}

TEST_F(WidgetPictures, WritesBothImagesIntoAFolderItMakes)
{
    testing::TemporaryFolder folder;
    const std::filesystem::path out = folder.path("not/yet/there");
    // None of the three folder levels exists yet, so write() has to make them all.
    WidgetPreview::write(sample(), std::nullopt, out);
    for (const char* name : {"widgets-light.png", "widgets-dark.png"}) {
        const QImage image(QString::fromStdString((out / name).string()));
        // An image that cannot be loaded has size 0 × 0, so this also proves that each file exists
        // and can be decoded.
        EXPECT_EQ(image.size(), QSize(1568, 844)) << name;
    }
}

TEST_F(WidgetPictures, AnImageLinkedElsewhereIsReplacedAndItsTargetKept)
{
    testing::TemporaryFolder folder;
    const std::string victim = folder.write("victim.txt", "keep me");
    // An output name is already taken by a link to a text file. Writing through the link would
    // overwrite that text, so the link itself has to give way to a regular file.
    folder.link("out/widgets-light.png", victim);
    const std::filesystem::path out = folder.path("out");
    WidgetPreview::write(sample(), std::nullopt, out);
    EXPECT_EQ(testing::readText(victim), "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(out / "widgets-light.png"));
    EXPECT_EQ(QImage(QString::fromStdString((out / "widgets-light.png").string())).size(), QSize(1568, 844));

    // A folder that is a link is not ours: nothing is written through it.
    std::filesystem::create_directories(folder.path("elsewhere"));
    folder.link("linked", folder.path("elsewhere"));
    // Here the folder itself is the link. write() gives up without an image, and the empty target
    // shows it.
    WidgetPreview::write(sample(), std::nullopt, folder.path("linked"));
    EXPECT_TRUE(std::filesystem::is_empty(folder.path("elsewhere")));
}

} // namespace
} // namespace quorvel

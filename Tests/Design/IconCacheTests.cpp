/*
 * Tests the icon cache first against a fake source, then against the real desktop source with
 * files in a temporary folder. The fake answers in plain colours, green for a file, red for the
 * generic program and blue for the computer, so one pixel tells which icon came back. The number
 * of entries, the images' cache keys and the fake's lookup counter together show when a stored
 * image was used again.
 */
#include "QuorvelApp/Design/AppIcon.hpp"
#include "QuorvelApp/Design/DesktopIconSource.hpp"
#include "QuorvelApp/Design/IconCache.hpp"

#include "QtApp.hpp"

#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace quorvel {
namespace {

// One flat colour stays the same under scaling, so the centre pixel identifies the icon at
// whatever size the cache makes.
QIcon solidIcon(QColor color)
{
    QPixmap pixmap(128, 128);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// Icons by colour so a test can tell which one it got, and counts of what was asked.
class FakeIconSource : public IconSource {
public:
    std::set<std::string> existing;
    // When false, computerIcon() returns a null QIcon, which is what sends thisMac to the generic
    // icon.
    bool hasComputer = true;
    // Mutable because iconForFile is const in the interface yet has to count its calls.
    mutable int fileLookups = 0;

    bool exists(const std::string& path) const override { return existing.count(path) > 0; }
    QIcon iconForFile(const std::string&) const override
    {
        ++fileLookups;
        return solidIcon(Qt::green);
    }
    QIcon genericProgramIcon() const override { return solidIcon(Qt::red); }
    QIcon computerIcon() const override { return hasComputer ? solidIcon(Qt::blue) : QIcon(); }
    QIcon applicationIcon() const override { return QIcon(); }
};

QColor centre(const QImage& image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST(IconCache, KeysUseWholePoints)
{
    // The size is cut to whole points, not rounded: 32.7 and 32.99 both give 32. A missing path is
    // keyed as "exec".
    EXPECT_EQ(IconCache::iconKey(std::string("/usr/bin/vim"), 32.7), "/usr/bin/vim@32");
    EXPECT_EQ(IconCache::iconKey(std::nullopt, 32), "exec@32");
    EXPECT_EQ(IconCache::appIconKey(128), "appicon@128");
    EXPECT_EQ(IconCache::thisMacKey(32.99), "thismac@32");
}

TEST(IconCache, OneLookupPerKeyAndTheSameImageAfterwards)
{
    testing::qtApp();
    auto source = std::make_shared<FakeIconSource>();
    source->existing.insert("/apps/Safari.desktop");
    IconCache cache(source);

    const QImage first = cache.icon(std::string("/apps/Safari.desktop"), 32);
    const QImage second = cache.icon(std::string("/apps/Safari.desktop"), 32);
    // Copies of a QImage share a cache key, so equal keys prove the stored image came back and not
    // a second one with equal pixels.
    EXPECT_EQ(first.cacheKey(), second.cacheKey());
    EXPECT_EQ(source->fileLookups, 1);
    // 32 points at two pixels per point make 64 pixels.
    EXPECT_EQ(first.size(), QSize(64, 64));
    EXPECT_DOUBLE_EQ(first.devicePixelRatio(), 2.0);
    EXPECT_EQ(centre(first), QColor(Qt::green));

    // 32.7 shares the key of 32 and gets the image made for 32.
    EXPECT_EQ(cache.icon(std::string("/apps/Safari.desktop"), 32.7).cacheKey(), first.cacheKey());
    EXPECT_EQ(cache.count(), 1u);
}

TEST(IconCache, FreshFractionalSizeMakesItsOwnBitmap)
{
    testing::qtApp();
    IconCache cache(std::make_shared<FakeIconSource>());
    const QImage image = cache.thisMac(32.7);
    // 32.7 points at two pixels each are 65.4, which becomes 65 whole pixels. The image's ratio is
    // then 65 / 32.7, about 1.988, so that its logical width is still exactly 32.7. This cache is
    // new, so no image made for 32 can answer under the shared key.
    EXPECT_EQ(image.size(), QSize(65, 65));
    EXPECT_NEAR(image.deviceIndependentSize().width(), 32.7, 1e-9);
}

TEST(IconCache, MissingAndNonexistentPathsGetTheGenericIconUnderTheirOwnKeys)
{
    testing::qtApp();
    auto source = std::make_shared<FakeIconSource>();
    IconCache cache(source);
    EXPECT_EQ(centre(cache.icon(std::nullopt, 32)), QColor(Qt::red));
    EXPECT_EQ(centre(cache.icon(std::string("/no/such/app"), 32)), QColor(Qt::red));
    // The path is not in the fake's existing set, so the cache settles on the generic icon without
    // asking for a file icon.
    EXPECT_EQ(source->fileLookups, 0);
    EXPECT_EQ(cache.count(), 2u); // "exec@32" and "/no/such/app@32"
}

TEST(IconCache, ThisMacFallsBackToTheGenericIconAndAppIconMayBeEmpty)
{
    testing::qtApp();
    auto source = std::make_shared<FakeIconSource>();
    IconCache cache(source);
    const QImage mac = cache.thisMac(32);
    EXPECT_EQ(mac.size(), QSize(64, 64));
    EXPECT_EQ(centre(mac), QColor(Qt::blue));

    source->hasComputer = false;
    // The first cache already holds the blue image under its key, so the changed source can only
    // be seen through a new cache.
    IconCache without(source);
    EXPECT_EQ(centre(without.thisMac(32)), QColor(Qt::red));

    const QImage app = cache.appIcon(64);
    EXPECT_EQ(app.size(), QSize(128, 128));
    // The source has no application icon, yet the image has its full size and is transparent at
    // the centre.
    EXPECT_EQ(qAlpha(app.pixel(64, 64)), 0);
}

TEST(IconCache, NoBitmapForASizeBelowOnePixelReturnsTheSourceImage)
{
    testing::qtApp();
    // 0.2 points come to 0.4 of a pixel, too little for a bitmap, so the 128-pixel source is
    // returned unscaled.
    const QImage image = IconCache::downsized(solidIcon(Qt::green), 0.2);
    EXPECT_EQ(image.size(), QSize(128, 128));
}

TEST(AppIcon, EverySizeSharesTheThirtyTwoPointBitmap)
{
    testing::qtApp();
    auto source = std::make_shared<FakeIconSource>();
    source->existing.insert("/apps/Mail.desktop");
    IconCache cache(source);
    // Neither size is 32, so one entry and one lookup after both passes show that the widgets
    // scale a shared bitmap when painting. The cache is declared outside the loop and outlives
    // each widget that points to it.
    for (double size : {16.0, 48.0}) {
        AppIcon icon(std::string("/apps/Mail.desktop"), false, size, nullptr, &cache);
        EXPECT_EQ(icon.size(), QSize(static_cast<int>(size), static_cast<int>(size)));
        QImage target(icon.size(), QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::transparent);
        icon.render(&target);
        EXPECT_EQ(centre(target), QColor(Qt::green));
    }
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_EQ(source->fileLookups, 1);
}

// The real desktop layer: a desktop entry's Icon key, from an icon file written for the test.
TEST(DesktopIconSource, DesktopEntryShowsTheIconItsIconKeyNames)
{
    testing::qtApp();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string iconPath = folder.filePath("tool.png").toStdString();
    QImage picture(48, 48, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(QString::fromStdString(iconPath)));
    const std::string entry = folder.filePath("tool.desktop").toStdString();
    // Holds two decoys, an Icon key in an earlier group and a localised Icon[de], and puts spaces
    // around the equals sign of the right one. The stream is a temporary, so the file is written
    // and closed by the end of the statement, before it is read.
    std::ofstream(entry) << "[Desktop Action New]\nIcon=wrong\n"
                         << "[Desktop Entry]\nName=Tool\nIcon[de]=also-wrong\nIcon = " << iconPath << "\n";

    EXPECT_EQ(DesktopIconSource::desktopEntryIcon(entry), iconPath);
    IconCache cache(std::make_shared<DesktopIconSource>());
    EXPECT_EQ(centre(cache.icon(entry, 32)), QColor(Qt::green));

    // An entry without an icon, and a path that is not there, fall to the generic program icon.
    const std::string bare = folder.filePath("bare.desktop").toStdString();
    std::ofstream(bare) << "[Desktop Entry]\nName=Bare\n";
    EXPECT_EQ(DesktopIconSource::desktopEntryIcon(bare), std::nullopt);
    const QImage generic = cache.icon(std::nullopt, 32);
    // QImage's == compares the pixels, which fits here because each path has its own entry in the
    // cache.
    EXPECT_EQ(cache.icon(bare, 32), generic);
    EXPECT_EQ(cache.icon(folder.filePath("gone").toStdString(), 32), generic);
    // Without ink in the generic icon, the comparisons above would also hold between blank images.
    EXPECT_GT(qAlpha(generic.pixel(32, 32)), 0);
}

} // namespace
} // namespace quorvel

// Costs the design system promises: an icon is looked up and scaled once per key and every later request is
// one dictionary lookup; reading digits drawn in cells cost about as much as plain text.

#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/IconCache.hpp"
#include "QuorvelApp/Design/TabularText.hpp"

#include "Design/QtApp.hpp"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <benchmark/benchmark.h>
#include "../Support/GuiBenchmarkMain.hpp"

#include <cstdlib>

namespace quorvel {
namespace {

// A large source icon, as themes ship, so the first request pays for real scaling.
class BigIconSource : public IconSource {
public:
    BigIconSource()
    {
        QPixmap pixmap(512, 512);
        pixmap.fill(Qt::darkCyan);
        icon_ = QIcon(pixmap);
    }
    bool exists(const std::string&) const override { return true; }
    QIcon iconForFile(const std::string&) const override { return icon_; }
    QIcon genericProgramIcon() const override { return icon_; }
    QIcon computerIcon() const override { return icon_; }
    QIcon applicationIcon() const override { return icon_; }

private:
    QIcon icon_;
};

void IconCacheHit(benchmark::State& state)
{
    testing::qtApp();
    IconCache cache(std::make_shared<BigIconSource>());
    const std::optional<std::string> path = std::string("/usr/share/applications/org.example.Mail.desktop");
    cache.icon(path, 32);
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.icon(path, 32));
}
BENCHMARK(IconCacheHit);

void IconCacheMiss(benchmark::State& state)
{
    testing::qtApp();
    IconCache cache(std::make_shared<BigIconSource>());
    long long n = 0;
    for (auto _ : state) {
        const std::optional<std::string> path = "/apps/" + std::to_string(n++) + ".desktop";
        benchmark::DoNotOptimize(cache.icon(path, 32));
    }
}
BENCHMARK(IconCacheMiss);

void DrawReading(benchmark::State& state, bool cells)
{
    testing::qtApp();
    QImage image(300, 60, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setFont(makeFont(Fonts::bigReading));
    const QString text = QStringLiteral("11.8 GB");
    for (auto _ : state) {
        if (cells)
            drawTabularText(painter, QPointF(0, 45), text);
        else
            painter.drawText(QPointF(0, 45), text);
    }
}
BENCHMARK_CAPTURE(DrawReading, plain, false);
BENCHMARK_CAPTURE(DrawReading, digitCells, true);

} // namespace
} // namespace quorvel

int main(int argc, char** argv)
{
    return quorvel::bench::runGuiBenchmarks(argc, argv);
}

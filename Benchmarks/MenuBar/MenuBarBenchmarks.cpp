// The panel's per-update cost: ReadoutItemsController.update with all seven readouts on as graphs and with
// all of them off (which must do close to nothing), and the popover's paint time at device ratio 2.

#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelApp/MenuBar/PopoverView.hpp"
#include "QuorvelApp/MenuBar/ReadoutItemsController.hpp"
#include "QuorvelApp/MenuBar/ReadoutSettings.hpp"
#include "QuorvelApp/Model/AppModelFixture.hpp"
#include "Support/TemporaryFolder.hpp"

#include <benchmark/benchmark.h>
#include "../Support/GuiBenchmarkMain.hpp"
#include "Support/TestPaths.hpp"

#include <QApplication>
#include <QImage>

namespace quorvel {
namespace {

// Measures the drawing work of the menu bar without a real panel. NullHost hands out NullItems,
// which discard what they are given, so ReadoutsUpdate times the controller and its images but no
// display. Its input is a prepared ring of samples that change from tick to tick. PopoverPaint
// instead renders a widget into an image, which is why main goes through the GUI runner.
class NullItem : public StatusItem {
public:
    void setImage(const QImage& image) override { benchmark::DoNotOptimize(image.cacheKey()); }
    void setTitle(const QString& title) override { benchmark::DoNotOptimize(title.size()); }
    void setToolTip(const QString&) override {}
    void setAccessibilityLabel(const QString&) override {}
    void setVisible(bool) override {}
    bool isVisible() const override { return true; }
    std::optional<QRect> geometry() const override { return std::nullopt; }
    void setOnClick(std::function<void(QPoint)>) override {}
};

class NullHost : public StatusItemHost {
public:
    std::unique_ptr<StatusItem> makeItem(const std::string&) override { return std::make_unique<NullItem>(); }
    bool panelIsDark() const override { return true; }
    double devicePixelRatio() const override { return 2; }
};

// Derives the figures from the tick alone, so runs are repeatable. Tick 63 gives 23 for the CPU, 6
// GiB of used memory (63 % 7 is 0), a fan at 1863 and 3 for the GPU; the battery stays at 70.
SystemSample sample(int tick)
{
    SystemSample s;
    s.cpu.total = 10 + tick % 50;
    s.memory.total = 16ull << 30;
    s.memory.used = (6ull << 30) + static_cast<std::uint64_t>(tick % 7) * (1ull << 28);
    s.heat.cpuCelsius = 50 + tick % 20;
    s.heat.fans = {FanSample{1800.0 + tick % 300, 1200, 6000}};
    s.network = NetworkSample{2000.0 * (tick % 9), 1500};
    s.battery = BatterySample{};
    s.battery->percent = 70;
    s.gpu = GPUSample{};
    s.gpu->percent = tick % 30;
    return s;
}

void ReadoutsUpdate(benchmark::State& state)
{
    const bool on = state.range(0) != 0;
    testing::TemporaryFolder folder;
    SettingsStore store(folder.path("settings.json"));
    ReadoutSettings settings(store);
    for (ReadoutKind kind : readouts::allKinds()) {
        // The style is set for readouts that are off too, so the two cases differ only in the on
        // flag.
        settings.setOn(on, kind);
        settings.setStyle(ReadoutStyle::graph, kind);
    }
    NullHost host;
    ReadoutItemsController controller(host);
    std::vector<SystemSample> samples;
    // Built ahead of the loop so that making samples is not timed.
    for (int tick = 0; tick < 64; ++tick)
        samples.push_back(sample(tick));
    std::size_t next = 0;
    // The index is raised before use: the first update takes sample 1, and after 63 it wraps to 0.
    for (auto _ : state)
        controller.update(samples[++next % samples.size()], settings);
}
BENCHMARK(ReadoutsUpdate)->Arg(1)->ArgName("allOnGraphs");
BENCHMARK(ReadoutsUpdate)->Arg(0)->ArgName("allOff");

void PopoverPaint(benchmark::State& state)
{
    testing::TemporaryFolder folder;
    auto fixture = AppModelFixture::load(std::string(QUORVEL_FIXTURES_DIR) + "/AppModel/busy.json", folder.path());
    PopoverView view(fixture->model());
    // Lets show() polish and lay out the widget without a window appearing.
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    view.adjustSize();
    // Must follow adjustSize(), as the image takes its size from the view. A view of 300 × 400
    // would get 600 × 800 pixels, and the ratio set next maps logical coordinates onto them.
    QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    for (auto _ : state) {
        // Clears the last frame, which would otherwise show through translucent parts; the
        // clearing counts towards the measured time.
        image.fill(Qt::transparent);
        view.render(&image);
    }
}
BENCHMARK(PopoverPaint)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorvel

int main(int argc, char** argv)
{
    // Qt widgets need a QApplication, which BENCHMARK_MAIN() does not create.
    return quorvel::bench::runGuiBenchmarks(argc, argv);
}

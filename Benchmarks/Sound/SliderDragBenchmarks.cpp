// A volume slider dragged for 2 seconds on the Sound screen, one pointer move per 60 Hz frame, while the
// sound source takes 20 ms per read. Reported: the longest time the main thread spent on one frame (the stall
// a person would see; a frame is 16.7 ms) and how many frames went over. "offThread" is the app as built: the
// mixer reads the server on a background thread, one read at a time. "onMainThread" hands the mixer a runner
// that reads inline, as a mixer that read on every change would, measured in the same run for the ratio.

#include "Platform/Dispatch/SerialQueue.hpp"
#include "Platform/Settings/AtomicFile.hpp"
#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Model/AppModelFixture.hpp"
#include "QuorvelApp/Model/QtMainExecutor.hpp"
#include "QuorvelApp/Screens/Sound/AppVolumeList.hpp"
#include "QuorvelApp/Screens/Sound/SoundScreen.hpp"
#include "QuorvelApp/Screens/Sound/VolumeSlider.hpp"
#include "QuorvelCore/Devices/AppVolume/AppVolumeTap.hpp"
#include "QuorvelCore/Devices/AppVolume/VolumeMixer.hpp"
#include "QuorvelCore/Devices/SoundReader.hpp"
#include "Support/TemporaryFolder.hpp"
#include "Support/TestPaths.hpp"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <chrono>
#include <thread>
#include <unistd.h>

namespace quorvel {
namespace {

using Clock = std::chrono::steady_clock;

class InstantTap final : public AppVolumeTap {
public:
    InstantTap(std::vector<std::uint32_t> processes, std::string output)
        : processes_(std::move(processes)), output_(std::move(output))
    {
    }
    const std::vector<std::uint32_t>& processes() const override { return processes_; }
    const std::string& outputUID() const override { return output_; }
    void setGain(float) override {}
    bool hasHeardSound() const override { return true; }
    void stop() override {}

private:
    std::vector<std::uint32_t> processes_;
    std::string output_;
};

class InstantTaps final : public AppVolumeTapMaker {
public:
    std::unique_ptr<AppVolumeTap> make(const std::vector<std::uint32_t>& processes, const std::string& output,
                                       int, float, AppVolumeTap::Failure&) override
    {
        return std::make_unique<InstantTap>(processes, output);
    }
};

json::Value fixture()
{
    auto contents = AtomicFile::read(std::string(QUORVEL_FIXTURES_DIR) + "/AppModel/sound.json");
    return contents ? json::parse(*contents).value_or(json::Value::object()) : json::Value::object();
}

void dragSlider(benchmark::State& state, bool offThread)
{
    const json::Value sound = fixture();
    SoundState slowSound;
    if (const json::Value* server = json::member(sound, "sound"))
        if (auto text = json::dump(*server))
            if (auto parsed = parsePactlJson(*text))
                slowSound = SoundReader::state(*parsed, ::getpid());

    double worstMs = 0, totalOver = 0, frames = 0, reads = 0;
    for (auto _ : state) {
        testing::TemporaryFolder folder;
        SettingsStore settings(folder.path("settings.json"));
        settings.set("sound.perAppVolume", true);
        QtMainExecutor main(qApp);
        SerialQueue background("bench.background", SerialQueue::Priority::utility);
        std::atomic<int> readCount{0};
        InstantTaps taps;
        AppServices services;
        services.settings = &settings;
        services.main = &main;
        services.background =
            offThread ? std::function<void(std::function<void()>)>(
                            [&background](std::function<void()> work) { background.async(std::move(work)); })
                      : [](std::function<void()> work) { work(); };
        services.readSound = [&readCount, slowSound] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++readCount;
            return slowSound;
        };
        services.volumeTaps = &taps;
        AppModel model(services);
        model.loadPublishedState(AppModelFixture::decode(sound));
        SoundScreen screen(model);
        screen.resize(1000, 1200);
        screen.show();
        // Let the screen's first read come back.
        const auto settle = Clock::now() + std::chrono::milliseconds(200);
        while (Clock::now() < settle)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        VolumeSlider* slider = screen.volumeList()->slider("app:/usr/share/applications/firefox-esr.desktop");
        if (!slider) {
            state.SkipWithError("no slider");
            return;
        }
        auto send = [slider](QEvent::Type type, double x) {
            const QPointF at(x, slider->height() / 2.0);
            QMouseEvent event(type, at, slider->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(slider, &event);
        };
        send(QEvent::MouseButtonPress, slider->width() * 0.9);
        const auto frame = std::chrono::microseconds(16667);
        const auto start = Clock::now();
        for (int i = 0; Clock::now() - start < std::chrono::seconds(2); ++i) {
            const auto begin = Clock::now();
            // Back and forth across the track, one move per frame, then whatever the main loop has to do.
            const double phase = (i % 120) / 120.0;
            send(QEvent::MouseMove,
                 slider->width() * (phase < 0.5 ? 0.9 - phase * 1.6 : 0.1 + (phase - 0.5) * 1.6));
            QApplication::processEvents(QEventLoop::AllEvents);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
            worstMs = std::max(worstMs, ms);
            totalOver += ms > 16.667 ? 1 : 0;
            frames += 1;
            const auto spent = Clock::now() - begin;
            if (spent < frame)
                std::this_thread::sleep_for(frame - spent);
        }
        send(QEvent::MouseButtonRelease, slider->width() * 0.5);
        background.drain();
        QApplication::processEvents(QEventLoop::AllEvents);
        reads += readCount.load();
    }
    state.counters["worstFrameMs"] = worstMs;
    state.counters["framesOver16.7ms"] = benchmark::Counter(totalOver, benchmark::Counter::kAvgIterations);
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["serverReads"] = benchmark::Counter(reads, benchmark::Counter::kAvgIterations);
}

void offThread(benchmark::State& state)
{
    dragSlider(state, true);
}
void onMainThread(benchmark::State& state)
{
    dragSlider(state, false);
}
BENCHMARK(offThread)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(onMainThread)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace quorvel

// quorvel-model: runs the app model headless on this machine, with the real sampler, as if the main window
// were open, and says what it produced.
//
//   quorvel-model [--support DIR] [--seconds N] [--sample PID] [-qv.key value ...]
//
// The support folder (history.sqlite, alerts.json, now.json) and the settings file (settings.json in the
// same folder) default to a new private folder under /tmp. Alerts go to the session's notification server
// when there is one. After N seconds (default 30; SIGINT or SIGTERM end it sooner) it flushes history and
// prints the verdict file, the number of minute rows and the alert log. --sample PID takes a three-second stack
// report of that process as the app's Sample command does and prints where it went.

#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Model/LiveAppServices.hpp"
#include "QuorvelCore/Model/ProcessSample.hpp"

#include "Platform/Settings/AtomicFile.hpp"
#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelCore/Alerts/AlertLog.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelShared/Identifiers.hpp"
#include "CSysInfo/CSysInfo.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/signalfd.h>
#include <unistd.h>

using namespace quorvel;

namespace {

struct Options {
    std::filesystem::path support;
    double seconds = 30;
    std::optional<std::int32_t> sample;
};

std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--support" && i + 1 < argc) {
            options.support = argv[++i];
        } else if (argument == "--seconds" && i + 1 < argc) {
            char* end = nullptr;
            options.seconds = std::strtod(argv[++i], &end);
            if (*end != '\0' || !(options.seconds > 0))
                return std::nullopt;
        } else if (argument == "--sample" && i + 1 < argc) {
            char* end = nullptr;
            long pid = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || pid < 2)
                return std::nullopt;
            options.sample = static_cast<std::int32_t>(pid);
        } else if (argument.starts_with("-qv.") && i + 1 < argc) {
            ++i; // a launch argument, read by the settings store
        } else {
            return std::nullopt;
        }
    }
    return options;
}

std::filesystem::path guideFile()
{
    if (auto contents = Identifiers::buildTreeBundleContents())
        if (std::filesystem::exists(*contents / "Resources" / "processes.json"))
            return *contents / "Resources" / "processes.json";
    return std::string(QUORVEL_SOURCE_DIR) + "/Resources/ProcessGuide/processes.json";
}

void report(const AppModel& model)
{
    std::printf("support folder: %s\n", model.services().supportFolder.c_str());
    auto verdict = AtomicFile::read(model.verdictFile());
    std::printf("now.json: %s\n", verdict ? verdict->c_str() : "(not written)");
    if (HistoryStore* history = model.history()) {
        std::printf("history: %lld machine minute rows, %lld app minute rows\n",
                    history->rowCount(HistoryTable::systemMinute), history->rowCount(HistoryTable::sampleMinute));
    } else {
        std::printf("history: off\n");
    }
    std::printf("alerts.json: %zu alerts\n", model.alerts().size());
    for (const AlertEvent& alert : model.alerts())
        std::printf("  [%s] %s — %s\n", std::string(rawValue(alert.rule)).c_str(), alert.title.c_str(),
                    alert.detail.c_str());
    std::printf("verdict: %s (%s)\n", model.verdict().headline.c_str(), word(model.verdict().state).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    // The stop signals arrive through a descriptor read on the main thread; no thread exists yet.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    int stopDescriptor = signalfd(-1, &stops, SFD_CLOEXEC);

    auto options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: quorvel-model [--support DIR] [--seconds N] [--sample PID] [-qv.key value ...]\n");
        return 2;
    }
    if (options->support.empty()) {
        std::string pattern = "/tmp/quorvel-model-XXXXXX";
        options->support = mkdtemp(pattern.data());
    }

    QCoreApplication app(argc, argv);
    SettingsStore settings(options->support / "settings.json");
    settings.setLaunchArguments(argc, argv);
    settings.set("onboarded", true);

    LiveAppServices live(&app, settings, {options->support, guideFile()});
    AppModel model(live.services());
    model.start();
    model.setWindowVisible(true);

    QSocketNotifier stopNotifier(stopDescriptor, QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app, [&] {
        signalfd_siginfo info{};
        [[maybe_unused]] auto ignored = read(stopDescriptor, &info, sizeof info);
        app.quit();
    });
    if (options->sample) {
        csi_proc record{};
        if (csi_read_process(*options->sample, &record) == 1) {
            ProcessSample process;
            process.pid = record.pid;
            process.startTime = record.start_usec;
            process.name = record.name;
            model.sample(process);
        } else {
            std::fprintf(stderr, "no process %d\n", *options->sample);
        }
    }
    QTimer::singleShot(static_cast<int>(options->seconds * 1000), &app, [&] { app.quit(); });
    app.exec();

    model.flushHistory();
    report(model);
    if (options->sample)
        if (auto folder = live.reportFolder())
            for (const auto& entry : std::filesystem::directory_iterator(*folder))
                std::printf("sample report: %s (%ju bytes)\n", entry.path().c_str(),
                            static_cast<std::uintmax_t>(entry.file_size()));
    return 0;
}

// quorvel-sampler: runs the sampler on this machine.
//
//   quorvel-sampler                         one readable line per pass until SIGINT or SIGTERM
//   quorvel-sampler --passes N [--period S] each of the first N updates as one JSON document per line
//
// Options: --period S sets the visible period (default 2 s, at least 1); --hidden samples as with no window
// open; --json prints JSON also when running without --passes; --guide FILE reads another process guide.

#include "Platform/Bundles/SystemApps.hpp"
#include "../Support/DeveloperGuide.hpp"
#include "QuorvelCore/Flags/FeatureFlags.hpp"
#include "QuorvelCore/Guide/ProcessGuide.hpp"
#include "QuorvelCore/Sampling/Sampler.hpp"
#include "QuorvelShared/Identifiers.hpp"
#include "UpdateJson.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

using namespace quorvel;

namespace {

struct Options {
    std::optional<long> passes;
    double period = 2;
    bool hidden = false;
    bool json = false;
    std::string guide;
};

std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--passes" && i + 1 < argc) {
            char* end = nullptr;
            long passes = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || passes < 1)
                return std::nullopt;
            options.passes = passes;
        } else if (argument == "--period" && i + 1 < argc) {
            char* end = nullptr;
            options.period = std::strtod(argv[++i], &end);
            if (*end != '\0' || !(options.period > 0))
                return std::nullopt;
        } else if (argument == "--hidden") {
            options.hidden = true;
        } else if (argument == "--json") {
            options.json = true;
        } else if (argument == "--guide" && i + 1 < argc) {
            options.guide = argv[++i];
        } else {
            return std::nullopt;
        }
    }
    if (options.passes)
        options.json = true;
    return options;
}

// Blocks the stop signals in this thread before any other starts, so every thread inherits the mask and the
// signals arrive only through the returned descriptor. A signal a shell set to be ignored (SIGINT of a
// background job) would never reach the descriptor, so both go back to their default first.
int stopSignals()
{
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0)
        return -1;
    return signalfd(-1, &signals, SFD_CLOEXEC);
}

} // namespace

int main(int argc, char** argv)
{
    std::optional<Options> options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: quorvel-sampler [--passes N] [--period S] [--hidden] [--json] [--guide FILE]\n");
        return 2;
    }
    int signals = stopSignals();
    int finished = eventfd(0, EFD_CLOEXEC);
    if (signals < 0 || finished < 0) {
        std::fprintf(stderr, "Quorvel: couldn't set up signal handling: %s\n", std::strerror(errno));
        return 1;
    }

    std::shared_ptr<const ProcessGuide> guide = devtools::loadDeveloperGuide(options->guide);
    SystemApps apps = SystemApps::load();
    Sampler::Options samplerOptions;
    samplerOptions.visibleInterval = std::max(options->period, 1.0);
    Sampler sampler(guide, FeatureFlags::shared(), samplerOptions, apps.bundles, apps.rules);

    std::atomic<long> printed{0};
    long wanted = options->passes.value_or(0);
    bool json = options->json;
    sampler.setOnUpdate([&, json, wanted](const Sampler::Update& update) {
        if (wanted > 0 && printed.load() >= wanted)
            return;
        if (json) {
            std::optional<std::string> text = json::dump(devtool::updateJson(update));
            std::printf("%s\n", text ? text->c_str() : "{}");
        } else {
            std::printf("%s\n", devtool::updateLine(update).c_str());
        }
        std::fflush(stdout);
        if (++printed == wanted) {
            std::uint64_t one = 1;
            (void)!write(finished, &one, sizeof one);
        }
    });
    if (options->hidden)
        sampler.setVisible(false);
    sampler.start();

    pollfd waits[2] = {{signals, POLLIN, 0}, {finished, POLLIN, 0}};
    for (;;) {
        int ready = poll(waits, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || waits[0].revents || waits[1].revents)
            break;
    }
    sampler.stop();
    close(signals);
    close(finished);
    return 0;
}

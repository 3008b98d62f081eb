// quorvel-readers: one reading of every machine reader as JSON.
//
//   quorvel-readers [--root DIR [--later DIR]] [--pid N] [--only NAME[,NAME...]] [--list]
//
// Without --root it reads the running machine, waiting one second between the two readings that rates need.
// With --root it reads a fixture tree (proc/ and sys/ below DIR) on a fake clock; --later names the tree of
// the second reading (the same moment one second later), else the first tree is read twice. --pid names the
// process whose details are read (this program itself by default on the running machine).

#include "CSysInfo/CSysInfo.h"
#include "Platform/SMC/HwmonSMCTransport.hpp"
#include "Platform/SMC/SharedSMC.hpp"
#include "Platform/Sensors/TemperatureSensors.hpp"
#include "Section.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <thread>

using namespace quorvel;
using namespace quorvel::devtool;

namespace {

int usage()
{
    std::fputs("usage: quorvel-readers [--root DIR [--later DIR]] [--pid N] [--only NAME[,NAME...]] [--list]\n",
               stderr);
    return 2;
}

// Points the module-wide readers (CSysInfo, the shared SMC and sensors) at a tree.
void useTree(const std::string& root)
{
    csi_set_root(root == "/" ? nullptr : root.c_str());
    setSharedSMCTransport(std::make_unique<HwmonSMCTransport>(root));
    setSharedSensorRoot(root);
}

} // namespace

int main(int argc, char** argv)
{
    Context context;
    std::optional<std::string> later;
    std::set<std::string> only;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--root" && i + 1 < argc) {
            context.root = argv[++i];
            context.live = false;
        } else if (argument == "--later" && i + 1 < argc) {
            later = argv[++i];
        } else if (argument == "--only" && i + 1 < argc) {
            std::stringstream names(argv[++i]);
            for (std::string name; std::getline(names, name, ',');)
                only.insert(name);
        } else if (argument == "--pid" && i + 1 < argc) {
            std::string text = argv[++i];
            std::int32_t pid = 0;
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
            if (error != std::errc() || end != text.data() + text.size() || pid <= 0)
                return usage();
            context.pid = pid;
        } else if (argument == "--list") {
            list = true;
        } else {
            return usage();
        }
    }
    if (later && context.live)
        return usage();
    context.laterRoot = later.value_or(context.root);

    auto& sections = registeredSections();
    std::sort(sections.begin(), sections.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    if (list) {
        for (const auto& [name, factory] : sections)
            std::printf("%s\n", name.c_str());
        return 0;
    }

    FakeClock fakeClock;
    context.clock = context.live ? static_cast<const Clock*>(&SystemClock::shared()) : &fakeClock;
    context.flags = &FeatureFlags::shared();
    useTree(context.root);

    std::vector<std::pair<std::string, std::unique_ptr<Section>>> chosen;
    for (const auto& [name, factory] : sections)
        if (only.empty() || only.count(name))
            chosen.emplace_back(name, factory());
    for (auto& [name, section] : chosen)
        section->first(context);

    if (context.live)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    else
        fakeClock.advance(1.0);
    context.second = true;
    if (context.laterRoot != context.root)
        useTree(context.laterRoot);

    json::Value output = json::Value::object();
    output["root"] = context.root;
    if (later)
        output["later"] = *later;
    for (auto& [name, section] : chosen)
        output[name] = section->read(context);
    std::optional<std::string> text = json::dump(output, 2);
    if (!text) {
        std::fputs("Quorvel: a reading could not be written as JSON\n", stderr);
        return 1;
    }
    std::printf("%s\n", text->c_str());
    return 0;
}

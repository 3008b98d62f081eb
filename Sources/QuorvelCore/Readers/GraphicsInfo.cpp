#include "QuorvelCore/Readers/GraphicsInfo.hpp"

#include "Platform/SysFiles/SysFile.hpp"

#include <charconv>

namespace quorvel {

std::optional<int> GraphicsInfo::gpuCores(const std::string& root)
{
    return std::nullopt;
}

bool GraphicsInfo::hasNeuralEngine(const std::string& root)
{
    for (const std::string& name : sysfile::list(sysfile::join(root, "sys/class/accel")))
        if (name.compare(0, 5, "accel") == 0)
            return true;
    return false;
}

std::vector<std::int32_t> GraphicsInfo::neuralEngineUsers(FeatureFlags& flags, const std::string& root)
{
    std::vector<std::int32_t> users;
    if (!flags.isOn(FeatureFlag::aneClients) || !hasNeuralEngine(root))
        return users;
    std::string proc = sysfile::join(root, "proc");
    for (const std::string& entry : sysfile::list(proc)) {
        std::int32_t pid = 0;
        auto [end, error] = std::from_chars(entry.data(), entry.data() + entry.size(), pid);
        if (error != std::errc() || end != entry.data() + entry.size())
            continue;
        std::string fds = proc + "/" + entry + "/fd";
        for (const std::string& fd : sysfile::list(fds)) {
            std::optional<std::string> target = sysfile::readLink(fds + "/" + fd);
            if (target && target->compare(0, 11, "/dev/accel/") == 0) {
                users.push_back(pid);
                break;
            }
        }
    }
    return users;
}

} // namespace quorvel

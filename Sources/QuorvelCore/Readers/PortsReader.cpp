#include "QuorvelCore/Readers/PortsReader.hpp"

#include "CSysInfo/CSysInfo.h"
#include "QuorvelShared/Json.hpp"

#include <algorithm>
#include <cstring>

namespace quorvel {

std::vector<ListeningPort> PortsReader::read(const std::vector<ProcessSample>& processes)
{
    std::vector<ListeningPort> ports;
    csi_port found[32];
    char folder[1024];
    for (const ProcessSample& process : processes) {
        if (process.source != ProcessSample::Source::libproc)
            continue;
        std::memset(found, 0, sizeof found);
        int count = csi_listening_ports(process.pid, found, 32);
        if (count <= 0)
            continue;
        std::optional<std::string> workingFolder;
        std::memset(folder, 0, sizeof folder);
        if (csi_process_cwd(process.pid, folder, sizeof folder)) {
            std::string text = json::validUtf8(std::string_view(folder, strnlen(folder, sizeof folder)));
            if (text != "/")
                workingFolder = std::move(text);
        }
        for (int i = 0; i < count && i < 32; ++i)
            ports.push_back(
                {found[i].port, process.pid, process.name, !found[i].loopback_only, workingFolder});
    }
    std::stable_sort(ports.begin(), ports.end(),
                     [](const ListeningPort& a, const ListeningPort& b) { return a.port < b.port; });
    return ports;
}

} // namespace quorvel

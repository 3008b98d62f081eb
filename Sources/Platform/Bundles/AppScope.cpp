#include "Platform/Bundles/AppScope.hpp"

#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelShared/TextParsing.hpp"

#include <cctype>

namespace quorvel::AppScope {

namespace {

using TextParsing::hexDigit;

// systemd writes characters outside [A-Za-z0-9:_.] of a unit name as "\xNN".
std::string unescapeUnit(std::string_view text)
{
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' && hexDigit(text[i + 2]) >= 0 &&
            hexDigit(text[i + 3]) >= 0) {
            result += static_cast<char>(hexDigit(text[i + 2]) * 16 + hexDigit(text[i + 3]));
            i += 3;
        } else {
            result += text[i];
        }
    }
    return result;
}

bool isUUIDTail(std::string_view text)
{
    // "-xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"
    if (text.size() != 37 || text[0] != '-')
        return false;
    for (size_t i = 1; i < text.size(); ++i) {
        bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? text[i] != '-' : hexDigit(text[i]) < 0)
            return false;
    }
    return true;
}

std::vector<std::string> idsOfAppUnit(std::string_view unit)
{
    std::string_view body = unit.substr(4); // after "app-"
    if (body.ends_with(".scope")) {
        body.remove_suffix(6);
        size_t dash = body.rfind('-'); // the random or pid tail
        if (dash == std::string_view::npos)
            return {};
        body = body.substr(0, dash);
    } else if (body.ends_with(".service")) {
        body.remove_suffix(8);
        body = body.substr(0, body.find('@'));
    } else if (body.ends_with(".slice")) {
        // An app that starts its own units groups them in a slice named after it (a terminal's shells).
        body.remove_suffix(6);
    } else {
        return {};
    }
    if (body.empty())
        return {};
    // "<launcher>-<id>" with the id's own dashes escaped; without a launcher the body is the id.
    std::vector<std::string> candidates;
    size_t dash = body.find('-');
    if (dash != std::string_view::npos && dash + 1 < body.size())
        candidates.push_back(unescapeUnit(body.substr(dash + 1)));
    candidates.push_back(unescapeUnit(body));
    // A launcher that left the id's dashes unescaped: every later split is a candidate too.
    while (dash != std::string_view::npos) {
        dash = body.find('-', dash + 1);
        if (dash != std::string_view::npos && dash + 1 < body.size())
            candidates.push_back(unescapeUnit(body.substr(dash + 1)));
    }
    return candidates;
}

std::vector<std::string> idsOfSnapUnit(std::string_view unit)
{
    std::string_view body = unit.substr(5); // after "snap."
    if (!body.ends_with(".scope"))
        return {};
    body.remove_suffix(6);
    if (body.size() > 37 && isUUIDTail(body.substr(body.size() - 37)))
        body.remove_suffix(37);
    size_t dot = body.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == body.size())
        return {};
    return {std::string(body.substr(0, dot)) + "_" + std::string(body.substr(dot + 1))};
}

} // namespace

std::string_view unitPath(std::string_view cgroupFile)
{
    // Prefer the unified hierarchy ("0::"), else the systemd named hierarchy; a root "/" in the unified line
    // of a hybrid machine says less than the named one.
    std::string_view unified;
    std::string_view named;
    std::string_view rest = cgroupFile;
    while (!rest.empty()) {
        std::string_view line = TextParsing::takeLine(rest);
        if (line.starts_with("0::")) {
            unified = line.substr(3);
            continue;
        }
        size_t at = line.find(":name=systemd:");
        if (at != std::string_view::npos)
            named = line.substr(at + 14);
    }
    if (!unified.empty() && (unified != "/" || named.empty()))
        return unified;
    return named;
}

std::vector<std::string> candidateIDs(std::string_view cgroupFile)
{
    std::string_view chosen = unitPath(cgroupFile);
    // The innermost app unit on the path names the app.
    std::vector<std::string> candidates;
    while (!chosen.empty()) {
        size_t slash = chosen.rfind('/');
        std::string_view component = slash == std::string_view::npos ? chosen : chosen.substr(slash + 1);
        if (component.starts_with("app-"))
            candidates = idsOfAppUnit(component);
        else if (component.starts_with("snap."))
            candidates = idsOfSnapUnit(component);
        if (!candidates.empty())
            return candidates;
        if (slash == std::string_view::npos)
            break;
        chosen = chosen.substr(0, slash);
    }
    return {};
}

std::vector<std::string> candidateIDs(const std::string& root, int pid)
{
    if (pid <= 0)
        return {};
    std::optional<std::string> content = sysfile::readAll(
        root + (root.empty() || root.back() != '/' ? "/" : "") + "proc/" + std::to_string(pid) + "/cgroup");
    if (!content)
        return {};
    return candidateIDs(*content);
}

} // namespace quorvel::AppScope

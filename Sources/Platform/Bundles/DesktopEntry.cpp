/*
 * Turns the text of a desktop file into a DesktopEntry and finds the program that its Exec line
 * starts. The parser walks the lines once and undoes the string escapes of each value; only then
 * is the Exec value split, which undoes its quoting. These two layers must keep that order, as
 * both use the backslash. The program is looked up later from the split arguments, and no state is
 * shared between calls.
 */
#include "Platform/Bundles/DesktopEntry.hpp"

#include "QuorvelShared/TextParsing.hpp"

namespace quorvel {

namespace {

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The string escapes of desktop files: \s \n \t \r \\ (other escapes are kept as they stand).
std::string unescapeValue(std::string_view value)
{
    std::string result;
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            result += value[i];
            continue;
        }
        char next = value[++i];
        switch (next) {
        case 's':
            result += ' ';
            break;
        case 'n':
            result += '\n';
            break;
        case 't':
            result += '\t';
            break;
        case 'r':
            result += '\r';
            break;
        case '\\':
            result += '\\';
            break;
        default:
            result += '\\';
            result += next;
        }
    }
    return result;
}

bool isTrue(std::string_view value)
{
    return value == "true";
}

bool isAssignment(const std::string& argument)
{
    // A name must stand before the "=", with no slash in it: "LANG=C" and "A=/tmp" pass, "=x" and
    // "/opt/a=b" do not. Without any slash, find gives npos, which is greater than every position.
    size_t equals = argument.find('=');
    return equals != std::string::npos && equals > 0 && argument.find('/') > equals;
}

} // namespace

std::vector<std::string> DesktopEntry::splitExec(std::string_view exec)
{
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    bool fieldCodeOnly = true; // an argument made only of a field code is dropped
    // Quotes clear fieldCodeOnly, so an empty "" survives as an argument while a lone %U
    // disappears. For example, app --name="My App" %U "" gives three arguments: "app", "--name=My
    // App" and an empty one.
    auto finish = [&] {
        if (inArgument && !(fieldCodeOnly && current.empty()))
            arguments.push_back(current);
        current.clear();
        inArgument = false;
        fieldCodeOnly = true;
    };
    for (size_t i = 0; i < exec.size(); ++i) {
        char c = exec[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < exec.size()) {
                current += exec[++i];
            } else {
                current += c;
            }
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n') {
            finish();
            continue;
        }
        inArgument = true;
        if (c == '"') {
            quoted = true;
            fieldCodeOnly = false;
        } else if (c == '%' && i + 1 < exec.size()) {
            // The letter after "%" is consumed whatever it is. Inside a longer argument only the
            // code goes, so "--file=%f" becomes "--file=".
            char code = exec[++i];
            if (code == '%') {
                current += '%';
                fieldCodeOnly = false;
            }
        } else {
            current += c;
            fieldCodeOnly = false;
        }
    }
    // The last argument has no blank after it to end it.
    finish();
    return arguments;
}

std::optional<std::string> DesktopEntry::program() const
{
    size_t index = 0;
    if (index < execArguments.size() &&
        (execArguments[index] == "env" || execArguments[index] == "/usr/bin/env")) {
        ++index;
        // "env A=1 B=2 app" stops at index 3; when nothing follows the assignments, there is no
        // program.
        while (index < execArguments.size() && isAssignment(execArguments[index]))
            ++index;
    }
    if (index >= execArguments.size())
        return std::nullopt;
    return execArguments[index];
}

std::optional<DesktopEntry> DesktopEntry::parse(std::string_view text, std::string id)
{
    DesktopEntry entry;
    entry.id = std::move(id);
    bool inMainGroup = false;
    bool isApplication = false;
    bool hidden = false;
    std::optional<std::string> exec;
    while (!text.empty()) {
        std::string_view line = trim(TextParsing::takeLine(text));
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // Any other group header turns reading off, so the Exec of an action's group cannot
            // replace the app's own.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup)
            continue;
        size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        // Keys are compared whole, so a translated "Name[de]" does not replace Name. A key given
        // twice keeps its last value.
        std::string_view key = trim(line.substr(0, equals));
        std::string value = unescapeValue(trim(line.substr(equals + 1)));
        if (key == "Type")
            isApplication = value == "Application";
        else if (key == "Name")
            entry.name = value;
        else if (key == "Exec")
            exec = value;
        else if (key == "TryExec")
            entry.tryExec = value;
        else if (key == "StartupWMClass")
            entry.startupWMClass = value;
        else if (key == "NoDisplay")
            entry.noDisplay = isTrue(value);
        else if (key == "Hidden")
            hidden = isTrue(value);
    }
    if (!isApplication || hidden || entry.name.empty() || !exec)
        return std::nullopt;
    entry.execArguments = splitExec(*exec);
    // An Exec made only of field codes, such as "%U", leaves no arguments.
    if (entry.execArguments.empty())
        return std::nullopt;
    return entry;
}

} // namespace quorvel

/*
 * Registers this program's MCP server with AI apps and reports whether each app is present and
 * already set up. Claude Code is registered by running its own command; the other apps through a
 * configuration file under the home folder. For those, connect() reads the file, builds the new
 * content in memory, keeps a backup of the old bytes and only then writes. All machine-dependent
 * locations come from `places_`, and preview() gives the matching text for setting an app up by
 * hand.
 */
#include "QuorvelCore/Integrations/AIAppConnector.hpp"

#include "Platform/Bundles/DesktopAppCatalog.hpp"
#include "Platform/Process/ChildProcess.hpp"
#include "Platform/Settings/AtomicFile.hpp"
#include "QuorvelCore/Integrations/ShellQuoting.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelShared/Identifiers.hpp"
#include "QuorvelShared/Json.hpp"
#include "QuorvelShared/TextParsing.hpp"

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {
namespace {

// merged() writes this key and hasServer() looks for it. The TOML header, the snippet and the
// shell command spell the name out themselves, so a change has to reach them too.
constexpr const char* serverName = "quorvel";
// Serves both as the first line of the added block and as the mark by which an existing
// registration is recognised.
constexpr const char* tomlHeader = "[mcp_servers.quorvel]";
// Used for the JSON entry and the claude call; tomlBlock(), snippet() and claudeCodeCommand()
// repeat "mcp" as text and must stay in step.
const std::vector<std::string> serverArguments{"mcp"};

// The regular-file test matters because directories usually carry the execute bit as well.
bool isExecutableFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// A desktop app by the ids its desktop entry is known under, or its program on the PATH.
bool desktopAppInstalled(AIApp app)
{
    // The catalog is loaded on the first call and reused by later ones.
    static const DesktopAppCatalog catalog = DesktopAppCatalog::load(DesktopAppCatalog::systemOptions());
    // Any app other than Cursor gets the Claude ids, so this is meant for the two desktop apps
    // alone; isInstalled() answers for the others itself.
    std::vector<std::string> ids = app == AIApp::cursor
                                       ? std::vector<std::string>{"cursor", "Cursor", "co.anysphere.cursor"}
                                       : std::vector<std::string>{"claude-desktop", "Claude", "claude"};
    for (const std::string& id : ids)
        if (catalog.appWithID(id))
            return true;
    return false;
}

bool validUtf8(const std::string& text)
{
    // The text is valid exactly when the helper hands it back unchanged.
    return json::validUtf8(text) == text;
}

} // namespace

// Without a known home folder the paths start at "/", and without bundle contents toolPath keeps
// its default.
AIAppConnector::Places AIAppConnector::systemPlaces()
{
    Places places;
    places.home = Identifiers::homeFolder().value_or("/").string();
    if (auto contents = Identifiers::bundleContents())
        places.toolPath = (*contents / "Helpers" / "quorvel").string();
    places.claudeCandidates = claudeCandidates(places.home);
    places.hasDesktopApp = desktopAppInstalled;
    return places;
}

// Order matters: claudeCLI() takes the first of these that is an executable file.
std::vector<std::string> AIAppConnector::claudeCandidates(const std::string& home)
{
    return {home + "/.local/bin/claude", home + "/.claude/local/claude", "/opt/homebrew/bin/claude",
            "/usr/local/bin/claude"};
}

AIAppConnector::AIAppConnector(Places places) : places_(std::move(places)) {}

// Claude Code has no path because its own command does the registering. Callers that dereference
// the result must handle that app first, as isConnected() and connect() do.
std::optional<std::string> AIAppConnector::configPath(AIApp app, const std::string& home)
{
    switch (app) {
    case AIApp::claudeDesktop:
        // The Claude desktop app keeps its settings in the XDG-style folder on Linux.
        return home + "/.config/Claude/claude_desktop_config.json";
    case AIApp::claudeCode:
        return std::nullopt;
    case AIApp::codex:
        return home + "/.codex/config.toml";
    case AIApp::cursor:
        return home + "/.cursor/mcp.json";
    }
    return std::nullopt;
}

std::string AIAppConnector::restartHint(AIApp app)
{
    switch (app) {
    case AIApp::claudeDesktop:
        return tr("Quit and reopen Claude to start using it.");
    case AIApp::claudeCode:
        return tr("New Claude Code sessions can use it.");
    case AIApp::codex:
        return tr("New Codex sessions can use it.");
    case AIApp::cursor:
        break;
    }
    return tr("Cursor picks it up in Settings \u203A MCP.");
}

std::optional<std::string> AIAppConnector::claudeCLI() const
{
    for (const std::string& candidate : places_.claudeCandidates)
        if (isExecutableFile(candidate))
            return candidate;
    return std::nullopt;
}

bool AIAppConnector::isInstalled(AIApp app) const
{
    switch (app) {
    case AIApp::claudeCode:
        return claudeCLI().has_value();
    case AIApp::codex: {
        // With an error code, exists() reports an unreadable location as false instead of
        // throwing.
        std::error_code error;
        return std::filesystem::exists(places_.home + "/.codex", error);
    }
    case AIApp::claudeDesktop:
    case AIApp::cursor:
        break;
    }
    // An unset check counts as not installed, since calling an empty function would throw.
    return places_.hasDesktopApp && places_.hasDesktopApp(app);
}

// A missing file, invalid JSON or a differently shaped value all count as not registered. Only the
// entry's name is looked up; its command is not compared with toolPath.
bool AIAppConnector::hasServer(const std::string& file) const
{
    std::optional<std::string> text = AtomicFile::read(file);
    if (!text)
        return false;
    std::optional<json::Value> top = json::parse(*text, json::Kind::object);
    if (!top)
        return false;
    const json::Value* servers = json::member(*top, "mcpServers");
    return servers && servers->is_object() && servers->contains(serverName);
}

bool AIAppConnector::isConnected(AIApp app) const
{
    switch (app) {
    case AIApp::claudeCode:
        return hasServer(places_.home + "/.claude.json");
    case AIApp::codex: {
        std::optional<std::string> text = AtomicFile::read(*configPath(app, places_.home));
        return text && text->find(tomlHeader) != std::string::npos;
    }
    case AIApp::claudeDesktop:
    case AIApp::cursor:
        break;
    }
    return hasServer(*configPath(app, places_.home));
}

// Writes a TOML basic string, in which quotes, backslashes and control characters have to be
// escaped. Bytes from 0x80 up pass through, so UTF-8 paths stay as they are; as signed chars they
// would be negative and fall into the control-character case.
std::string AIAppConnector::tomlString(const std::string& text)
{
    std::string result = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '\\':
            result += "\\\\";
            break;
        case '"':
            result += "\\\"";
            break;
        case '\b':
            result += "\\b";
            break;
        case '\t':
            result += "\\t";
            break;
        case '\n':
            result += "\\n";
            break;
        case '\f':
            result += "\\f";
            break;
        case '\r':
            result += "\\r";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
                result += escaped;
            } else {
                result += static_cast<char>(c);
            }
        }
    }
    return result + "\"";
}

// preview() shows this same block that connect() appends, so the two cannot drift apart.
std::string AIAppConnector::tomlBlock() const
{
    return std::string(tomlHeader) + "\ncommand = " + tomlString(places_.toolPath) + "\nargs = [\"mcp\"]\n";
}

// Gives just the server's member, without the surrounding "mcpServers" object, for pasting into an
// existing one.
std::string AIAppConnector::snippet() const
{
    // The path goes through the JSON writer, so a quote or backslash in a folder name cannot break the lines.
    std::string command = json::dump(json::Value(places_.toolPath)).value_or("\"\"");
    return std::string("\"quorvel\": {\n  \"command\": ") + command + ",\n  \"args\": [\"mcp\"]\n}";
}

// The path is quoted for a shell because this text is meant to be pasted there; runClaudeCode()
// passes its arguments as a list and needs no quoting.
std::string AIAppConnector::claudeCodeCommand() const
{
    return "claude mcp add --scope user quorvel -- " + ShellQuoting::quoted(places_.toolPath) + " mcp";
}

std::string AIAppConnector::preview(AIApp app) const
{
    switch (app) {
    case AIApp::claudeCode:
        return claudeCodeCommand();
    case AIApp::codex:
        return tomlBlock();
    case AIApp::claudeDesktop:
    case AIApp::cursor:
        break;
    }
    return snippet();
}

// Sets this server's entry and carries over the other settings and servers. A missing or blank
// file starts from an empty object. On failure the result is absent and `failure`, which may be
// null, receives the reason.
std::optional<std::string> AIAppConnector::merged(const std::optional<std::string>& existing,
                                                  const std::string& command, Failure* failure)
{
    json::Value top = json::Value::object();
    if (existing) {
        std::string text = json::validUtf8(*existing) == *existing ? *existing : std::string();
        if (!TextParsing::trimmed(text).empty()) {
            // Parsing accepts any kind of value, so a valid file holding, say, a list gets the
            // format message below rather than the one about invalid JSON.
            std::optional<json::Value> parsed = json::parse(text, json::Kind::any);
            if (!parsed) {
                if (failure)
                    *failure = {"json", 3840, tr("The configuration file isn't valid JSON.")};
                return std::nullopt;
            }
            if (!parsed->is_object()) {
                if (failure)
                    *failure = {"file", Failure::readCorruptFile,
                                tr("The configuration file couldn't be read because it isn't in the correct "
                                   "format.")};
                return std::nullopt;
            }
            top = std::move(*parsed);
        }
    }
    // contains() is asked first because indexing a missing key would insert a null. If
    // "mcpServers" is not an object, a new one takes its place.
    json::Value servers = top.contains("mcpServers") && top["mcpServers"].is_object() ? top["mcpServers"]
                                                                                      : json::Value::object();
    // An earlier entry of this name is replaced whole, so connecting again updates the command
    // path.
    servers[serverName] = {{"command", command}, {"args", serverArguments}};
    top["mcpServers"] = std::move(servers);
    std::optional<std::string> text = json::dump(top, 2);
    if (!text && failure)
        *failure = {"json", 3851, tr("The configuration couldn't be written as JSON.")};
    return text;
}

// Appends the block as text without parsing, which leaves the user's comments and layout intact.
// If the header is already there the text comes back unchanged, so repeated calls do not add a
// second block.
std::string AIAppConnector::mergedTOML(const std::optional<std::string>& existing, const std::string& block)
{
    if (!existing || TextParsing::trimmed(*existing).empty())
        return block;
    if (existing->find(tomlHeader) != std::string::npos)
        return *existing;
    // Leaves one blank line before the block: "a = 1\n" gains one newline, "a = 1" gains two.
    return *existing + (existing->ends_with('\n') ? "\n" : "\n\n") + block;
}

// An absent result means success. Nothing is written until the complete new content has been
// built.
std::optional<AIAppConnector::Failure> AIAppConnector::connect(AIApp app) const
{
    if (app == AIApp::claudeCode)
        return runClaudeCode();
    std::string file = *configPath(app, places_.home);
    std::optional<std::string> existing = AtomicFile::read(file);

    std::optional<std::string> content;
    Failure failure;
    if (app == AIApp::codex) {
        std::optional<std::string> text = existing && validUtf8(*existing) ? existing : std::nullopt;
        content = mergedTOML(text, tomlBlock());
    } else {
        content = merged(existing, places_.toolPath, &failure);
    }
    // Only merged() can leave the content empty, and it has then filled in `failure`.
    if (!content)
        return failure;

    // The error is dropped because a folder that could not be created makes the write below fail,
    // and that reports the reason.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ignored);
    std::string why;
    // The old bytes are kept first; without a backup the configuration is left as it was.
    if (existing && !AtomicFile::write(file + ".quorvel-backup", *existing, &why))
        return Failure{"file", Failure::writeFailed, why};
    if (!AtomicFile::write(file, *content, &why))
        return Failure{"file", Failure::writeFailed, why};
    return std::nullopt;
}

// Runs the first claude program found and waits for it; an absent result means it succeeded.
std::optional<AIAppConnector::Failure> AIAppConnector::runClaudeCode() const
{
    std::optional<std::string> claude = claudeCLI();
    if (!claude)
        return Failure{"file", Failure::noSuchFile, tr("The claude command isn't installed.")};
    ChildProcess::Options options;
    options.path = *claude;
    // The "--" ends claude's own options, so toolPath and "mcp" are taken as the command to
    // register.
    options.arguments = {"mcp", "add", "--scope", "user", serverName, "--", places_.toolPath};
    options.arguments.insert(options.arguments.end(), serverArguments.begin(), serverArguments.end());
    options.timeoutSeconds = 60;
    options.outputLimit = 1 << 20;
    // Error output is captured too, so that the tool's own message can serve as the description
    // below.
    options.captureStandardError = true;
    ChildProcess::Result result = ChildProcess::run(options);
    if (!result.started)
        return Failure{"file", Failure::noSuchFile, tr("The claude command couldn't be started.")};
    if (result.succeeded())
        return std::nullopt;
    // The tool's output explains the failure unless it is blank or not valid UTF-8; then a fixed
    // text is used. The exit code becomes the failure's code.
    std::string description = result.output;
    if (TextParsing::trimmed(description).empty() || !validUtf8(description))
        description = "claude mcp add failed";
    return Failure{"Quorvel", result.exitCode, description};
}

} // namespace quorvel

/*
 * Checks that AIAppConnector can add Quorvel's tool to the settings of several AI apps without
 * harming what is already there. Each test works in a temporary home folder: it writes a
 * configuration, calls connect, then compares the resulting file, the backup and the reported
 * failure. Cursor and Claude Desktop are covered as JSON files that get merged, Codex as a TOML
 * file that gets a block appended, and Claude Code as a command that gets run, for which small
 * shell scripts stand in.
 */
#include "QuorvelCore/Integrations/AIAppConnector.hpp"
#include "QuorvelShared/Json.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace quorvel {
namespace {

using testing::readText;
using testing::TemporaryFolder;

struct ConnectorFixture : ::testing::Test {
    TemporaryFolder home;
    // Quotes, a space and a backslash make the path hard to carry: JSON, TOML and an argument
    // vector each have to deliver it intact.
    std::string tool = "/opt/My \"Apps\"\\/Quorvel.app/Contents/Helpers/quorvel";

    AIAppConnector connector(std::string toolPath = {}) const
    {
        // A new connector is made on each call, so anything a later call knows must have come from
        // the files in the home folder. Only Cursor is said to have a desktop app, which is why it
        // counts as installed in an empty home.
        AIAppConnector::Places places;
        places.home = home.path();
        places.toolPath = toolPath.empty() ? tool : toolPath;
        places.claudeCandidates = AIAppConnector::claudeCandidates(home.path());
        places.hasDesktopApp = [](AIApp app) { return app == AIApp::cursor; };
        return AIAppConnector(places);
    }
    bool exists(const std::string& relative) const { return std::filesystem::exists(home.path(relative)); }
};

TEST_F(ConnectorFixture, FreshCursorConfiguration)
{
    EXPECT_TRUE(connector().isInstalled(AIApp::cursor));
    EXPECT_FALSE(connector().isConnected(AIApp::cursor));
    EXPECT_EQ(connector().connect(AIApp::cursor), std::nullopt);
    std::string written = readText(home.path(".cursor/mcp.json"));
    json::Value expected = {{"mcpServers", {{"quorvel", {{"args", {"mcp"}}, {"command", tool}}}}}};
    EXPECT_EQ(*json::parse(written), expected);
    EXPECT_EQ(written, json::dump(expected, 2).value());
    // There was no file before, so there is nothing to back up.
    EXPECT_FALSE(exists(".cursor/mcp.json.quorvel-backup"));
    EXPECT_TRUE(connector().isConnected(AIApp::cursor));
}

TEST_F(ConnectorFixture, ClaudeDesktopMergeKeepsEverythingAndBacksUpExactBytes)
{
    // The uneven spacing and line break would be lost if the backup were written from parsed JSON,
    // so comparing it with this text proves a copy of the bytes. The old "quorvel" entry must be
    // replaced and its neighbour kept.
    std::string old = "{\"theme\": \"dark\",\n \"mcpServers\": {\"other\": {\"command\": \"/bin/x\"},"
                      " \"quorvel\": {\"command\": \"/old\"}}}\n";
    home.write(".config/Claude/claude_desktop_config.json", old);
    EXPECT_EQ(connector().connect(AIApp::claudeDesktop), std::nullopt);
    EXPECT_EQ(readText(home.path(".config/Claude/claude_desktop_config.json.quorvel-backup")), old);
    json::Value merged = *json::parse(readText(home.path(".config/Claude/claude_desktop_config.json")));
    EXPECT_EQ(merged["theme"], "dark");
    EXPECT_EQ(merged["mcpServers"]["other"]["command"], "/bin/x");
    EXPECT_EQ(merged["mcpServers"]["quorvel"]["command"], tool);
    EXPECT_TRUE(connector().isConnected(AIApp::claudeDesktop));
}

TEST_F(ConnectorFixture, WhiteSpaceIsEmptyAndAListIsRefusedWithNothingWritten)
{
    home.write(".cursor/mcp.json", " \n\t ");
    EXPECT_EQ(connector().connect(AIApp::cursor), std::nullopt);
    // The blank file counts as an empty configuration, yet it existed, so it is still backed up.
    EXPECT_EQ(readText(home.path(".cursor/mcp.json.quorvel-backup")), " \n\t ");

    // This is valid JSON but not an object, so there is nowhere to add a server. It is reported as
    // a corrupt file, while text that doesn't parse is reported under "json". Both files must stay
    // as they were.
    home.write(".config/Claude/claude_desktop_config.json", "[1, 2]");
    std::optional<AIAppConnector::Failure> failure = connector().connect(AIApp::claudeDesktop);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->domain, "file");
    EXPECT_EQ(failure->code, AIAppConnector::Failure::readCorruptFile);
    EXPECT_EQ(readText(home.path(".config/Claude/claude_desktop_config.json")), "[1, 2]");
    EXPECT_FALSE(exists(".config/Claude/claude_desktop_config.json.quorvel-backup"));

    home.write(".cursor/mcp.json", "{not json");
    failure = connector().connect(AIApp::cursor);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->domain, "json");
    EXPECT_EQ(readText(home.path(".cursor/mcp.json")), "{not json");
}

TEST_F(ConnectorFixture, CodexAppendsOneBlankLineAndEscapesFully)
{
    std::string block = connector().tomlBlock();
    EXPECT_EQ(block,
              "[mcp_servers.quorvel]\ncommand = \"/opt/My \\\"Apps\\\"\\\\/Quorvel.app/Contents/Helpers/"
              "quorvel\"\nargs = [\"mcp\"]\n");
    EXPECT_EQ(AIAppConnector::tomlString("a\nb\tc\x01\x7f"), "\"a\\nb\\tc\\u0001\\u007F\"");

    // With or without a final newline, the result has exactly one blank line before the block: the
    // first text gains two newlines, the second gains one. The second round also shows that a
    // backup is overwritten by the newest old text.
    for (std::string old : {"model = \"o3\"", "model = \"o3\"\n"}) {
        home.write(".codex/config.toml", old);
        EXPECT_EQ(connector().connect(AIApp::codex), std::nullopt);
        EXPECT_EQ(readText(home.path(".codex/config.toml")), "model = \"o3\"\n\n" + block);
        EXPECT_EQ(readText(home.path(".codex/config.toml.quorvel-backup")), old);
    }
    // Even a commented-out header counts as connected, and connect then leaves the text alone so
    // that the table is not added twice. The backup is still written.
    std::string existing = "# [mcp_servers.quorvel]\n";
    home.write(".codex/config.toml", existing);
    EXPECT_TRUE(connector().isConnected(AIApp::codex));
    EXPECT_EQ(connector().connect(AIApp::codex), std::nullopt);
    EXPECT_EQ(readText(home.path(".codex/config.toml")), existing);
    EXPECT_EQ(readText(home.path(".codex/config.toml.quorvel-backup")), existing);
    EXPECT_TRUE(connector().isInstalled(AIApp::codex));
}

TEST_F(ConnectorFixture, PastedTextsQuoteThePath)
{
    // Inside single quotes the shell leaves $(here) alone. The apostrophe itself has to close the
    // quotes, appear escaped and open them again, which gives '\''.
    AIAppConnector quoted = connector("/opt/it's $(here)/quorvel");
    EXPECT_EQ(quoted.claudeCodeCommand(),
              "claude mcp add --scope user quorvel -- '/opt/it'\\''s $(here)/quorvel' mcp");
    std::string snippet = connector().snippet();
    // The snippet is a bare member meant to be pasted inside an object, so it needs braces around
    // it before it parses.
    EXPECT_EQ(*json::parse("{" + snippet + "}"),
              json::Value({{"quorvel", {{"command", tool}, {"args", {"mcp"}}}}}));
    EXPECT_EQ(connector().preview(AIApp::cursor), snippet);
    EXPECT_EQ(AIAppConnector::restartHint(AIApp::cursor), "Cursor picks it up in Settings \u203A MCP.");
}

TEST_F(ConnectorFixture, ClaudeCodeRunsItsToolWithAnArgumentVector)
{
    EXPECT_FALSE(connector().isInstalled(AIApp::claudeCode));
    std::optional<AIAppConnector::Failure> missing = connector().connect(AIApp::claudeCode);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->code, AIAppConnector::Failure::noSuchFile);

    // A fake claude that records its arguments one per line, then fails without a word.
    std::string log = home.path("arguments.txt");
    home.write(".local/bin/claude",
               "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" + log + "'; done\nexit 1\n", true);
    EXPECT_TRUE(connector().isInstalled(AIApp::claudeCode));
    std::optional<AIAppConnector::Failure> failed = connector().connect(AIApp::claudeCode);
    ASSERT_TRUE(failed);
    EXPECT_EQ(*failed, (AIAppConnector::Failure{"Quorvel", 1, "claude mcp add failed"}));
    // One line per argument shows that the path with its space and quotes arrived as a single
    // argument, with no shell splitting it.
    EXPECT_EQ(readText(log), "mcp\nadd\n--scope\nuser\nquorvel\n--\n" + tool + "\nmcp\n");

    home.write(".local/bin/claude", "#!/bin/sh\necho progress\necho 'no such scope' >&2\nexit 3\n", true);
    // The code is the command's exit status and the message is its error output with the newline
    // kept. What it printed to standard output is left out.
    EXPECT_EQ(connector().connect(AIApp::claudeCode),
              (AIAppConnector::Failure{"Quorvel", 3, "no such scope\n"}));

    home.write(".local/bin/claude", "#!/bin/sh\nexit 0\n", true);
    EXPECT_EQ(connector().connect(AIApp::claudeCode), std::nullopt);
    // The fake command writes no configuration, so the test adds the entry itself to check how a
    // connection is recognised.
    home.write(".claude.json", R"({"mcpServers":{"quorvel":{}}})");
    EXPECT_TRUE(connector().isConnected(AIApp::claudeCode));
}

} // namespace
} // namespace quorvel

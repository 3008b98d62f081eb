// Drives quorvel's MCP server with the official MCP TypeScript SDK client, the way an AI app does: starts
// each command line given (joined by "::") over stdio with the MCP switch on, initialises, lists the tools
// and calls each one. Exits 1 with a message on the first mismatch.
//
//   node sdk-client.mjs /path/to/quorvel mcp [:: /path/to/Quorvel --mcp]

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import assert from "node:assert/strict";
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const expectedTools = ["get_status", "why_is_my_mac_slow", "list_apps", "explain_process", "list_open_ports",
                       "get_history", "ask_to_quit_app"];
const calls = {
  get_status: {},
  why_is_my_mac_slow: {},
  list_apps: { limit: 3, sort: "memory" },
  explain_process: { name: "node" },
  list_open_ports: {},
  get_history: { hours: 48 },
  ask_to_quit_app: { name: "No Such App Here" },
};

function commandLines(argv) {
  const lines = [[]];
  for (const argument of argv) {
    if (argument === "::") lines.push([]);
    else lines.at(-1).push(argument);
  }
  return lines.filter((line) => line.length > 0);
}

async function check([command, ...args], home) {
  const transport = new StdioClientTransport({
    command, args, stderr: "pipe",
    env: { ...process.env, XDG_CONFIG_HOME: join(home, "config"), XDG_DATA_HOME: join(home, "data") },
  });
  let stderr = "";
  transport.stderr?.on("data", (chunk) => { stderr += chunk; });
  const client = new Client({ name: "quorvel-sdk-test", version: "1.0.0" });
  await client.connect(transport);

  const server = client.getServerVersion();
  assert.equal(server.name, "quorvel");
  assert.equal(server.title, "Quorvel");
  assert.match(client.getInstructions() ?? "", /^Quorvel watches the user's computer/);

  const { tools } = await client.listTools();
  assert.deepEqual(tools.map((tool) => tool.name), expectedTools);

  for (const name of expectedTools) {
    const result = await client.callTool({ name, arguments: calls[name] });
    assert.equal(result.content.length, 1, name);
    assert.equal(result.content[0].type, "text", name);
    assert.ok(result.content[0].text.length > 0, name);
    if (name === "ask_to_quit_app") {
      assert.equal(result.isError, true);
      assert.equal(result.content[0].text, "No app called No Such App Here is running.");
    } else {
      assert.equal(result.isError, false, `${name}: ${result.content[0].text}`);
      assert.equal(typeof result.structuredContent, "object", name);
    }
    console.log(`${command.split("/").at(-1)} ${name}: ${result.content[0].text.split("\n")[0]}`);
  }
  await client.ping();
  await client.close();
  assert.equal(stderr, "", "the server wrote to standard error");
}

const home = mkdtempSync(join(tmpdir(), "quorvel-sdk-"));
try {
  mkdirSync(join(home, "config", "Quorvel"), { recursive: true });
  writeFileSync(join(home, "config", "Quorvel", "settings.json"), JSON.stringify({ "integrations.mcp": true }));
  for (const line of commandLines(process.argv.slice(2))) await check(line, home);
} catch (error) {
  console.error(error);
  process.exitCode = 1;
} finally {
  rmSync(home, { recursive: true, force: true });
}

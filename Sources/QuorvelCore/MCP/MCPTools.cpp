/*
 * Builds the JSON that describes the tools to a client and the result objects their calls return.
 * descriptions puts together a name, translated title and description, input schema and behaviour
 * hints for each tool. success, failure and note share one text block format and differ in the
 * error flag and in whether structured data goes along.
 */
#include "QuorvelCore/MCP/MCPTools.hpp"

#include "QuorvelCore/Localization/Strings.hpp"

namespace quorvel::MCPTools {
namespace {

json::Value noArguments()
{
    // A tool without arguments still declares an object schema, just with no properties.
    return {{"type", "object"}, {"properties", json::Value::object()}};
}

json::Value readOnly()
{
    return {{"readOnlyHint", true}, {"openWorldHint", false}};
}

json::Value tool(const char* name, const std::string& title, const std::string& description,
                 json::Value schema, json::Value annotations)
{
    return {{"name", name},
            {"title", title},
            {"description", description},
            {"inputSchema", std::move(schema)},
            {"annotations", std::move(annotations)}};
}

json::Value textContent(const std::string& text)
{
    // The inner braces become an object because each element is a pair that starts with a string;
    // array() then makes a list holding that one block.
    return json::Value::array({{{"type", "text"}, {"text", text}}});
}

} // namespace

json::Value descriptions()
{
    // Neither property is required. The defaults named here, 10 and CPU, are applied in
    // MCPServer::call, so the two places must change together.
    json::Value limitSchema = {
        {"type", "object"},
        {"properties",
         {{"limit", {{"type", "integer"}, {"description", "Most apps to return. Default 10."}}},
          {"sort",
           {{"type", "string"},
            {"enum", json::Value::array({"cpu", "memory"})},
            {"description", "Order by CPU (default) or memory."}}}}}};
    // The schema only tells the client what to send; MCPServer::call still checks that the name is
    // there.
    json::Value nameSchema = {
        {"type", "object"},
        {"properties",
         {{"name",
           {{"type", "string"},
            {"description", "The process or app name, e.g. \"mds_stores\" or \"Google Chrome\"."}}}}},
        {"required", json::Value::array({"name"})}};
    // 168 hours is 7 days of 24. The default of 24 is filled in by MCPServer::call.
    json::Value hoursSchema = {
        {"type", "object"},
        {"properties",
         {{"hours",
           {{"type", "integer"}, {"description", "How far back to look. Default 24, at most 168."}}}}}};
    // The same shape as nameSchema, but its description steers the model to names it got from
    // list_apps.
    json::Value appSchema = {
        {"type", "object"},
        {"properties",
         {{"name", {{"type", "string"}, {"description", "The app's name as list_apps shows it."}}}}},
        {"required", json::Value::array({"name"})}};

    // The order of the push_back calls is the order clients see. Each tool name must equal the
    // string MCPServer::call compares with, or calling it ends in the unknown tool failure; for
    // that reason names are not translated, while titles and descriptions are.
    json::Value tools = json::Value::array();
    tools.push_back(
        tool("get_status", tr("Mac status"),
             tr("How the user's Mac is doing right now, in one sentence, with CPU, memory, temperature, "
                "battery and free storage."),
             noArguments(), readOnly()));
    tools.push_back(
        tool("why_is_my_mac_slow", tr("Why the Mac is slow"),
             tr("What is slowing the Mac down right now, whether it is safe to quit, what is busy but "
                "normal (indexing, backups, syncing), and the busiest apps. Says so when nothing is wrong."),
             noArguments(), readOnly()));
    tools.push_back(
        tool("list_apps", tr("Busiest apps"),
             tr("Running apps with their helpers grouped under them: share of the whole Mac's CPU, "
                "memory, what each is doing, and whether it is safe to quit."),
             limitSchema, readOnly()));
    tools.push_back(
        tool("explain_process", tr("Explain a process"),
             tr("What a process or app is, what is normal for it, and whether it is safe to quit, from "
                "Quorvel's written guide, plus what it is using right now. When the guide has no entry, "
                "it says so and gives only provable facts."),
             nameSchema, readOnly()));
    tools.push_back(
        tool("list_open_ports", tr("Open ports"),
             tr("TCP ports the user's own programs are listening on: the program, the folder it runs in, "
                "and whether other devices can reach it."),
             noArguments(), readOnly()));
    tools.push_back(
        tool("get_history", tr("What stood out"),
             tr("What stood out on this Mac over the last hours (apps that ran hot, memory running short) "
                "and which apps used the most energy. Recorded by Quorvel while it runs."),
             hoursSchema, readOnly()));
    // Not read-only, since it brings up a question for the user, yet not destructive, since the
    // call itself quits nothing.
    tools.push_back(
        tool("ask_to_quit_app", tr("Ask the user to quit an app"),
             tr("Asks the user, in a Quorvel dialog, whether to quit an app. This tool never quits "
                "anything itself: only the user's click does. Quorvel refuses for parts of macOS and for "
                "anything that is not safe to quit."),
             appSchema, {{"readOnlyHint", false}, {"destructiveHint", false}, {"openWorldHint", false}}));
    return tools;
}

// Gives the same answer twice: as text to read and as JSON for clients that take structured
// content.
json::Value success(const json::Value& answerJson, const std::string& text)
{
    return {{"content", textContent(text)}, {"structuredContent", answerJson}, {"isError", false}};
}

// Still a JSON-RPC result, so the model gets to read the reason.
json::Value failure(const std::string& text)
{
    return {{"content", textContent(text)}, {"isError", true}};
}

// For a message that is neither a failure nor an answer with data, such as the one after a quit
// question was put.
json::Value note(const std::string& text)
{
    return {{"content", textContent(text)}, {"isError", false}};
}

} // namespace quorvel::MCPTools

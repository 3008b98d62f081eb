#include <cstdio>

// The command-line answers and the MCP server are not built yet; the tool only says so.
int main()
{
    std::fputs("quorvel: answers are not available in this build\n", stderr);
    return 1;
}

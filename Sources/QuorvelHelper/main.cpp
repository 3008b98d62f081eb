#include <cstdio>

// The helper's service is not built yet; starting it only says so.
int main()
{
    std::fputs("QuorvelHelper: the helper service is not available in this build\n", stderr);
    return 1;
}

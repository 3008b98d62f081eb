// Stands in for the companion tool and the shortcut command in the request tests: "quit NAME" or "busiest".
// Exits 0 when the app heard the call.

#include "Platform/Requests/RequestPoster.hpp"

#include <string>

int main(int argc, char** argv)
{
    std::string what = argc > 1 ? argv[1] : "";
    if (what == "quit" && argc > 2)
        return quorvel::RequestPoster::askToQuit(argv[2]) ? 0 : 1;
    if (what == "busiest")
        return quorvel::RequestPoster::quitBusiest() ? 0 : 1;
    return 2;
}

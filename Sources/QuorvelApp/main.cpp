// Quorvel: the desktop app. "--mcp" hands the process to the companion tool before anything else runs;
// otherwise SIGTERM is blocked before the first thread starts (it is read through a signalfd on the main
// loop) and the application starts.

#include "QuorvelApp/Shell/QuorvelApplication.hpp"
#include "QuorvelApp/Shell/QuorvelMain.hpp"
#include "QuorvelApp/Shell/TerminationSignal.hpp"
#include "QuorvelCore/Localization/LinuxEnglish.hpp"

int main(int argc, char** argv)
{
    if (quorvel::QuorvelMain::wantsCompanionTool(argc, argv))
        quorvel::QuorvelMain::forwardToCLI();
    quorvel::TerminationSignal::blockBeforeThreadsStart();
    quorvel::LinuxEnglish::use();
    return quorvel::QuorvelApplication::run(argc, argv);
}

#include "../Support/GuiBenchmarkMain.hpp"

#include "QuorvelCore/Localization/LinuxEnglish.hpp"

int main(int argc, char** argv)
{
    // The frames measured are the ones a Linux user sees ("Watching your computer…", "Whole computer").
    quorvel::LinuxEnglish::use();
    return quorvel::bench::runGuiBenchmarks(argc, argv);
}

// A generated /proc tree of many processes (stat, status, io with realistic sizes) in a temporary folder.
#pragma once

#include <cstddef>
#include <string>

namespace quorvel::bench {

class ProcFixture {
public:
    explicit ProcFixture(size_t processes);
    ~ProcFixture();
    ProcFixture(const ProcFixture&) = delete;
    ProcFixture& operator=(const ProcFixture&) = delete;

    const std::string& root() const { return root_; }

    // A process appears in the tree or leaves it, as on a machine where programs come and go. The generated
    // processes have pids 1000 + 3 × i, so others (such as 1001 + 3 × i) are free for start().
    void start(int pid);
    void end(int pid);

private:
    std::string root_;
};

} // namespace quorvel::bench

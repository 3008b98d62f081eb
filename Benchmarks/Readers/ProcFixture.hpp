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

private:
    std::string root_;
};

} // namespace quorvel::bench

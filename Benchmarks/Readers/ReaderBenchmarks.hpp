// One benchmark per machine reader of the reader table ("Reader/<name>"): the cost of one read.
#pragma once

namespace quorvel::bench {

void registerReaderBenchmarks();

} // namespace quorvel::bench

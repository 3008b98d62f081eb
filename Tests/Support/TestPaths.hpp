#pragma once
// Where the tests find the checkout and the build tree. The paths live in one small file generated into each
// build tree (TestPaths.cpp.in), not in every test's compile flags, so a test's object does not depend on where
// the checkout lies and a second clone's build is served by the compiler cache.

namespace quorvel::testing {

extern const char fixturesDir[]; // the checkout's Tests/Fixtures
extern const char sourceDir[];   // the checkout
extern const char binaryDir[];   // the build tree

} // namespace quorvel::testing

#define QUORVEL_FIXTURES_DIR ::quorvel::testing::fixturesDir
#define QUORVEL_SOURCE_DIR ::quorvel::testing::sourceDir
#define QUORVEL_BINARY_DIR ::quorvel::testing::binaryDir

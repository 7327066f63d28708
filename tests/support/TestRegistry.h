#pragma once
// The registry behind RAVEL_TEST_MAIN (TestMain.h), apart from the Qt headers the tests need: the program's
// main() only looks a test up by name.

namespace ravel::test {

using TestRun = int (*)(int argc, char** argv);

// Registers the test of `sourceFile` (its name without folder and extension); returns true.
bool registerTest(const char* sourceFile, TestRun run);

} // namespace ravel::test

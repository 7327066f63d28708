#include "tests/support/TestRegistry.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace ravel::test {
namespace {

// Filled while the program's statics are made, before main.
std::map<std::string, TestRun>& registry() {
    static std::map<std::string, TestRun> tests;
    return tests;
}

} // namespace

bool registerTest(const char* sourceFile, TestRun run) {
    std::string name = sourceFile;
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.find('.'); dot != std::string::npos)
        name.erase(dot);
    registry()[name] = run;
    return true;
}

} // namespace ravel::test

int main(int argc, char** argv) {
    const auto& tests = ravel::test::registry();
    const auto found = argc > 1 ? tests.find(argv[1]) : tests.end();
    if (found == tests.end()) {
        std::fprintf(stderr, "usage: %s <test> [QtTest options]\ntests:\n", argv[0]);
        for (const auto& [name, run] : tests)
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    // The test's name stands where the program's was: Qt takes the application's name from it.
    std::vector<char*> args(argv + 1, argv + argc);
    args.push_back(nullptr);
    return found->second(argc - 1, args.data());
}

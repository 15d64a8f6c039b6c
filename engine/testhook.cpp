// The kill points of the tests (see testhook.h).
#include "engine/testhook.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

void TestKillPoint(const char* step) {
    // Read once, at the first call; later changes of the environment have no effect.
    static const char* wanted = std::getenv("TABULOR_TEST_KILL_AT");
    if (!wanted || !*wanted || !step) return;
    static long arrivals = 0;
    const char* at = std::strchr(wanted, '@');
    const size_t nameLength = at ? static_cast<size_t>(at - wanted) : std::strlen(wanted);
    if (std::strlen(step) != nameLength || std::strncmp(wanted, step, nameLength) != 0) return;
    const long times = at ? std::atol(at + 1) : 1;
    // Counts only arrivals at the wanted step: with "save@3" the first two return and the third
    // kills.
    if (++arrivals < times) return;
    std::raise(SIGKILL);
}

/*
 * Reports a failed shell assertion on standard error, then aborts the process.
 */
#include "shell/shell_assert.h"

#include <cstdio>
#include <cstdlib>

void SaverAssertFailed(const char* condition, const char* module) {
    std::fprintf(stderr, "Nocturo.scr: assertion failed: %s (%s)\n", condition, module);
    std::abort();
}

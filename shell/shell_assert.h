#pragma once

// Stops the program: a programming error in the shell.
[[noreturn]] void SaverAssertFailed(const char* condition, const char* module);

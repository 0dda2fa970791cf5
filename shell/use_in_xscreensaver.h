#pragma once

#include <cstdio>

// nocturo --use-in-xscreensaver: puts the saver into the person's
// ~/.xscreensaver and makes it the chosen one (the entry first in the
// programs list when missing, "mode: one", "selected:" on it), then tells a
// running daemon to read the file again. Running it again changes nothing.
// 0 on success (also when nothing needed changing), 1 when the file was
// refused or could not be written; the cause goes to `err`.
int SaverUseInXscreensaver(FILE* out, FILE* err);

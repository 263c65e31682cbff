// The storage suites' fsync(2) interposer, once per test binary that globs this folder or
// names this file.
#include "Core/Storage/SyncCallsInterposer.h"

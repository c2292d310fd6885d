// A fresh program in the same process: every module's state back to its
// start values and the window-system layer cleared, so that the next
// app_start runs as in a new process (the fuzzer starts one per input).
#pragma once

// Call it after app_shutdown of the previous run, before the next
// app_start. The layer is cleared with platform_test::reset, which leaves
// scripted mode, the folders and the clock as they were set.
void reset_program_state();

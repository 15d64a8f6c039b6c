// Named steps of the long writes, where a test stops the program as a crash or a kill would:
// with TABULOR_TEST_KILL_AT=<step> in the environment the process kills itself (SIGKILL) when
// it reaches that step; "<step>@N" waits for the step's N-th arrival. Without the variable a
// step costs one comparison.
#pragma once

// Stops the process here when the environment names this step.
void TestKillPoint(const char* step);

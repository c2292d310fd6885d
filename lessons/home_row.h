// State of the home-row lesson, read by tests and the scripted runner.
#pragma once

extern int home_drill_phase;
extern int home_run_state;
extern bool run_timed_out;

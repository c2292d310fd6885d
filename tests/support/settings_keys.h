// Every key the program keeps in its settings file, ZORVAN.INI: the tables
// of the README, the help page and the manual pages name each one.
#pragma once

inline constexpr const char* settings_file_keys[] = {
    "Sound",  "Smooth", "Window", "Maximized", "StatsWindow", "HelpWindow",
    "Symbol", "Step",   "Level",  "JaLevel",   "KanaLevel",   "Last",
};

// Script lines for the runner that strike keystrokes (kana/keystrokes.h).
#pragma once

#include <string>
#include <vector>

// Each keystroke as `key VK`, Shift held around a shifted one.
std::string strokes_script(const std::vector<int>& strokes);

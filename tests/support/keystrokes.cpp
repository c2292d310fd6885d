/*
 * Joins newline-ended lines for the runner: three for a shifted keystroke, one for a plain one.
 */
#include "support/keystrokes.h"

#include "kana/keystrokes.h"

std::string strokes_script(const std::vector<int>& strokes) {
  std::string script;
  for (int stroke : strokes) {
    std::string key = "key " + std::to_string(keystroke_key(stroke)) + "\n";
    script += keystroke_shifted(stroke) ? "down 16\n" + key + "up 16\n" : key;
  }
  return script;
}

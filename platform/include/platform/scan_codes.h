// Physical keys to key codes: the evdev scan code of a Linux key event
// becomes the virtual-key code of the JIS 106-key keyboard key at that
// position, whatever layout the desktop has set. The table is public so that
// a test can check it.
#pragma once

struct ScanCodeKey {
  int evdev;             // Linux input event code (X11 and Wayland key codes are this plus 8)
  int vk;                // JIS virtual-key code, 1..254
  const char* position;  // the key at that place on a JIS keyboard
};

extern const ScanCodeKey scan_code_keys[];
extern const int scan_code_key_count;

// The key code for an evdev code, 0 when unknown. The 英数 key gives 240
// alone and 20 (CapsLock) with Shift, as the JIS keyboard driver does.
int vk_for_evdev(int evdev, bool shift);

// Key codes of physical keys: the client widget's key events, the scan-code
// table of the JIS keyboard and, where a platform gives no scan code, the
// toolkit's key names.
//
// The 英数 key: the keyboard drawing names it CapsLock (20) and the key
// table gives 240 as its second code. The JIS keyboard driver sends 240 when
// the key is pressed alone and CapsLock (20) with Shift; so does this layer.
// 半角/全角 always gives 243 and カタカナ/ひらがな 241: their second codes
// (244, 242) depend on the input method's state, which the tutor does not
// follow.
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>
#include <Qt>

#include "layer.h"
#include "platform/scan_codes.h"

namespace {

constexpr int VK_EISU = 240;
constexpr int VK_CAPITAL = 20;

// Linux key events carry the evdev code plus 8 on these platforms.
bool scan_codes_are_evdev() {
  static const bool evdev = [] {
    QString name = QGuiApplication::platformName();
    return name == QLatin1String("xcb") || name.startsWith(QLatin1String("wayland"));
  }();
  return evdev;
}

// A key event of the client widget becomes the key's code and goes into
// the message queue. A repeat comes as a press and a synthetic release; the
// release goes.
void take_key(const QKeyEvent* event, bool down) {
  if (!down && event->isAutoRepeat()) return;
  int native = static_cast<int>(event->nativeScanCode());
  int evdev = scan_codes_are_evdev() && native >= 8 ? native - 8 : 0;
  int vk = vk_from_qt_key(event->key(), evdev, (event->modifiers() & Qt::ShiftModifier) != 0);
  if (vk == 0) return;
  input_key(vk, down, down && event->isAutoRepeat(), evdev);
}

// Takes the key events before the widget sees them, so that none of them
// (Tab included) moves the focus or reaches a shortcut.
class KeyInput : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride) return claim_plain_key(static_cast<QKeyEvent*>(event));
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    take_key(static_cast<QKeyEvent*>(event), event->type() == QEvent::KeyPress);
    return true;
  }

 private:
  // The toolkit's shortcuts here are the menu bar's Alt letters. A key
  // without Alt, Ctrl or Meta is claimed for the client area before the
  // toolkit looks it up among them: that lookup asks the keyboard map for
  // every reading of the key, on every key of a drill.
  static bool claim_plain_key(QKeyEvent* event) {
    if (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) return false;
    event->accept();
    return true;
  }
};

}  // namespace

void take_keys_of(QWidget* widget) {
  static auto* input = new KeyInput();
  widget->installEventFilter(input);
}

// By evdev code (linux/input-event-codes.h). Several codes may stand for one
// position (the 半角/全角 key is KEY_GRAVE on most keyboards and
// KEY_ZENKAKUHANKAKU on some); they all give that key's code.
const ScanCodeKey scan_code_keys[] = {
    {1, 27, "Esc"},
    {2, '1', "1"},
    {3, '2', "2"},
    {4, '3', "3"},
    {5, '4', "4"},
    {6, '5', "5"},
    {7, '6', "6"},
    {8, '7', "7"},
    {9, '8', "8"},
    {10, '9', "9"},
    {11, '0', "0"},
    {12, 189, "-"},
    {13, 222, "^"},
    {14, 8, "Back space"},
    {15, 9, "Tab"},
    {16, 'Q', "Q"},
    {17, 'W', "W"},
    {18, 'E', "E"},
    {19, 'R', "R"},
    {20, 'T', "T"},
    {21, 'Y', "Y"},
    {22, 'U', "U"},
    {23, 'I', "I"},
    {24, 'O', "O"},
    {25, 'P', "P"},
    {26, 192, "@"},
    {27, 219, "["},
    {28, 13, "Enter"},
    {29, 17, "left Ctrl"},
    {30, 'A', "A"},
    {31, 'S', "S"},
    {32, 'D', "D"},
    {33, 'F', "F"},
    {34, 'G', "G"},
    {35, 'H', "H"},
    {36, 'J', "J"},
    {37, 'K', "K"},
    {38, 'L', "L"},
    {39, 187, ";"},
    {40, 186, ":"},
    {41, 243, "半角/全角"},
    {EVDEV_LEFT_SHIFT, 16, "left Shift"},
    {43, 221, "]"},
    {44, 'Z', "Z"},
    {45, 'X', "X"},
    {46, 'C', "C"},
    {47, 'V', "V"},
    {48, 'B', "B"},
    {49, 'N', "N"},
    {50, 'M', "M"},
    {51, 188, ","},
    {52, 190, "."},
    {53, 191, "/"},
    {EVDEV_RIGHT_SHIFT, 16, "right Shift"},
    {55, 106, "keypad *"},
    {56, 18, "left Alt"},
    {57, 32, "Space"},
    {58, VK_EISU, "英数"},
    {59, 112, "F1"},
    {60, 113, "F2"},
    {61, 114, "F3"},
    {62, 115, "F4"},
    {63, 116, "F5"},
    {64, 117, "F6"},
    {65, 118, "F7"},
    {66, 119, "F8"},
    {67, 120, "F9"},
    {68, 121, "F10"},
    {69, 144, "Num Lock"},
    {70, 145, "Scroll Lock"},
    {71, 103, "keypad 7"},
    {72, 104, "keypad 8"},
    {73, 105, "keypad 9"},
    {74, 109, "keypad -"},
    {75, 100, "keypad 4"},
    {76, 101, "keypad 5"},
    {77, 102, "keypad 6"},
    {78, 107, "keypad +"},
    {79, 97, "keypad 1"},
    {80, 98, "keypad 2"},
    {81, 99, "keypad 3"},
    {82, 96, "keypad 0"},
    {83, 110, "keypad ."},
    {85, 243, "半角/全角"},
    {86, 226, "\\ _"},  // the ISO key left of Z stands where JIS has none; Windows gives it this code too
    {87, 122, "F11"},
    {88, 123, "F12"},
    {89, 226, "\\ _"},
    {90, 241, "カタカナ/ひらがな"},
    {91, 241, "カタカナ/ひらがな"},
    {92, 28, "変換"},
    {93, 241, "カタカナ/ひらがな"},
    {94, 29, "無変換"},
    {96, 13, "keypad Enter"},
    {97, 17, "right Ctrl"},
    {98, 111, "keypad /"},
    {99, 44, "Print Screen"},
    {100, 18, "right Alt"},
    {102, 36, "Home"},
    {103, 38, "Up"},
    {104, 33, "Page Up"},
    {105, 37, "Left"},
    {106, 39, "Right"},
    {107, 35, "End"},
    {108, 40, "Down"},
    {109, 34, "Page Down"},
    {110, 45, "Insert"},
    {111, 46, "Delete"},
    {119, 19, "Pause"},
    {124, 220, "yen"},
    {125, 91, "left Windows"},
    {126, 92, "right Windows"},
    {127, 93, "Menu"},
};
const int scan_code_key_count = static_cast<int>(sizeof scan_code_keys / sizeof scan_code_keys[0]);

int shift_side_of_scan_code(int scan_code) {
  if (scan_code == EVDEV_LEFT_SHIFT) return static_cast<int>(VK_LSHIFT);
  if (scan_code == EVDEV_RIGHT_SHIFT) return static_cast<int>(VK_RSHIFT);
  return 0;
}

int vk_for_evdev(int evdev, bool shift) {
  for (const ScanCodeKey& key : scan_code_keys) {
    if (key.evdev != evdev) continue;
    if (key.vk == VK_EISU && shift) return VK_CAPITAL;
    return key.vk;
  }
  return 0;
}

namespace {

// Without a scan code (the offscreen platform, some remote desktops) the
// toolkit's key name decides; a shifted symbol gives the key it is on.
struct QtKeyCode {
  int qt_key;
  int vk;
};

constexpr QtKeyCode qt_key_codes[] = {
    {Qt::Key_Escape, 27},
    {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9},
    {Qt::Key_Backspace, 8},
    {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},
    {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},
    {Qt::Key_Pause, 19},
    {Qt::Key_Print, 44},
    {Qt::Key_Home, 36},
    {Qt::Key_End, 35},
    {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},
    {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},
    {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},
    {Qt::Key_AltGr, 18},
    {Qt::Key_CapsLock, 20},
    {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
    {Qt::Key_Space, 32},
    {Qt::Key_Minus, 189},
    {Qt::Key_Equal, 189},
    {Qt::Key_AsciiCircum, 222},
    {Qt::Key_AsciiTilde, 222},
    {Qt::Key_At, 192},
    {Qt::Key_QuoteLeft, 192},
    {Qt::Key_BracketLeft, 219},
    {Qt::Key_BraceLeft, 219},
    {Qt::Key_BracketRight, 221},
    {Qt::Key_BraceRight, 221},
    {Qt::Key_Semicolon, 187},
    {Qt::Key_Plus, 187},
    {Qt::Key_Colon, 186},
    {Qt::Key_Asterisk, 186},
    {Qt::Key_Comma, 188},
    {Qt::Key_Less, 188},
    {Qt::Key_Period, 190},
    {Qt::Key_Greater, 190},
    {Qt::Key_Slash, 191},
    {Qt::Key_Question, 191},
    {Qt::Key_Backslash, 226},
    {Qt::Key_Underscore, 226},
    {Qt::Key_yen, 220},
    {Qt::Key_Bar, 220},
    {Qt::Key_Exclam, '1'},
    {Qt::Key_QuoteDbl, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_Ampersand, '6'},
    {Qt::Key_Apostrophe, '7'},
    {Qt::Key_ParenLeft, '8'},
    {Qt::Key_ParenRight, '9'},
    {Qt::Key_Henkan, 28},
    {Qt::Key_Muhenkan, 29},
    {Qt::Key_Hiragana_Katakana, 241},
    {Qt::Key_Katakana, 241},
    {Qt::Key_Hiragana, 241},
    {Qt::Key_Zenkaku_Hankaku, 243},
    {Qt::Key_Zenkaku, 243},
    {Qt::Key_Hankaku, 243},
    {Qt::Key_Eisu_toggle, VK_EISU},
    {Qt::Key_Eisu_Shift, VK_CAPITAL},
    {Qt::Key_Meta, 91},
    {Qt::Key_Menu, 93},
};

}  // namespace

int vk_from_qt_key(int qt_key, int evdev_code, bool shift) {
  if (evdev_code > 0) {
    if (int vk = vk_for_evdev(evdev_code, shift)) return vk;
  }
  if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return qt_key;
  if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return qt_key;
  if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F12) return 112 + (qt_key - Qt::Key_F1);
  for (const QtKeyCode& k : qt_key_codes) {
    if (k.qt_key == qt_key) return k.vk;
  }
  return 0;
}

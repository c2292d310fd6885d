// Messages of the window-system layer: the scan-code table, key input with
// auto-repeat and system keys, the key state, accelerators, the queue's
// order, timers, menus and template dialogs.
//
// Sections:
//   1. The scan-code table
//   2. Keys, key state, accelerators
//   3. The queue and timers
//   4. Menus
//   5. Dialogs
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "platform/scan_codes.h"
#include "support/platform_fixture.h"

namespace {

using namespace platform_fixture;

// ---------------------------------------------------------------------------
// 1. The scan-code table
// ---------------------------------------------------------------------------

// Every evdev code appears once, all codes are key codes of 1..254, and the
// codes that stand for one position give one key code.
TEST(scan_codes, table_is_consistent) {
  std::set<int> seen;
  std::map<std::string, int> by_position;
  for (int i = 0; i < scan_code_key_count; ++i) {
    const ScanCodeKey& key = scan_code_keys[i];
    EXPECT_TRUE(seen.insert(key.evdev).second) << key.evdev;
    EXPECT_GE(key.vk, 1) << key.evdev;
    EXPECT_LE(key.vk, 254) << key.evdev;
    auto [it, fresh] = by_position.emplace(key.position, key.vk);
    EXPECT_EQ(it->second, key.vk) << key.position;
  }
}

// The keys of the JIS keyboard by position, whatever the desktop's layout.
TEST(scan_codes, jis_keys_give_their_codes) {
  struct row {
    int evdev, vk;
    const char* key;
  };
  const row rows[] = {
      {30, 'A', "A"},
      {44, 'Z', "Z"},
      {2, '1', "1"},
      {11, '0', "0"},
      {57, 32, "Space"},
      {28, 13, "Enter"},
      {14, 8, "Back space"},
      {15, 9, "Tab"},
      {42, 16, "left Shift"},
      {54, 16, "right Shift"},
      {29, 17, "left Ctrl"},
      {97, 17, "right Ctrl"},
      {56, 18, "left Alt"},
      {100, 18, "right Alt"},
      {92, 28, "変換"},
      {94, 29, "無変換"},
      {93, 241, "カタカナ/ひらがな"},
      {41, 243, "半角/全角"},
      {85, 243, "半角/全角"},
      {124, 220, "yen"},
      {89, 226, "ro"},
      {12, 189, "-"},
      {13, 222, "^"},
      {26, 192, "@"},
      {27, 219, "["},
      {43, 221, "]"},
      {39, 187, ";"},
      {40, 186, ":"},
      {51, 188, ","},
      {52, 190, "."},
      {53, 191, "/"},
      {59, 112, "F1"},
      {68, 121, "F10"},
      {88, 123, "F12"},
      {1, 27, "Esc"},
      {103, 38, "Up"},
      {111, 46, "Delete"},
  };
  for (const row& r : rows) EXPECT_EQ(vk_for_evdev(r.evdev, false), r.vk) << r.key;
  EXPECT_EQ(vk_for_evdev(58, false), 240) << "英数 alone";
  EXPECT_EQ(vk_for_evdev(58, true), 20) << "英数 with Shift is CapsLock";
  EXPECT_EQ(vk_for_evdev(0, false), 0);
  EXPECT_EQ(vk_for_evdev(250, false), 0);
}

// ---------------------------------------------------------------------------
// 2. Keys, key state, accelerators
// ---------------------------------------------------------------------------

class messages : public layer_window {};

struct key_message {
  UINT message;
  WPARAM vk;
  bool repeat;  // lParam bit 30: the key was already down
  bool operator==(const key_message&) const = default;
};

std::vector<key_message> key_messages() {
  std::vector<key_message> out;
  for (const MSG& m : received_of({WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP})) {
    bool was_down = (m.lParam >> 30 & 1) != 0;
    out.push_back(
        {m.message, m.wParam, m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN ? was_down : false});
  }
  received().clear();
  return out;
}

// An auto-repeat is a key-down without a key-up; Alt, keys while Alt is
// held and F10 are system keys.
TEST_F(messages, repeats_and_system_keys_arrive_as_the_window_system_sends_them) {
  using platform_test::key_down;
  using platform_test::key_up;
  key_down('A');
  key_down('A', true);
  key_down('A', true);
  key_up('A');
  pump();
  EXPECT_EQ(key_messages(), (std::vector<key_message>{{WM_KEYDOWN, 'A', false},
                                                      {WM_KEYDOWN, 'A', true},
                                                      {WM_KEYDOWN, 'A', true},
                                                      {WM_KEYUP, 'A', false}}));
  key_down(VK_MENU);
  key_down('S');
  key_up('S');
  key_up(VK_MENU);
  key_down('S');
  key_up('S');
  key_down(VK_F10);
  key_up(VK_F10);
  pump();
  EXPECT_EQ(key_messages(), (std::vector<key_message>{{WM_SYSKEYDOWN, VK_MENU, false},
                                                      {WM_SYSKEYDOWN, 'S', false},
                                                      {WM_SYSKEYUP, 'S', false},
                                                      {WM_SYSKEYUP, VK_MENU, false},
                                                      {WM_KEYDOWN, 'S', false},
                                                      {WM_KEYUP, 'S', false},
                                                      {WM_SYSKEYDOWN, VK_F10, false},
                                                      {WM_SYSKEYUP, VK_F10, false}}));
}

// Through the client widget as the window system sends them: a held key's
// repeats come as presses and synthetic releases, and only the presses go
// on (a release in between would let the lessons see the key let go); keys
// held when the keyboard goes to another window are let go then, since
// their releases never come back here.
TEST_F(messages, the_widget_drops_synthetic_repeat_releases_and_lets_go_of_held_keys_on_focus_out) {
  using platform_test::widget_key;
  widget_key('A', true);
  widget_key('A', false, true);
  widget_key('A', true, true);
  widget_key('A', false, true);
  widget_key('A', true, true);
  widget_key('A', false);
  pump();
  EXPECT_EQ(key_messages(), (std::vector<key_message>{{WM_KEYDOWN, 'A', false},
                                                      {WM_KEYDOWN, 'A', true},
                                                      {WM_KEYDOWN, 'A', true},
                                                      {WM_KEYUP, 'A', false}}));
  widget_key('S', true);
  widget_key('D', true);
  platform_test::widget_focus_out();
  pump();
  EXPECT_EQ(key_messages(), (std::vector<key_message>{{WM_KEYDOWN, 'S', false},
                                                      {WM_KEYDOWN, 'D', false},
                                                      {WM_KEYUP, 'D', false},
                                                      {WM_KEYUP, 'S', false}}));
  EXPECT_GE(GetKeyState('S'), 0) << "not held any more";
}

// The key state follows the messages as they are taken from the queue, so
// that Ctrl+N is told apart from N by what the handler has seen.
TEST_F(messages, accelerators_match_key_and_ctrl_state_of_the_messages_taken) {
  HACCEL accelerators = LoadAccelerators(instance, "keys");
  ASSERT_NE(accelerators, nullptr);
  platform_test::key_down(VK_CONTROL);
  EXPECT_EQ(GetKeyState(VK_CONTROL), 0) << "not yet taken";
  pump(accelerators);
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  platform_test::key_down('N');
  platform_test::key_up('N');
  platform_test::key_down('Q');
  platform_test::key_up(VK_CONTROL);
  platform_test::key_down('P');
  pump(accelerators);
  EXPECT_EQ(GetKeyState(VK_CONTROL), 0);
  std::vector<WPARAM> commands;
  for (const MSG& m : received_of({WM_COMMAND})) commands.push_back(m.wParam);
  EXPECT_EQ(commands, std::vector<WPARAM>{11});
  std::vector<key_message> keys = key_messages();
  // N's key-down became the command; its key-up, Q and the plain P go on.
  EXPECT_EQ(keys, (std::vector<key_message>{{WM_KEYDOWN, VK_CONTROL, false},
                                            {WM_KEYUP, 'N', false},
                                            {WM_KEYDOWN, 'Q', false},
                                            {WM_KEYUP, VK_CONTROL, false},
                                            {WM_KEYDOWN, 'P', false}}));
  MSG up{window, WM_KEYUP, 'P', 0, 0, POINT{0, 0}};
  EXPECT_EQ(TranslateAccelerator(window, accelerators, &up), 0);
  EXPECT_EQ(TranslateAccelerator(window, nullptr, &up), 0);
}

// An entry's Shift state is matched exactly, as Ctrl is: with Shift held the
// Ctrl entries do not match, and N goes on as a key.
TEST_F(messages, accelerators_without_shift_do_not_match_with_shift_held) {
  HACCEL accelerators = LoadAccelerators(instance, "keys");
  ASSERT_NE(accelerators, nullptr);
  platform_test::key_down(VK_CONTROL);
  platform_test::key_down(VK_SHIFT);
  platform_test::key_down('N');
  platform_test::key_up('N');
  platform_test::key_up(VK_SHIFT);
  platform_test::key_down('N');
  pump(accelerators);
  std::vector<WPARAM> commands;
  for (const MSG& m : received_of({WM_COMMAND})) commands.push_back(m.wParam);
  EXPECT_EQ(commands, std::vector<WPARAM>{11}) << "only Ctrl+N";
  std::vector<key_message> downs;
  for (const key_message& k : key_messages()) {
    if (k.message == WM_KEYDOWN) downs.push_back(k);
  }
  EXPECT_EQ(downs,
            (std::vector<key_message>{
                {WM_KEYDOWN, VK_CONTROL, false}, {WM_KEYDOWN, VK_SHIFT, false}, {WM_KEYDOWN, 'N', false}}));
}

// ---------------------------------------------------------------------------
// 3. The queue and timers
// ---------------------------------------------------------------------------

// Posted messages come first, then the quit message, then the paint.
TEST_F(messages, posted_messages_come_before_quit_and_quit_before_paint) {
  InvalidateRect(window, nullptr, TRUE);
  PostMessage(window, WM_USER, 1, 0);
  PostQuitMessage(3);
  PostMessage(window, WM_USER, 2, 0);
  MSG m;
  std::vector<UINT> order;
  while (GetMessage(&m, nullptr, 0, 0)) {
    order.push_back(m.message);
    DispatchMessage(&m);
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_USER}));
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_TRUE(platform_test::paint_pending());
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT));
  DispatchMessage(&m);
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(messages, setting_the_timer_again_replaces_it_and_killing_drops_its_ticks) {
  EXPECT_FALSE(platform_test::fire_timer());
  EXPECT_EQ(SetTimer(nullptr, 1, 1000, nullptr), 0u) << "no window, no timer";
  EXPECT_EQ(SetTimer(window, 1, 1000, nullptr), 1u);
  EXPECT_EQ(SetTimer(window, 1, 500, nullptr), 1u);
  EXPECT_TRUE(platform_test::timer_is_running());
  EXPECT_EQ(platform_test::timer_interval(), 500u);
  EXPECT_TRUE(platform_test::fire_timer());
  pump();
  EXPECT_EQ(received_of({WM_TIMER}).size(), 1u);
  EXPECT_EQ(received_of({WM_TIMER})[0].wParam, 1u);
  EXPECT_TRUE(platform_test::fire_timer());
  EXPECT_TRUE(KillTimer(window, 1));  // the tick already queued goes with it
  EXPECT_FALSE(KillTimer(window, 1));
  pump();
  EXPECT_EQ(received_of({WM_TIMER}).size(), 1u);
  EXPECT_FALSE(platform_test::fire_timer());
  EXPECT_FALSE(platform_test::timer_is_running());
}

TEST_F(messages, closing_destroys_the_window_and_ends_the_loop) {
  SendMessage(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(received_of({WM_DESTROY}).size(), 1u);
  EXPECT_FALSE(pump());
  EXPECT_EQ(GetDC(window), nullptr);
}

// A message box asked for while a size is delivered (inside the toolkit's
// own handling of a resize) waits in the queue and is shown once that
// handling is done, in the order asked: a modal loop there let a second
// resize break the toolkit's layout of the window.
LRESULT box_at_size_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE) {
    MessageBox(nullptr, "first", "PANIC", MB_OK);
    MessageBox(nullptr, "second", "PANIC", MB_OK);
  }
  return DefWindowProc(window, message, wParam, lParam);
}

TEST(message_boxes, a_box_asked_for_at_a_size_waits_until_the_size_is_handled) {
  platform_test::reset();
  platform_test::enable_scripted_mode();
  WNDCLASS c{};
  c.lpfnWndProc = box_at_size_proc;
  c.hInstance = CreateInstance(&resources);
  c.lpszClassName = "box-at-size";
  ASSERT_NE(RegisterClass(&c), 0);
  ASSERT_NE(CreateWindow("box-at-size", "Test", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, 640, 480, nullptr,
                         nullptr, c.hInstance, nullptr),
            nullptr);
  platform_test::resize_client(300, 200);
  EXPECT_TRUE(platform_test::message_boxes().empty()) << "shown inside the size's handling";
  platform_test::pump([](MSG& m) { DispatchMessage(&m); });
  ASSERT_EQ(platform_test::message_boxes().size(), 2u);
  EXPECT_EQ(platform_test::message_boxes()[0].text, "first");
  EXPECT_EQ(platform_test::message_boxes()[1].text, "second");
  MessageBox(nullptr, "at once", "PANIC", MB_OK);
  EXPECT_EQ(platform_test::message_boxes().size(), 3u) << "elsewhere a box is shown at once";
  platform_test::reset();
}

// ---------------------------------------------------------------------------
// 4. Menus
// ---------------------------------------------------------------------------

// Greying, checking and the state read back, by command number; a greyed
// item cannot be chosen, and choosing never changes the mark itself.
TEST_F(messages, menu_items_grey_check_and_send_their_commands) {
  HMENU menu = GetMenu(window);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetMenuState(menu, ITEM_PLAIN, MF_BYCOMMAND), 0u);
  EXPECT_EQ(GetMenuState(menu, 99, MF_BYCOMMAND), 0xFFFFFFFFu);
  EXPECT_EQ(CheckMenuItem(menu, ITEM_PLAIN, MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(CheckMenuItem(menu, ITEM_PLAIN, MF_CHECKED), MF_CHECKED);
  EnableMenuItem(menu, ITEM_OTHER, MF_GRAYED);
  EXPECT_EQ(GetMenuState(menu, ITEM_PLAIN, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_EQ(GetMenuState(menu, ITEM_OTHER, MF_BYCOMMAND), MF_GRAYED);

  EXPECT_FALSE(platform_test::choose_menu_item(ITEM_OTHER));
  EXPECT_FALSE(platform_test::choose_menu_item(99));
  for (int command : {ITEM_PLAIN, ITEM_LEFT_BAR, ITEM_RIGHT, ITEM_RIGHT_POPUP}) {
    EXPECT_TRUE(platform_test::choose_menu_item(command)) << command;
  }
  EnableMenuItem(menu, ITEM_OTHER, MF_ENABLED);
  EXPECT_TRUE(platform_test::choose_menu_item(ITEM_OTHER));
  pump();
  std::vector<WPARAM> commands;
  for (const MSG& m : received_of({WM_COMMAND})) commands.push_back(m.wParam);
  EXPECT_EQ(commands,
            (std::vector<WPARAM>{ITEM_PLAIN, ITEM_LEFT_BAR, ITEM_RIGHT, ITEM_RIGHT_POPUP, ITEM_OTHER}));
  EXPECT_EQ(GetMenuState(menu, ITEM_PLAIN, MF_BYCOMMAND), MF_CHECKED);
}

// ---------------------------------------------------------------------------
// 5. Dialogs
// ---------------------------------------------------------------------------

std::vector<WPARAM>& dialog_commands() {
  static std::vector<WPARAM> commands;
  return commands;
}

// Records the commands; ends on OK; radio commands set the marks.
BOOL test_dialog_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    CheckRadioButton(dialog, RADIO_ONE, RADIO_TWO, RADIO_TWO);
    SetDlgItemText(dialog, NUMBER_TEXT, "1.00");
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  dialog_commands().push_back(wParam);
  if (wParam == RADIO_ONE && IsDlgButtonChecked(dialog, RADIO_TWO))
    CheckRadioButton(dialog, RADIO_ONE, RADIO_TWO, RADIO_ONE);
  if (wParam == IDOK) EndDialog(dialog, 7);
  return TRUE;
}

struct dialog_case {
  const char* name;
  std::vector<int> steps;
  std::vector<WPARAM> commands;
  int result;
  bool first_marked;
};

// Clicks reach the procedure through the real buttons, Enter is the
// default button, Esc is Cancel, Close is Cancel only with a system menu;
// the plain radio buttons change their marks only when the procedure says.
TEST_F(messages, template_dialogs_send_clicks_enter_escape_and_close) {
  using namespace platform_test;
  auto proc = reinterpret_cast<FARPROC>(test_dialog_proc);
  const dialog_case cases[] = {
      {"WithClose", {RADIO_TWO, RADIO_ONE, DIALOG_ENTER}, {RADIO_TWO, RADIO_ONE, IDOK}, 7, true},
      {"WithClose", {DIALOG_ESCAPE, IDOK}, {IDCANCEL, IDOK}, 7, false},
      {"WithClose", {DIALOG_CLOSE, IDOK}, {IDCANCEL, IDOK}, 7, false},
      // The steps run out: Cancel, then closed.
      {"WithoutClose", {DIALOG_CLOSE, RADIO_TWO}, {RADIO_TWO, IDCANCEL}, IDCANCEL, false},
  };
  for (const dialog_case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.steps[0]));
    dialog_commands().clear();
    script_next_dialog(c.steps);
    EXPECT_EQ(DialogBox(instance, c.name, window, proc), c.result);
    EXPECT_EQ(dialog_commands(), c.commands);
    EXPECT_EQ(last_dialog_radio_checked(RADIO_ONE), c.first_marked);
    EXPECT_EQ(last_dialog_radio_checked(RADIO_TWO), !c.first_marked);
    EXPECT_EQ(last_dialog_item_text(NUMBER_TEXT), "1.00");
  }
  EXPECT_EQ(DialogBox(instance, "missing", window, proc), -1);
  EXPECT_EQ(DialogBox(instance, "WithClose", window, nullptr), -1);
}

// While the dialog is open the main window gets its paints and ticks, but
// no keys.
TEST_F(messages, a_dialog_lets_paints_and_ticks_through_and_keeps_the_keys) {
  SetTimer(window, 1, 1000, nullptr);
  platform_test::on_dialog_open([&](HWND) {
    platform_test::fire_timer();
    InvalidateRect(window, nullptr, TRUE);
    platform_test::key_down('A');
    platform_test::key_up('A');
  });
  platform_test::script_next_dialog({IDOK});
  DialogBox(instance, "WithClose", window, reinterpret_cast<FARPROC>(test_dialog_proc));
  platform_test::on_dialog_open(nullptr);
  EXPECT_EQ(received_of({WM_TIMER}).size(), 1u);
  EXPECT_EQ(received_of({WM_PAINT}).size(), 1u);
  pump();
  EXPECT_TRUE(received_of({WM_KEYDOWN, WM_KEYUP}).empty());
}

}  // namespace

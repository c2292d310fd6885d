// The keyboard tables: their invariants, the layout they describe, and the
// lookups with their odd cases.
#include "keyboard/key_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "keyboard/render.h"
#include "platform/sjis.h"

namespace {

// The flags live in the global key_table and several tests change them. Resetting both before and
// after each test keeps one test's flags from reaching the next.
class key_tables : public testing::Test {
 protected:
  void SetUp() override { reset_key_flags(); }
  void TearDown() override { reset_key_flags(); }
};

// Ordinary keys hold their real starting column, counted from 0. COLUMN_SPECIAL and COLUMN_NONE
// are negative markers, so the sign alone separates the two groups.
bool is_ordinary(const key_info& key) {
  return key.column >= 0;
}
// Indexes the table without a range check, so the code must lie between 0 and KEY_TABLE_SIZE - 1.
bool is_labelled(int code) {
  return (key_table[code].flags & label_flag) != 0;
}

// One key's place in a row: starting column and width in quarter keys.
struct placed_key {
  int code;
  int column;
  int width;
  // Compares code, column and width together, which lets a whole row be checked with one
  // EXPECT_EQ.
  bool operator==(const placed_key&) const = default;
};

// The keyboard as the tables draw it, row by row, left to right. Enter and
// Shift are drawn by their routines, whose outlines are fixed here.
std::vector<std::vector<placed_key>> layout_from_tables() {
  std::vector<std::vector<placed_key>> rows(5);
  for (int code = 0; code < KEY_TABLE_SIZE; ++code) {
    const key_info& key = key_table[code];
    // An ordinary key is four quarter units wide; the table stores no width for it.
    if (is_ordinary(key)) rows[key.row].push_back({code, key.column, 4});
  }
  for (const special_key& entry : special_key_table) {
    // One entry can draw several rectangles of the same width under one code, as Ctrl (17) does at
    // columns 0 and 54 of row 4. origin holds the column first, then the row. Entries with their
    // own draw routine have no rectangles and add nothing here.
    for (int r = 0; r < entry.rect_count; ++r) {
      rows[entry.origin[r][1]].push_back({entry.code, entry.origin[r][0], entry.width});
    }
  }
  // Enter covers two rows and is narrower in the lower one, from 55 instead of 54, while both
  // parts end at column 60. Shift appears twice in row 3 under the same code.
  rows[1].push_back({13, 54, 6});
  rows[2].push_back({13, 55, 5});
  rows[3].push_back({16, 0, 9});
  rows[3].push_back({16, 53, 7});
  for (auto& row : rows) {
    // Keys were added in code order with the special ones last, so each row must be sorted by
    // column before it can be compared or walked from left to right.
    std::sort(row.begin(), row.end(),
              [](const placed_key& a, const placed_key& b) { return a.column < b.column; });
  }
  return rows;
}

// "ASDFGHJKL;:]QWERTYUIOP@[ZXCVBNM,./_1234567890-^" and the yen byte.
const std::string practice_order = std::string("ASDFGHJKL;:]QWERTYUIOP@[ZXCVBNM,./_1234567890-^") + '\x5C';

}  // namespace

TEST_F(key_tables, rows_match_the_jis_layout_and_tile_the_keyboard) {
  // Each entry is code, column and width, and each row spans 60 quarter keys. Row 1, for instance,
  // is 6 for Tab, twelve keys of 4 and 6 for Enter: 6 + 48 + 6 = 60.
  const std::vector<std::vector<placed_key>> expected = {
      {{243, 0, 4},
       {49, 4, 4},
       {50, 8, 4},
       {51, 12, 4},
       {52, 16, 4},
       {53, 20, 4},
       {54, 24, 4},
       {55, 28, 4},
       {56, 32, 4},
       {57, 36, 4},
       {48, 40, 4},
       {189, 44, 4},
       {222, 48, 4},
       {220, 52, 4},
       {8, 56, 4}},
      {{9, 0, 6},
       {81, 6, 4},
       {87, 10, 4},
       {69, 14, 4},
       {82, 18, 4},
       {84, 22, 4},
       {89, 26, 4},
       {85, 30, 4},
       {73, 34, 4},
       {79, 38, 4},
       {80, 42, 4},
       {192, 46, 4},
       {219, 50, 4},
       {13, 54, 6}},
      {{20, 0, 7},
       {65, 7, 4},
       {83, 11, 4},
       {68, 15, 4},
       {70, 19, 4},
       {71, 23, 4},
       {72, 27, 4},
       {74, 31, 4},
       {75, 35, 4},
       {76, 39, 4},
       {187, 43, 4},
       {186, 47, 4},
       {221, 51, 4},
       {13, 55, 5}},
      {{16, 0, 9},
       {90, 9, 4},
       {88, 13, 4},
       {67, 17, 4},
       {86, 21, 4},
       {66, 25, 4},
       {78, 29, 4},
       {77, 33, 4},
       {188, 37, 4},
       {190, 41, 4},
       {191, 45, 4},
       {226, 49, 4},
       {16, 53, 7}},
      {{17, 0, 6},
       {18, 10, 6},
       {29, 16, 7},
       {32, 23, 8},
       {28, 31, 7},
       {241, 38, 6},
       {18, 44, 6},
       {17, 54, 6}},
  };
  const auto rows = layout_from_tables();
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(rows[r], expected[r]) << "row " << r;
    // No key overlaps its right neighbour; only row 4 has gaps (6-10, 50-54).
    int end = 0;
    for (const placed_key& key : rows[r]) {
      // end is the right edge of the key before. Starting further left would be an overlap;
      // starting further right is a gap, which the next check forbids in rows 0 to 3.
      EXPECT_GE(key.column, end) << "row " << r << " code " << key.code;
      if (r < 4) {
        EXPECT_EQ(key.column, end) << "gap before code " << key.code;
      }
      end = key.column + key.width;
    }
    EXPECT_EQ(end, 60) << "row " << r;
  }
}

TEST_F(key_tables, every_code_is_an_ordinary_key_a_special_key_or_no_key) {
  for (int code = 0; code < KEY_TABLE_SIZE; ++code) {
    SCOPED_TRACE(code);
    const key_info& key = key_table[code];
    // Finger numbers run from 0 to 9, but ordinary keys use neither 0 nor 5, and a code without a
    // key must have 0.
    ASSERT_GE(key.finger, 0);
    ASSERT_LE(key.finger, 9);
    if (is_ordinary(key)) {
      EXPECT_LE(key.column + 4, 60);
      EXPECT_GE(key.row, 0);
      EXPECT_LE(key.row, 3);
      EXPECT_TRUE((key.finger >= 1 && key.finger <= 4) || (key.finger >= 6 && key.finger <= 9));
      // A legend that prints nothing is an empty string on an ordinary key, not a null pointer.
      // The assertion stops the test before strlen could be given a null.
      ASSERT_TRUE(key.shifted_char && key.plain_char && key.shifted_kana && key.plain_kana);
      EXPECT_GT(std::strlen(key.shifted_char) + std::strlen(key.plain_char), 0u);
      EXPECT_GT(std::strlen(key.plain_kana), 0u);
      EXPECT_EQ(key.flags, label_flag);
    } else if (key.column == COLUMN_SPECIAL) {
      // For a special key, row is not a keyboard row but the index of its entry in
      // special_key_table, hence the different limit.
      ASSERT_GE(key.row, 0);
      ASSERT_LT(key.row, SPECIAL_KEY_COUNT);
      EXPECT_FALSE(key.shifted_char || key.plain_char || key.shifted_kana || key.plain_kana);
    } else {
      EXPECT_EQ(key.column, COLUMN_NONE);
      EXPECT_FALSE(key.shifted_char || key.plain_char || key.shifted_kana || key.plain_kana);
      EXPECT_EQ(key.finger, 0);
      EXPECT_EQ(key.flags, 0);
    }
  }
  // Function keys, arrows and the like have no key on the drawing.
  for (int code : {0, 27, 37, 38, 39, 40, 112, 121, 254})
    EXPECT_EQ(key_table[code].column, COLUMN_NONE) << code;
}

TEST_F(key_tables, special_entries_point_back_at_their_governing_code) {
  for (int index = 0; index < SPECIAL_KEY_COUNT; ++index) {
    SCOPED_TRACE(index);
    const special_key& entry = special_key_table[index];
    // The link must hold in both directions: the entry names a code, and that code's row leads
    // back to the same entry.
    const key_info& owner = key_table[entry.code];
    EXPECT_EQ(owner.column, COLUMN_SPECIAL);
    EXPECT_EQ(owner.row, index);
    // An entry has either rectangles or a draw routine, never both and never neither.
    EXPECT_EQ(entry.rect_count == 0, entry.draw_routine != nullptr);
    for (const special_label& label : entry.labels) {
      EXPECT_GE(label.font_kind, 0);
      EXPECT_LE(label.font_kind, 2);
      if (label.text == nullptr) {
        // The OR is zero only when all three values are zero, so an unused label slot must be
        // blank throughout.
        EXPECT_EQ(label.x_divisor | label.y_divisor | label.font_kind, 0);
      } else {
        EXPECT_GT(label.x_divisor, 0);
        EXPECT_GT(label.y_divisor, 0);
        EXPECT_GT(label.font_kind, 0);
      }
    }
  }
  EXPECT_EQ(special_key_table[2].draw_routine, &draw_enter_key_in);
  EXPECT_EQ(special_key_table[3].draw_routine, &draw_shift_keys_in);
  // The second codes share an entry but govern nothing and never light up.
  for (auto [second, first] : {std::pair{240, 20}, {242, 241}, {244, 243}}) {
    // Equal row values mean the same special_key_table entry. That entry's code names the first of
    // the two, so going from the second code to the entry does not lead back to the second.
    EXPECT_EQ(key_table[second].row, key_table[first].row) << second;
    EXPECT_EQ(key_table[second].flags, 0) << second;
    EXPECT_FALSE(is_highlightable_special(second)) << second;
  }
}

TEST_F(key_tables, practice_keys_are_their_codes_characters) {
  // The length is passed explicitly, so the comparison covers exactly PRACTICE_KEY_COUNT
  // characters and does not rely on a terminator.
  ASSERT_EQ(std::string(practice_keys, PRACTICE_KEY_COUNT), practice_order);
  for (int i = 0; i < PRACTICE_KEY_COUNT; ++i) {
    SCOPED_TRACE(i);
    const int code = practice_vk(i);
    // practice_vk and practice_index must undo each other for every practice key, and the code
    // must give the same character as the index does.
    EXPECT_EQ(practice_index(code), i);
    EXPECT_EQ(vk_to_char(code), practice_char(i));
    EXPECT_NE(key_table[code].column, COLUMN_NONE);
  }
}

TEST_F(key_tables, lookup_edge_cases) {
  struct index_case {
    // Codes without a practice key give index 32, which is also the genuine index of the full stop
    // (code 190). A caller cannot tell the two cases apart from the index alone.
    int code, index;
  } index_cases[] = {{65, 0}, {220, 47}, {226, 34}, {32, 32}, {13, 32}, {190, 32}, {-5, 32}, {999, 32}};
  for (const auto& c : index_cases) EXPECT_EQ(practice_index(c.code), c.index) << c.code;
  EXPECT_EQ(practice_char(practice_index(32)), '.');

  struct char_case {
    // Code 226 gives the underscore although its plain legend is the 0x5C byte, which keeps it
    // distinct from the yen key, 220. The last case, 0x141, has a bit set above the low byte 0x41
    // and still gives A.
    int code;
    char character;
  } char_cases[] = {{220, '\x5C'}, {226, '_'}, {81, 'Q'},  {48, '0'},  {186, ':'}, {187, ';'}, {192, '@'},
                    {219, '['},    {221, ']'}, {222, '^'}, {188, ','}, {189, '-'}, {191, '/'}, {0x141, 'A'}};
  for (const auto& c : char_cases) EXPECT_EQ(vk_to_char(c.code), c.character) << c.code;

  // Runs beyond the end of key_table on purpose: codes that have no entry must answer false.
  for (int code = 0; code < 300; ++code) {
    const bool expected = code == 8 || code == 9 || code == 13 || code == 16 || code == 32 || code == 220;
    EXPECT_EQ(is_highlightable_special(code), expected) << code;
  }
}

TEST_F(key_tables, legends_that_are_easy_to_get_wrong) {
  struct legend_case {
    int code;
    const char* shifted_kana;
    const char* plain_kana;
  } cases[] = {
      {189, SJ("￡"), SJ("ほ")}, {192, SJ("￠"), SJ("゛")}, {226, SJ("｜"), SJ("ろ")},
      {219, SJ("「"), SJ("゜")}, {80, SJ("『"), SJ("せ")},  {187, SJ("』"), SJ("れ")},
      {186, SJ("ケ"), SJ("け")}, {49, SJ(""), SJ("ぬ")},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(key_table[c.code].shifted_kana, c.shifted_kana) << c.code;
    EXPECT_STREQ(key_table[c.code].plain_kana, c.plain_kana) << c.code;
  }
  EXPECT_STREQ(key_table[226].plain_char, "\x5C");
  EXPECT_STREQ(key_table[50].shifted_char, "\"");
  EXPECT_STREQ(key_table[55].shifted_char, "'");
  EXPECT_STREQ(key_table[192].shifted_char, "`");
  EXPECT_STREQ(special_key_table[12].labels[0].text, "| \x81\xCA");     // | and the full-width not sign
  EXPECT_STREQ(special_key_table[12].labels[1].text, "\x5C \x81\x5B");  // yen byte, long-vowel mark
}

TEST_F(key_tables, row_labels_follow_the_mask_and_leave_other_keys_alone) {
  // Collects the labelled keys in practice order, so the result can be compared with slices of
  // practice_order.
  auto labelled_practice_keys = [] {
    std::string shown;
    for (int i = 0; i < PRACTICE_KEY_COUNT; ++i) {
      if (is_labelled(practice_vk(i))) shown += practice_char(i);
    }
    return shown;
  };
  // The practice order holds the home row at 0 to 11, the upper row at 12 to 23, the lower row at
  // 24 to 34 and the number row from 35, ending with the yen key at 47.
  const std::string number = practice_order.substr(35), upper = practice_order.substr(12, 12),
                    home = practice_order.substr(0, 12), lower = practice_order.substr(24, 11);
  struct mask_case {
    // A later mask replaces the earlier one instead of adding to it: 4 followed by 2 leaves just
    // the upper row labelled.
    std::vector<int> masks;  // applied in order
    std::string shown;
  } cases[] = {
      {{0}, ""},
      {{15}, practice_order},
      {{4, 2}, upper},
      {{1}, number},  // the yen key is one of them
      {{8 | 4}, home + lower},
      {{16}, ""},  // bits above 8 mean nothing
      {{0xFFF0 | 2}, upper},
  };
  // These special keys keep their labels under every mask. The yen key, 220, is not among them
  // because it follows the number row's bit.
  const int always_shown[] = {8, 9, 16, 17, 18, 20, 28, 29, 241, 243};
  for (const auto& c : cases) {
    // Puts the starting flags back, so the labels seen come from this case's masks and not from
    // the case before.
    reset_key_flags();
    for (int mask : c.masks) set_row_labels(mask);
    EXPECT_EQ(labelled_practice_keys(), c.shown) << "last mask " << c.masks.back();
    for (int code : always_shown) EXPECT_TRUE(is_labelled(code)) << code;
    EXPECT_FALSE(is_labelled(13));
    EXPECT_FALSE(is_labelled(32));
  }
  EXPECT_EQ(is_labelled(220), false);  // the last case left only the upper row
}

TEST_F(key_tables, reset_restores_every_flag) {
  // Taken right after SetUp has reset the flags, so this is the state a reset must reproduce.
  std::vector<short> start;
  for (const key_info& key : key_table) start.push_back(key.flags);
  for (key_info& key : key_table) key.flags |= pressed_flag | hand_flag;
  // Clears the row labels on top of the flags added above, so the reset has to restore missing
  // bits as well as remove extra ones.
  set_row_labels(0);
  reset_key_flags();
  for (int code = 0; code < KEY_TABLE_SIZE; ++code) EXPECT_EQ(key_table[code].flags, start[code]) << code;
}

TEST_F(key_tables, codes_outside_the_table_have_no_key) {
  // Comparing addresses shows that a valid code yields the table entry itself, so writing through
  // the reference changes the table.
  EXPECT_EQ(&key_of(65), &key_table[65]);
  for (int code : {-1, 255, 256, 0x7FFF}) {
    // Codes outside the table still yield a writable entry. What is written for one code must not
    // show up for the next: the column 7 stored for -1 has to be gone when 255 is looked up.
    key_info& key = key_of(code);
    EXPECT_EQ(key.column, COLUMN_NONE) << code;
    key.column = 7;  // a careless caller cannot turn it into a key
    key.flags = pressed_flag;
  }
  EXPECT_EQ(key_of(300).column, COLUMN_NONE);
  EXPECT_EQ(key_of(300).flags, 0);
}

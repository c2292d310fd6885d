// The weak-key drill's text: what it holds, in what order, for a table of
// weak keys in both key sets and over many clock seconds.
#include "practice/weak_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/settings.h"
#include "keyboard/key_tables.h"
#include "platform/testing.h"
#include "resources/ids.h"

namespace {

// Checks the weak-key drill at two levels: first the key lookups it draws on, then whole generated
// texts. Each test picks a key set through the global practice_key_set, and the text tests also
// set the platform's clock, which stands in for a random seed. Both must be set before
// make_weak_text is called. The expected keys are built from the same lookups the first test pins
// to literal values, so a wrong lookup shows there and not in the text checks.
constexpr int SEED_COUNT = 120;
constexpr int LEFT_SHIFT = static_cast<int>(VK_LSHIFT), RIGHT_SHIFT = static_cast<int>(VK_RSHIFT);
constexpr int SEMICOLON = 187, COLON = 186, AT = 192, COMMA = 188;

// Tests overwrite the global practice_key_set, so the fixture puts back the value it found;
// otherwise one test's key set would carry over into the next.
class weak_text : public testing::Test {
 protected:
  void SetUp() override {
    platform_test::reset();
    saved_ = practice_key_set;
  }
  void TearDown() override { practice_key_set = saved_; }

 private:
  int saved_ = 0;
};

// Comparing as sets ignores order, but a neighbour listed twice would also go unnoticed.
std::set<int> as_set(const std::vector<int>& keys) {
  return {keys.begin(), keys.end()};
}

TEST_F(weak_text, neighbours_are_the_keys_around_on_the_drawing_that_the_key_set_allows) {
  struct neighbour_case {
    int key_set;
    int vk;
    std::set<int> neighbours;
  };
  // For P the smaller key set drops the three signs and keeps O, 0 and L. A Shift has no
  // neighbours at all.
  const neighbour_case cases[] = {
      {KEYSET_ALL_KEYS, 'F', {'D', 'G', 'R', 'T', 'V', 'C'}},
      {KEYSET_ALL_KEYS, 'P', {'O', AT, '0', 189, 'L', SEMICOLON}},
      {KEYSET_LETTERS_DIGITS, 'P', {'O', '0', 'L'}},
      {KEYSET_ALL_KEYS, 'B', {'V', 'N', 'G', 'H', KEY_SPACE}},
      {KEYSET_ALL_KEYS, KEY_SPACE, {'V', 'B', 'N'}},
      {KEYSET_ALL_KEYS, 'A', {'S', 'Q', 'W', 'Z'}},
      {KEYSET_ALL_KEYS, LEFT_SHIFT, {}},
  };
  for (const neighbour_case& c : cases) {
    practice_key_set = c.key_set;
    EXPECT_EQ(as_set(key_neighbours(c.vk)), c.neighbours) << key_name(c.vk) << " " << c.key_set;
  }
  practice_key_set = KEYSET_LETTERS_DIGITS;
  // Compared as a vector, so the left-to-right order counts here.
  EXPECT_EQ(home_row_keys(), (std::vector<int>{'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L'}));
  EXPECT_FALSE(is_weak_drill_key(SEMICOLON));
  EXPECT_FALSE(is_weak_drill_key(226)) << "the _ key is never practised";
  EXPECT_TRUE(is_weak_drill_key(RIGHT_SHIFT));
  EXPECT_FALSE(is_weak_drill_key(13)) << "Enter";
}

// Every text: 60 keys, at least half of them weak keys, shared out evenly
// with the worst first; the rest neighbours or the home row; no key three
// times in a row; Shift only for a weak Shift, from the other hand.
TEST_F(weak_text, the_weak_keys_fill_more_than_half_and_the_rest_is_around_them) {
  struct text_case {
    int key_set;
    std::vector<int> weak;
  };
  const text_case cases[] = {
      {KEYSET_ALL_KEYS, {'P', SEMICOLON, COLON}},
      {KEYSET_LETTERS_DIGITS, {'P'}},
      {KEYSET_LETTERS_DIGITS, {'F', 'J'}},
      {KEYSET_ALL_KEYS, {KEY_SPACE, AT, COMMA}},
      {KEYSET_LETTERS_DIGITS, {LEFT_SHIFT, 'Q', KEY_SPACE}},
      {KEYSET_ALL_KEYS, {RIGHT_SHIFT}},
      {KEYSET_ALL_KEYS, {KEY_SHIFT, 'A'}},
  };
  for (const text_case& c : cases) {
    practice_key_set = c.key_set;
    std::set<int> allowed(c.weak.begin(), c.weak.end());
    for (int weak : c.weak) {
      for (int vk : key_neighbours(weak)) allowed.insert(vk);
    }
    for (int vk : home_row_keys()) allowed.insert(vk);
    for (int seed = 0; seed < SEED_COUNT; ++seed) {
      SCOPED_TRACE(key_name(c.weak[0]) + " key set " + std::to_string(c.key_set) + " seed " +
                   std::to_string(seed));
      // Steps of 7919 seconds spread the 120 seeds over nearly eleven days of clock values.
      platform_test::set_clock(1'700'000'000L + seed * 7919L);
      std::vector<text_key> text = make_weak_text(c.weak);
      ASSERT_EQ(text.size(), static_cast<std::size_t>(WEAK_TEXT_LENGTH));
      std::map<int, int> per_weak;
      int weak_entries = 0;
      for (std::size_t i = 0; i < text.size(); ++i) {
        const text_key& k = text[i];
        EXPECT_TRUE(allowed.count(k.vk)) << key_name(k.vk);
        if (practises_weak_key(k, c.weak)) weak_entries += 1;
        if (k.shifted) {
          // Fingers up to 4 belong to the left hand, so a shifted A counts as practice for the
          // right Shift.
          int shift = key_of(k.vk).finger <= 4 ? RIGHT_SHIFT : LEFT_SHIFT;
          EXPECT_TRUE(std::count(c.weak.begin(), c.weak.end(), shift) ||
                      std::count(c.weak.begin(), c.weak.end(), KEY_SHIFT))
              << "a shifted " << key_name(k.vk) << " without a weak Shift";
          // When the list names KEY_SHIFT, both sides are tallied under it, so that the lookup by
          // weak key below finds them. A shifted key counts for Shift only, even if its letter is
          // weak too.
          per_weak[std::count(c.weak.begin(), c.weak.end(), KEY_SHIFT) ? KEY_SHIFT : shift] += 1;
        } else if (std::count(c.weak.begin(), c.weak.end(), k.vk)) {
          per_weak[k.vk] += 1;
        }
        if (i >= 2) {
          EXPECT_FALSE(text[i - 2].vk == k.vk && text[i - 1].vk == k.vk) << "at " << i;
        }
      }
      EXPECT_GE(weak_entries, WEAK_TEXT_LENGTH / 2);
      // The division rounds down, so entries left over may go to any key as long as the order
      // check below holds.
      int share = c.weak.size() == 1 ? WEAK_TEXT_LENGTH / 2
                                     : WEAK_TEXT_WEAK_ENTRIES / static_cast<int>(c.weak.size());
      for (std::size_t w = 0; w < c.weak.size(); ++w) {
        // A weak key that never appeared reads as 0 from the map and fails here.
        EXPECT_GE(per_weak[c.weak[w]], share) << key_name(c.weak[w]);
        if (w > 0) {
          EXPECT_LE(per_weak[c.weak[w]], per_weak[c.weak[w - 1]]) << "the worst first";
        }
      }
    }
  }
}

TEST_F(weak_text, the_same_second_gives_the_same_text_and_another_second_another) {
  practice_key_set = KEYSET_ALL_KEYS;
  platform_test::set_clock(1'700'000'000L);
  std::vector<text_key> first = make_weak_text({'P', 'Q'});
  // The clock has not moved, so nothing left over from the first call may influence the second.
  EXPECT_EQ(make_weak_text({'P', 'Q'}), first);
  platform_test::set_clock(1'700'000'001L);
  EXPECT_NE(make_weak_text({'P', 'Q'}), first);
  EXPECT_TRUE(make_weak_text({}).empty());
}

}  // namespace

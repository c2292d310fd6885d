// The weak-key drill's text.
//
// Sections:
//   1. The keys it may hold and where they sit
//   2. The entries: the weak keys' share, neighbours and the home row
//   3. Order: at random, never a key three times in a row
#include "practice/weak_text.h"

#include <algorithm>

#include "host/settings.h"
#include "keyboard/key_tables.h"
#include "platform/win.h"
#include "practice/generator.h"
#include "resources/ids.h"

// ---------------------------------------------------------------------------
// 1. The keys it may hold and where they sit
// ---------------------------------------------------------------------------

namespace {

constexpr int LEFT_SHIFT = static_cast<int>(VK_LSHIFT);
constexpr int RIGHT_SHIFT = static_cast<int>(VK_RSHIFT);
constexpr int UNDERSCORE_INDEX = 34;  // belongs to no row, never practised
constexpr int LEFT_HAND_LAST_FINGER = 4;

bool is_left_hand(int vk) {
  return key_of(vk).finger <= LEFT_HAND_LAST_FINGER;
}

bool allowed_practice_key(int vk) {
  int index = practice_index(vk);
  if (index < 0 || index >= PRACTICE_KEY_COUNT || practice_vk(index) != vk) return false;
  if (index == UNDERSCORE_INDEX) return false;
  return practice_key_set != KEYSET_LETTERS_DIGITS || !is_excluded_key(index);
}

// A key's place on the drawing: its row and its span in quarter keys.
struct key_span {
  int row;
  int left, right;
};

bool span_of(int vk, key_span& span) {
  const key_info& key = key_of(vk);
  if (key.column >= 0) {
    span = {key.row, key.column, key.column + 4};
    return true;
  }
  if (key.column != COLUMN_SPECIAL) return false;
  const special_key& special = special_key_table[key.row];
  if (special.rect_count != 1) return false;
  span = {special.origin[0][1], special.origin[0][0], special.origin[0][0] + special.width};
  return true;
}

bool beside(const key_span& a, const key_span& b) {
  if (a.row == b.row) return a.right == b.left || b.right == a.left;
  bool next_row = a.row - b.row == 1 || b.row - a.row == 1;
  return next_row && a.left < b.right && b.left < a.right;
}

}  // namespace

bool is_shift_code(int vk) {
  return vk == KEY_SHIFT || vk == LEFT_SHIFT || vk == RIGHT_SHIFT;
}

bool is_weak_drill_key(int vk) {
  return vk == KEY_SPACE || is_shift_code(vk) || allowed_practice_key(vk);
}

std::vector<int> key_neighbours(int vk) {
  std::vector<int> neighbours;
  key_span own{};
  if (is_shift_code(vk) || !span_of(vk, own)) return neighbours;
  auto consider = [&](int other) {
    key_span span{};
    if (other != vk && span_of(other, span) && beside(own, span)) neighbours.push_back(other);
  };
  for (int i = 0; i < PRACTICE_KEY_COUNT; ++i) {
    if (allowed_practice_key(practice_vk(i))) consider(practice_vk(i));
  }
  consider(KEY_SPACE);
  return neighbours;
}

std::vector<int> home_row_keys() {
  std::vector<int> keys;
  for (int i = 0; i < PRACTICE_KEY_COUNT; ++i) {
    if (key_of(practice_vk(i)).row == 2 && key_of(practice_vk(i)).column >= 0 &&
        allowed_practice_key(practice_vk(i)))
      keys.push_back(practice_vk(i));
  }
  return keys;
}

bool practises_weak_key(const text_key& entry, const std::vector<int>& weak_keys) {
  for (int weak : weak_keys) {
    if (entry.vk == weak) return true;
    if (!entry.shifted) continue;
    if (weak == KEY_SHIFT) return true;
    // The Shift held is the other hand's.
    if (weak == LEFT_SHIFT && !is_left_hand(entry.vk)) return true;
    if (weak == RIGHT_SHIFT && is_left_hand(entry.vk)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// 2. The entries
// ---------------------------------------------------------------------------

namespace {

// Keys taken in turn from a list shuffled once, so that each comes about
// equally often.
class taker {
 public:
  explicit taker(std::vector<int> keys) : keys_(std::move(keys)) {
    for (int i = static_cast<int>(keys_.size()) - 1; i > 0; --i)
      std::swap(keys_[i], keys_[random_index(i + 1)]);
  }
  bool empty() const { return keys_.empty(); }
  int next() { return keys_[next_++ % keys_.size()]; }

 private:
  std::vector<int> keys_;
  std::size_t next_ = 0;
};

// The home row's letters of the hand that does not hold the Shift.
std::vector<int> letters_for_shift(int shift) {
  std::vector<int> letters;
  for (int vk : home_row_keys()) {
    bool letter = vk >= 'A' && vk <= 'Z';
    bool right_hand_key = !is_left_hand(vk);
    if (letter && (shift == KEY_SHIFT || (shift == LEFT_SHIFT) == right_hand_key)) letters.push_back(vk);
  }
  return letters;
}

// A single weak key takes half the text: more of it could only stand in
// pairs between single others, the same pattern all along.
void add_weak_entries(std::vector<text_key>& text, const std::vector<int>& weak_keys) {
  int count = static_cast<int>(weak_keys.size());
  int entries = std::min(WEAK_TEXT_WEAK_ENTRIES, count * WEAK_TEXT_LENGTH / 2);
  for (int w = 0; w < count; ++w) {
    int share = entries / count + (w < entries % count ? 1 : 0);
    int key = weak_keys[w];
    if (is_shift_code(key)) {
      taker letters(letters_for_shift(key));
      for (int i = 0; i < share; ++i) text.push_back({letters.next(), true});
    } else {
      for (int i = 0; i < share; ++i) text.push_back({key, false});
    }
  }
}

bool is_weak(int vk, const std::vector<int>& weak_keys) {
  return std::find(weak_keys.begin(), weak_keys.end(), vk) != weak_keys.end();
}

void add_filler_entries(std::vector<text_key>& text, const std::vector<int>& weak_keys) {
  std::vector<int> around;
  for (int weak : weak_keys) {
    for (int vk : key_neighbours(weak)) {
      if (!is_weak(vk, weak_keys) && std::find(around.begin(), around.end(), vk) == around.end())
        around.push_back(vk);
    }
  }
  std::vector<int> home;
  for (int vk : home_row_keys()) {
    if (!is_weak(vk, weak_keys)) home.push_back(vk);
  }
  taker neighbours(around), home_row(home);
  int fillers = WEAK_TEXT_LENGTH - static_cast<int>(text.size());
  for (int i = 0; i < fillers; ++i) {
    bool from_neighbours = !neighbours.empty() && (i % 2 == 0 || home_row.empty());
    text.push_back({from_neighbours ? neighbours.next() : home_row.next(), false});
  }
}

// ---------------------------------------------------------------------------
// 3. Order
// ---------------------------------------------------------------------------

// The entries still to place, by key.
struct key_pile {
  int vk;
  std::vector<text_key> entries;
};

// Whether the piles can still be laid out after a run of `run` copies of
// `last`, no key three times in a row: each key must fit into the gaps the
// others leave, two a gap, and the last key only 2 - run more right now.
bool can_finish(const std::vector<key_pile>& piles, int last, int run) {
  int left = 0;
  for (const key_pile& p : piles) left += static_cast<int>(p.entries.size());
  for (const key_pile& p : piles) {
    int count = static_cast<int>(p.entries.size());
    int room_now = p.vk == last ? 2 - run : 2;
    if (count > room_now + 2 * (left - count)) return false;
  }
  return true;
}

// Position by position, a key drawn in proportion to what is left of it
// among those that keep the rest possible; its entry drawn among its own.
std::vector<text_key> lay_out(std::vector<key_pile> piles) {
  std::vector<text_key> text;
  int last = -1, run = 0;
  for (;;) {
    std::vector<int> fits;  // pile indexes
    int weight = 0;
    for (std::size_t p = 0; p < piles.size(); ++p) {
      int count = static_cast<int>(piles[p].entries.size());
      if (count == 0 || (piles[p].vk == last && run == 2)) continue;
      text_key held = piles[p].entries.back();
      piles[p].entries.pop_back();
      bool possible = can_finish(piles, piles[p].vk, piles[p].vk == last ? run + 1 : 1);
      piles[p].entries.push_back(held);
      if (!possible) continue;
      fits.push_back(static_cast<int>(p));
      weight += count;
    }
    if (fits.empty()) return text;
    int r = random_index(weight);
    std::size_t chosen = 0;
    for (int p : fits) {
      chosen = static_cast<std::size_t>(p);
      r -= static_cast<int>(piles[chosen].entries.size());
      if (r < 0) break;
    }
    std::vector<text_key>& entries = piles[chosen].entries;
    std::swap(entries[static_cast<std::size_t>(random_index(static_cast<int>(entries.size())))],
              entries.back());
    text.push_back(entries.back());
    entries.pop_back();
    run = piles[chosen].vk == last ? run + 1 : 1;
    last = piles[chosen].vk;
  }
}

std::vector<key_pile> piles_of(const std::vector<text_key>& entries) {
  std::vector<key_pile> piles;
  for (const text_key& entry : entries) {
    auto pile = std::find_if(piles.begin(), piles.end(), [&](const key_pile& p) { return p.vk == entry.vk; });
    if (pile == piles.end()) {
      piles.push_back({entry.vk, {}});
      pile = piles.end() - 1;
    }
    pile->entries.push_back(entry);
  }
  return piles;
}

}  // namespace

std::vector<text_key> make_weak_text(const std::vector<int>& weak_keys) {
  std::vector<text_key> text;
  if (weak_keys.empty()) return text;
  platform_srand(static_cast<unsigned>(platform_time() & 0xFFFF));
  add_weak_entries(text, weak_keys);
  add_filler_entries(text, weak_keys);
  return lay_out(piles_of(text));
}

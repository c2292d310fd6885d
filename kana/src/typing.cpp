// The tries of the two input methods and the walk of a phrase along one.
//
// Sections:
//   1. The trie
//   2. The two methods' tries, from their tables
//   3. Walking a phrase
#include "kana/typing.h"

#include <cstring>

#include "kana/romaji_table.h"
#include "platform/sjis.h"

// ---------------------------------------------------------------------------
// 1. The trie
// ---------------------------------------------------------------------------

typing_trie::typing_trie() : nodes_(1) {}

int typing_trie::child(int node, int stroke) const {
  for (const auto& [key, next] : nodes_[static_cast<std::size_t>(node)].children) {
    if (key == stroke) return next;
  }
  return -1;
}

// The node of the first `count` keys, made where missing.
int typing_trie::walk(const std::vector<int>& keys, std::size_t count) {
  int node = ROOT;
  for (std::size_t i = 0; i < count; ++i) {
    int next = child(node, keys[i]);
    if (next < 0) {
      next = size();
      nodes_[static_cast<std::size_t>(node)].children.push_back({keys[i], next});
      nodes_.emplace_back();
    }
    node = next;
  }
  return node;
}

void typing_trie::add(const std::vector<int>& keys, const std::vector<sjis_char>& kana, int cost,
                      int left_behind) {
  int end = walk(keys, keys.size());
  std::vector<int> rest(keys.end() - left_behind, keys.end());
  int then = walk(rest, rest.size());
  nodes_[static_cast<std::size_t>(end)].outputs.push_back({kana, then, cost});
}

void typing_trie::refuse(const std::vector<int>& keys) {
  walk(keys, keys.size());
}

// ---------------------------------------------------------------------------
// 2. The two methods' tries
// ---------------------------------------------------------------------------

namespace {

std::vector<int> keys_of(const char* romaji) {
  std::vector<int> keys;
  for (const char* c = romaji; *c != '\0'; ++c) keys.push_back(char_keystroke(*c));
  return keys;
}

void add_one_key_characters(typing_trie& trie) {
  for (int row = 0; row < one_key_table_size; ++row) {
    std::vector<sjis_char> kana = sjis_chars(one_key_table[row].kana);
    const char* keys = one_key_table[row].keys;
    for (std::size_t i = 0; i < kana.size() && keys[i] != '\0'; ++i) {
      trie.add({char_keystroke(keys[i])}, {kana[i]}, 0);
    }
  }
}

typing_trie build_romaji_trie() {
  typing_trie trie;
  for (int i = 0; i < romaji_table_size; ++i) {
    trie.add(keys_of(romaji_table[i].romaji), sjis_chars(romaji_table[i].kana), romaji_table[i].cost);
  }
  const std::vector<sjis_char> small_tsu = sjis_chars(SJ("っ"));
  auto add_doubling = [&](const char* letters, int cost) {
    for (const char* c = letters; *c != '\0'; ++c) {
      int key = char_keystroke(*c);
      trie.add({key, key}, small_tsu, cost, 1);
    }
  };
  add_doubling(doubling_consonants, 0);
  add_doubling(doubling_small_kana_letters, 2);
  for (int i = 0; i < letter_spelling_count; ++i) trie.refuse(keys_of(letter_spellings[i]));
  add_one_key_characters(trie);
  return trie;
}

// Every kana legend is one keystroke.
typing_trie build_kana_trie() {
  typing_trie trie;
  for (const key_legends& key : legend_keys()) {
    const char* legends[2] = {key.plain_kana, key.shifted_kana};
    for (int shifted = 0; shifted < 2; ++shifted) {
      std::vector<sjis_char> kana = sjis_chars(legends[shifted]);
      if (kana.size() == 1) trie.add({keystroke(key.key, shifted == 1)}, kana, 0);
    }
  }
  return trie;
}

}  // namespace

const typing_trie& typing_trie_for(input_mode mode) {
  static const typing_trie romaji = build_romaji_trie();
  static const typing_trie kana = build_kana_trie();
  return mode == input_mode::romaji ? romaji : kana;
}

std::string shown_keys(input_mode mode, const std::vector<int>& strokes) {
  std::string text;
  for (int stroke : strokes) {
    if (mode == input_mode::romaji) {
      char c = keystroke_char(stroke);
      if (c != 0) text += c;
    } else {
      sjis_char kana = keystroke_kana(stroke);
      if (kana != 0) append_sjis_char(text, kana);
    }
  }
  return text;
}

// ---------------------------------------------------------------------------
// 3. Walking a phrase
// ---------------------------------------------------------------------------

bool phrase_typing::start(input_mode mode, const char* reading) {
  mode_ = mode;
  trie_ = &typing_trie_for(mode);
  symbols_ = typing_symbols(mode, reading);
  now_ = {0, typing_trie::ROOT};
  typed_.clear();
  kana_typed_ = 0;
  ways_.assign((symbols_.size() + 1) * static_cast<std::size_t>(trie_->size()), best_way{UNKNOWN, -1});
  if (symbols_.empty() || best(now_).cost >= NO_WAY) {
    now_.at = static_cast<int>(symbols_.size());  // nothing left that can be typed
    return false;
  }
  return true;
}

bool phrase_typing::is_end(state s) const {
  return s.at == static_cast<int>(symbols_.size()) && s.node == typing_trie::ROOT;
}

bool phrase_typing::finished() const {
  return now_.at == static_cast<int>(symbols_.size());
}

// The node gives the kana of its spelling that the reading has next.
phrase_typing::move phrase_typing::give(state from, int node) const {
  for (const trie_output& out : trie_->node(node).outputs) {
    std::size_t at = static_cast<std::size_t>(from.at);
    if (at + out.kana.size() > symbols_.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < out.kana.size() && same; ++i) same = symbols_[at + i].code == out.kana[i];
    if (same) return {true, {from.at + static_cast<int>(out.kana.size()), out.then}, out.cost};
  }
  return {false, from, 0};
}

// A key goes on along the trie when it can; a node with no way on gives its
// kana at once. A key that goes nowhere makes a node that has kana give them
// first, and then begins a spelling afresh.
phrase_typing::move phrase_typing::step(state from, int stroke) const {
  int next = trie_->child(from.node, stroke);
  if (next >= 0) {
    if (!trie_->node(next).children.empty()) return {true, {from.at, next}, 0};
    return give(from, next);
  }
  if (from.node == typing_trie::ROOT || trie_->node(from.node).outputs.empty()) return {false, from, 0};
  move given = give(from, from.node);
  if (!given.ok) return given;
  move then = step(given.to, stroke);
  then.cost += given.cost;
  return then;
}

// The cheapest way to the end: the spellings' costs first, then the number
// of keys. Every key either goes deeper into the trie or gives kana, so the
// ways form no circle.
const phrase_typing::best_way& phrase_typing::best(state from) const {
  std::size_t index = static_cast<std::size_t>(from.at) * static_cast<std::size_t>(trie_->size()) +
                      static_cast<std::size_t>(from.node);
  best_way& way = ways_[index];
  if (way.cost != UNKNOWN) return way;
  way = {NO_WAY, -1};
  if (is_end(from)) {
    way.cost = 0;
    return way;
  }
  constexpr int COST_UNIT = 1000;  // one step of cost outweighs any number of keys
  best_way found{NO_WAY, -1};
  auto consider = [&](int stroke) {
    move m = step(from, stroke);
    if (!m.ok) return;
    int rest = best(m.to).cost;
    if (rest >= NO_WAY) return;
    int cost = m.cost * COST_UNIT + 1 + rest;
    if (cost < found.cost) found = {cost, stroke};
  };
  for (const auto& [stroke, next] : trie_->node(from.node).children) consider(stroke);
  if (from.node != typing_trie::ROOT && !trie_->node(from.node).outputs.empty()) {
    for (const auto& [stroke, next] : trie_->node(typing_trie::ROOT).children) {
      if (trie_->child(from.node, stroke) < 0) consider(stroke);
    }
  }
  ways_[index] = found;
  return ways_[index];
}

bool phrase_typing::type(int stroke) {
  if (finished()) return false;
  move m = step(now_, stroke);
  if (!m.ok || best(m.to).cost >= NO_WAY) return false;
  for (int i = now_.at; i < m.to.at; ++i) kana_typed_ += symbols_[static_cast<std::size_t>(i)].completes;
  now_ = m.to;
  typed_.push_back(stroke);
  return true;
}

std::vector<int> phrase_typing::guide() const {
  std::vector<int> keys;
  if (finished()) return keys;
  for (state s = now_; !is_end(s);) {
    int stroke = best(s).stroke;
    keys.push_back(stroke);
    s = step(s, stroke).to;
  }
  return keys;
}

int phrase_typing::next_keystroke() const {
  return finished() ? -1 : best(now_).stroke;
}

bool is_typable(input_mode mode, const char* reading) {
  phrase_typing phrase;
  return phrase.start(mode, reading);
}

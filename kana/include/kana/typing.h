// Following a reading key by key, in romaji input or in kana input.
//
// Each input method is a trie of the key sequences it takes, the spellings
// of its table; a node may give kana at once (a spelling no longer one goes
// on from), or when the next key does not go on (the "n" of ん), and may
// leave keys behind to begin the next spelling (the first k of "kk" is っ,
// the second begins か). A phrase is typed by walking the trie along the
// reading: a key is right when the kana it gives are the reading's next ones
// and the rest of the reading can still be typed from where it leads. The
// cheapest way to the end, by the spellings' costs, is the guide; it follows
// whatever spelling the keys typed so far have chosen.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "kana/keystrokes.h"
#include "kana/reading.h"

struct trie_output {
  std::vector<sjis_char> kana;
  int then;  // the node the keys left behind lead to (the root when none)
  int cost;
};

struct trie_node {
  std::vector<std::pair<int, int>> children;  // keystroke, node
  std::vector<trie_output> outputs;
};

class typing_trie {
 public:
  typing_trie();
  static constexpr int ROOT = 0;
  // The spelling `keys` gives `kana`; the last `left_behind` keys begin the
  // next spelling.
  void add(const std::vector<int>& keys, const std::vector<sjis_char>& kana, int cost, int left_behind = 0);
  // The keys give no kana: the key that finishes them is refused, rather
  // than ending the spelling before it and beginning another.
  void refuse(const std::vector<int>& keys);
  int child(int node, int stroke) const;  // -1 when none
  const trie_node& node(int index) const { return nodes_[static_cast<std::size_t>(index)]; }
  int size() const { return static_cast<int>(nodes_.size()); }

 private:
  int walk(const std::vector<int>& keys, std::size_t count);
  std::vector<trie_node> nodes_;
};

// The tries of the two methods, built from their tables on first use.
const typing_trie& typing_trie_for(input_mode mode);

// What the keys of a method are shown as: the characters of romaji input,
// the kana legends of kana input (Shift-JIS).
std::string shown_keys(input_mode mode, const std::vector<int>& strokes);

class phrase_typing {
 public:
  // Starts on a reading. False when the method cannot type it; the phrase
  // then counts as finished and takes no key.
  bool start(input_mode mode, const char* reading);
  // One keystroke: true and taken when it is right, false and nothing
  // changes when it is not.
  bool type(int stroke);
  bool finished() const;
  // The keys the guide shows from here to the end; its first is the next
  // key to light. Empty when finished.
  std::vector<int> guide() const;
  int next_keystroke() const;  // -1 when finished
  const std::vector<int>& typed() const { return typed_; }
  // Characters of the reading typed so far.
  int kana_typed() const { return kana_typed_; }
  input_mode mode() const { return mode_; }

 private:
  struct state {
    int at;  // symbols given so far
    int node;
  };
  struct move {
    bool ok;
    state to;
    int cost;
  };
  struct best_way {
    int cost;    // NO_WAY when the end cannot be reached
    int stroke;  // the first key of the cheapest way
  };
  static constexpr int NO_WAY = 1 << 30;
  static constexpr int UNKNOWN = -1;

  move step(state from, int stroke) const;
  move give(state from, int node) const;
  const best_way& best(state from) const;
  bool is_end(state s) const;

  input_mode mode_ = input_mode::romaji;
  const typing_trie* trie_ = nullptr;
  std::vector<reading_symbol> symbols_;
  state now_{0, typing_trie::ROOT};
  std::vector<int> typed_;
  int kana_typed_ = 0;
  mutable std::vector<best_way> ways_;
};

// Whether the method can type the whole reading.
bool is_typable(input_mode mode, const char* reading);

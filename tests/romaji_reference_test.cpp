// The romaji table against the input method's own, both ways: every spelling
// the input method's default table takes is taken for the same kana, and
// every spelling the course takes gives the kana the input method gives.
//
// The reference is tests/reference/mozc_romaji_hiragana.tsv, read as data,
// and a model of how the input method builds kana from it (compose below):
// keys gather while they are the beginning of a longer rule; a rule that no
// longer one goes on from gives its kana and leaves its keys behind ("tt"
// gives っ and leaves t); a key that goes on from nothing ends what has
// gathered (the "n" of ん before a consonant), and keys that no rule takes
// come out as Latin letters.
//
// What "every spelling of the reference is taken" means here:
// - Every rule alone, and every rule followed by every rule, is run through
//   the model. Rules that leave keys behind ("tt" → っ, t) and the n that
//   waits for the next key are thus checked where a following spelling
//   finishes them, as a learner types them ("tta", "nka", "xxtu").
// - Keys whose composition the input method has not finished at the end (a
//   last "n", or the t left by "tt") are not asked of the course: there is no
//   key after them that finishes them, and the course asks "nn" for a last ん.
// - Keys that give Latin letters ("www" gives w, then っ) are no reading.
// - The slash is ・, as the input method's default symbol setting adds it.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "kana/keystrokes.h"
#include "kana/reading.h"
#include "kana/romaji_table.h"
#include "kana/typing.h"
#include "platform/sjis.h"
#include "support/files.h"

namespace {

struct reference_rule {
  std::string keys;
  std::string kana;  // Shift-JIS, in the form typing_symbols gives
  std::string left;  // the keys left behind
  bool letters;      // it gives Latin letters, not kana
};

std::vector<reference_rule> load_reference() {
  std::vector<reference_rule> rules;
  std::string text = read_file(std::string(ZV_SOURCE_DIR) + "/tests/reference/mozc_romaji_hiragana.tsv");
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    std::string line = text.substr(at, end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    if (line.empty() || line[0] == '#') continue;
    std::size_t tab = line.find('\t'), second = line.find('\t', tab + 1);
    reference_rule rule;
    rule.keys = line.substr(0, tab);
    std::string utf8 =
        line.substr(tab + 1, second == std::string::npos ? std::string::npos : second - tab - 1);
    if (second != std::string::npos) rule.left = line.substr(second + 1);
    EXPECT_TRUE(kana_text_to_sjis(utf8, rule.kana)) << line;
    rule.letters = !rule.kana.empty() && static_cast<unsigned char>(rule.kana[0]) < 0x80;
    std::string symbols;
    for (const reading_symbol& s : typing_symbols(input_mode::romaji, rule.kana.c_str()))
      append_sjis_char(symbols, s.code);
    rule.kana = symbols;
    rules.push_back(rule);
  }
  // The table file leaves the slash to the symbol setting, whose default
  // (「」・) makes it ・.
  rules.push_back({"/", SJ("・"), "", false});
  return rules;
}

const std::vector<reference_rule>& reference() {
  static const std::vector<reference_rule> rules = load_reference();
  return rules;
}

// What the input method makes of the keys.
struct composed {
  std::string kana;
  bool letters = false;  // some keys came out as Latin letters
  bool finished = true;  // no keys wait at the end
  bool is_kana(const std::string& reading) const { return finished && !letters && kana == reading; }
};

class reference_model {
 public:
  reference_model() {
    for (const reference_rule& rule : reference()) {
      rules_[rule.keys] = &rule;
      for (std::size_t n = 1; n < rule.keys.size(); ++n) beginnings_.insert(rule.keys.substr(0, n));
    }
  }
  composed compose(const std::string& keys) const {
    composed out;
    std::string gathered;
    auto give = [&](const reference_rule& rule) {
      if (!rule.letters) out.kana += rule.kana;
      out.letters = out.letters || rule.letters;
      gathered = rule.left;
    };
    // Keys that no longer rule goes on from end at once.
    auto settle = [&] {
      while (!gathered.empty()) {
        const reference_rule* rule = exact(gathered);
        if (rule == nullptr || goes_on(gathered)) return;
        give(*rule);
      }
    };
    for (char key : keys) {
      for (;;) {
        std::string longer = gathered + key;
        if (exact(longer) != nullptr || goes_on(longer)) {
          gathered = longer;
          settle();
          break;
        }
        if (gathered.empty()) {  // a key no rule begins with
          out.letters = true;
          break;
        }
        if (const reference_rule* rule = exact(gathered)) {
          give(*rule);
        } else {
          out.letters = true;  // the first key gathered is a letter
          gathered.erase(0, 1);
        }
      }
    }
    out.finished = gathered.empty();
    return out;
  }

 private:
  const reference_rule* exact(const std::string& keys) const {
    auto found = rules_.find(keys);
    return found == rules_.end() ? nullptr : found->second;
  }
  bool goes_on(const std::string& keys) const { return beginnings_.count(keys) != 0; }

  std::map<std::string, const reference_rule*> rules_;
  std::set<std::string> beginnings_;  // the keys that begin a longer rule
};

std::vector<int> strokes_of(const std::string& romaji) {
  std::vector<int> strokes;
  for (char c : romaji) strokes.push_back(char_keystroke(c));
  return strokes;
}

// Whether the course takes every key for the reading and finishes it.
bool course_takes(const std::string& keys, const std::string& reading) {
  phrase_typing phrase;
  if (!phrase.start(input_mode::romaji, reading.c_str())) return false;
  for (int stroke : strokes_of(keys)) {
    if (stroke < 0 || !phrase.type(stroke)) return false;
  }
  return phrase.finished();
}

// The guide from where the keys typed have led, as characters.
std::string guide_after(const std::string& typed, const std::string& reading) {
  phrase_typing phrase;
  phrase.start(input_mode::romaji, reading.c_str());
  for (int stroke : strokes_of(typed)) phrase.type(stroke);
  return shown_keys(input_mode::romaji, phrase.guide());
}

TEST(romaji_reference, the_model_builds_kana_as_the_input_method_does) {
  const reference_model model;
  ASSERT_GE(reference().size(), 300u);
  struct model_case {
    const char* keys;
    const char* kana;
    bool letters, finished;
  };
  const model_case cases[] = {
      {"kya", SJ("きゃ"), false, true}, {"tta", SJ("った"), false, true},  {"nka", SJ("んか"), false, true},
      {"nna", SJ("んあ"), false, true}, {"xxtu", SJ("っっ"), false, true}, {"lla", SJ("っぁ"), false, true},
      {"wwwa", SJ("っわ"), true, true}, {"kxa", SJ("ぁ"), true, true},     {"hon", SJ("ほ"), false, false},
      {"vu", SJ("ヴ"), false, true},    {"z[z]", SJ("『』"), false, true}, {"t'yu", SJ("てゅ"), false, true},
  };
  for (const model_case& c : cases) {
    composed out = model.compose(c.keys);
    EXPECT_EQ(out.kana, c.kana) << c.keys;
    EXPECT_EQ(out.letters, c.letters) << c.keys;
    EXPECT_EQ(out.finished, c.finished) << c.keys;
  }
}

// Every rule alone and every rule before every rule: the course takes the
// keys for the kana, and for a rule alone its guide, from each key typed,
// is a spelling the input method gives the same kana for.
TEST(romaji_reference, every_spelling_of_the_input_method_is_taken_for_its_kana) {
  const reference_model model;
  int checked = 0;
  for (const reference_rule& first : reference()) {
    for (int second = -1; second < static_cast<int>(reference().size()); ++second) {
      std::string keys = first.keys + (second < 0 ? "" : reference()[static_cast<std::size_t>(second)].keys);
      composed out = model.compose(keys);
      if (!out.finished || out.letters) continue;
      ++checked;
      EXPECT_TRUE(course_takes(keys, out.kana)) << keys;
      if (second >= 0) continue;
      for (std::size_t typed = 0; typed < keys.size(); ++typed) {
        std::string begun = keys.substr(0, typed);
        std::string guide = guide_after(begun, out.kana);
        EXPECT_TRUE(course_takes(begun + guide, out.kana)) << keys << " after " << begun;
        EXPECT_TRUE(model.compose(begun + guide).is_kana(out.kana))
            << keys << " after " << begun << ": " << guide;
      }
    }
  }
  EXPECT_GE(checked, 50000);
}

// A spelling of the course, and the kana it gives.
struct course_spelling {
  std::string keys, kana;
  bool extra;  // the input method has no rule for these keys
};

std::vector<course_spelling> course_spellings(bool doubled) {
  const reference_model model;
  std::vector<course_spelling> spellings;
  const std::string doubling = std::string(doubling_consonants) + doubling_small_kana_letters;
  for (int i = 0; i < romaji_table_size; ++i) {
    const romaji_spelling& row = romaji_table[i];
    bool extra = true;
    for (const reference_rule& rule : reference()) extra = extra && rule.keys != row.romaji;
    std::string keys = row.romaji, kana = row.kana;
    spellings.push_back({keys, kana, extra});
    // っ by doubling, once and twice.
    if (!doubled || doubling.find(keys[0]) == std::string::npos) continue;
    for (int times = 1; times <= 2; ++times) {
      keys.insert(0, 1, row.romaji[0]);
      kana.insert(0, SJ("っ"));
      spellings.push_back({keys, kana, extra});
    }
  }
  return spellings;
}

// Every spelling of the course alone (with っ by doubling before it) and
// every one before every one: where the course takes the keys for their
// kana, the input method gives the same kana, or takes the keys not at all
// when the course takes them from another input method; and the guide for
// those kana is a spelling the input method takes.
TEST(romaji_reference, every_spelling_the_course_takes_gives_the_kana_of_the_input_method) {
  const reference_model model;
  const std::vector<course_spelling> alone = course_spellings(true), rows = course_spellings(false);
  int checked = 0;
  auto check = [&](const std::string& keys, const std::string& kana, bool extra) {
    if (!course_takes(keys, kana)) return;
    ++checked;
    composed out = model.compose(keys);
    if (extra) {
      EXPECT_FALSE(out.finished && !out.letters && out.kana != kana) << keys << " gives other kana";
    } else {
      EXPECT_TRUE(out.is_kana(kana)) << keys << " gives " << out.kana;
    }
    std::string guide = guide_after("", kana);
    EXPECT_TRUE(model.compose(guide).is_kana(kana)) << "the guide " << guide << " for " << keys;
  };
  for (const course_spelling& s : alone) check(s.keys, s.kana, s.extra);
  for (const course_spelling& a : rows) {
    for (const course_spelling& b : rows) check(a.keys + b.keys, a.kana + b.kana, a.extra || b.extra);
  }
  EXPECT_GE(checked, 50000);
}

}  // namespace

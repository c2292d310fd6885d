// Typing Japanese: the tables of the two input methods, the readings they
// type, and the matcher that follows a phrase key by key.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "kana/keystrokes.h"
#include "kana/reading.h"
#include "kana/romaji_table.h"
#include "kana/typing.h"
#include "keyboard/key_tables.h"
#include "platform/sjis.h"

namespace {

// A capital letter carries SHIFTED in its keystroke, so "CD" and "cd" become different key lists.
std::vector<int> romaji_keys(const std::string& romaji) {
  std::vector<int> keys;
  for (char c : romaji) keys.push_back(char_keystroke(c));
  return keys;
}

// Types the keys; the index of the first key refused, or -1 when all were
// taken.
int refused_at(phrase_typing& phrase, const std::vector<int>& keys) {
  // Stops at the first refusal, so later keys are not sent, while the keys before it stay typed.
  // For し, "shu" has s and h taken and u refused, which gives 2.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (!phrase.type(keys[i])) return static_cast<int>(i);
  }
  return -1;
}

std::string guide_of(const phrase_typing& phrase) {
  return shown_keys(phrase.mode(), phrase.guide());
}

// Drops everything but the character code, so a reading can be compared directly with the output
// of sjis_chars.
std::vector<sjis_char> codes(const std::vector<reading_symbol>& symbols) {
  std::vector<sjis_char> out;
  for (const reading_symbol& s : symbols) out.push_back(s.code);
  return out;
}

TEST(kana_tables, the_romaji_table_spells_readings_with_printed_keys_and_no_spelling_twice) {
  // Holds kana and romaji as a pair because either half may repeat: し has both "shi" and "si".
  // Only the same pair twice is a fault.
  std::set<std::pair<std::string, std::string>> seen;
  for (int i = 0; i < romaji_table_size; ++i) {
    const romaji_spelling& row = romaji_table[i];
    SCOPED_TRACE(row.romaji);
    // typing_symbols must hand the row's kana back unchanged. Readings pass through the same
    // conversion before matching, so a row written in katakana, for example, would not line up
    // with them.
    EXPECT_EQ(codes(typing_symbols(input_mode::romaji, row.kana)), sjis_chars(row.kana))
        << "the kana are in the form readings are brought to";
    for (const char* c = row.romaji; *c != '\0'; ++c) EXPECT_GE(char_keystroke(*c), 0) << *c;
    EXPECT_GE(row.cost, 0);
    EXPECT_LE(row.cost, 3);
    EXPECT_TRUE(seen.insert({row.kana, row.romaji}).second) << "listed twice";
  }
  for (const char* c = doubling_consonants; *c != '\0'; ++c) EXPECT_GE(char_keystroke(*c), 0) << *c;
  for (const char* c = doubling_small_kana_letters; *c != '\0'; ++c) EXPECT_GE(char_keystroke(*c), 0) << *c;
  // The kana side is counted in characters and the keys side in bytes, since a Shift JIS kana
  // takes two bytes. The two counts must agree in every row.
  for (int i = 0; i < one_key_table_size; ++i) {
    EXPECT_EQ(sjis_chars(one_key_table[i].kana).size(), std::string(one_key_table[i].keys).size()) << i;
  }
  // No node gives two outputs of which one begins the other: the reading
  // always decides between them.
  const typing_trie& trie = typing_trie_for(input_mode::romaji);
  for (int n = 0; n < trie.size(); ++n) {
    const auto& outputs = trie.node(n).outputs;
    for (const trie_output& a : outputs) {
      for (const trie_output& b : outputs) {
        // Both orders of a pair come up in the loops, so skipping the longer-first one loses
        // nothing, and it keeps std::equal from reading past the end of b. Two distinct outputs of
        // equal length are compared as well, so the same output listed twice in a node fails.
        if (&a == &b || a.kana.size() > b.kana.size()) continue;
        EXPECT_FALSE(std::equal(a.kana.begin(), a.kana.end(), b.kana.begin())) << "node " << n;
      }
    }
  }
}

TEST(kana_tables, every_kana_legend_is_one_keystroke_and_every_kana_has_one) {
  // One set serves both the plain and the shifted legends, so a kana printed plain on one key and
  // shifted on another counts as a duplicate too.
  std::set<sjis_char> legends;
  for (const key_legends& key : legend_keys()) {
    for (const char* kana : {key.plain_kana, key.shifted_kana}) {
      std::vector<sjis_char> chars = sjis_chars(kana);
      ASSERT_LE(chars.size(), 1u) << key.key;
      // An empty legend means the key prints no kana in that Shift state. It is skipped before
      // chars[0] is read.
      if (chars.empty()) continue;
      EXPECT_TRUE(legends.insert(chars[0]).second) << "two keys print " << chars[0];
    }
  }
  // The 46 kana, the small ones, the marks and the punctuation of kana
  // input; the yen key's ー comes from its special-key legend.
  for (sjis_char c :
       sjis_chars(SJ("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよ"
                     "らりるれろわをんぁぃぅぇぉゃゅょっ゛゜ー、。・「」"))) {
    EXPECT_GE(kana_keystroke(c), 0) << std::hex << c;
  }
  EXPECT_EQ(kana_keystroke(sjis_chars(SJ("ー"))[0]), 220);
  EXPECT_EQ(kana_keystroke(sjis_chars(SJ("を"))[0]), 48 | SHIFTED);
  // A keystroke is the key code with SHIFTED added as a flag. The apostrophe is Shift with the 7
  // key, code 55, and k and K share code 75 and differ only in the flag.
  EXPECT_EQ(char_keystroke('\''), 55 | SHIFTED);
  EXPECT_EQ(char_keystroke('k'), 75);
  EXPECT_EQ(char_keystroke('K'), 75 | SHIFTED);
  // Each voiced kana splits into a kana that has its own key.
  for (const voiced_kana& row : voiced_kana_table) {
    // The voiced and unvoiced strings of a row run in parallel, one character for one, and a row
    // has a single mark for all of them. Unequal lengths would leave a kana without its partner.
    std::vector<sjis_char> voiced = sjis_chars(row.voiced), plain = sjis_chars(row.unvoiced);
    ASSERT_EQ(voiced.size(), plain.size());
    for (sjis_char c : plain) EXPECT_GE(kana_keystroke(c), 0) << std::hex << c;
    EXPECT_GE(kana_keystroke(sjis_chars(row.mark)[0]), 0);
  }
}

TEST(kana_readings, katakana_type_as_hiragana_and_kana_input_splits_off_the_marks) {
  // Spaces are dropped and the long-vowel mark stays as it is. ヴ stays katakana because Shift JIS
  // has no hiragana for it, while the small ァ after it becomes ぁ.
  EXPECT_EQ(codes(typing_symbols(input_mode::romaji, SJ("コーヒー と ヴァ"))),
            sjis_chars(SJ("こーひーとヴぁ")));
  // Kana input makes two symbols of a voiced kana, the base and then the mark: ガ gives か゛, パ gives
  // は゜ and ヴ gives う゛. The full-width space disappears like the ordinary one.
  EXPECT_EQ(codes(typing_symbols(input_mode::kana, SJ("ガッコウ　パン ヴ"))),
            sjis_chars(SJ("か゛っこうは゜んう゛")));
  std::vector<reading_symbol> split = typing_symbols(input_mode::kana, SJ("ぶ"));
  ASSERT_EQ(split.size(), 2u);
  // Summing the two values shows that exactly one symbol of the pair counts towards the characters
  // typed, so ぶ counts once although it takes two keys.
  EXPECT_EQ(split[0].completes + split[1].completes, 1) << "the mark completes no character of its own";
  // Six is ガ, ッ, コ, ウ, パ and ン. The full-width space is left out, and a voiced kana counts as one
  // character whatever the input method.
  EXPECT_EQ(reading_length(SJ("ガッコウ　パン")), 6);
  EXPECT_EQ(to_hiragana(sjis_chars(SJ("ン"))[0]), sjis_chars(SJ("ん"))[0]);
  EXPECT_EQ(to_hiragana(sjis_chars(SJ("ァ"))[0]), sjis_chars(SJ("ぁ"))[0]);
  // Shift JIS has no second byte 0x7F, so ミ at 0x837E is followed by ム at 0x8380. The distance to
  // the hiragana is therefore 0xA1 up to ミ (to 0x82DD) and 0xA2 from ム on (to 0x82DE).
  EXPECT_EQ(to_hiragana(sjis_chars(SJ("ミ"))[0]), sjis_chars(SJ("み"))[0]);
  EXPECT_EQ(to_hiragana(sjis_chars(SJ("ム"))[0]), sjis_chars(SJ("む"))[0]) << "past the gap at 0x837F";
}

// A reading, the guide at its start, every spelling that finishes it, and
// spellings refused at a given key.
struct romaji_case {
  const char* reading;
  const char* guide;
  std::vector<std::string> accepted;
  // An index of -1 marks a mere beginning: every key is taken but the reading is not finished, as
  // with "c" for し.
  std::vector<std::pair<std::string, int>> refused;  // spelling, index of the refused key
};

TEST(romaji_matcher, every_spelling_an_input_method_takes_finishes_the_reading) {
  // Several rows turn on what follows ん or っ. A single n will do before the j of "kanji", but not
  // at the end of a reading or before a vowel, y or n: "konnichiha" spends both n's on ん, so its i
  // is refused at index 4. Doubling a consonant needs a kana after っ that begins with it, so "tt"
  // fails at once for っっ, while っっか takes "kkka".
  const romaji_case cases[] = {
      {SJ("し"), "shi", {"shi", "si", "ci"}, {{"shu", 2}, {"c", -1}}},
      {SJ("ち"), "chi", {"chi", "ti"}, {{"ci", 1}}},
      {SJ("つ"), "tsu", {"tsu", "tu"}, {}},
      {SJ("ふ"), "fu", {"fu", "hu"}, {}},
      {SJ("じ"), "ji", {"ji", "zi"}, {{"di", 0}}},
      {SJ("ぢづ"), "didu", {"didu"}, {{"ji", 0}}},
      {SJ("ゐゑを"), "wyiwyewo", {"wyiwyewo"}, {{"wi", 1}, {"wyiwe", 4}}},
      {SJ("うぃうぇ"), "wiwe", {"wiwe", "whiwhe", "uxiuxe", "uliule"}, {}},
      {SJ("きゃ"), "kya", {"kya", "kixya", "kilya"}, {{"kiya", 2}}},
      {SJ("しゃ"), "sha", {"sha", "sya", "sixya", "shixya", "cilya"}, {}},
      {SJ("じゃ"), "ja", {"ja", "jya", "zya", "jixya", "zixya"}, {}},
      {SJ("ちゃ"), "cha", {"cha", "cya", "tya", "chixya", "tilya"}, {}},
      {SJ("ふぁてぃでゅ"), "fathidhu", {"fathidhu", "fuxatexidexyu", "hulatelidelyu", "fwathidhu"}, {}},
      {SJ("ぁぃぅぇぉゃゅょっ"),
       "xaxixuxexoxyaxyuxyoxtu",
       {"lalilulelolyalyulyoltu", "xaxyixuxyexoxyaxyuxyoxtsu"},
       {}},
      {SJ("かんじ"), "kanji", {"kanji", "kannji", "kan'ji", "kaxnji"}, {}},
      {SJ("ほん"), "honn", {"honn", "hon'", "hoxn"}, {}},
      {SJ("しんや"), "shinnya", {"shinnya", "shin'ya", "sinnya", "shixnya"}, {{"shinya", 4}}},
      {SJ("こんにちは"), "konnnichiha", {"konnnichiha", "kon'nichiha", "koxnnitiha"}, {{"konnichiha", 4}}},
      {SJ("れんあい"), "rennai", {"rennai", "ren'ai"}, {{"renai", 3}}},
      {SJ("でんわ"), "denwa", {"denwa", "dennwa"}, {}},
      {SJ("きっぷ"), "kippu", {"kippu", "kixtupu", "kiltupu", "kixtsupu", "kippu"}, {{"kipu", 3}}},
      {SJ("まっちゃ"), "maccha", {"maccha", "mattya", "mattixya", "macchixya", "maxtucha"}, {{"matcha", 3}}},
      {SJ("ぽっ"), "poxtu", {"poxtu", "poltu", "poxtsu"}, {{"popp", 2}}},
      {SJ("っっ"), "xtuxtu", {"xtuxtu", "ltuxtsu"}, {{"tt", 0}}},
      {SJ("っっか"), "kkka", {"kkka", "xtukka", "xtuxtuka"}, {{"kxtuka", 1}}},
      {SJ("きって"), "kitte", {"kitte", "kixtute"}, {}},
      {SJ("いっぬ"), "ixtunu", {"ixtunu"}, {{"innu", 1}}},
      {SJ("ヴ"), "vu", {"vu"}, {{"bu", 0}, {"u", 0}}},
      {SJ("ティッシュ"), "thisshu", {"t'issyu", "thisshu"}, {}},
      {SJ("ディナー"), "dhina-", {"d'ina-"}, {}},
      {SJ("ファイルフォーク"), "fairufo-ku", {"hwairuhwo-ku", "fwairufwo-ku"}, {}},
      {SJ("くぃずぁ"), "qizwa", {"kwizwa", "qwizwa"}, {}},
      {SJ("っぁっっ"), "xtuxaxtuxtu", {"llaxxtu", "xxaxxtu"}, {}},
      {SJ("っっわ"), "xtuwwa", {"xtuwwa", "xxtuwa"}, {{"wwwa", 0}}},
      {SJ("『・…‥〜』"), "z[/z.z,~z]", {"z[z/z.z,z-z]"}, {}},
      {SJ("ヴァイオリン"), "vaiorinn", {"vaiorinn", "vuxaiorin'"}, {}},
      {SJ("コーヒー、ください。"), "ko-hi-,kudasai.", {"ko-hi-,kudasai."}, {{"kohi", 2}}},
      {SJ("１２０・ＣＤ"), "120/CD", {"120/CD"}, {{"120/cd", 4}}},
      {SJ("「？」！～"), "[?]!~", {"[?]!~"}, {}},
  };
  for (const romaji_case& c : cases) {
    SCOPED_TRACE(c.guide);
    phrase_typing phrase;
    ASSERT_TRUE(phrase.start(input_mode::romaji, c.reading));
    EXPECT_EQ(guide_of(phrase), c.guide);
    for (const std::string& spelling : c.accepted) {
      // Each spelling starts the reading again, so it is matched from the beginning and not from
      // where the previous spelling left the phrase.
      ASSERT_TRUE(phrase.start(input_mode::romaji, c.reading));
      EXPECT_EQ(refused_at(phrase, romaji_keys(spelling)), -1) << spelling;
      EXPECT_TRUE(phrase.finished()) << spelling;
      // The count is in characters of the reading, not in keys, so every accepted spelling must
      // end at the same number, whether し took two keys or three.
      EXPECT_EQ(phrase.kana_typed(), reading_length(c.reading)) << spelling;
    }
    for (const auto& [spelling, at] : c.refused) {
      ASSERT_TRUE(phrase.start(input_mode::romaji, c.reading));
      EXPECT_EQ(refused_at(phrase, romaji_keys(spelling)), at) << spelling;
      EXPECT_FALSE(phrase.finished()) << spelling;
    }
  }
}

TEST(romaji_matcher, the_guide_follows_the_spelling_chosen) {
  struct step {
    std::string typed;
    const char* guide;  // what is left to type
  };
  struct walk {
    const char* reading;
    std::vector<step> steps;
  };
  // Keys already typed fix the spelling of the current kana only. For しゃしん the guide drops from
  // "hashinn" to "ashinn" after "sy", yet the later し is still offered as "shi". After "hon"
  // before や, one n is not enough, so the guide asks for another.
  const walk walks[] = {
      {SJ("しゃしん"),
       {{"", "shashinn"},
        {"s", "hashinn"},
        {"sy", "ashinn"},
        {"syas", "hinn"},
        {"syasi", "nn"},
        {"syasin", "n"},
        {"syasinn", ""}}},
      {SJ("ちず"), {{"t", "izu"}, {"c", "hizu"}, {"ti", "zu"}}},
      {SJ("きっと"), {{"k", "itto"}, {"kix", "tuto"}, {"kit", "to"}, {"kitt", "o"}}},
      {SJ("ほんや"), {{"hon", "nya"}, {"hon'", "ya"}}},
  };
  for (const walk& w : walks) {
    for (const step& s : w.steps) {
      // A new phrase for each step makes the steps independent: each one types its keys from the
      // start of the reading.
      phrase_typing phrase;
      ASSERT_TRUE(phrase.start(input_mode::romaji, w.reading));
      ASSERT_EQ(refused_at(phrase, romaji_keys(s.typed)), -1) << s.typed;
      EXPECT_EQ(guide_of(phrase), s.guide) << s.typed;
      EXPECT_EQ(shown_keys(input_mode::romaji, phrase.typed()), s.typed);
      // The next keystroke has to agree with the first character of the guide, and is -1 once the
      // guide is empty.
      int next = s.guide[0] == '\0' ? -1 : char_keystroke(s.guide[0]);
      EXPECT_EQ(phrase.next_keystroke(), next) << s.typed;
    }
  }
}

TEST(kana_matcher, each_kana_is_the_key_of_its_legend_and_the_marks_follow) {
  struct kana_case {
    const char* reading;
    const char* guide;  // the legends of the keys
    // Key codes in the order typed. There can be more of them than characters in the reading,
    // since a mark is a key of its own: がっこう has four characters and five keys.
    std::vector<int> keys;
  };
  const kana_case cases[] = {
      {SJ("がっこう"), SJ("か゛っこう"), {84, 192, 90 | SHIFTED, 66, 52}},
      {SJ("パーティー"), SJ("は゜ーてぃー"), {70, 219, 220, 87, 69 | SHIFTED, 220}},
      {SJ("ヴ"), SJ("う゛"), {52, 192}},
      {SJ("を、「ろ」。・"),
       SJ("を、「ろ」。・"),
       {48 | SHIFTED, 188 | SHIFTED, 219 | SHIFTED, 226, 221 | SHIFTED, 190 | SHIFTED, 191 | SHIFTED}},
  };
  for (const kana_case& c : cases) {
    phrase_typing phrase;
    ASSERT_TRUE(phrase.start(input_mode::kana, c.reading));
    EXPECT_EQ(guide_of(phrase), c.guide);
    EXPECT_EQ(phrase.guide(), c.keys);
    // Flips the Shift state of the first key, so 84 becomes 84 with SHIFTED and a shifted 48
    // becomes plain 48. The refusal must leave the phrase untouched, because the full key list is
    // typed next without another start.
    EXPECT_FALSE(phrase.type(keystroke_key(c.keys[0]) ^ (keystroke_shifted(c.keys[0]) ? 0 : SHIFTED)))
        << "the other Shift state is another key";
    EXPECT_EQ(refused_at(phrase, c.keys), -1);
    EXPECT_TRUE(phrase.finished());
    EXPECT_EQ(phrase.kana_typed(), reading_length(c.reading));
  }
  phrase_typing phrase;
  ASSERT_TRUE(phrase.start(input_mode::kana, SJ("ぶた")));
  EXPECT_TRUE(phrase.type(50));
  EXPECT_EQ(phrase.kana_typed(), 0) << "ぶ is typed only once its mark is";
  // Key 81 is right for the reading but too early. Refusing it must not lose the ふ already typed,
  // as the mark is still accepted afterwards.
  EXPECT_FALSE(phrase.type(81)) << "た before the mark";
  EXPECT_TRUE(phrase.type(192));
  EXPECT_EQ(phrase.kana_typed(), 1);
}

TEST(typing, a_reading_with_a_character_no_key_types_is_refused) {
  EXPECT_FALSE(is_typable(input_mode::romaji, SJ("日本")));
  EXPECT_FALSE(is_typable(input_mode::kana, SJ("日本")));
  // The input method decides: full-width digits can be typed in romaji but have no key in kana
  // input, and the same goes for ゎ and ヵ. Kanji fail in both.
  EXPECT_FALSE(is_typable(input_mode::kana, SJ("１２")));
  EXPECT_TRUE(is_typable(input_mode::romaji, SJ("１２")));
  EXPECT_FALSE(is_typable(input_mode::kana, SJ("ゎヵ")));
  EXPECT_TRUE(is_typable(input_mode::romaji, SJ("ゎヵヶ")));
  EXPECT_FALSE(is_typable(input_mode::romaji, SJ("ｶﾅ"))) << "half-width kana";
  // An empty reading counts as not typable, although it contains no character that could be
  // refused.
  EXPECT_FALSE(is_typable(input_mode::romaji, ""));
  phrase_typing phrase;
  EXPECT_FALSE(phrase.start(input_mode::romaji, SJ("犬")));
  // After a failed start the phrase has nothing left to type, so finished() is true. The result of
  // start() has to be checked, since finished() alone cannot tell a refused reading from a
  // completed one.
  EXPECT_TRUE(phrase.finished());
  EXPECT_FALSE(phrase.type(char_keystroke('i')));
  EXPECT_EQ(phrase.next_keystroke(), -1);
  EXPECT_TRUE(phrase.guide().empty());
}

}  // namespace

// A text of one's own made into phrases: the split, the readings MeCab finds
// with the dictionary chosen, what each input method can type and why not,
// and the text files taken and refused.
//
// Sections:
//   1. Readings
//   2. The split into phrases
//   3. The dictionary against the built-in list
//   4. What can be typed
//   5. Text files
//   6. Without the dictionary
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "lessons/japanese_words.h"
#include "phrases/kept_texts.h"
#include "phrases/numerals.h"
#include "phrases/phrase_check.h"
#include "phrases/phrase_reader.h"
#include "phrases/text_file.h"
#include "platform/sjis.h"
#include "platform/testing.h"
#include "support/files.h"

namespace {

const phrase_reader& reader() {
  static const phrase_reader r;
  return r;
}

std::vector<std::string> texts_of(const std::vector<text_phrase>& phrases) {
  std::vector<std::string> out;
  for (const text_phrase& p : phrases) out.push_back(p.text);
  return out;
}

// ---------------------------------------------------------------------------
// 1. Readings
// ---------------------------------------------------------------------------

// The reading field, not the pronunciation: は へ を keep their kana and a
// long vowel its kana (とうきょう, not とーきょー); katakana become hiragana;
// digits and marks are typed as themselves; numerals the dictionary knows.
TEST(phrase_readings, are_what_one_types) {
  ASSERT_TRUE(reader().has_dictionary()) << "mecab-ipadic-utf8 is installed by tools/install-deps.sh";
  struct reading_case {
    const char* text;
    const char* reading;
  };
  const reading_case cases[] = {
      {"今日は雨が降っています。", "きょうはあめがふっています。"},
      {"東京へ行く", "とうきょうへいく"},
      {"本を読む", "ほんをよむ"},
      {"彼は学校へ行きました", "かれはがっこうへいきました"},
      {"コーヒーを飲む", "こーひーをのむ"},
      {"本当ですか？", "ほんとうですか？"},
      {"「はい。」と言った。", "「はい。」といった。"},
      {"2024年に３つ買った!", "２０２４ねんに３つかった！"},
      {"電話番号は０３です", "でんわばんごうは０３です"},
      {"10時30分に", "１０じ３０ふんに"},
      {"百円と千円と一万円", "ひゃくえんとせんえんといちまんえん"},
      {"一つ二つ三つ", "ひとつふたつみっつ"},
      {"五月に八百屋で", "ごがつにやおやで"},
      {"月曜日に会議", "げつようびにかいぎ"},
      {"切符を一枚ください", "きっぷをいちまいください"},
      {"Wi-Fiが使えます", "Wi-Fiがつかえます"},
      {"ｶﾀｶﾅのﾃｷｽﾄです", "かたかなのてきすとです"},
      // Numbers before counters as they are said: っ before the k, s, t and
      // h rows, the h row voiced after ん, and the words of their own.
      {"三百", "さんびゃく"},
      {"六百本", "ろっぴゃっぽん"},
      {"八百円", "はっぴゃくえん"},
      {"三千円と八千円", "さんぜんえんとはっせんえん"},
      {"一千万", "いっせんまん"},
      {"一兆と十兆", "いっちょうとじゅっちょう"},
      {"一本と三本と十本", "いっぽんとさんぼんとじゅっぽん"},
      {"一杯と三杯と四杯", "いっぱいとさんばいとよんはい"},
      {"六匹と何匹", "ろっぴきとなんびき"},
      {"一分と三分と四分", "いっぷんとさんぷんとよんぷん"},
      {"十分間と三分間", "じゅっぷんかんとさんぷんかん"},
      {"三日間と十日間と一日間", "みっかかんととおかかんといちにちかん"},
      {"四年間と一ヶ月間", "よねんかんといっかげつかん"},
      {"十分です", "じゅうぶんです"},
      {"一回と六回と百回", "いっかいとろっかいとひゃっかい"},
      {"一個と八個", "いっことはっこ"},
      {"三階と何階", "さんがいとなんがい"},
      {"一ヶ月と一か月", "いっかげつといっかげつ"},
      {"八冊と十歳", "はっさつとじゅっさい"},
      {"一週間と三週間", "いっしゅうかんとさんしゅうかん"},
      {"一泊と三泊", "いっぱくとさんぱく"},
      {"一頭と一点", "いっとうといってん"},
      {"三足", "さんぞく"},
      {"四人と四時と九時間", "よにんとよじとくじかん"},
      {"七時に八時", "ななじにはちじ"},
      {"二人で行く", "ふたりでいく"},
      {"一人一人", "ひとりひとり"},
      {"十一人", "じゅういちにん"},
      {"二十歳", "はたち"},
      {"二十人", "にじゅうにん"},
      {"三日と五日と十日", "みっかといつかととおか"},
      {"二日と六日と七日と八日と九日", "ふつかとむいかとなのかとようかとここのか"},
      {"四日と十四日と二十四日", "よっかとじゅうよっかとにじゅうよっか"},
      {"二十日", "はつか"},
      {"十一日", "じゅういちにち"},
      {"四月一日", "しがつついたち"},
      {"良い一日を", "よいいちにちを"},
      {"何本", "なんぼん"},
      // A number in digits is typed as its digits, its month said がつ.
      {"3月14日に3本", "３がつ１４にちに３ほん"},
  };
  for (const reading_case& c : cases) {
    std::vector<text_phrase> phrases = reader().read(c.text);
    ASSERT_EQ(phrases.size(), 1u) << c.text;
    EXPECT_EQ(phrases[0].text, c.text);
    EXPECT_EQ(phrases[0].reading, c.reading) << c.text;
  }
}

// The rows of sound changes: numerals of a kanji number (or # for digits),
// readings in hiragana, っ only where the numeral's own reading ends in a
// kana that can become it, a word of its own read whole, and no numeral
// and counter that two rows claim.
TEST(numeral_sounds, rows_are_numerals_counters_and_kana) {
  auto chars = [](const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
      std::size_t n = zv_sjis::decode_utf8(text.data(), text.size(), i).length;
      out.push_back(text.substr(i, n == 0 ? 1 : n));
      i += n == 0 ? 1 : n;
    }
    return out;
  };
  auto is_hiragana = [&](const std::string& text) {
    for (const std::string& c : chars(text)) {
      if (c < "ぁ" || c > "ゖ") return false;
    }
    return true;
  };
  std::set<std::string> claimed;
  const std::string numerals = KANJI_NUMERALS;
  for (const numeral_sound& row : numeral_sounds) {
    std::string what = std::string(row.numerals) + " " + row.counters;
    bool whole = row.match != numeral_match::last;
    EXPECT_TRUE(row.numerals == std::string(DIGITS_NUMERAL) || !chars(row.numerals).empty()) << what;
    for (const std::string& n : chars(row.numerals)) {
      EXPECT_TRUE(numerals.find(n) != std::string::npos ||
                  (!whole && row.numerals == std::string(DIGITS_NUMERAL)))
          << what;
    }
    EXPECT_TRUE(is_hiragana(row.counter)) << what;
    EXPECT_TRUE(is_hiragana(row.numeral)) << what;
    if (whole) {
      EXPECT_STREQ(row.numeral, "") << what;
      EXPECT_STRNE(row.counter, "") << what;
    } else {
      EXPECT_TRUE(*row.numeral != '\0' || *row.counter != '\0') << what << " changes nothing";
    }
    // っ stands for the numeral's last kana: ち, く or う, never ん.
    if (row.numeral == std::string(DOUBLED)) {
      for (const std::string& n : chars(row.numerals)) {
        std::vector<std::string> kana = chars(reader().read(n).at(0).reading);
        ASSERT_FALSE(kana.empty()) << n;
        EXPECT_TRUE(kana.back() == "ち" || kana.back() == "く" || kana.back() == "う") << what;
      }
    }
    std::string counters = row.counters;
    ASSERT_FALSE(counters.empty()) << what;
    EXPECT_EQ(counters.find("  "), std::string::npos) << what;
    for (std::size_t at = 0; at <= counters.size();) {
      std::size_t blank = std::min(counters.find(' ', at), counters.size());
      std::string counter = counters.substr(at, blank - at);
      EXPECT_FALSE(counter.empty()) << what;
      std::vector<std::string> keys;
      if (whole) {
        keys.push_back(std::to_string(static_cast<int>(row.match)) + row.numerals + "|" + counter);
      } else {
        for (const std::string& n : chars(row.numerals)) keys.push_back("last" + n + "|" + counter);
      }
      for (const std::string& key : keys) EXPECT_TRUE(claimed.insert(key).second) << key << " twice";
      at = blank + 1;
    }
  }
}

TEST(phrase_readings, typed_form_of_a_written_reading) {
  EXPECT_EQ(typed_form("コーヒー ２杯"), "こーひー２杯");
  EXPECT_EQ(typed_form("ヴァイオリン"), "ヴぁいおりん");
  EXPECT_EQ(typed_form("3びき!?"), "３びき！？");
  EXPECT_EQ(typed_form("ね〜"), "ね～");
  EXPECT_EQ(typed_form("ｶﾞｲﾄﾞﾌﾞｯｸ｡ﾊﾟﾝ､ｳﾞｧ"), "がいどぶっく。ぱん、ゔぁ");
  EXPECT_EQ(typed_form("ﾞｱﾞﾟ"), "゛あ゛゜") << "a mark with no kana to take it stays a mark";
}

// ---------------------------------------------------------------------------
// 2. The split
// ---------------------------------------------------------------------------

TEST(phrase_split, at_the_marks_and_the_line_ends) {
  struct split_case {
    const char* text;
    std::vector<std::string> phrases;
  };
  const split_case cases[] = {
      {"雨です。晴れです！本当？", {"雨です。", "晴れです！", "本当？"}},
      {"一行目\n\n  二行目  \r\n三行目", {"一行目", "二行目", "三行目"}},
      // The closing bracket goes with its sentence, and a mark inside
      // brackets does not end the sentence around them.
      {"「行こう！」と彼は言った。さあ", {"「行こう！」と彼は言った。", "さあ"}},
      {"「本当？」「うん。」", {"「本当？」「うん。」"}},
      {"はい！？ええ", {"はい！？", "ええ"}},
      {"｢ﾊｲ｡｣と言った｡ｲｲｴ｡", {"｢ﾊｲ｡｣と言った｡", "ｲｲｴ｡"}},
      {"　\n。\n", {"。"}},
  };
  for (const split_case& c : cases) EXPECT_EQ(texts_of(reader().read(c.text)), c.phrases) << c.text;
}

// A sentence too long for the course: as few pieces as fit, after 、 where
// that costs no extra piece, else between groups of words, evenly, never
// inside a word; a single word too long stays whole (and is marked).
TEST(phrase_split, a_long_sentence_between_words) {
  struct long_case {
    const char* text;
    std::vector<std::string> phrases;
  };
  const long_case cases[] = {
      {"私たちは、新しい技術を使って、世界中の人々がより良い生活を送れるように努力しています。",
       {"私たちは、新しい技術を", "使って、世界中の", "人々がより良い生活を",
        "送れるように努力しています。"}},
      {"何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。",
       {"何でも薄暗いじめじめ", "した所でニャーニャー泣いて", "いた事だけは記憶している。"}},
      {"インターナショナルスペースステーションアドミニストレーション",
       {"インターナショナル", "スペースステーションアドミニストレーション"}},
      // A quoted question keeps its closing bracket.
      {"「えっ……本当に？」と彼女は言った。", {"「えっ……本当に？」と", "彼女は言った。"}},
      // A number and its counter are one word to the split.
      {"総額は約百十四兆円で、三百人以上が新たに感染した。",
       {"総額は約百十四兆円", "で、三百人以上が", "新たに感染した。"}},
  };
  for (const long_case& c : cases) {
    std::vector<text_phrase> phrases = reader().read(c.text);
    EXPECT_EQ(texts_of(phrases), c.phrases) << c.text;
    std::string joined;
    for (const text_phrase& p : phrases) joined += p.text;
    EXPECT_EQ(joined, c.text);
  }
  for (const text_phrase& p : reader().read(cases[0].text)) {
    EXPECT_LE(character_count(p.reading), MAX_WORD_CHARS) << p.reading;
    EXPECT_TRUE(check_phrase(input_mode::romaji, p.text, p.reading).ok()) << p.text;
  }
}

// A sentence of hundreds of characters without a mark to end it is read in
// parts and still whole, every piece one the course can show; a reading
// told to stop gives nothing more.
TEST(phrase_split, a_sentence_without_end_is_read_whole_and_a_reading_stops_when_told) {
  std::string endless;
  for (int i = 0; i < 300; ++i) endless += "あ、";
  for (int i = 0; i < 150; ++i) endless += "雨が降って";
  endless += "今日は雨です";
  std::vector<text_phrase> phrases = reader().read(endless);
  std::string joined;
  for (const text_phrase& p : phrases) {
    joined += p.text;
    EXPECT_LE(character_count(p.text), MAX_WORD_CHARS) << p.text;
  }
  EXPECT_EQ(joined, endless);
  EXPECT_TRUE(phrases.back().reading.ends_with("ふってきょうはあめです")) << phrases.back().reading;
  std::atomic<bool> stop{true};
  EXPECT_TRUE(reader().read(endless, &stop).empty());
}

// ---------------------------------------------------------------------------
// 3. The dictionary against the built-in list
// ---------------------------------------------------------------------------

// IPADIC with the numbers read as said reads 595 of the 601 built-in
// entries as the list does (588 without them; UniDic read 571: 曜日 and 誕生日
// with ひ, 一枚 as いっまい, …); these are the others. 十分 alone is read as
// ten minutes, where the list means enough. A change of dictionary or of
// the reading shows here.
TEST(phrase_readings, of_the_built_in_list) {
  const std::set<std::string> misread = {
      "紅葉", "日本", "十分", "今日は何曜日ですか", "日本へようこそ", "雪が降りそうです"};
  std::set<std::string> found;
  for (int i = 0; i < builtin_japanese_word_count; ++i) {
    const japanese_word& word = builtin_japanese_words[i];
    std::string text = zv_sjis::sjis_to_utf8(word.text);
    std::string listed = typed_form(zv_sjis::sjis_to_utf8(reading_of(word)));
    std::string read;
    for (const text_phrase& p : reader().read(text)) read += p.reading;
    if (read != listed) found.insert(text);
  }
  EXPECT_EQ(found, misread);
}

// ---------------------------------------------------------------------------
// 4. What can be typed
// ---------------------------------------------------------------------------

TEST(phrase_check, names_what_cannot_be_typed) {
  struct check_case {
    input_mode mode;
    const char* text;
    const char* reading;
    phrase_problem problem;
    const char* character;
  };
  const input_mode R = input_mode::romaji, K = input_mode::kana;
  const check_case cases[] = {
      {R, "今日は", "きょうは", phrase_problem::none, ""},
      {K, "今日は", "きょうは", phrase_problem::none, ""},
      {R, "３つ", "３つ", phrase_problem::none, ""},
      {K, "３つ", "３つ", phrase_problem::digits_in_kana, "３"},
      {R, "本当？", "ほんとう？", phrase_problem::none, ""},
      {K, "本当？", "ほんとう？", phrase_problem::character, "？"},
      {R, "Wi-Fi", "Wi-Fi", phrase_problem::latin, "W"},
      {R, "星☆", "ほし☆", phrase_problem::character, "☆"},
      {R, "猫😀", "ねこ😀", phrase_problem::character, "😀"},
      {R, "今日", "今日", phrase_problem::kanji, "今"},
      {R, "今日", "", phrase_problem::no_reading, ""},
      {R, "今日", "　 ", phrase_problem::no_reading, ""},
      {R, "あ", "あいうえおかきくけこさしすせそたちつてとな", phrase_problem::too_long, ""},
      {R, "あいうえおかきくけこさしすせそたちつてとな", "あ", phrase_problem::too_long, ""},
      {R, "二十字", "あいうえおかきくけこさしすせそたちつてと", phrase_problem::none, ""},
  };
  for (const check_case& c : cases) {
    phrase_check check = check_phrase(c.mode, c.text, c.reading);
    EXPECT_EQ(check.problem, c.problem) << c.text << " " << c.reading;
    EXPECT_EQ(check.character, c.character) << c.text << " " << c.reading;
    EXPECT_EQ(problem_text(check).empty(), c.problem == phrase_problem::none);
  }
  EXPECT_EQ(problem_text(check_phrase(R, "星☆", "ほし☆")), "「☆」は打てません");
}

TEST(phrase_check, the_course_gets_shift_jis) {
  EXPECT_EQ(course_text("猫😀です"), SJ("猫〓です"));
  std::string reading;
  EXPECT_TRUE(course_reading("ねこです", reading));
  EXPECT_EQ(reading, SJ("ねこです"));
  EXPECT_FALSE(course_reading("ねこ😀", reading));
}

// ---------------------------------------------------------------------------
// 5. Text files
// ---------------------------------------------------------------------------

TEST(text_files, utf8_and_shift_jis_are_read) {
  struct file_case {
    std::string bytes;
    const char* text;  // nullptr: not text
  };
  const file_case cases[] = {
      {"今日は雨。\r\n明日も\r雨。\n", "今日は雨。\n明日も\n雨。\n"},
      {"\xEF\xBB\xBF"
       "猫です",
       "猫です"},
      {SJ("今日は雨です。\r\n猫\x1A"), "今日は雨です。\n猫"},
      {"plain ASCII\ttab", "plain ASCII\ttab"},
      {std::string("a\0b", 3), nullptr},
      {"\x7F"
       "ELF\x02\x01",
       nullptr},
      {"\x82\xA0\x82", nullptr},  // Shift-JIS cut off in a character
      {std::string("\xFF\xFE"
                   "a\0",
                   4),
       nullptr},  // UTF-16
  };
  for (const file_case& c : cases) {
    std::string text;
    bool decoded = decode_text(c.bytes, text);
    EXPECT_EQ(decoded, c.text != nullptr) << c.bytes;
    if (decoded && c.text != nullptr) {
      EXPECT_EQ(text, c.text);
    }
  }
}

TEST(text_files, a_file_that_is_no_text_file_is_refused_with_one_message) {
  temp_dir dir;
  ASSERT_TRUE(write_file(dir.file("ok.txt"), "猫です。"));
  ASSERT_TRUE(write_file(dir.file("big.txt"), std::string(MAX_TEXT_FILE_BYTES + 1, 'a')));
  ASSERT_TRUE(write_file(dir.file("limit.txt"), std::string(MAX_TEXT_FILE_BYTES, 'a')));
  ASSERT_TRUE(write_file(dir.file("binary.dat"), std::string("\x89PNG\r\n\x1A\n\0\0", 10)));
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
  struct refusal {
    std::string path;
    text_file_problem problem;
  };
  const refusal cases[] = {
      {dir.file("ok.txt"), text_file_problem::none},
      {dir.file("limit.txt"), text_file_problem::none},
      {dir.file("big.txt"), text_file_problem::too_big},
      {dir.file("binary.dat"), text_file_problem::not_text},
      {dir.file("pipe"), text_file_problem::not_plain_file},
      {dir.path(), text_file_problem::not_plain_file},
      {"/dev/zero", text_file_problem::not_plain_file},
      {dir.file("none.txt"), text_file_problem::missing},
  };
  for (const refusal& c : cases) {
    text_file file = read_text_file(c.path);
    EXPECT_EQ(file.problem, c.problem) << c.path;
    std::string message = text_file_message(file.problem);
    EXPECT_EQ(message.empty(), c.problem == text_file_problem::none) << c.path;
    if (!message.empty()) {
      EXPECT_NE(message.find("1 MiB までの文章のファイル"), std::string::npos);
    }
  }
  EXPECT_EQ(read_text_file(dir.file("ok.txt")).utf8, "猫です。");
}

// ---------------------------------------------------------------------------
// 6. Kept texts
// ---------------------------------------------------------------------------

// The file form: a tab or a line end inside a field would split it, and a
// "#" would begin a comment where the file is read as a words-ja.txt.
TEST(kept_texts, the_file_keeps_every_phrase_and_what_was_left_out) {
  const std::vector<kept_phrase> phrases = {
      {"今日は雨。", "きょうはあめ。", true}, {"#1\tです", "なんばーわん です", false}, {"ねこ", "", true}};
  std::string file = kept_text_file(phrases);
  std::vector<kept_phrase> back = parse_kept_text(file);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].reading, "きょうはあめ。");
  EXPECT_EQ(back[1].text, "＃1 です");
  EXPECT_FALSE(back[1].used);
  EXPECT_EQ(back[2].reading, "");
  EXPECT_EQ(parse_word_list(file).size(), 2u) << "a words-ja.txt of the phrases used";
}

TEST(kept_texts, are_named_by_their_first_phrase_and_never_over_another) {
  temp_dir dir;
  platform_test::set_data_dir(dir.path());
  struct name_case {
    const char* first;
    const char* name;
  };
  const name_case cases[] = {
      {"今日は雨です。", "今日は雨です。"},
      {"../a/b　です", "a／b　です"},
      {"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめも",
       "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみ"},
      {"", "文章"},
  };
  for (const name_case& c : cases) EXPECT_EQ(new_kept_text_name({{c.first, "", true}}), c.name) << c.first;
  ASSERT_TRUE(save_kept_text({"雨", {{"雨", "あめ", true}}}));
  EXPECT_EQ(new_kept_text_name({{"雨", "", true}}), "雨 (2)");
  EXPECT_FALSE(rename_kept_text("雨", "../雨"));
  EXPECT_FALSE(save_kept_text({".hidden", {}}));
  EXPECT_EQ(kept_text_names(), std::vector<std::string>{"雨"});
  // The same text read again is the one kept, with its readings, by
  // whatever name it has been given since.
  ASSERT_TRUE(rename_kept_text("雨", "天気"));
  kept_text found;
  ASSERT_TRUE(find_kept_text({{"雨", "", true}}, found));
  EXPECT_EQ(found.name, "天気");
  EXPECT_EQ(found.phrases.at(0).reading, "あめ");
  EXPECT_FALSE(find_kept_text({{"雪", "", true}}, found));
  // A text read from a file as long as one may be keeps more than that
  // with its readings, and still opens.
  const kept_phrase cat{"吾輩は猫である。名前はまだ無い。", "わがはいはねこである。なまえはまだない。", true};
  kept_text novel{
      "小説",
      std::vector<kept_phrase>(
          2 * MAX_TEXT_FILE_BYTES / (kept_text_file({cat}).size() - kept_text_file({}).size()) + 1, cat)};
  ASSERT_GT(kept_text_file(novel.phrases).size(), 2 * MAX_TEXT_FILE_BYTES);
  ASSERT_TRUE(save_kept_text(novel));
  kept_text opened;
  ASSERT_TRUE(load_kept_text("小説", opened));
  EXPECT_EQ(opened.phrases.size(), novel.phrases.size());
  platform_test::set_data_dir("");
}

// ---------------------------------------------------------------------------
// 7. Without the dictionary
// ---------------------------------------------------------------------------

// The text is still split, a phrase without kanji is its own reading, and
// the others wait for the learner's.
TEST(phrase_reader_without_dictionary, splits_and_leaves_the_readings_to_the_learner) {
  temp_dir empty;
  phrase_reader none(empty.path());
  EXPECT_FALSE(none.has_dictionary());
  EXPECT_FALSE(no_dictionary_message().empty());
  std::vector<text_phrase> phrases = none.read(
      "今日は雨です。こんにちは！\nコーヒーを３つ\n"
      "私たちは新しい技術を使って世界中の人々がより良い生活を送れるように努力しています。");
  ASSERT_GE(phrases.size(), 5u);
  EXPECT_EQ(phrases[0].text, "今日は雨です。");
  EXPECT_EQ(phrases[0].reading, "");
  EXPECT_EQ(phrases[1].text, "こんにちは！");
  EXPECT_EQ(phrases[1].reading, "こんにちは！");
  EXPECT_EQ(phrases[2].reading, "こーひーを３つ");
  std::string joined;
  for (std::size_t i = 3; i < phrases.size(); ++i) {
    EXPECT_LE(character_count(phrases[i].text), MAX_WORD_CHARS) << phrases[i].text;
    joined += phrases[i].text;
  }
  EXPECT_EQ(joined, "私たちは新しい技術を使って世界中の人々がより良い生活を送れるように努力しています。");
}

}  // namespace

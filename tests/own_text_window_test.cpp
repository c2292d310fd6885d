// The window of one's own texts, in the program in this process: a text
// pasted and read in the background, the table of phrases and readings with
// what cannot be typed in red, readings corrected and phrases left out, the
// course started on them, the kept texts, and what is never lost.
//
// Sections:
//   1. The program with the window
//   2. Reading and correcting
//   3. Starting the course
//   4. Kept texts and what is pasted
//   5. Files refused and no dictionary
#include "owntext/own_text_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "lessons/japanese.h"
#include "lessons/japanese_words.h"
#include "lessons/own_text.h"
#include "phrases/kept_texts.h"
#include "phrases/phrase_reader.h"
#include "phrases/text_file.h"
#include "platform/sjis.h"
#include "platform/testing.h"
#include "resources/ids.h"
#include "support/files.h"
#include "support/program.h"

namespace {

// ---------------------------------------------------------------------------
// 1. The program with the window
// ---------------------------------------------------------------------------

const char* const TEXT =
    "今日は雨が降っています。駅まで歩いて行きました。\n"
    "Wi-Fiが使えます。\n"
    "３つください。\n";

// The program with the course open, the window's item chosen as a person
// would, its data (kept texts, the pasted text) in a folder of the test's.
class text_window : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir_.file("ZORVAN.INI"), "[nobody]\nStep=5\n");
    start_program(dir_.path(), course_table());
    own_text_window = own_text_hooks();
    ASSERT_TRUE(platform_test::choose_menu_item(OWN_TEXT_COMMAND));
    settle();
  }
  void TearDown() override {
    close_own_text_window();
    own_text_window = {};
    use_dictionary_folder(IPADIC_FOLDER);
    stop_program();
    reset_japanese_state();
  }

  void paste_and_read(const std::string& text) {
    own_text_paste(text);
    own_text_read();
    ASSERT_TRUE(own_text_wait());
  }

  std::vector<std::string> message_texts() const {
    std::vector<std::string> texts;
    for (const auto& box : platform_test::message_boxes()) texts.push_back(zv_sjis::sjis_to_utf8(box.text));
    return texts;
  }

  temp_dir dir_;
};

// ---------------------------------------------------------------------------
// 2. Reading and correcting
// ---------------------------------------------------------------------------

TEST_F(text_window, a_pasted_text_is_split_and_read_with_what_cannot_be_typed_in_red) {
  paste_and_read(TEXT);
  std::vector<own_text_row> rows = own_text_rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].text, "今日は雨が降っています。");
  EXPECT_EQ(rows[0].reading, "きょうはあめがふっています。");
  EXPECT_EQ(rows[1].reading, "えきまであるいていきました。");
  for (int i : {0, 1}) {
    EXPECT_FALSE(rows[i].red);
    EXPECT_EQ(rows[i].reason, "");
  }
  EXPECT_TRUE(rows[2].red);
  EXPECT_EQ(rows[2].reason, "英字は打てません。読みをかなで書いてください");
  EXPECT_FALSE(rows[3].red) << "romaji input types digits";
  EXPECT_EQ(rows[3].reason, "かな入力では数字を打てません");
  for (const own_text_row& r : rows) EXPECT_TRUE(r.used);
  EXPECT_EQ(
      own_text_status(),
      "4 文。練習に使う文は、ローマ字入力で 3、かな入力で 2。赤い読みは打てません。直すと練習に使えます。");
  own_text_use(0, false);
  EXPECT_EQ(
      own_text_status(),
      "4 文。練習に使う文は、ローマ字入力で 2、かな入力で 1。赤い読みは打てません。直すと練習に使えます。");
}

// A reading written over is taken as the course types it (katakana as
// hiragana, digits full-width) and is no longer red once it can be typed;
// both it and a phrase left out are kept in the text's file, which is also
// a words-ja.txt.
TEST_F(text_window, a_reading_corrected_in_place_and_a_phrase_left_out_are_kept) {
  paste_and_read(TEXT);
  own_text_edit_reading(2, "ワイファイがつかえます。");
  own_text_use(1, false);
  std::vector<own_text_row> rows = own_text_rows();
  EXPECT_EQ(rows[2].reading, "わいふぁいがつかえます。");
  EXPECT_FALSE(rows[2].red);
  EXPECT_EQ(rows[2].reason, "");
  EXPECT_FALSE(rows[1].used);

  std::string file = read_file(kept_texts_folder() + "/" + own_text_shown() + ".txt");
  EXPECT_NE(file.find("\n#-\t駅まで歩いて行きました。\tえきまであるいていきました。\n"), std::string::npos)
      << file;
  EXPECT_NE(file.find("\nWi-Fiが使えます。\tわいふぁいがつかえます。\n"), std::string::npos) << file;
  std::vector<listed_word> words = parse_word_list(file);
  ASSERT_EQ(words.size(), 3u) << "the phrase left out is a comment there";
  EXPECT_EQ(zv_sjis::sjis_to_utf8(words[1].reading), "わいふぁいがつかえます。");

  // The same text read again is the one kept, with what was changed in it.
  paste_and_read(TEXT);
  EXPECT_EQ(own_text_kept().size(), 1u);
  EXPECT_EQ(own_text_rows()[2].reading, "わいふぁいがつかえます。");
  EXPECT_FALSE(own_text_rows()[1].used);
}

// The reading is done on a thread of its own: the call comes back at once,
// the window says it is reading, and the table fills when it is done.
TEST_F(text_window, a_long_text_is_read_while_the_window_goes_on) {
  std::string text;
  std::size_t copies = 0;
  for (; text.size() < 100 * 1024; ++copies) text += TEXT;
  own_text_paste(text);
  own_text_read();
  EXPECT_TRUE(own_text_busy());
  EXPECT_EQ(own_text_status(), "読みを調べています…");
  EXPECT_TRUE(own_text_rows().empty());
  ASSERT_TRUE(own_text_wait());
  EXPECT_FALSE(own_text_busy());
  EXPECT_EQ(own_text_rows().size(), 4 * copies);
}

// ---------------------------------------------------------------------------
// 3. Starting the course
// ---------------------------------------------------------------------------

// The phrases used that the method types, in the text's order (or shuffled
// once), go to the course, which opens at its introduction in that method.
TEST_F(text_window, the_course_starts_on_the_phrases_the_method_can_type) {
  paste_and_read(TEXT);
  own_text_use(1, false);
  own_text_start(input_mode::romaji, false);
  settle();
  EXPECT_EQ(current_step, JAPANESE_STEP);
  EXPECT_EQ(ja.mode, input_mode::romaji);
  EXPECT_EQ(ja.state, JA_INTRO);
  EXPECT_TRUE(own_text_in_use());
  std::vector<std::string> texts;
  for (const own_text_phrase& p : own_text_phrases()) texts.push_back(zv_sjis::sjis_to_utf8(p.text));
  EXPECT_EQ(texts, (std::vector<std::string>{"今日は雨が降っています。", "３つください。"}));

  own_text_start(input_mode::kana, false);
  settle();
  EXPECT_EQ(ja.mode, input_mode::kana);
  ASSERT_EQ(own_text_phrases().size(), 1u) << "kana input has no digits";

  own_text_use(1, true);
  platform_test::set_clock(1000);
  own_text_start(input_mode::kana, true);
  settle();
  texts.clear();
  for (const own_text_phrase& p : own_text_phrases()) texts.push_back(zv_sjis::sjis_to_utf8(p.text));
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"今日は雨が降っています。", "駅まで歩いて行きました。"}));
}

TEST_F(text_window, a_text_with_nothing_to_type_is_told_and_starts_nothing) {
  paste_and_read("１２３。\n");
  own_text_start(input_mode::kana, false);
  settle();
  EXPECT_NE(current_step, JAPANESE_STEP);
  ASSERT_EQ(message_texts().size(), 1u);
  EXPECT_EQ(message_texts()[0].substr(0, message_texts()[0].find('\n')),
            "この文章には、かな入力で打てる文がありません。");
}

// ---------------------------------------------------------------------------
// 4. Kept texts and what is pasted
// ---------------------------------------------------------------------------

// Every text read is kept under its first phrase, newest first; it opens
// again with its corrections, is renamed and deleted; the pasted text stays
// when the window and the program close, until it is cleared.
TEST_F(text_window, texts_are_kept_by_name_and_the_pasted_text_is_never_lost) {
  paste_and_read(TEXT);
  own_text_edit_reading(2, "わいふぁいがつかえます。");
  paste_and_read("今日は雨が降っています。\n");
  EXPECT_EQ(own_text_kept(),
            (std::vector<std::string>{"今日は雨が降っています。 (2)", "今日は雨が降っています。"}));

  own_text_open_kept("今日は雨が降っています。");
  ASSERT_TRUE(own_text_wait());
  EXPECT_EQ(own_text_rows().size(), 4u);
  EXPECT_EQ(own_text_rows()[2].reading, "わいふぁいがつかえます。");
  // Renamed in the list, where the toolkit is still closing the name's
  // editor when the name is taken: it has nothing to say of an editor the
  // list no longer has.
  testing::internal::CaptureStderr();
  own_text_rename_kept("今日は雨が降っています。", "雨の日");
  EXPECT_EQ(own_text_shown(), "雨の日");
  own_text_rename_kept("雨の日", "a/b");
  EXPECT_EQ(message_texts().size(), 1u) << "a name no file can have is refused and told";
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.find("editor"), std::string::npos) << said;
  EXPECT_EQ(own_text_kept(), (std::vector<std::string>{"今日は雨が降っています。 (2)", "雨の日"}));
  own_text_delete_kept("今日は雨が降っています。 (2)");
  EXPECT_EQ(own_text_kept(), std::vector<std::string>{"雨の日"});

  // The window closed with the program, and opened again.
  close_own_text_window();
  EXPECT_EQ(read_pasted_text(), "今日は雨が降っています。\n");
  ASSERT_TRUE(platform_test::choose_menu_item(OWN_TEXT_COMMAND));
  settle();
  EXPECT_EQ(own_text_pasted(), "今日は雨が降っています。\n");
  EXPECT_EQ(own_text_kept(), std::vector<std::string>{"雨の日"});
  ASSERT_TRUE(own_text_wait());
  EXPECT_EQ(own_text_shown(), "雨の日") << "the text worked on last is shown again";
  EXPECT_EQ(own_text_rows().size(), 4u);
  own_text_clear();
  EXPECT_EQ(read_pasted_text(), "");
}

// What is pasted comes back as it was, however long (more than a file
// may be) and whatever it holds (a terminal's colour codes).
TEST_F(text_window, a_long_or_odd_pasted_text_comes_back_whole) {
  for (const std::string& text : {std::string(MAX_TEXT_FILE_BYTES / 3 + 10, 'x') + "今日は雨です。" +
                                      std::string(MAX_TEXT_FILE_BYTES, 'y'),
                                  std::string("\x1b[31m赤い字\x1b[0m\n")}) {
    own_text_paste(text);
    close_own_text_window();
    ASSERT_TRUE(platform_test::choose_menu_item(OWN_TEXT_COMMAND));
    settle();
    EXPECT_EQ(own_text_pasted().size(), text.size());
    EXPECT_TRUE(own_text_pasted() == text);
  }
}

// 削除… asks about the text chosen, and 削除する deletes that one even when
// another was chosen in the list meanwhile; やめる deletes nothing.
TEST_F(text_window, deleting_deletes_the_text_the_question_names) {
  paste_and_read("今日は雨です。\n");
  paste_and_read("明日は晴れです。\n");
  own_text_choose_kept("今日は雨です。");
  own_text_press_delete();
  EXPECT_EQ(own_text_delete_question(), "「今日は雨です。」を削除しますか？");
  own_text_choose_kept("明日は晴れです。");
  own_text_answer_delete(true);
  EXPECT_EQ(own_text_kept(), std::vector<std::string>{"明日は晴れです。"});
  EXPECT_EQ(own_text_delete_question(), "");
  own_text_press_delete();
  own_text_answer_delete(false);
  EXPECT_EQ(own_text_kept(), std::vector<std::string>{"明日は晴れです。"});
}

// ---------------------------------------------------------------------------
// 5. Files refused and no dictionary
// ---------------------------------------------------------------------------

TEST_F(text_window, a_file_is_read_and_a_file_that_is_no_text_is_refused_with_one_message) {
  ASSERT_TRUE(write_file(dir_.file("mail.txt"), SJ("今日は雨です。\r\n")));
  ASSERT_TRUE(write_file(dir_.file("picture.png"), std::string("\x89PNG\r\n\x1A\n\0\0", 10)));
  own_text_open_file(dir_.file("mail.txt"));
  ASSERT_TRUE(own_text_wait());
  ASSERT_EQ(own_text_rows().size(), 1u) << "Shift-JIS, found out and read";
  EXPECT_EQ(own_text_rows()[0].reading, "きょうはあめです。");
  own_text_open_file(dir_.file("picture.png"));
  own_text_open_file(dir_.path());
  std::vector<std::string> texts = message_texts();
  ASSERT_EQ(texts.size(), 2u);
  for (const std::string& t : texts) EXPECT_NE(t.find("1 MiB までの文章のファイル"), std::string::npos) << t;
  EXPECT_EQ(own_text_pasted(), "今日は雨です。\n") << "what was there stays";
}

// Without the dictionary: one message, however often a text is read; the
// text is split all the same, a phrase of kana is its own reading, and a
// reading the learner writes makes a phrase typable.
TEST_F(text_window, without_the_dictionary_readings_written_by_hand_still_work) {
  temp_dir no_dictionary;
  use_dictionary_folder(no_dictionary.path());
  paste_and_read("今日は雨です。こんにちは！\n");
  paste_and_read("今日は雨です。こんにちは！\n");
  ASSERT_EQ(message_texts().size(), 1u);
  EXPECT_EQ(message_texts()[0], no_dictionary_message());
  std::vector<own_text_row> rows = own_text_rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].reading, "");
  EXPECT_TRUE(rows[0].red);
  EXPECT_EQ(rows[1].reading, "こんにちは！");
  own_text_edit_reading(0, "きょうはあめです。");
  EXPECT_FALSE(own_text_rows()[0].red);
  own_text_start(input_mode::romaji, false);
  settle();
  EXPECT_EQ(own_text_phrases().size(), 2u);
  EXPECT_EQ(current_step, JAPANESE_STEP);
}

}  // namespace

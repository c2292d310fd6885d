// UTF-8 read at run time becomes the same Shift-JIS bytes as the SJ()
// literals; text that is not UTF-8, or holds a character code page 932
// cannot, is refused at that character.
#include "platform/sjis.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(sjis_runtime, utf8_text_gives_the_bytes_of_the_literal) {
  struct Case {
    std::string utf8;
    const char* sjis;
  };
  const Case cases[] = {
      {"", SJ("")},
      {"ABC 123\t~\\", SJ("ABC 123\t~\\")},
      {"こんにちは、世界。", SJ("こんにちは、世界。")},
      {"ヴァイオリン・ー「」", SJ("ヴァイオリン・ー「」")},
      {"ｶﾀｶﾅ", SJ("ｶﾀｶﾅ")},    // half-width kana are single bytes
      {"①髙﨑", SJ("①髙﨑")},  // the code page's own extensions
      {"～￥", SJ("～￥")},
  };
  for (const Case& c : cases) {
    std::string out = "x";
    ASSERT_TRUE(zv_sjis::utf8_to_sjis(c.utf8, out)) << c.utf8;
    EXPECT_EQ(out, std::string("x") + c.sjis) << c.utf8;  // appended
    EXPECT_TRUE(zv_sjis::is_utf8(c.utf8)) << c.utf8;
  }
}

TEST(sjis_runtime, conversion_stops_at_the_first_character_it_cannot_hold) {
  struct Case {
    std::string utf8;
    bool is_utf8;
    const char* converted;  // what out holds afterwards
  };
  const Case cases[] = {
      {"あ😀い", true, SJ("あ")},          // beyond the Basic Multilingual Plane
      {"かﬀ", true, SJ("か")},            // a ligature the code page lacks
      {"a\xEF\xBB\xBF", true, "a"},       // a byte-order mark inside the text
      {"a\x80z", false, "a"},             // a stray continuation byte
      {"a\xC0\xAFz", false, "a"},         // an overlong slash
      {"a\xED\xA0\x80z", false, "a"},     // a surrogate
      {"a\xF4\x90\x80\x80", false, "a"},  // beyond U+10FFFF
      {"a\xE3\x81", false, "a"},          // cut off by the end
      {"a\xE3\x41\x82z", false, "a"},     // continuation byte missing
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_FALSE(zv_sjis::utf8_to_sjis(c.utf8, out)) << c.utf8;
    EXPECT_EQ(out, c.converted) << c.utf8;
    EXPECT_EQ(zv_sjis::is_utf8(c.utf8), c.is_utf8) << c.utf8;
  }
}

TEST(sjis_runtime, a_leading_byte_order_mark_is_dropped_and_nothing_else) {
  EXPECT_EQ(zv_sjis::without_utf8_bom("\xEF\xBB\xBFword"), "word");
  EXPECT_EQ(zv_sjis::without_utf8_bom("word\xEF\xBB\xBF"), "word\xEF\xBB\xBF");
  EXPECT_EQ(zv_sjis::without_utf8_bom("\xEF\xBB"), "\xEF\xBB");
  EXPECT_EQ(zv_sjis::without_utf8_bom(""), "");
}

}  // namespace

// UTF-8 read at run time becomes the same Shift-JIS bytes as the SJ()
// literals; text that is not UTF-8, or holds a character code page 932
// cannot, is refused at that character. The way back: every character of the
// code page decodes to itself, as the code page reads it.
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

TEST(sjis_decoding, every_shift_jis_character_comes_back_as_its_own_utf8) {
  using zv_sjis::sjis_to_utf8;
  EXPECT_EQ(sjis_to_utf8(SJ("既にZorvantaは起動されています")), "既にZorvantaは起動されています");
  EXPECT_EQ(sjis_to_utf8(SJ("ｱｲｳ \\_")), "ｱｲｳ \\_");
  EXPECT_EQ(sjis_to_utf8(std::string("a\0b", 3)), std::string("a\0b", 3));
  // Each byte sequence of the table decodes to a character that encodes
  // back to the same bytes (some bytes stand for more than one character).
  for (const auto& pair : zv_sjis::table) {
    char bytes[2] = {static_cast<char>(pair.sjis >> 8), static_cast<char>(pair.sjis & 0xFF)};
    std::string sjis = pair.sjis < 0x100 ? std::string(bytes + 1, 1) : std::string(bytes, 2);
    std::string back;
    ASSERT_TRUE(zv_sjis::utf8_to_sjis(sjis_to_utf8(sjis), back)) << std::hex << "bytes " << pair.sjis;
    ASSERT_EQ(back, sjis) << std::hex << "bytes " << pair.sjis;
  }
}

// The drawing and the runner's output once read these six differently: the
// key tops' ￡ ￠ ￢ came out of the runner as £ ¢ ¬.
TEST(sjis_decoding, bytes_two_characters_share_read_as_the_code_page_reads_them) {
  EXPECT_EQ(zv_sjis::sjis_to_utf8(SJ("～∥－￠￡￢")), "～∥－￠￡￢");
  EXPECT_EQ(zv_sjis::sjis_to_utf8(SJ("〜‖−¢£¬")), "～∥－￠￡￢");
}

TEST(sjis_decoding, undefined_bytes_and_a_lead_byte_alone_become_the_replacement_character) {
  struct Case {
    std::string sjis;
    std::string utf8;
  };
  const std::string b = "b";
  const Case cases[] = {
      {"a\x85\x40" + b, "a\uFFFDb"},  // a row the code page leaves empty
      {"a\x82", "a\uFFFD"},           // a lead byte at the end
      // A lead byte before a byte that cannot follow it, which is read afresh.
      {"\x82 \x82\xA0", "\uFFFD あ"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zv_sjis::sjis_to_utf8(c.sjis), c.utf8) << c.utf8;
    std::size_t i = 0;
    while (i < c.sjis.size()) i += zv_sjis::decode_sjis(c.sjis.data(), c.sjis.size(), i).length;
    EXPECT_EQ(i, c.sjis.size()) << "the lengths add up to the text";
  }
}

}  // namespace

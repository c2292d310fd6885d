// The sound changes of numbers before counters, as data, and their reading.
#include "phrases/numerals.h"

#include <string_view>

#include "characters.h"

namespace {

using m = numeral_match;

// The numerals ending in いち ろく はち じゅう ひゃく, which become いっ ろっ
// はっ じゅっ ひゃっ: before the k and h rows all five, before the s and t
// rows 一 八 十 only (ろくさつ, ひゃくてん). After ん (三 何, for some
// counters 四 千 万 too) an h-row counter is voiced or half-voiced.
constexpr numeral_sound rows[] = {
    // The k row.
    {"一六八十百",
     "個 回 階 件 軒 曲 課 巻 機 ヶ月 か月 カ月 ケ月 箇月 ヶ所 か所 カ所 ケ所 箇所 ヶ国 か国 カ国 ケ国 "
     "箇国",
     DOUBLED, "", m::last},
    {"三何", "階", "", "がい", m::last},
    {"三何", "軒", "", "げん", m::last},
    // The s and t rows.
    {"一八十", "冊 歳 才 週 足 社 千 頭 着 通 点 兆 丁", DOUBLED, "", m::last},
    {"三何", "千", "", "ぜん", m::last},
    {"三何", "足", "", "ぞく", m::last},
    // The h row, and 羽, which is said ぱ and ば where the others change.
    {"一六八十百", "本", DOUBLED, "ぽん", m::last},
    {"一六八十百", "杯", DOUBLED, "ぱい", m::last},
    {"一六八十百", "匹", DOUBLED, "ぴき", m::last},
    {"一六八十百", "分", DOUBLED, "ぷん", m::last},
    {"一六八十百", "泊", DOUBLED, "ぱく", m::last},
    {"一六八十百", "発", DOUBLED, "ぱつ", m::last},
    {"一六八十百", "歩", DOUBLED, "ぽ", m::last},
    {"六八", "百", DOUBLED, "ぴゃく", m::last},
    {"六八十百", "羽", DOUBLED, "ぱ", m::last},
    {"三何千万", "本", "", "ぼん", m::last},
    {"三何千万", "杯", "", "ばい", m::last},
    {"三何千万", "匹", "", "びき", m::last},
    {"三何", "百", "", "びゃく", m::last},
    {"三何", "羽", "", "ば", m::last},
    {"三四何", "分", "", "ぷん", m::last},
    {"三四何", "泊", "", "ぱく", m::last},
    {"三四何", "発", "", "ぱつ", m::last},
    {"三四何", "歩", "", "ぽ", m::last},
    // 四 and 九 said よ and く before some counters; 四日 よっか at the end
    // of any number of days (十四日 じゅうよっか).
    {"四", "人 時 年 円", "よ", "", m::last},
    {"九", "時", "く", "", m::last},
    {"四", "日", "よっ", "か", m::last},
    // Words of their own: the days, people and the age of twenty.
    {"一", "日", "", "ついたち", m::after_month},
    {"二", "日", "", "ふつか", m::whole},
    {"三", "日", "", "みっか", m::whole},
    {"五", "日", "", "いつか", m::whole},
    {"六", "日", "", "むいか", m::whole},
    {"七", "日", "", "なのか", m::whole},
    {"八", "日", "", "ようか", m::whole},
    {"九", "日", "", "ここのか", m::whole},
    {"十", "日", "", "とおか", m::whole},
    {"二十", "日", "", "はつか", m::whole},
    {"一", "人", "", "ひとり", m::whole},
    {"二", "人", "", "ふたり", m::whole},
    {"二十", "歳 才", "", "はたち", m::whole},
    // A month after a number in digits, which the dictionary reads つき.
    {DIGITS_NUMERAL, "月", "", "がつ", m::last},
};

bool lists(std::string_view list, std::string_view word) {
  while (!list.empty()) {
    std::size_t blank = list.find(' ');
    if (list.substr(0, blank) == word) return true;
    if (blank == std::string_view::npos) break;
    list.remove_prefix(blank + 1);
  }
  return false;
}

bool is_digits(const std::string& text) {
  std::vector<phrase_chars::utf8_char> chars = phrase_chars::chars_of(text);
  for (const phrase_chars::utf8_char& c : chars) {
    if (!phrase_chars::is_digit(c.code)) return false;
  }
  return !chars.empty();
}

// The numeral as the rows name it: one kanji, or # for digits.
std::string numeral_key(const std::string& text) {
  if (is_digits(text)) return DIGITS_NUMERAL;
  return phrase_chars::chars_of(text).size() == 1 ? text : "";
}

const numeral_sound* last_row(const numeral_part& numeral, const numeral_part& counter) {
  std::string key = numeral_key(numeral.text);
  if (key.empty()) return nullptr;
  for (const numeral_sound& row : rows) {
    if (row.match == m::last && std::string_view(row.numerals).find(key) != std::string_view::npos &&
        lists(row.counters, counter.text))
      return &row;
  }
  return nullptr;
}

std::string without_last_kana(const std::string& reading) {
  std::vector<phrase_chars::utf8_char> chars = phrase_chars::chars_of(reading);
  return chars.empty() ? reading : reading.substr(0, chars.back().at);
}

// The numeral and what follows it (a counter, or the next numeral of the
// number) as they are said together.
void join(numeral_part& numeral, numeral_part& counter) {
  const numeral_sound* row = last_row(numeral, counter);
  if (row == nullptr) return;
  std::string_view changed = row->numeral;
  if (changed == DOUBLED) {
    numeral.reading = without_last_kana(numeral.reading) + DOUBLED;
  } else if (!changed.empty()) {
    numeral.reading = row->numeral;
  }
  if (*row->counter != '\0') counter.reading = row->counter;
}

}  // namespace

const std::span<const numeral_sound> numeral_sounds(rows);

std::string numeral_reading(const std::vector<numeral_part>& number, const numeral_part& counter,
                            bool after_month) {
  // A counter of a span, 日間 年間 分間 時間, is the counter's sound and
  // かん after it (三日間 みっかかん, 一分間 いっぷんかん, 四時間 よじかん).
  constexpr std::string_view SPAN = "間", SPAN_READING = "かん";
  std::string_view span = counter.text, said = counter.reading;
  if (span.size() > SPAN.size() && span.ends_with(SPAN) && said.ends_with(SPAN_READING)) {
    numeral_part unit{std::string(span.substr(0, span.size() - SPAN.size())),
                      std::string(said.substr(0, said.size() - SPAN_READING.size()))};
    return numeral_reading(number, unit, after_month) + std::string(SPAN_READING);
  }
  std::string whole;
  for (const numeral_part& p : number) whole += p.text;
  if (!counter.text.empty()) {
    for (const numeral_sound& row : rows) {
      bool matches = row.match == m::whole || (row.match == m::after_month && after_month);
      if (matches && whole == row.numerals && lists(row.counters, counter.text)) return row.counter;
    }
  }
  std::vector<numeral_part> parts = number;
  numeral_part after = counter;
  for (std::size_t i = 1; i < parts.size(); ++i) join(parts[i - 1], parts[i]);
  if (!parts.empty() && !after.text.empty()) join(parts.back(), after);
  std::string reading;
  for (const numeral_part& p : parts) reading += p.reading;
  return reading + after.reading;
}

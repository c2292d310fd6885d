// Splitting a text into phrases and reading them with MeCab.
//
// Sections:
//   1. Characters
//   2. Sentences: the split at the marks and the line ends
//   3. Tokens: MeCab's, or runs of one kind of character without it
//   4. Numbers: a number and its counter read as said, and one word
//   5. Pieces: a sentence too long for the course split between tokens
//   6. The reader
#include "phrases/phrase_reader.h"

#include <mecab.h>

#include <algorithm>
#include <tuple>

#include "characters.h"
#include "lessons/japanese_words.h"
#include "phrases/numerals.h"
#include "phrases/phrase_check.h"

// ---------------------------------------------------------------------------
// 1. Characters
// ---------------------------------------------------------------------------

namespace {

using namespace phrase_chars;

bool is_sentence_end(std::uint32_t c) {
  return c == 0x3002 || c == 0xFF01 || c == 0xFF1F || c == '!' || c == '?' || c == 0xFF61;  // 。！？ ! ? ｡
}

// Closing brackets and quotes that belong to the sentence they close.
bool is_closing(std::uint32_t c) {
  switch (c) {
    case 0x300D:  // 」
    case 0xFF63:  // ｣
    case 0x300F:  // 』
    case 0xFF09:  // ）
    case 0x3011:  // 】
    case 0x201D:  // ”
    case 0x2019:  // ’
    case ')':
      return true;
    default:
      return false;
  }
}

bool is_opening(std::uint32_t c) {
  switch (c) {
    case 0x300C:  // 「
    case 0xFF62:  // ｢
    case 0x300E:  // 『
    case 0xFF08:  // （
    case 0x3010:  // 【
    case 0x201C:  // “
    case '(':
      return true;
    default:
      return false;
  }
}

bool is_comma(std::uint32_t c) {
  return c == 0x3001 || c == 0xFF0C || c == ',' || c == 0xFF64;  // 、 ， ､
}

std::string trimmed(std::string_view text) {
  std::vector<utf8_char> chars = chars_of(text);
  std::size_t first = 0, last = chars.size();
  while (first < last && is_blank(chars[first].code)) ++first;
  while (last > first && is_blank(chars[last - 1].code)) --last;
  if (first == last) return "";
  std::size_t from = chars[first].at, to = chars[last - 1].at + chars[last - 1].length;
  return std::string(text.substr(from, to - from));
}

}  // namespace

namespace {

// Half-width katakana ｦ to ﾝ (U+FF66 on) as hiragana, and the marks before
// them, ｡ to ･ (U+FF61 on).
constexpr std::u32string_view HALF_WIDTH_KANA =
    U"をぁぃぅぇぉゃゅょっーあいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらり"
    U"るれろわん";
constexpr std::u32string_view HALF_WIDTH_MARKS = U"。「」、・";
constexpr std::uint32_t HALF_WIDTH_VOICED = 0xFF9E, HALF_WIDTH_SEMI_VOICED = 0xFF9F;

bool is_h_row(std::uint32_t c) {
  return c >= 0x306F && c <= 0x307B && (c - 0x306F) % 3 == 0;  // は ひ ふ へ ほ
}

// The kana a half-width ﾞ or ﾟ makes of the one before it (か and ﾞ が,
// は and ﾟ ぱ); 0 when it makes none.
std::uint32_t with_mark(std::uint32_t kana, std::uint32_t mark) {
  if (mark == HALF_WIDTH_SEMI_VOICED) return is_h_row(kana) ? kana + 2 : 0;
  if (kana == 0x3046) return 0x3094;  // う ゔ
  bool k_s_t = (kana >= 0x304B && kana <= 0x3061 && (kana - 0x304B) % 2 == 0) || kana == 0x3064 ||
               kana == 0x3066 || kana == 0x3068;
  return k_s_t || is_h_row(kana) ? kana + 1 : 0;
}

}  // namespace

std::string typed_form(std::string_view reading) {
  std::string out;
  std::uint32_t last = 0;  // the code point written last, and where its bytes begin
  std::size_t last_at = 0;
  for (const utf8_char& ch : chars_of(reading)) {
    std::uint32_t c = ch.code;
    if (is_blank(c)) continue;
    if (c == HALF_WIDTH_VOICED || c == HALF_WIDTH_SEMI_VOICED) {
      std::uint32_t marked = with_mark(last, c);
      if (marked != 0) {
        out.resize(last_at);
        c = marked;
      } else {
        c = c == HALF_WIDTH_VOICED ? 0x309B : 0x309C;  // ゛ ゜ on their own
      }
    }
    if (c >= 0xFF61 && c < 0xFF61 + HALF_WIDTH_MARKS.size()) c = HALF_WIDTH_MARKS[c - 0xFF61];
    if (c >= 0xFF66 && c < 0xFF66 + HALF_WIDTH_KANA.size()) c = HALF_WIDTH_KANA[c - 0xFF66];
    if (c >= 0x30A1 && c <= 0x30F3) c -= 0x60;  // katakana ァ to ン as hiragana; ヴ ヵ ヶ stay
    if (c >= '0' && c <= '9') c += 0xFF10 - '0';
    if (c == '!') c = 0xFF01;
    if (c == '?') c = 0xFF1F;
    if (c == '~' || c == 0x301C) c = 0xFF5E;  // the wave dash as the code page's ～
    last_at = out.size();
    last = c;
    if (ch.code == 0xFFFD) {
      out.append(reading.substr(ch.at, ch.length));
    } else {
      append_code_point(out, c);
    }
  }
  return out;
}

std::string no_dictionary_message() {
  return "読みを調べる辞書（MeCab の IPADIC、パッケージ mecab-ipadic-utf8）がないため、読みを自動では"
         "付けられません。\n文章は文に分けてあります。読みを表に書けば、そのまま練習できます。";
}

// ---------------------------------------------------------------------------
// 2. Sentences
// ---------------------------------------------------------------------------

namespace {

// The sentences of one line: each ends after a run of 。！？ and the
// closing brackets that follow it. A mark inside brackets ends the words
// quoted, not the sentence: 「はい。」と言った。 is one.
std::vector<std::string> sentences_of_line(std::string_view line) {
  std::vector<std::string> out;
  std::vector<utf8_char> chars = chars_of(line);
  std::size_t start = 0;
  int depth = 0;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (is_opening(chars[i].code)) ++depth;
    if (is_closing(chars[i].code) && depth > 0) --depth;
    if (!is_sentence_end(chars[i].code) || depth > 0) continue;
    std::size_t end = i + 1;
    while (end < chars.size() && (is_sentence_end(chars[end].code) || is_closing(chars[end].code))) ++end;
    std::size_t to = end < chars.size() ? chars[end].at : line.size();
    out.push_back(trimmed(line.substr(start, to - start)));
    start = to;
    i = end - 1;
  }
  out.push_back(trimmed(line.substr(start)));
  out.erase(std::remove(out.begin(), out.end(), std::string()), out.end());
  return out;
}

// A sentence longer than this many characters is handed to MeCab in parts,
// each cut after a 、 or a blank where there is one in its second half: a
// piece of the course is far shorter, so no piece is lost, and no single
// call of the analyser (whose time grows with the square of a run of marks
// or kana of one kind) holds up a reading that is being stopped.
constexpr std::size_t LONGEST_ANALYSED = 500;

std::vector<std::string> analysed_parts(const std::string& sentence) {
  std::vector<utf8_char> chars = chars_of(sentence);
  if (chars.size() <= LONGEST_ANALYSED) return {sentence};
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (chars.size() - from > LONGEST_ANALYSED) {
    std::size_t cut = from + LONGEST_ANALYSED;
    for (std::size_t i = cut; i > from + LONGEST_ANALYSED / 2; --i) {
      if (is_comma(chars[i - 1].code) || is_blank(chars[i - 1].code)) {
        cut = i;
        break;
      }
    }
    parts.push_back(sentence.substr(chars[from].at, chars[cut].at - chars[from].at));
    from = cut;
  }
  parts.push_back(sentence.substr(chars[from].at));
  return parts;
}

std::vector<std::string> sentences_of(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    for (std::string& s : sentences_of_line(line)) out.push_back(std::move(s));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

// ---------------------------------------------------------------------------
// 3. Tokens
// ---------------------------------------------------------------------------

struct token {
  std::string text;     // with the blanks before it
  std::string surface;  // without them
  std::string reading;  // as typed
  bool has_reading = true;
  bool starts_group = true;  // a word that begins a group of words (a bunsetsu)
  bool is_comma = false;     // 、 or 。！？ inside brackets: a piece may end after it
  bool is_closing = false;   // a mark that ends what stands before it
  bool is_number = false;    // a numeral in kanji, or digits
  bool is_counter = false;   // a word that counts what a number before it numbers
};

// The fields of MeCab's feature text, commas inside quotes kept.
std::vector<std::string> fields_of(const char* feature) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (const char* c = feature; *c != '\0'; ++c) {
    if (*c == '"') {
      quoted = !quoted;
    } else if (*c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += *c;
    }
  }
  return fields;
}

struct surface_kinds {
  bool digit = false, kanji = false;
};

surface_kinds kinds_of(std::string_view surface) {
  surface_kinds k;
  for (const utf8_char& c : chars_of(surface)) {
    k.digit = k.digit || is_digit(c.code);
    k.kanji = k.kanji || is_kanji(c.code);
  }
  return k;
}

bool single_mark(std::string_view surface, bool (*test)(std::uint32_t)) {
  std::vector<utf8_char> chars = chars_of(surface);
  return chars.size() == 1 && test(chars[0].code);
}

// IPADIC's fields: part of speech and three sub-classes, conjugation type
// and form, base form, reading, pronunciation. A word it does not know has
// only the first seven.
constexpr std::size_t POS = 0, POS_SUB = 1, POS_SUB2 = 2, READING = 7;

bool is_numeral_word(std::string_view surface) {
  std::string_view numerals = KANJI_NUMERALS;
  for (const utf8_char& c : chars_of(surface)) {
    std::string_view one = surface.substr(c.at, c.length);
    if (!is_digit(c.code) && (is_blank(c.code) || numerals.find(one) == std::string_view::npos)) return false;
  }
  return !surface.empty();
}

token token_of(std::string_view surface, const std::vector<std::string>& f, bool after_prefix) {
  token t;
  t.text = std::string(surface);
  const std::string& pos = f[POS];
  const std::string sub = f.size() > POS_SUB ? f[POS_SUB] : "";
  surface_kinds kinds = kinds_of(surface);
  // Digits are typed as themselves (３つ as ３つ, not みっつ), and a word
  // without a reading is its own.
  bool known = f.size() > READING && f[READING] != "*";
  bool own_reading = !known || (kinds.digit && !kinds.kanji);
  t.reading = typed_form(own_reading ? surface : std::string_view(f[READING]));
  bool bound = pos == "助詞" || pos == "助動詞" || sub == "接尾" || sub == "非自立" ||
               (pos == "記号" && sub != "括弧開");
  t.starts_group = !bound && !after_prefix;
  t.is_comma = single_mark(surface, is_comma) || single_mark(surface, is_sentence_end);
  t.is_closing = pos == "記号" && sub != "括弧開";
  t.surface = t.text;
  t.is_number = pos == "名詞" && sub == "数" && is_numeral_word(surface);
  // A month after a number is a noun of its own to the dictionary (3月).
  t.is_counter =
      pos == "名詞" && ((sub == "接尾" && f.size() > POS_SUB2 && f[POS_SUB2] == "助数詞") || surface == "月");
  return t;
}

// Without a dictionary: runs of one kind of character. Kana after kanji is
// its ending; a new kanji, katakana or Latin run after kana begins a group.
enum class char_kind { kanji, hiragana, katakana, mark, other };

char_kind kind_of(std::uint32_t c) {
  if (is_kanji(c)) return char_kind::kanji;
  if (is_hiragana(c)) return char_kind::hiragana;
  if (is_katakana(c)) return char_kind::katakana;
  if (is_comma(c) || is_opening(c) || is_closing(c) || is_sentence_end(c) || is_blank(c))
    return char_kind::mark;
  return char_kind::other;
}

std::vector<token> runs_of(std::string_view sentence) {
  std::vector<token> out;
  std::vector<utf8_char> chars = chars_of(sentence);
  char_kind last = char_kind::mark;
  bool after_opening = false;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    char_kind k = kind_of(chars[i].code);
    bool opening = is_opening(chars[i].code);
    std::string_view bytes = sentence.substr(chars[i].at, chars[i].length);
    bool joins = !out.empty() && k == last && k != char_kind::mark && !is_blank(chars[i - 1].code);
    if (joins) {
      out.back().text += bytes;
      continue;
    }
    token t;
    t.text = std::string(bytes);
    t.has_reading = false;
    t.is_comma = is_comma(chars[i].code) || is_sentence_end(chars[i].code);
    t.is_closing = k == char_kind::mark && !is_blank(chars[i].code) && !opening;
    bool ending = k == char_kind::hiragana && last == char_kind::kanji;
    t.starts_group = opening || (k != char_kind::mark && !ending && !after_opening);
    out.push_back(std::move(t));
    last = k;
    after_opening = opening;
  }
  return out;
}

// ---------------------------------------------------------------------------
// 4. Numbers
// ---------------------------------------------------------------------------

// The dictionary gives a number a token for each numeral: they and the
// counter after them become one token, read as they are said together
// (numerals.h), so that a piece never ends inside a number.
std::vector<token> with_numbers_read(std::vector<token> tokens) {
  std::vector<token> out;
  for (std::size_t i = 0; i < tokens.size();) {
    if (!tokens[i].is_number) {
      out.push_back(std::move(tokens[i++]));
      continue;
    }
    std::size_t end = i;
    std::vector<numeral_part> number;
    for (; end < tokens.size() && tokens[end].is_number; ++end)
      number.push_back({tokens[end].surface, tokens[end].reading});
    numeral_part counter;
    if (end < tokens.size() && tokens[end].is_counter) {
      counter = {tokens[end].surface, tokens[end].reading};
      ++end;
    }
    bool after_month = !out.empty() && out.back().surface.ends_with("月");
    token word = tokens[i];
    word.reading = numeral_reading(number, counter, after_month);
    for (std::size_t k = i + 1; k < end; ++k) {
      word.text += tokens[k].text;
      word.surface += tokens[k].text;
      word.has_reading = word.has_reading && tokens[k].has_reading;
    }
    out.push_back(std::move(word));
    i = end;
  }
  return out;
}

// ---------------------------------------------------------------------------
// 5. Pieces
// ---------------------------------------------------------------------------

// What a break before a token costs: much before a mark that closes what
// stands before it (the 」 after a question quoted, 、 itself), none after
// 、, little between groups of words, more inside a group.
int break_cost(const std::vector<token>& tokens, std::size_t before) {
  if (tokens[before].is_closing) return 20;
  if (tokens[before - 1].is_comma) return 0;
  return tokens[before].starts_group ? 1 : 4;
}

text_phrase joined(const std::vector<token>& tokens, std::size_t from, std::size_t to) {
  text_phrase p;
  bool read = true;
  for (std::size_t i = from; i < to; ++i) {
    p.text += tokens[i].text;
    p.reading += tokens[i].reading;
    read = read && tokens[i].has_reading;
  }
  p.text = trimmed(p.text);
  if (!read) p.reading.clear();
  return p;
}

bool fits(const text_phrase& p) {
  return character_count(p.text) <= MAX_WORD_CHARS && character_count(p.reading) <= MAX_WORD_CHARS;
}

// As few pieces as possible, then the cheapest breaks, then the most even
// lengths (the least sum of squares): one walk over the token boundaries,
// a piece never longer than the limit unless it is a single token.
std::vector<text_phrase> pieces_of(const std::vector<token>& tokens) {
  using cost = std::tuple<int, int, int>;
  const std::size_t n = tokens.size();
  const cost none{1 << 30, 0, 0};
  std::vector<cost> best(n + 1, none);
  std::vector<std::size_t> from(n + 1, 0);
  best[0] = {0, 0, 0};
  for (std::size_t to = 1; to <= n; ++to) {
    for (std::size_t start = to; start-- > 0;) {
      text_phrase piece = joined(tokens, start, to);
      bool single = start + 1 == to;
      if (!single && !fits(piece)) break;
      if (std::get<0>(best[start]) == std::get<0>(none)) continue;
      int length = std::max(character_count(piece.text), character_count(piece.reading));
      cost c = best[start];
      std::get<0>(c) += 1;
      std::get<1>(c) += start > 0 ? break_cost(tokens, start) : 0;
      std::get<2>(c) += length * length;
      if (c < best[to]) {
        best[to] = c;
        from[to] = start;
      }
    }
  }
  std::vector<text_phrase> out;
  for (std::size_t to = n; to > 0; to = from[to]) out.push_back(joined(tokens, from[to], to));
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// 6. The reader
// ---------------------------------------------------------------------------

struct phrase_reader::analyser {
  MeCab::Tagger* tagger = nullptr;
  ~analyser() { delete tagger; }

  // The sentence's tokens; the blanks MeCab skips go with the token after
  // them, so that the text stays as written.
  std::vector<token> tokens_of(const std::string& sentence) const {
    std::vector<token> out;
    const char* begin = sentence.c_str();
    std::size_t at = 0;
    bool after_prefix = false;
    for (const MeCab::Node* node = tagger->parseToNode(begin, sentence.size()); node != nullptr;
         node = node->next) {
      if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE) continue;
      std::size_t offset = static_cast<std::size_t>(node->surface - begin);
      std::string_view surface(node->surface, node->length);
      std::vector<std::string> f = fields_of(node->feature);
      token t = token_of(surface, f, after_prefix);
      t.text = sentence.substr(at, offset - at) + t.text;
      at = offset + node->length;
      // A prefix and an opening bracket begin the group of the word after.
      after_prefix = f[POS] == "接頭詞" || (f.size() > POS_SUB && f[POS_SUB] == "括弧開");
      out.push_back(std::move(t));
    }
    if (at < sentence.size() && !out.empty()) out.back().text += sentence.substr(at);
    return with_numbers_read(std::move(out));
  }
};

namespace {

std::string& folder_in_use() {
  static std::string folder = IPADIC_FOLDER;
  return folder;
}

}  // namespace

void use_dictionary_folder(const std::string& folder) {
  folder_in_use() = folder;
}

const std::string& dictionary_folder() {
  return folder_in_use();
}

phrase_reader::phrase_reader(const std::string& dictionary) {
  // The folder is named, and the resource file is an empty one: the
  // system's mecabrc may name another dictionary (UniDic, whose fields
  // differ), or be missing.
  std::string arguments = "-r /dev/null -d " + dictionary;
  MeCab::Tagger* tagger = MeCab::createTagger(arguments.c_str());
  if (tagger != nullptr) {
    mecab_ = std::make_unique<analyser>();
    mecab_->tagger = tagger;
  }
}

phrase_reader::~phrase_reader() = default;

bool phrase_reader::has_dictionary() const {
  return mecab_ != nullptr;
}

std::vector<text_phrase> phrase_reader::read(std::string_view text, const std::atomic<bool>* stop) const {
  std::vector<text_phrase> out;
  for (const std::string& sentence : sentences_of(text)) {
    for (const std::string& part : analysed_parts(sentence)) {
      if (stop != nullptr && stop->load()) return out;
      std::vector<token> tokens = mecab_ != nullptr ? mecab_->tokens_of(part) : runs_of(part);
      for (text_phrase& p : pieces_of(tokens)) {
        // Without the dictionary a phrase without kanji is its own reading.
        if (mecab_ == nullptr && !kinds_of(p.text).kanji) p.reading = typed_form(p.text);
        if (!p.text.empty()) out.push_back(std::move(p));
      }
    }
  }
  return out;
}

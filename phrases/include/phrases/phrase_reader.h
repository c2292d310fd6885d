// A text of one's own split into phrases the course can show, each with the
// reading that one types for it, found by MeCab's morphological analysis.
//
// The split: a phrase ends at 。！？ (with the closing brackets after them)
// and at each line end; a phrase longer than the course's MAX_WORD_CHARS
// characters, in its text or in its reading, is split again between words
// (MeCab's tokens, never inside one), after 、 where it can be, else between
// groups of words (a particle or an ending stays with the word before it),
// into as few pieces as possible of lengths as even as possible.
//
// The reading: each token's reading field of the dictionary (not its
// pronunciation, so that は, へ and を keep their kana, and 東京 is とうきょう,
// not とーきょー), in hiragana; digits and marks as themselves, since an
// input method types them by their keys (half-width digits, ! and ? as
// full-width ones, as it gives them). A token the dictionary does not know
// is its own reading: katakana words become hiragana, Latin letters stay
// and are marked (phrase_check.h) for the learner to write in kana.
// A number in kanji and the counter after it are one word, read as they
// are said together (numerals.h: さんびゃく, いっぽん, みっか).
//
// The dictionary is Debian's IPADIC in UTF-8 (mecab-ipadic-utf8); the
// README says why it and not UniDic. Without it the text is still split (at
// the marks, the line ends, and between runs of kanji, kana and other
// characters) and a phrase of kana alone is its own reading; the others
// get none, for the learner to write.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

constexpr const char* IPADIC_FOLDER = "/var/lib/mecab/dic/ipadic-utf8";

struct text_phrase {
  std::string text;     // UTF-8, as written, without blanks at its ends
  std::string reading;  // UTF-8, as typed; "" when none was found
};

// The dictionary's folder of a reader made without one named: IPADIC_FOLDER
// unless a test names another (a missing one, say).
void use_dictionary_folder(const std::string& folder);
const std::string& dictionary_folder();

class phrase_reader {
 public:
  // Opens MeCab over the dictionary in that folder.
  phrase_reader() : phrase_reader(dictionary_folder()) {}
  explicit phrase_reader(const std::string& dictionary);
  ~phrase_reader();
  phrase_reader(const phrase_reader&) = delete;
  phrase_reader& operator=(const phrase_reader&) = delete;

  bool has_dictionary() const;
  // The phrases of a UTF-8 text, in its order; those read so far once
  // *stop is true (another thread's word that the result is not wanted).
  // One reader serves one thread at a time.
  std::vector<text_phrase> read(std::string_view text, const std::atomic<bool>* stop = nullptr) const;

 private:
  struct analyser;
  std::unique_ptr<analyser> mecab_;
};

// A reading as the course types it, for one the learner wrote as well:
// katakana (half-width ones too, ｶﾞ as が) as hiragana, digits, ! ? and ~ in their full-width forms, the
// blanks taken out.
std::string typed_form(std::string_view reading);

// The one message for a reading without the dictionary (UTF-8).
std::string no_dictionary_message();

// The romaji an input method in its default settings turns into kana.
#pragma once

// One spelling: the romaji typed and the kana it gives. The cost ranks the
// spellings of the same kana for the guide: 0 is the Hepburn spelling (or
// the usual one where Hepburn has none) that the guide shows, 1 and 2 are
// other spellings the input method takes as well, and 3 a spelling that
// only another input method takes, which the guide never shows.
//
// A spelling that is also the beginning of longer ones ("n" of ん, beside
// "na", "nya" and "nn") gives its kana only when the next key does not go
// on to a longer spelling, as an input method does.
struct romaji_spelling {
  const char* kana;    // Shift-JIS, in the form typing_symbols gives
  const char* romaji;  // the characters as the key tops print them
  int cost;
};

extern const romaji_spelling romaji_table[];
extern const int romaji_table_size;

// っ by doubling the first letter of the next kana's spelling ("kk" is っ, and
// the second k begins the next kana): the letters that double. n does not
// ("nn" is ん), nor do the vowels.
extern const char doubling_consonants[];
// x and l, the letters of the small kana, double as well ("lla" is っぁ,
// "xxtu" is っっ), at cost 2: the guide spells that っ as xtu.
extern const char doubling_small_kana_letters[];

// Keys that the input method turns into Latin letters, not kana: the course
// takes no key that finishes one, so that nothing it takes gives other kana.
extern const char* const letter_spellings[];
extern const int letter_spelling_count;

// Characters typed by one key each: the i-th character of `kana` by the i-th
// of `keys` (full-width digits and letters, the marks ー 、 。 ・ 「 」 and the
// like).
struct one_key_characters {
  const char* kana;  // Shift-JIS
  const char* keys;  // as many characters as kana has
};
extern const one_key_characters one_key_table[];
extern const int one_key_table_size;

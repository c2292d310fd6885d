// The romaji table: the spellings of every kana, kana combination and mark
// that the input method of the desktop (Mozc) takes in its default settings,
// the Hepburn ones first. A few spellings that another common input method
// takes as well (yi, qwa, fwa and their rows) are kept, since the desktop's
// gives no other kana for them, at cost 3: the guide never shows them.
//
// Sections:
//   1. Vowels and small kana
//   2. The consonant rows, each with its combinations
//   3. わ, ヴ, ん and っ
//   4. Marks spelled with z
//   5. Characters of one key each
#include "kana/romaji_table.h"

#include "platform/sjis.h"

// clang-format off
const romaji_spelling romaji_table[] = {
    // -----------------------------------------------------------------------
    // 1. Vowels and small kana
    // -----------------------------------------------------------------------
    {SJ("あ"), "a", 0}, {SJ("い"), "i", 0}, {SJ("う"), "u", 0}, {SJ("え"), "e", 0}, {SJ("お"), "o", 0},
    {SJ("い"), "yi", 3}, {SJ("う"), "wu", 2}, {SJ("う"), "whu", 2}, {SJ("いぇ"), "ye", 0},
    {SJ("ぁ"), "xa", 1}, {SJ("ぃ"), "xi", 1}, {SJ("ぅ"), "xu", 1}, {SJ("ぇ"), "xe", 1}, {SJ("ぉ"), "xo", 1},
    {SJ("ぁ"), "la", 2}, {SJ("ぃ"), "li", 2}, {SJ("ぅ"), "lu", 2}, {SJ("ぇ"), "le", 2}, {SJ("ぉ"), "lo", 2},
    {SJ("ぃ"), "xyi", 2}, {SJ("ぃ"), "lyi", 2}, {SJ("ぇ"), "xye", 2}, {SJ("ぇ"), "lye", 2},
    {SJ("ゃ"), "xya", 1}, {SJ("ゅ"), "xyu", 1}, {SJ("ょ"), "xyo", 1},
    {SJ("ゃ"), "lya", 2}, {SJ("ゅ"), "lyu", 2}, {SJ("ょ"), "lyo", 2},
    {SJ("ゎ"), "xwa", 1}, {SJ("ゎ"), "lwa", 2},
    {SJ("ヵ"), "xka", 1}, {SJ("ヵ"), "lka", 2}, {SJ("ヶ"), "xke", 1}, {SJ("ヶ"), "lke", 2},

    // -----------------------------------------------------------------------
    // 2. The consonant rows
    // -----------------------------------------------------------------------
    {SJ("か"), "ka", 0}, {SJ("き"), "ki", 0}, {SJ("く"), "ku", 0}, {SJ("け"), "ke", 0}, {SJ("こ"), "ko", 0},
    {SJ("か"), "ca", 2}, {SJ("く"), "cu", 2}, {SJ("く"), "qu", 2}, {SJ("こ"), "co", 2},
    {SJ("きゃ"), "kya", 0}, {SJ("きぃ"), "kyi", 0}, {SJ("きゅ"), "kyu", 0}, {SJ("きぇ"), "kye", 0},
    {SJ("きょ"), "kyo", 0},
    {SJ("くぁ"), "kwa", 0}, {SJ("くぃ"), "kwi", 1}, {SJ("くぅ"), "kwu", 0}, {SJ("くぇ"), "kwe", 1},
    {SJ("くぉ"), "kwo", 1},
    {SJ("くぁ"), "qa", 1}, {SJ("くぃ"), "qi", 0}, {SJ("くぇ"), "qe", 0}, {SJ("くぉ"), "qo", 0},
    {SJ("くぁ"), "qwa", 3}, {SJ("くぃ"), "qwi", 3}, {SJ("くぅ"), "qwu", 3}, {SJ("くぇ"), "qwe", 3},
    {SJ("くぉ"), "qwo", 3}, {SJ("くゃ"), "qya", 3}, {SJ("くゅ"), "qyu", 3}, {SJ("くょ"), "qyo", 3},
    {SJ("が"), "ga", 0}, {SJ("ぎ"), "gi", 0}, {SJ("ぐ"), "gu", 0}, {SJ("げ"), "ge", 0}, {SJ("ご"), "go", 0},
    {SJ("ぎゃ"), "gya", 0}, {SJ("ぎぃ"), "gyi", 0}, {SJ("ぎゅ"), "gyu", 0}, {SJ("ぎぇ"), "gye", 0},
    {SJ("ぎょ"), "gyo", 0},
    {SJ("ぐぁ"), "gwa", 0}, {SJ("ぐぃ"), "gwi", 0}, {SJ("ぐぅ"), "gwu", 0}, {SJ("ぐぇ"), "gwe", 0},
    {SJ("ぐぉ"), "gwo", 0},

    {SJ("さ"), "sa", 0}, {SJ("し"), "shi", 0}, {SJ("す"), "su", 0}, {SJ("せ"), "se", 0}, {SJ("そ"), "so", 0},
    {SJ("し"), "si", 1}, {SJ("し"), "ci", 1}, {SJ("せ"), "ce", 1},
    {SJ("しゃ"), "sha", 0}, {SJ("しゅ"), "shu", 0}, {SJ("しぇ"), "she", 0}, {SJ("しょ"), "sho", 0},
    {SJ("しゃ"), "sya", 1}, {SJ("しぃ"), "syi", 0}, {SJ("しゅ"), "syu", 1}, {SJ("しぇ"), "sye", 1},
    {SJ("しょ"), "syo", 1},
    {SJ("すぁ"), "swa", 0}, {SJ("すぃ"), "swi", 0}, {SJ("すぅ"), "swu", 0}, {SJ("すぇ"), "swe", 0},
    {SJ("すぉ"), "swo", 0},
    {SJ("ずぁ"), "zwa", 0}, {SJ("ずぃ"), "zwi", 0}, {SJ("ずぅ"), "zwu", 0}, {SJ("ずぇ"), "zwe", 0},
    {SJ("ずぉ"), "zwo", 0},
    {SJ("ざ"), "za", 0}, {SJ("じ"), "ji", 0}, {SJ("ず"), "zu", 0}, {SJ("ぜ"), "ze", 0}, {SJ("ぞ"), "zo", 0},
    {SJ("じ"), "zi", 1},
    {SJ("じゃ"), "ja", 0}, {SJ("じゅ"), "ju", 0}, {SJ("じぇ"), "je", 0}, {SJ("じょ"), "jo", 0},
    {SJ("じゃ"), "jya", 1}, {SJ("じぃ"), "jyi", 1}, {SJ("じゅ"), "jyu", 1}, {SJ("じぇ"), "jye", 1},
    {SJ("じょ"), "jyo", 1},
    {SJ("じゃ"), "zya", 1}, {SJ("じぃ"), "zyi", 0}, {SJ("じゅ"), "zyu", 1}, {SJ("じぇ"), "zye", 1},
    {SJ("じょ"), "zyo", 1},

    {SJ("た"), "ta", 0}, {SJ("ち"), "chi", 0}, {SJ("つ"), "tsu", 0}, {SJ("て"), "te", 0}, {SJ("と"), "to", 0},
    {SJ("ち"), "ti", 1}, {SJ("つ"), "tu", 1},
    {SJ("ちゃ"), "cha", 0}, {SJ("ちゅ"), "chu", 0}, {SJ("ちぇ"), "che", 0}, {SJ("ちょ"), "cho", 0},
    {SJ("ちゃ"), "tya", 1}, {SJ("ちぃ"), "tyi", 0}, {SJ("ちゅ"), "tyu", 1}, {SJ("ちぇ"), "tye", 1},
    {SJ("ちょ"), "tyo", 1},
    {SJ("ちゃ"), "cya", 1}, {SJ("ちぃ"), "cyi", 1}, {SJ("ちゅ"), "cyu", 1}, {SJ("ちぇ"), "cye", 1},
    {SJ("ちょ"), "cyo", 1},
    {SJ("つぁ"), "tsa", 0}, {SJ("つぃ"), "tsi", 0}, {SJ("つぇ"), "tse", 0}, {SJ("つぉ"), "tso", 0},
    {SJ("てゃ"), "tha", 0}, {SJ("てぃ"), "thi", 0}, {SJ("てゅ"), "thu", 0}, {SJ("てぇ"), "the", 0},
    {SJ("てょ"), "tho", 0}, {SJ("てぃ"), "t'i", 1}, {SJ("てゅ"), "t'yu", 1},
    {SJ("とぁ"), "twa", 0}, {SJ("とぃ"), "twi", 0}, {SJ("とぅ"), "twu", 0}, {SJ("とぇ"), "twe", 0},
    {SJ("とぉ"), "two", 0}, {SJ("とぅ"), "t'u", 1},
    {SJ("だ"), "da", 0}, {SJ("ぢ"), "di", 0}, {SJ("づ"), "du", 0}, {SJ("で"), "de", 0}, {SJ("ど"), "do", 0},
    {SJ("ぢゃ"), "dya", 0}, {SJ("ぢぃ"), "dyi", 0}, {SJ("ぢゅ"), "dyu", 0}, {SJ("ぢぇ"), "dye", 0},
    {SJ("ぢょ"), "dyo", 0},
    {SJ("でゃ"), "dha", 0}, {SJ("でぃ"), "dhi", 0}, {SJ("でゅ"), "dhu", 0}, {SJ("でぇ"), "dhe", 0},
    {SJ("でょ"), "dho", 0}, {SJ("でぃ"), "d'i", 1}, {SJ("でゅ"), "d'yu", 1},
    {SJ("どぁ"), "dwa", 0}, {SJ("どぃ"), "dwi", 0}, {SJ("どぅ"), "dwu", 0}, {SJ("どぇ"), "dwe", 0},
    {SJ("どぉ"), "dwo", 0}, {SJ("どぅ"), "d'u", 1},

    {SJ("な"), "na", 0}, {SJ("に"), "ni", 0}, {SJ("ぬ"), "nu", 0}, {SJ("ね"), "ne", 0}, {SJ("の"), "no", 0},
    {SJ("にゃ"), "nya", 0}, {SJ("にぃ"), "nyi", 0}, {SJ("にゅ"), "nyu", 0}, {SJ("にぇ"), "nye", 0},
    {SJ("にょ"), "nyo", 0},

    {SJ("は"), "ha", 0}, {SJ("ひ"), "hi", 0}, {SJ("ふ"), "fu", 0}, {SJ("へ"), "he", 0}, {SJ("ほ"), "ho", 0},
    {SJ("ふ"), "hu", 1},
    {SJ("ひゃ"), "hya", 0}, {SJ("ひぃ"), "hyi", 0}, {SJ("ひゅ"), "hyu", 0}, {SJ("ひぇ"), "hye", 0},
    {SJ("ひょ"), "hyo", 0},
    {SJ("ふぁ"), "fa", 0}, {SJ("ふぃ"), "fi", 0}, {SJ("ふぇ"), "fe", 0}, {SJ("ふぉ"), "fo", 0},
    {SJ("ふゃ"), "fya", 0}, {SJ("ふゅ"), "fyu", 0}, {SJ("ふょ"), "fyo", 0},
    {SJ("ふぁ"), "hwa", 1}, {SJ("ふぃ"), "hwi", 1}, {SJ("ふぇ"), "hwe", 1}, {SJ("ふぉ"), "hwo", 1},
    {SJ("ふゅ"), "hwyu", 1},
    {SJ("ふぁ"), "fwa", 3}, {SJ("ふぃ"), "fwi", 3}, {SJ("ふぅ"), "fwu", 3}, {SJ("ふぇ"), "fwe", 3},
    {SJ("ふぉ"), "fwo", 3}, {SJ("ふぃ"), "fyi", 3}, {SJ("ふぇ"), "fye", 3},
    {SJ("ば"), "ba", 0}, {SJ("び"), "bi", 0}, {SJ("ぶ"), "bu", 0}, {SJ("べ"), "be", 0}, {SJ("ぼ"), "bo", 0},
    {SJ("びゃ"), "bya", 0}, {SJ("びぃ"), "byi", 0}, {SJ("びゅ"), "byu", 0}, {SJ("びぇ"), "bye", 0},
    {SJ("びょ"), "byo", 0},
    {SJ("ぱ"), "pa", 0}, {SJ("ぴ"), "pi", 0}, {SJ("ぷ"), "pu", 0}, {SJ("ぺ"), "pe", 0}, {SJ("ぽ"), "po", 0},
    {SJ("ぴゃ"), "pya", 0}, {SJ("ぴぃ"), "pyi", 0}, {SJ("ぴゅ"), "pyu", 0}, {SJ("ぴぇ"), "pye", 0},
    {SJ("ぴょ"), "pyo", 0},

    {SJ("ま"), "ma", 0}, {SJ("み"), "mi", 0}, {SJ("む"), "mu", 0}, {SJ("め"), "me", 0}, {SJ("も"), "mo", 0},
    {SJ("みゃ"), "mya", 0}, {SJ("みぃ"), "myi", 0}, {SJ("みゅ"), "myu", 0}, {SJ("みぇ"), "mye", 0},
    {SJ("みょ"), "myo", 0},
    {SJ("や"), "ya", 0}, {SJ("ゆ"), "yu", 0}, {SJ("よ"), "yo", 0},
    {SJ("ら"), "ra", 0}, {SJ("り"), "ri", 0}, {SJ("る"), "ru", 0}, {SJ("れ"), "re", 0}, {SJ("ろ"), "ro", 0},
    {SJ("りゃ"), "rya", 0}, {SJ("りぃ"), "ryi", 0}, {SJ("りゅ"), "ryu", 0}, {SJ("りぇ"), "rye", 0},
    {SJ("りょ"), "ryo", 0},

    // -----------------------------------------------------------------------
    // 3. わ, ヴ, ん and っ
    // -----------------------------------------------------------------------
    // The input method reads "wi" and "we" as うぃ and うぇ; ゐ and ゑ are
    // "wyi" and "wye".
    {SJ("わ"), "wa", 0}, {SJ("を"), "wo", 0}, {SJ("うぃ"), "wi", 0}, {SJ("うぇ"), "we", 0},
    {SJ("ゐ"), "wyi", 0}, {SJ("ゑ"), "wye", 0},
    {SJ("うぁ"), "wha", 0}, {SJ("うぃ"), "whi", 1}, {SJ("うぇ"), "whe", 1}, {SJ("うぉ"), "who", 0},
    {SJ("ヴ"), "vu", 0}, {SJ("ヴぁ"), "va", 0}, {SJ("ヴぃ"), "vi", 0}, {SJ("ヴぇ"), "ve", 0},
    {SJ("ヴぉ"), "vo", 0}, {SJ("ヴゃ"), "vya", 0}, {SJ("ヴぃ"), "vyi", 1}, {SJ("ヴゅ"), "vyu", 0},
    {SJ("ヴぇ"), "vye", 1}, {SJ("ヴょ"), "vyo", 0},
    // A single n is ん when the next key begins no spelling after "n": not a
    // vowel, y or n. The guide shows it where it is enough and "nn" where it
    // is needed.
    {SJ("ん"), "n", 0}, {SJ("ん"), "nn", 1}, {SJ("ん"), "n'", 2}, {SJ("ん"), "xn", 2},
    // っ on its own; the doubled consonants come from doubling_consonants.
    {SJ("っ"), "xtu", 1}, {SJ("っ"), "ltu", 2}, {SJ("っ"), "xtsu", 2}, {SJ("っ"), "ltsu", 2},

    // -----------------------------------------------------------------------
    // 4. Marks spelled with z
    // -----------------------------------------------------------------------
    // ・ and 〜 have keys of their own as well (section 5).
    {SJ("・"), "z/", 1}, {SJ("…"), "z.", 0}, {SJ("‥"), "z,", 0}, {SJ("〜"), "z-", 1},
    {SJ("『"), "z[", 0}, {SJ("』"), "z]", 0},
    {SJ("←"), "zh", 0}, {SJ("↓"), "zj", 0}, {SJ("↑"), "zk", 0}, {SJ("→"), "zl", 0},
};
// clang-format on

const int romaji_table_size = sizeof romaji_table / sizeof romaji_table[0];

const char doubling_consonants[] = "bcdfghjkmpqrstvwyz";
const char doubling_small_kana_letters[] = "lx";

// "ww" is っ, but a third w is the letter w to the input method, not っ again.
const char* const letter_spellings[] = {"www"};
const int letter_spelling_count = sizeof letter_spellings / sizeof letter_spellings[0];

// ---------------------------------------------------------------------------
// 5. Characters of one key each
// ---------------------------------------------------------------------------

// Full-width letters are typed with Shift, as the input method takes a
// capital; the lower-case ones by the same keys.
const one_key_characters one_key_table[] = {
    {SJ("ー、。・「」！？～"), "-,./[]!?~"},
    {SJ("０１２３４５６７８９"), "0123456789"},
    {SJ("ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ"), "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    {SJ("ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ"), "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
};

// Counts rows, 4 here, not characters, and has to follow the initializer because sizeof needs the
// array's full bound. Within a row add_one_key_characters pairs the two strings by position: 「 is
// character 4 of the first row and takes key 4, '['. It stops at the shorter string, so a
// character added without its key is dropped silently, and one inserted in only one string shifts
// all the pairs after it. Ａ and ａ share a key and so a trie node with two outputs; give picks the
// one that the reading has next.
const int one_key_table_size = sizeof one_key_table / sizeof one_key_table[0];

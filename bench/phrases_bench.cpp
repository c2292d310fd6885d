// A text of one's own of 100 KB split into phrases, read with MeCab and
// each phrase checked for what the two methods can type of it, as the
// window does on its thread of reading, against its budget of a second (the
// reporter of program_bench.cpp prints the figure).
#include <benchmark/benchmark.h>

#include <string>

#include "lessons/japanese_words.h"
#include "phrases/phrase_check.h"
#include "phrases/phrase_reader.h"
#include "platform/sjis.h"

namespace {

constexpr std::size_t TEXT_BYTES = 100 * 1024;

// Prose of every kind the reader meets: the built-in phrases as sentences,
// long sentences to be split between words, numerals, katakana words and
// Latin letters, a paragraph to a line.
std::string made_up_text() {
  const char* long_sentences[] = {
      "私たちは、新しい技術を使って、世界中の人々がより良い生活を送れるように努力しています。",
      "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。",
      "2024年の春に、駅前の新しいカフェで友達と3時間もWi-Fiの話をしていました！",
  };
  std::string text;
  int entry = 0, paragraph = 0;
  while (text.size() < TEXT_BYTES) {
    for (int i = 0; i < 6; ++i) {
      const japanese_word& word = builtin_japanese_words[entry++ % builtin_japanese_word_count];
      text += zv_sjis::sjis_to_utf8(word.text) + "。";
    }
    text += long_sentences[paragraph++ % 3];
    text += "\n";
  }
  return text;
}

void BM_read_own_text(benchmark::State& state) {
  const std::string text = made_up_text();
  std::size_t phrases = 0;
  for (auto _ : state) {
    phrase_reader reader;
    if (!reader.has_dictionary()) {
      state.SkipWithError("no MeCab dictionary");
      return;
    }
    std::vector<text_phrase> read = reader.read(text);
    int typable = 0;
    for (const text_phrase& p : read) typable += status_of(p.text, p.reading).romaji ? 1 : 0;
    phrases = read.size();
    benchmark::DoNotOptimize(typable);
  }
  state.counters["budget_us"] = 1000000;
  state.counters["phrases"] = static_cast<double>(phrases);
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_read_own_text)->Unit(benchmark::kMillisecond);

}  // namespace

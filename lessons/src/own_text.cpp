// The text of one's own that the Japanese course runs on.
#include "lessons/own_text.h"

#include "resources/ids.h"

namespace {

struct own_text_state {
  std::string name;
  std::vector<own_text_phrase> phrases;
  int next = 0;  // the first phrase of the next run: those before it are typed
  bool handed_over = false;
  bool in_use = false;
};
own_text_state text;

}  // namespace

void hand_over_own_text(const std::string& name, std::vector<own_text_phrase> phrases) {
  bool same = phrases.size() == text.phrases.size();
  for (std::size_t i = 0; same && i < phrases.size(); ++i) {
    same = phrases[i].text == text.phrases[i].text && phrases[i].reading == text.phrases[i].reading;
  }
  if (!same) {
    text.phrases = std::move(phrases);
    text.next = 0;
  }
  text.name = name;
  text.handed_over = !text.phrases.empty();
}

int own_text_command(input_mode mode) {
  return mode == input_mode::kana ? JAPANESE_KANA_COMMAND : JAPANESE_ROMAJI_COMMAND;
}

bool take_own_text() {
  text.in_use = text.handed_over;
  text.handed_over = false;
  return text.in_use;
}

bool own_text_in_use() {
  return text.in_use;
}

std::vector<japanese_phrase> next_own_run() {
  std::vector<japanese_phrase> run;
  auto size = static_cast<int>(text.phrases.size());
  if (size == 0) return run;
  if (text.next >= size) text.next = 0;
  int kana = 0;
  for (int i = text.next; i < size && kana < RUN_KANA && static_cast<int>(run.size()) < RUN_MAX_PHRASES;
       ++i) {
    const own_text_phrase& p = text.phrases[static_cast<std::size_t>(i)];
    run.push_back({p.text.c_str(), p.reading.c_str()});
    kana += reading_length(p.reading.c_str());
  }
  return run;
}

void own_phrase_typed() {
  text.next += 1;
}

int own_text_done() {
  return text.next;
}

int own_text_size() {
  return static_cast<int>(text.phrases.size());
}

const std::string& own_text_name() {
  return text.name;
}

const std::vector<own_text_phrase>& own_text_phrases() {
  return text.phrases;
}

void reset_own_text_state() {
  text = own_text_state{};
}

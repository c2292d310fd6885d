// The text of one's own that the Japanese course runs on.
#include "lessons/own_text.h"

#include "resources/ids.h"

namespace {

struct own_text_state {
  std::string name;
  std::vector<own_text_phrase> phrases;  // those the course runs on: its run points into them
  int next = 0;                          // the first phrase of the next run: those before it are typed
  bool in_use = false;
  // A text handed over, which the course takes only as it starts, so that
  // the run it may be in keeps its phrases until then.
  bool handed_over = false;
  std::string handed_name;
  std::vector<own_text_phrase> handed;
};
own_text_state text;

}  // namespace

void hand_over_own_text(const std::string& name, std::vector<own_text_phrase> phrases) {
  text.handed_name = name;
  text.handed = std::move(phrases);
  text.handed_over = !text.handed.empty();
}

int own_text_command(input_mode mode) {
  return mode == input_mode::kana ? JAPANESE_KANA_COMMAND : JAPANESE_ROMAJI_COMMAND;
}

// The same text is the same phrases in the same order: a reading corrected
// in between keeps the place the runs had come to.
bool take_own_text() {
  if (text.handed_over) {
    bool same = text.handed.size() == text.phrases.size();
    for (std::size_t i = 0; same && i < text.handed.size(); ++i)
      same = text.handed[i].text == text.phrases[i].text;
    if (!same) text.next = 0;
    text.phrases = std::move(text.handed);
    text.name = std::move(text.handed_name);
    text.handed.clear();
  }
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

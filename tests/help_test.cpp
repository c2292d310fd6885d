// The Help item and the help page it opens: the request reaches the
// window-system layer for "zorvan.hlp" at its contents, the resource maps to
// a page that is there, every link of the page leads somewhere, and the
// facts the page states about the game agree with the program.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "host/app_state.h"
#include "kana/keystrokes.h"
#include "kana/typing.h"
#include "lessons/japanese.h"
#include "lessons/word_game.h"
#include "platform/resources.h"
#include "platform/sjis.h"
#include "platform/testing.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "support/files.h"
#include "support/program.h"
#include "support/replay.h"
#include "support/settings_keys.h"

namespace {

// The file the resource table gives for "zorvan.hlp", relative to the
// resource folder.
std::string help_resource_path() {
  for (int i = 0; i < zorvanta_resources.file_count; ++i) {
    const FileResource& f = zorvanta_resources.files[i];
    if (std::strcmp(f.name, "zorvan.hlp") == 0) return f.path;
  }
  return "";
}

std::string help_page() {
  return read_file(std::string(ZV_SOURCE_DIR) + "/resources/" + help_resource_path());
}

TEST(help, the_help_item_opens_the_help_file_at_its_contents) {
  temp_dir dir;
  start_program(dir.path());
  EXPECT_TRUE(platform_test::choose_menu_item(HELP_COMMAND));
  settle();
  EXPECT_EQ(platform_test::help_requests(), 1);
  EXPECT_EQ(platform_test::help_file(), "zorvan.hlp");
  // The program's resource folder holds the page the request names.
  EXPECT_TRUE(std::filesystem::exists(ResourcePath(app_instance, help_resource_path().c_str())));
  stop_program();
}

TEST(help, the_runner_reports_the_help_opened) {
  replay_result run = run_replay("state\nmenu 12\nstate\n");
  ASSERT_EQ(run.exit_status, 0) << run.errors;
  std::vector<json> states = run.states();
  ASSERT_EQ(states.size(), 2u);
  EXPECT_FALSE(states[0]["help_opened"].as_bool());
  EXPECT_TRUE(states[1]["help_opened"].as_bool());
}

// F1 opens the help as the item does, from a drill too, where the key is
// not taken as a miss.
TEST(help, f1_opens_the_help_and_a_drill_does_not_count_it) {
  replay_options o;
  o.ini = "[nobody]\nStep=1\n";
  replay_result run = run_replay("menu 1\nkey 32\nstate\nkey 112\nstate\n", o);
  ASSERT_EQ(run.exit_status, 0) << run.errors;
  std::vector<json> states = run.states();
  ASSERT_EQ(states.size(), 2u);
  EXPECT_FALSE(states[0]["help_opened"].as_bool());
  EXPECT_TRUE(states[1]["help_opened"].as_bool());
  EXPECT_EQ(states[1]["home_drill_phase"].as_int(), states[0]["home_drill_phase"].as_int());
  EXPECT_EQ(states[1]["miss_counts"].as_int_vector(), std::vector<long>(states[1]["miss_counts"].size(), 0));
  EXPECT_EQ(states[1]["practice_cursor"].as_int(), 0);
}

std::set<std::string> matches(const std::string& text, const std::regex& pattern) {
  std::set<std::string> found;
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
    found.insert((*it)[1]);
  return found;
}

TEST(help, the_page_is_utf8_and_every_link_leads_to_a_section_of_it) {
  std::string page = help_page();
  ASSERT_FALSE(page.empty()) << help_resource_path();
  EXPECT_TRUE(zv_sjis::is_utf8(page)) << "a stray byte would show as a replacement character";
  EXPECT_NE(page.find("charset=\"utf-8\""), std::string::npos);
  std::set<std::string> anchors = matches(page, std::regex("<a name=\"([^\"]+)\""));
  std::set<std::string> links = matches(page, std::regex("href=\"#([^\"]+)\""));
  EXPECT_TRUE(anchors.count("contents")) << "the page opens on its contents";
  EXPECT_GE(links.size(), 8u);
  for (const std::string& link : links) EXPECT_TRUE(anchors.count(link)) << "#" << link;
  for (const std::string& anchor : anchors) {
    if (anchor != "top" && anchor != "contents") {
      EXPECT_TRUE(links.count(anchor)) << anchor << " not in the contents";
    }
  }
  // Everything is inside the page: no other file to install with it.
  EXPECT_EQ(page.find("src=\""), std::string::npos);
}

// The contents, as the help window lays them out, a line for each chapter
// and each section under it, all equally far apart: a chapter's sections
// follow it at once, the last chapter's as well.
TEST(help, the_contents_lines_are_evenly_spaced) {
  std::vector<platform_test::HelpLine> lines = platform_test::help_page_lines(help_page(), 620);
  auto at = [&](const std::string& text, std::size_t from) {
    for (std::size_t i = from; i < lines.size(); ++i) {
      if (lines[i].text.rfind(text, 0) == 0) return i;
    }
    return lines.size();
  };
  std::size_t first = at("目次", 0) + 1, end = at("1. 画面の見方", first);
  ASSERT_LT(end, lines.size());
  ASSERT_GT(end - first, 20u);
  int gap = lines[first + 1].top - lines[first].top;
  for (std::size_t i = first + 1; i < end; ++i)
    EXPECT_EQ(lines[i].top - lines[i - 1].top, gap) << lines[i - 1].text << "/ " << lines[i].text;
}

// The numbers of the table row that the header begins.
std::vector<int> row_numbers(const std::string& page, const std::string& header) {
  std::size_t row = page.find(header);
  if (row == std::string::npos) return {};
  std::string cells = page.substr(row, page.find("</tr>", row) - row);
  std::vector<int> listed;
  std::regex number("<td>([0-9]+)</td>");
  for (std::sregex_iterator it(cells.begin(), cells.end(), number), end; it != end; ++it) {
    listed.push_back(std::stoi((*it)[1]));
  }
  return listed;
}

// The targets as the help's tables list them, level by level: the game's
// and the Japanese course's.
// The menu chapter's table names each item as the bar shows it: the
// mnemonic in parentheses, without the step items' glosses such as
// "(asdf...)" or "(!"#$...)" and without the accelerator after the tab. The settings
// file's table has a row for every key the program keeps there.
TEST(help, every_menu_item_and_every_key_of_the_settings_file_is_in_the_page) {
  std::string page = help_page();
  temp_dir dir;
  start_program(dir.path());
  const std::regex gloss("\\([^()&]+\\.\\.\\.\\)"), mnemonic("&"), accelerator("\t.*");
  int items = 0;
  for (int popup = 0; popup < 4; ++popup) {
    for (const std::string& item : platform_test::popup_items(popup)) {
      if (item == "-") continue;
      std::string shown = std::regex_replace(
          std::regex_replace(std::regex_replace(item, accelerator, ""), gloss, ""), mnemonic, "");
      EXPECT_NE(page.find(shown), std::string::npos) << shown;
      ++items;
    }
  }
  stop_program();
  EXPECT_EQ(items, 19);
  for (const char* key : settings_file_keys)
    EXPECT_NE(page.find(std::string("<tr><td>") + key + "</td>"), std::string::npos) << key;
}

// Every row of a table has as many cells as its first, counting the cells
// that reach down into it from the rows above (rowspan); a stray cell pushes
// the rest of its row into a column of its own.
TEST(help, every_row_of_every_table_has_the_same_number_of_columns) {
  std::string page = help_page();
  const std::regex table("<table[^>]*>([\\s\\S]*?)</table>"), row("<tr>([\\s\\S]*?)</tr>"),
      cell("<t[dh]([^>]*)>"), span("rowspan=\"([0-9]+)\"");
  int tables = 0;
  for (std::sregex_iterator t(page.begin(), page.end(), table), end; t != end; ++t, ++tables) {
    std::string rows = (*t)[1];
    std::vector<int> reaching;  // for each cell from above, the rows it still covers
    int columns = -1, number = 0;
    for (std::sregex_iterator r(rows.begin(), rows.end(), row); r != end; ++r, ++number) {
      std::string cells = (*r)[1];
      int count = static_cast<int>(reaching.size());
      std::vector<int> next;
      for (int left : reaching)
        if (left > 1) next.push_back(left - 1);
      for (std::sregex_iterator c(cells.begin(), cells.end(), cell); c != end; ++c, ++count) {
        std::smatch rowspan;
        std::string attributes = (*c)[1];
        if (std::regex_search(attributes, rowspan, span)) next.push_back(std::stoi(rowspan[1]) - 1);
      }
      if (columns < 0) columns = count;
      EXPECT_EQ(count, columns) << "table " << tables << ", row " << number << ": " << cells.substr(0, 80);
      reaching = next;
    }
  }
  EXPECT_GE(tables, 8);
}

// The romaji spellings, as the README's table and the help's list them: a
// row names readings, and each reading has a group of spellings, in the same
// order. Every spelling listed is taken for its reading, and both tables
// list the same.
using listed_spelling = std::pair<std::string, std::string>;  // reading, spelling (UTF-8)

std::vector<std::string> split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  for (std::size_t at = 0;;) {
    std::size_t next = text.find(separator, at);
    std::string part = text.substr(at, next - at);
    if (!part.empty()) parts.push_back(part);
    if (next == std::string::npos) return parts;
    at = next + separator.size();
  }
}

std::set<listed_spelling> spellings_of_rows(const std::vector<std::pair<std::string, std::string>>& rows,
                                            const std::string& reading_separator,
                                            const std::string& group_separator,
                                            const std::string& spelling_separator) {
  std::set<listed_spelling> listed;
  const std::regex markup("`|</?code>");
  for (const auto& [readings_cell, spellings_cell] : rows) {
    std::vector<std::string> readings = split(readings_cell, reading_separator);
    std::vector<std::string> groups = split(std::regex_replace(spellings_cell, markup, ""), group_separator);
    EXPECT_EQ(readings.size(), groups.size()) << readings_cell;
    for (std::size_t i = 0; i < readings.size() && i < groups.size(); ++i) {
      for (const std::string& spelling : split(groups[i], spelling_separator))
        listed.insert({readings[i], spelling});
    }
  }
  return listed;
}

bool romaji_takes(const std::string& reading_utf8, const std::string& spelling) {
  std::string reading;
  if (!zv_sjis::utf8_to_sjis(reading_utf8, reading)) return false;
  phrase_typing phrase;
  if (!phrase.start(input_mode::romaji, reading.c_str())) return false;
  for (char c : spelling) {
    if (char_keystroke(c) < 0 || !phrase.type(char_keystroke(c))) return false;
  }
  return phrase.finished();
}

TEST(help, the_romaji_spellings_of_the_readme_and_the_help_are_taken_and_the_same) {
  std::string readme = read_file(std::string(ZV_SOURCE_DIR) + "/README.md");
  std::vector<std::pair<std::string, std::string>> readme_rows, help_rows;
  const std::string readme_head = "| Kana | Spellings taken";
  std::size_t at = readme.find(readme_head);
  ASSERT_NE(at, std::string::npos);
  // The head and the line under it, then the rows up to the first line that
  // is not one.
  const std::regex markdown_row("\\| (.+?) \\| (.+) \\|");
  std::vector<std::string> lines = split(readme.substr(at), "\n");
  for (std::size_t i = 2; i < lines.size() && lines[i][0] == '|'; ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, markdown_row)) << lines[i];
    readme_rows.push_back({m[1], m[2]});
  }
  std::string page = help_page();
  at = page.find("<tr><th>かな</th><th>打てるつづり</th></tr>");
  ASSERT_NE(at, std::string::npos);
  std::string table = page.substr(at, page.find("</table>", at) - at);
  const std::regex html_row("<tr><td>(.+?)</td><td>(.+?)</td></tr>");
  for (std::sregex_iterator r(table.begin(), table.end(), html_row), end; r != end; ++r)
    help_rows.push_back({(*r)[1], (*r)[2]});

  std::set<listed_spelling> in_readme = spellings_of_rows(readme_rows, " ", " · ", " ");
  std::set<listed_spelling> in_help = spellings_of_rows(help_rows, "　", "、", " / ");
  EXPECT_GE(in_readme.size(), 60u);
  for (const listed_spelling& s : in_readme)
    EXPECT_TRUE(romaji_takes(s.first, s.second)) << s.first << " " << s.second;
  EXPECT_EQ(in_readme.size(), in_help.size());
  EXPECT_TRUE(in_readme == in_help) << "the README and the help list other spellings";
}

TEST(help, the_level_targets_in_the_page_are_the_programs) {
  std::string page = help_page();
  EXPECT_EQ(row_numbers(page, "<th>目標（文字/分）</th>"),
            std::vector<int>(std::begin(level_targets), std::end(level_targets)));
  EXPECT_EQ(row_numbers(page, "<th>日本語の目標（字/分）</th>"),
            std::vector<int>(std::begin(japanese_level_targets), std::end(japanese_level_targets)));
}

}  // namespace

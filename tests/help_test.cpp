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
// "(asdf...)" and without the accelerator after the tab. The settings
// file's table has a row for every key the program keeps there.
TEST(help, every_menu_item_and_every_key_of_the_settings_file_is_in_the_page) {
  std::string page = help_page();
  temp_dir dir;
  start_program(dir.path());
  const std::regex gloss("\\([a-z0-9]+\\.\\.\\.\\)"), mnemonic("&"), accelerator("\t.*");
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
  EXPECT_EQ(items, 16);
  for (const char* key : {"Sound", "Smooth", "Window", "Symbol", "Step", "Level", "JaLevel", "KanaLevel"})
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

TEST(help, the_level_targets_in_the_page_are_the_programs) {
  std::string page = help_page();
  EXPECT_EQ(row_numbers(page, "<th>目標（文字/分）</th>"),
            std::vector<int>(std::begin(level_targets), std::end(level_targets)));
  EXPECT_EQ(row_numbers(page, "<th>日本語の目標（字/分）</th>"),
            std::vector<int>(std::begin(japanese_level_targets), std::end(japanese_level_targets)));
}

}  // namespace

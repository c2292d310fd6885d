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
TEST(help, the_level_targets_in_the_page_are_the_programs) {
  std::string page = help_page();
  EXPECT_EQ(row_numbers(page, "<th>目標（文字/分）</th>"),
            std::vector<int>(std::begin(level_targets), std::end(level_targets)));
  EXPECT_EQ(row_numbers(page, "<th>日本語の目標（字/分）</th>"),
            std::vector<int>(std::begin(japanese_level_targets), std::end(japanese_level_targets)));
}

}  // namespace

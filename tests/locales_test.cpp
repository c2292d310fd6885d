// The tutor's windows in the locales its users run it in. The tests of
// `in_this_locale` check the locale the test runs in: every text of the two
// dialogs shown whole, the dialogs, the menus and the toolkit's own widgets
// in one proportional Japanese face, and the toolkit's file dialog in the
// locale's language. The test of `locales` runs them again in C.UTF-8,
// en_US.UTF-8 and ja_JP.UTF-8, each in a copy of this program, and finds
// the dialogs, a message box, the menu bar and its menus the same, pixel
// for pixel, in all three.
//
// Sections:
//   1. In the locale of the test
//   2. In every locale
#include <gtest/gtest.h>
#include <locale.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sjis.h"
#include "platform/testing.h"
#include "resources/ids.h"
#include "support/files.h"
#include "support/process.h"
#include "support/program.h"

namespace {

// ---------------------------------------------------------------------------
// 1. In the locale of the test
// ---------------------------------------------------------------------------

constexpr const char* UI_FAMILY = "IPAPGothic";

// Where the copies run by `locales` leave their pictures; "" in a plain run.
std::string picture_folder() {
  const char* folder = std::getenv("ZV_LOCALE_PICTURES");
  return folder != nullptr ? folder : "";
}

// The language the toolkit takes its texts in, from the environment.
bool japanese_locale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return std::string(value).rfind("ja", 0) == 0;
  }
  return false;
}

class in_this_locale : public testing::Test {
 protected:
  void SetUp() override { start_program(dir.path(), course_table()); }
  void TearDown() override {
    platform_test::on_dialog_open(nullptr);
    stop_program();
  }
  temp_dir dir;
};

TEST_F(in_this_locale, every_text_of_both_dialogs_is_shown_whole) {
  struct dialog_case {
    int command;
    const char* picture;
    size_t texts;
  } cases[] = {{PRACTICE_KEYS_COMMAND, "keys_dialog.png", 5}, {VERSION_COMMAND, "version_box.png", 4}};
  for (const dialog_case& c : cases) {
    SCOPED_TRACE(c.picture);
    std::vector<platform_test::TextInk> inks;
    platform_test::on_dialog_open([&](HWND dialog) {
      inks = platform_test::dialog_text_ink(dialog);
      if (!picture_folder().empty())
        platform_test::save_dialog_png(dialog, picture_folder() + "/" + c.picture);
    });
    platform_test::script_next_dialog({IDOK});
    ASSERT_TRUE(platform_test::choose_menu_item(c.command));
    settle();
    ASSERT_EQ(inks.size(), c.texts);
    for (const platform_test::TextInk& ink : inks) {
      SCOPED_TRACE(ink.text);
      EXPECT_GT(ink.whole_width, 0);
      EXPECT_EQ(ink.shown_width, ink.whole_width);
      EXPECT_EQ(ink.shown_height, ink.whole_height);
    }
  }
}

TEST_F(in_this_locale, dialogs_menus_and_the_toolkits_own_widgets_use_one_proportional_japanese_face) {
  for (const platform_test::Typefaces& faces :
       {platform_test::dialog_typefaces(), platform_test::toolkit_typefaces()}) {
    EXPECT_EQ(faces.latin, UI_FAMILY);
    EXPECT_EQ(faces.japanese, UI_FAMILY);
  }
  if (!picture_folder().empty()) {
    EXPECT_TRUE(platform_test::save_window_png(picture_folder() + "/window.png"));
    EXPECT_TRUE(platform_test::save_message_box_png(SJ("既にZorvantaは起動されています"), "Zorvanta",
                                                    picture_folder() + "/message_box.png"));
    for (int popup : {0, 1, 2, 3})
      EXPECT_TRUE(
          platform_test::save_menu_png(popup, picture_folder() + "/menu" + std::to_string(popup) + ".png"));
  }
}

TEST_F(in_this_locale, the_file_dialog_of_the_export_speaks_the_locales_language) {
  std::vector<std::string> texts = platform_test::save_dialog_texts();
  auto has = [&](const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  };
  if (japanese_locale()) {
    EXPECT_TRUE(has("ファイル名(&N):"));
    EXPECT_TRUE(has("保存(&S)"));
    EXPECT_TRUE(has("キャンセル"));
  } else {
    EXPECT_TRUE(has("File &name:"));
    EXPECT_TRUE(has("&Save"));
    EXPECT_TRUE(has("Cancel"));
  }
}

// ---------------------------------------------------------------------------
// 2. In every locale
// ---------------------------------------------------------------------------

bool locale_installed(const char* name) {
  locale_t found = newlocale(LC_ALL_MASK, name, nullptr);
  if (found == nullptr) return false;
  freelocale(found);
  return true;
}

TEST(locales, each_runs_the_checks_and_shows_the_same_dialogs_and_menus) {
  const char* const locales[] = {"C.UTF-8", "en_US.UTF-8", "ja_JP.UTF-8"};
  const char* const pictures[] = {"keys_dialog.png", "version_box.png", "message_box.png", "window.png",
                                  "menu0.png",       "menu1.png",       "menu2.png",       "menu3.png"};
  temp_dir out;
  for (const char* locale : locales) {
    SCOPED_TRACE(locale);
    ASSERT_TRUE(locale_installed(locale)) << "generate it (tools/install-deps.sh with ZV_LOCALES)";
    std::string folder = out.file(locale);
    std::filesystem::create_directories(folder);
    process_options options;
    options.env = {{"LANG", locale}, {"LC_ALL", locale}, {"ZV_LOCALE_PICTURES", folder}};
    options.stdout_path = out.file(std::string(locale) + ".txt");
    child_process copy = child_process::start(
        {std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=in_this_locale.*"},
        options);
    EXPECT_EQ(copy.wait(120), 0) << read_file(options.stdout_path);
  }
  for (const char* picture : pictures) {
    SCOPED_TRACE(picture);
    std::string first = read_file(out.file(std::string(locales[0]) + "/" + picture));
    EXPECT_GT(first.size(), 100u);
    for (const char* locale : locales)
      EXPECT_TRUE(read_file(out.file(std::string(locale) + "/" + picture)) == first) << locale;
  }
}

}  // namespace

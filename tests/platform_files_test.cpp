// Files of the window-system layer on hand-made files: profile reading and
// writing with the window system's semantics, robust reading, atomic and
// silent-on-failure writing; plain file reading and text case.
//
// Sections:
//   1. Reading profile files
//   2. Writing profile files
//   3. Plain files and text case
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing.h"
#include "platform/win.h"
#include "support/files.h"

namespace {

// A literal with its NUL bytes, without the terminator.
template <size_t N>
std::string bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

class profile : public testing::Test {
 protected:
  void SetUp() override { platform_test::set_config_dir(dir.path()); }
  void TearDown() override { platform_test::set_config_dir(""); }

  std::string get(const char* section, const char* key, int size = 64) {
    std::string buffer(static_cast<size_t>(size), '\x7f');
    int n = GetPrivateProfileString(section, key, "DEFAULT", buffer.data(), size, "TEST.INI");
    EXPECT_EQ(n, static_cast<int>(std::strlen(buffer.c_str())));
    return buffer.c_str();
  }
  std::string path() const { return dir.file("TEST.INI"); }
  // Files in the folder other than the profile and its lock: a write leaves
  // no temporary.
  int stray_files() const {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      n += entry.path() != path() && entry.path() != path() + ".lock";
    return n;
  }

  temp_dir dir;
};

// ---------------------------------------------------------------------------
// 1. Reading profile files
// ---------------------------------------------------------------------------

struct read_case {
  const char* what;
  std::string file;
  const char *section, *key;
  std::string value;
};

TEST_F(profile, reading_follows_the_window_systems_rules) {
  const std::string long_line(1 << 19, 'x');
  const read_case cases[] = {
      {"names match regardless of case", "[Nobody]\nSTEP=3\n", "nobody", "Step", "3"},
      {"blanks around names and values go", "  [ nobody ]  \n  Step  =  on  off \t\n", "nobody", "step",
       "on  off"},
      {"the first matching key wins", "[a]\nk=1\nk=2\n", "a", "k", "1"},
      {"the first matching section wins", "[a]\nk=1\n[b]\nk=3\n[A]\nk=2\n", "a", "k", "1"},
      {"a key of another section is not taken", "[a]\nx=1\n[b]\nk=3\n", "a", "k", "DEFAULT"},
      {"no final line break", "[a]\nk=last", "a", "k", "last"},
      {"CR LF lines", "[a]\r\nk=v\r\n", "a", "k", "v"},
      {"an empty value is a value", "[a]\nk=\n", "a", "k", ""},
      {"binary bytes around the section", bytes("\xff\xfe\0\x01garbage\n[a]\nk=v\n\0\0"), "a", "k", "v"},
      {"a NUL ends the value", bytes("[a]\nk=ab\0cd\n"), "a", "k", "ab"},
      {"a half-megabyte line before the key", long_line + "\n[a]\nk=v\n", "a", "k", "v"},
      {"a half-megabyte value is cut to the buffer", "[a]\nk=" + long_line + "\n", "a", "k",
       std::string(63, 'x')},
      {"a line without = is no key", "[a]\nk\nk=v\n", "a", "k", "v"},
      {"missing section", "[a]\nk=v\n", "b", "k", "DEFAULT"},
      {"empty file", "", "a", "k", "DEFAULT"},
  };
  for (const read_case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(write_file(path(), c.file));
    EXPECT_EQ(get(c.section, c.key), c.value);
  }
  ASSERT_TRUE(write_file(path(), "[a]\nk=abcdef\n"));
  EXPECT_EQ(get("a", "k", 4), "abc") << "size - 1 bytes and the terminator";
  EXPECT_EQ(get("a", "k", 1), "");
}

TEST_F(profile, numbers_take_blanks_a_minus_sign_and_digits) {
  ASSERT_TRUE(write_file(path(), "[a]\nplain=42\nblank=   7x\nneg=-12\nnone=abc\nempty=\nbig=99999999999\n"));
  auto number = [&](const char* key) {
    return static_cast<int>(GetPrivateProfileInt("a", key, 5, "TEST.INI"));
  };
  EXPECT_EQ(number("plain"), 42);
  EXPECT_EQ(number("blank"), 7);
  EXPECT_EQ(number("neg"), -12);
  EXPECT_EQ(number("none"), 0);
  EXPECT_EQ(number("empty"), 0);
  EXPECT_EQ(number("big"), 2147483647);
  EXPECT_EQ(number("missing"), 5);
}

// Whatever stands at the path, reading gives the defaults and never blocks.
TEST_F(profile, unusual_paths_give_the_defaults) {
  std::filesystem::create_directory(path());
  EXPECT_EQ(get("a", "k"), "DEFAULT");
  EXPECT_FALSE(WritePrivateProfileString("a", "k", "v", "TEST.INI"));
  std::filesystem::remove(path());
  ASSERT_EQ(mkfifo(path().c_str(), 0600), 0);
  EXPECT_EQ(get("a", "k"), "DEFAULT");
  std::filesystem::remove(path());
  EXPECT_EQ(get("a", "k"), "DEFAULT") << "no file at all";
}

// ---------------------------------------------------------------------------
// 2. Writing profile files
// ---------------------------------------------------------------------------

struct write_case {
  const char* what;
  std::string before;
  const char *section, *key, *value;
  std::string after;
};

// Only the line written changes; comments, blank lines, other sections and
// keys keep every byte.
TEST_F(profile, writing_keeps_every_other_byte) {
  const std::string other = "; comment\r\n\n[Other]\nStep = 4 \n\n";
  const write_case cases[] = {
      {"a key replaced, its name matched regardless of case", other + "[nobody]\nsound=off\nLevel=2\n",
       "NOBODY", "Sound", "on", other + "[nobody]\nSound=on\nLevel=2\n"},
      {"a new key after the section's last line", "[nobody]\nLevel=2\n\n\n[x]\ny=1\n", "nobody", "Sound",
       "on", "[nobody]\nLevel=2\nSound=on\n\n\n[x]\ny=1\n"},
      {"a new section at the end of a file without final line break", "[x]\ny=1", "nobody", "Sound", "on",
       "[x]\ny=1\n[nobody]\nSound=on\n"},
      {"CR LF files get CR LF lines", "[x]\r\ny=1\r\n", "nobody", "Sound", "on",
       "[x]\r\ny=1\r\n[nobody]\r\nSound=on\r\n"},
      {"the first of repeated sections", "[a]\nk=1\n[a]\nk=2\n", "a", "k", "3", "[a]\nk=3\n[a]\nk=2\n"},
      {"binary content elsewhere stays", bytes("\xff\0\x80\n[a]\nk=1\n"), "a", "k", "2",
       bytes("\xff\0\x80\n[a]\nk=2\n")},
      {"a null value removes the key", "[a]\nk=1\nj=2\n", "a", "k", nullptr, "[a]\nj=2\n"},
      {"a null key removes the section", "[a]\nk=1\n[b]\nj=2\n", "a", nullptr, nullptr, "[b]\nj=2\n"},
  };
  for (const write_case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(write_file(path(), c.before));
    EXPECT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, "TEST.INI"));
    EXPECT_EQ(read_file(path()), c.after);
    EXPECT_EQ(stray_files(), 0);
  }
}

// A bare file name lives in the configuration folder, made on the first
// write; an explicit path is used as it is.
TEST_F(profile, the_first_write_makes_the_folder_and_the_file) {
  std::string folder = dir.file("deep/er");
  platform_test::set_config_dir(folder);
  EXPECT_TRUE(WritePrivateProfileString("nobody", "Step", "1", "ZORVAN.INI"));
  EXPECT_EQ(read_file(folder + "/ZORVAN.INI"), "[nobody]\nStep=1\n");
  char value[8];
  GetPrivateProfileString("nobody", "step", "", value, sizeof value, "ZORVAN.INI");
  EXPECT_STREQ(value, "1");
  std::string explicit_path = dir.file("other.ini");
  EXPECT_TRUE(WritePrivateProfileString("s", "k", "v", explicit_path.c_str()));
  EXPECT_EQ(read_file(explicit_path), "[s]\nk=v\n");
}

// A write that cannot be made reports FALSE, prints nothing and leaves the
// file as it was.
TEST_F(profile, a_failed_write_changes_nothing) {
  ASSERT_TRUE(write_file(path(), "[a]\nk=1\n"));
  std::string not_a_folder = dir.file("TEST.INI/inner.ini");  // below a plain file
  EXPECT_FALSE(WritePrivateProfileString("a", "k", "2", not_a_folder.c_str()));
  EXPECT_EQ(read_file(path()), "[a]\nk=1\n");
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
  ASSERT_EQ(chmod(dir.path().c_str(), 0500), 0);
  EXPECT_FALSE(WritePrivateProfileString("a", "k", "2", "TEST.INI"));
  EXPECT_EQ(read_file(path()), "[a]\nk=1\n");
  ASSERT_EQ(chmod(dir.path().c_str(), 0700), 0);
  ASSERT_EQ(chmod(path().c_str(), 0), 0);
  EXPECT_EQ(get("a", "k"), "DEFAULT") << "an unreadable file";
  EXPECT_FALSE(WritePrivateProfileString("a", "k", "2", "TEST.INI")) << "not read, so not rewritten";
  chmod(path().c_str(), 0600);
  EXPECT_EQ(read_file(path()), "[a]\nk=1\n");
  EXPECT_EQ(stray_files(), 0);
}

// A settings file kept elsewhere (with the user's other dotfiles) and linked
// in is written through the link: the link stays, its final target gets the
// change, every time. A hard-linked file keeps its other names.
TEST_F(profile, a_linked_file_stays_linked) {
  namespace fs = std::filesystem;
  struct link_case {
    const char* what;
    std::string target;                                      // the file the change must reach
    std::vector<std::pair<std::string, std::string>> links;  // link, what it points at
  };
  const link_case cases[] = {
      {"a relative link", dir.file("dotfiles/zorvan.ini"), {{path(), "dotfiles/zorvan.ini"}}},
      {"a chain of two links",
       dir.file("dotfiles/zorvan.ini"),
       {{path(), dir.file("middle.ini")}, {dir.file("middle.ini"), "dotfiles/zorvan.ini"}}},
  };
  for (const link_case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir.file("dotfiles"));
    for (const auto& link : c.links) fs::remove(link.first);
    ASSERT_TRUE(write_file(c.target, "[a]\nk=1\n"));
    for (const auto& link : c.links) fs::create_symlink(link.second, link.first);
    EXPECT_TRUE(WritePrivateProfileString("a", "k", "2", "TEST.INI"));
    EXPECT_TRUE(WritePrivateProfileString("a", "j", "3", "TEST.INI"));
    for (const auto& link : c.links) EXPECT_TRUE(fs::is_symlink(link.first)) << link.first;
    EXPECT_EQ(read_file(c.target), "[a]\nk=2\nj=3\n");
    EXPECT_EQ(get("a", "j"), "3");
  }
  // A link whose target is not there yet: the first write makes the target.
  fs::remove_all(dir.file("dotfiles"));
  fs::create_directory(dir.file("dotfiles"));
  EXPECT_TRUE(WritePrivateProfileString("a", "k", "4", "TEST.INI"));
  EXPECT_TRUE(fs::is_symlink(path()));
  EXPECT_EQ(read_file(dir.file("dotfiles/zorvan.ini")), "[a]\nk=4\n");

  fs::remove(path());
  ASSERT_TRUE(write_file(dir.file("hard.ini"), "[a]\nk=1\n"));
  fs::create_hard_link(dir.file("hard.ini"), path());
  EXPECT_TRUE(WritePrivateProfileString("a", "k", "5", "TEST.INI"));
  EXPECT_EQ(fs::hard_link_count(path()), 2u);
  EXPECT_EQ(read_file(dir.file("hard.ini")), "[a]\nk=5\n");
}

// A file the user may not write is not written, though the folder would let
// a rename replace it: the write fails and the file keeps its bytes, mode
// and owner. A file that is written keeps its mode.
TEST_F(profile, write_protection_and_file_modes_are_kept) {
  struct protection_case {
    const char* what;
    mode_t mode;
    uid_t owner;  // -1: ours
    bool written;
  };
  const uid_t ours = static_cast<uid_t>(-1);
  std::vector<protection_case> cases = {
      {"read-only for everyone", 0444, ours, false},
      {"read-only for its owner", 0464, ours, false},
      {"private", 0600, ours, true},
      {"readable by the group", 0640, ours, true},
      {"writable by the group", 0664, ours, true},
  };
  // Only root can give a file to someone else.
  if (geteuid() == 0) cases.push_back({"another user's", 0666, 65534, false});
  for (const protection_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path());
    ASSERT_TRUE(write_file(path(), "[a]\nk=1\n"));
    ASSERT_EQ(chmod(path().c_str(), c.mode), 0);
    if (c.owner != ours) {
      ASSERT_EQ(chown(path().c_str(), c.owner, c.owner), 0);
    }
    EXPECT_EQ(WritePrivateProfileString("a", "k", "2", "TEST.INI"), c.written ? TRUE : FALSE);
    EXPECT_EQ(read_file(path()), c.written ? "[a]\nk=2\n" : "[a]\nk=1\n");
    struct stat info {};
    ASSERT_EQ(stat(path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.mode);
    EXPECT_EQ(info.st_uid, c.owner == ours ? geteuid() : c.owner);
    EXPECT_EQ(stray_files(), 0);
  }
  EXPECT_TRUE(platform_test::message_boxes().empty()) << "a protected file is left alone in silence";
}

// Far beyond any settings file, a file is not read, and no write makes a
// file bigger than that: a file right at the limit keeps what it holds and
// is read at the next start.
TEST_F(profile, files_past_a_megabyte_are_neither_read_nor_grown) {
  constexpr size_t LIMIT = 1024 * 1024;
  std::string head = "[a]\nk=1\n";
  std::string at_limit = head + "; " + std::string(LIMIT - head.size() - 3, '-') + "\n";
  ASSERT_EQ(at_limit.size(), LIMIT);
  ASSERT_TRUE(write_file(path(), at_limit));
  EXPECT_EQ(get("a", "k"), "1");
  EXPECT_FALSE(WritePrivateProfileString("a", "j", "2", "TEST.INI")) << "the new line would pass the limit";
  EXPECT_TRUE(WritePrivateProfileString("a", "k", "3", "TEST.INI")) << "the same length";
  EXPECT_EQ(read_file(path()).size(), LIMIT);
  EXPECT_EQ(get("a", "k"), "3");

  ASSERT_TRUE(write_file(path(), at_limit + "\n"));
  EXPECT_EQ(get("a", "k"), "DEFAULT") << "one byte past the limit";
  EXPECT_FALSE(WritePrivateProfileString("a", "k", "4", "TEST.INI"));
  EXPECT_EQ(read_file(path()), at_limit + "\n");
}

// A writer killed between making its temporary file and renaming it leaves
// the temporary behind; the next process to use the file removes such files
// of its own, and nothing else.
TEST_F(profile, temporaries_of_killed_writers_are_removed_at_the_first_use) {
  namespace fs = std::filesystem;
  ASSERT_TRUE(write_file(path(), "[a]\nk=1\n"));
  const std::vector<std::string> leftovers = {"TEST.INI.zorvanta-a1B2c3", "TEST.INI.zorvanta-XXXXXX",
                                              "TEST.INI.zorvanta-000000"};
  // A file of the learner's own beside it, of any name, is not one of ours.
  std::vector<std::string> kept = {"TEST.INI.bak",
                                   "TEST.INI.backup",
                                   "TEST.INI.a1B2c3",
                                   "TEST.INI.zorvanta-1234567",
                                   "TEST.INI.zorvanta-ab-12c",
                                   "OTHER.INI.zorvanta-a1B2c3"};
  for (const auto& name : leftovers) ASSERT_TRUE(write_file(dir.file(name), "[a]\nk=0\n"));
  for (const auto& name : kept) ASSERT_TRUE(write_file(dir.file(name), "x"));
  // A folder of that pattern is not a temporary file; nor is another user's.
  fs::create_directory(dir.file("TEST.INI.zorvanta-dir123"));
  kept.push_back("TEST.INI.zorvanta-dir123");
  if (geteuid() == 0) {
    ASSERT_TRUE(write_file(dir.file("TEST.INI.zorvanta-others"), "x"));
    ASSERT_EQ(chown(dir.file("TEST.INI.zorvanta-others").c_str(), 65534, 65534), 0);
    kept.push_back("TEST.INI.zorvanta-others");
  }
  EXPECT_EQ(get("a", "k"), "1");
  for (const auto& name : leftovers) EXPECT_FALSE(fs::exists(dir.file(name))) << name;
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir.file(name))) << name;
}

// Several processes writing the same file at once, each its own keys, many
// times: every process's last value is in the file at the end. Each write
// reads the file afresh under the lock, so that none replaces the file with
// a copy that lacks another's change.
TEST_F(profile, writers_in_several_processes_lose_nothing) {
  constexpr int WRITERS = 6;
  constexpr int ROUNDS = 40;
  ASSERT_TRUE(write_file(path(), "[a]\nstart=1\n"));
  std::vector<pid_t> children;
  for (int w = 0; w < WRITERS; ++w) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::string key = "k" + std::to_string(w);
      bool ok = true;
      for (int round = 1; round <= ROUNDS; ++round)
        ok = WritePrivateProfileString("a", key.c_str(), std::to_string(round).c_str(), "TEST.INI") && ok;
      _exit(ok ? 0 : 1);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(get("a", "start"), "1");
  for (int w = 0; w < WRITERS; ++w)
    EXPECT_EQ(get("a", ("k" + std::to_string(w)).c_str()), std::to_string(ROUNDS));
  EXPECT_EQ(stray_files(), 0);
}

// ---------------------------------------------------------------------------
// 3. Plain files and text case
// ---------------------------------------------------------------------------

TEST(plain_files, read_in_pieces_until_the_end) {
  temp_dir dir;
  ASSERT_TRUE(write_file(dir.file("words.txt"), "abcdefghij"));
  HFILE file = _lopen(dir.file("words.txt").c_str(), OF_READ);
  ASSERT_NE(file, HFILE_ERROR);
  char buffer[8];
  EXPECT_EQ(_lread(file, buffer, 8), 8u);
  EXPECT_EQ(std::string(buffer, 8), "abcdefgh");
  EXPECT_EQ(_lread(file, buffer, 8), 2u);
  EXPECT_EQ(_lread(file, buffer, 8), 0u);
  EXPECT_EQ(_lclose(file), 0);
  EXPECT_EQ(_lopen(dir.file("missing").c_str(), OF_READ), HFILE_ERROR);
  EXPECT_EQ(_lread(HFILE_ERROR, buffer, 8), 0xFFFFFFFFu);
}

// A library of the program's own is taken only from a plain file: dlopen
// would wait for ever for a writer on a pipe, and a device or a folder is
// no library either. A real one (the C library, by its path) loads.
TEST(plain_files, a_library_is_loaded_only_from_a_plain_file) {
  temp_dir dir;
  ASSERT_EQ(mkfifo(dir.file("statistics.so").c_str(), 0600), 0);
  ASSERT_EQ(symlink("statistics.so", dir.file("link.so").c_str()), 0);
  ASSERT_EQ(mkdir(dir.file("folder.so").c_str(), 0700), 0);
  for (std::string path : {dir.file("statistics.so"), dir.file("link.so"), dir.file("folder.so"),
                           std::string("/dev/zero"), dir.file("missing.so")}) {
    EXPECT_EQ(LoadLibrary(path.c_str()), nullptr) << path;
  }
  Dl_info c_library{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&std::strlen), &c_library), 0);
  HMODULE loaded = LoadLibrary(c_library.dli_fname);
  EXPECT_NE(loaded, nullptr) << c_library.dli_fname;
  EXPECT_NE(GetProcAddress(loaded, "strlen"), nullptr);
}

// Single-byte a-z only; the trail byte of a double-byte character is not a
// letter even when it has a letter's value ("Ｂ" is 82 61).
TEST(text_case, upper_cases_single_bytes_and_skips_trail_bytes) {
  char text[] =
      "ab\x82\x61z\xE0\x7A"
      "c\x82";
  EXPECT_EQ(AnsiUpperBuff(text, 9), 9u);
  EXPECT_EQ(std::string(text, 9),
            "AB\x82\x61Z\xE0\x7A"
            "C\x82");
  char part[] = "abc";
  AnsiUpperBuff(part, 2);
  EXPECT_STREQ(part, "ABc");
}

}  // namespace

// Reading a text file of one's own and telling UTF-8 from Shift-JIS.
#include "phrases/text_file.h"

#include <sys/stat.h>

#include "platform/outside_files.h"
#include "platform/sjis.h"

namespace {

// Tabs, line ends and form feeds are text; other control characters (a
// zero byte above all) are the mark of a file that is not.
bool has_control_characters(std::string_view bytes) {
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || c == 0x7F) return true;
  }
  return false;
}

// Shift-JIS throughout: every byte or byte pair a character of the code
// page.
bool sjis_to_utf8_strict(std::string_view bytes, std::string& utf8) {
  utf8.clear();
  for (std::size_t i = 0; i < bytes.size();) {
    zv_sjis::SjisChar c = zv_sjis::decode_sjis(bytes.data(), bytes.size(), i);
    if (c.code == 0xFFFD) return false;
    zv_sjis::append_utf8(utf8, c.code);
    i += c.length;
  }
  return true;
}

std::string with_lf_line_ends(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

bool decode_text(std::string_view bytes, std::string& utf8) {
  // Old Shift-JIS editors end a file with the end-of-file byte 0x1A.
  while (!bytes.empty() && bytes.back() == '\x1A') bytes.remove_suffix(1);
  if (has_control_characters(bytes)) return false;
  std::string_view body = zv_sjis::without_utf8_bom(bytes);
  std::string text;
  if (zv_sjis::is_utf8(body)) {
    text.assign(body);
  } else if (!sjis_to_utf8_strict(bytes, text)) {
    return false;
  }
  utf8 = with_lf_line_ends(text);
  return true;
}

text_file read_text_file(const std::string& path) {
  text_file file;
  std::string bytes;
  struct stat info {};
  switch (read_outside_file(path, MAX_TEXT_FILE_BYTES, OutsideCap::Whole, bytes, &info)) {
    case OutsideRead::Ok:
      if (!decode_text(bytes, file.utf8)) file.problem = text_file_problem::not_text;
      break;
    case OutsideRead::Missing:
      file.problem = text_file_problem::missing;
      break;
    case OutsideRead::Refused:
      file.problem = S_ISREG(info.st_mode) ? text_file_problem::too_big : text_file_problem::not_plain_file;
      break;
    case OutsideRead::Failed:
      file.problem = text_file_problem::unreadable;
      break;
  }
  return file;
}

namespace {

struct problem_reason {
  text_file_problem problem;
  const char* why;
};

constexpr problem_reason problem_reasons[] = {
    {text_file_problem::missing, "ファイルが見つかりません。"},
    {text_file_problem::too_big, "1 MiB より大きいファイルです。"},
    {text_file_problem::not_plain_file, "普通のファイルではありません（フォルダーや装置など）。"},
    {text_file_problem::not_text, "文章のファイルではないか、UTF-8 でも Shift-JIS でもありません。"},
    {text_file_problem::unreadable, "ファイルを読めません。"},
};

}  // namespace

std::string text_file_message(text_file_problem problem) {
  for (const problem_reason& r : problem_reasons) {
    if (r.problem == problem)
      return std::string("このファイルは使えません。") + r.why +
             "\n読めるのは 1 MiB までの文章のファイル（UTF-8 か Shift-JIS）です。";
  }
  return "";
}

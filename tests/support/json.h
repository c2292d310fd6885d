// A small JSON reader for the scripted runner's output lines.
//
//   json state = json::parse(line);
//   state["current_step"].as_int();          // numbers
//   state["menu_enabled"][2].as_bool();      // arrays by index
//   state["lesson_phase"]["3"].as_int();     // objects by key
//   state["game_text"].as_string();          // texts, UTF-8
//   state.has("level");                      // is the field there?
//
// A missing key, an index past the end or a value of another kind reads as
// null, and as_int() / as_bool() / as_string() of null give 0, false, "" —
// so a test states what it expects and the comparison fails, rather than the
// test crashing. parse() of malformed text gives null (is_null()).
#pragma once

#include <string>
#include <vector>

class json {
 public:
  enum class kind { null, boolean, number, string, array, object };

  static json parse(const std::string& text);

  kind type() const { return kind_; }
  bool is_null() const { return kind_ == kind::null; }
  bool has(const std::string& key) const;

  const json& operator[](const std::string& key) const;
  const json& operator[](const char* key) const { return (*this)[std::string(key)]; }
  const json& operator[](int index) const;
  std::size_t size() const;  // elements of an array or fields of an object

  long as_int() const;
  double as_number() const { return number_; }
  bool as_bool() const { return kind_ == kind::boolean && boolean_; }
  const std::string& as_string() const { return string_; }
  std::vector<long> as_int_vector() const;  // an array of numbers
  std::vector<bool> as_bool_vector() const;
  std::vector<std::string> as_string_vector() const;
  // The field names of an object in the order they were written.
  const std::vector<std::string>& keys() const { return keys_; }

 private:
  friend class json_parser;
  kind kind_ = kind::null;
  bool boolean_ = false;
  double number_ = 0;
  std::string string_;
  std::vector<json> elements_;
  std::vector<std::string> keys_;  // object fields, in order; values in elements_
};

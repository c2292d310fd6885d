// A recursive-descent JSON reader; enough for the runner's lines.
#include "support/json.h"

#include <cmath>
#include <cstdlib>

#include "platform/sjis.h"

namespace {
// One shared null that failed lookups return by reference, so a chain of lookups past a missing
// field keeps reading null.
const json& null_json() {
  static const json value;
  return value;
}
}  // namespace

// Each reader starts at pos_ and moves it past what it took. On false, pos_ and the output may be
// half advanced or half filled, so the whole parse has to be given up.
class json_parser {
 public:
  explicit json_parser(const std::string& text) : text_(text) {}

  // Blanks may follow the value, but nothing else: "1 2" stops at position 2 of 3 and fails.
  bool document(json& out) {
    if (!value(out)) return false;
    blanks();
    return pos_ == text_.size();
  }

 private:
  // Held by reference, so the text must outlive the parser.
  const std::string& text_;
  std::size_t pos_ = 0;

  void blanks() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }
  // Skips blanks even when the character does not match, which is harmless because they carry no
  // meaning between tokens.
  bool eat(char c) {
    blanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // compare() cuts its range at the end of the text, so a shortened "tr" is merely unequal to
  // "true".
  bool word(const char* w, json& out, json::kind k, bool b) {
    std::size_t n = std::char_traits<char>::length(w);
    if (text_.compare(pos_, n, w) != 0) return false;
    pos_ += n;
    out.kind_ = k;
    out.boolean_ = b;
    return true;
  }

  bool value(json& out) {
    blanks();
    if (pos_ >= text_.size()) return false;
    char c = text_[pos_];
    if (c == '{') return object(out);
    if (c == '[') return array(out);
    if (c == '"') {
      out.kind_ = json::kind::string;
      return string(out.string_);
    }
    if (c == 't') return word("true", out, json::kind::boolean, true);
    if (c == 'f') return word("false", out, json::kind::boolean, false);
    if (c == 'n') return word("null", out, json::kind::null, false);
    // Whatever starts no other kind is tried as a number, and fails there if it is none.
    return number(out);
  }

  bool number(json& out) {
    const char* start = text_.c_str() + pos_;
    char* end = nullptr;
    // strtod stops by itself at the first character outside the number: for "12.5," end lies 4
    // past start, leaving the comma to the caller.
    double v = std::strtod(start, &end);
    if (end == start) return false;
    pos_ += static_cast<std::size_t>(end - start);
    out.kind_ = json::kind::number;
    out.number_ = v;
    return true;
  }

  // Expects pos_ on the opening quote, which it skips unchecked, and appends to s. Text that ends
  // before the closing quote fails.
  bool string(std::string& s) {
    ++pos_;  // the opening quote
    while (pos_ < text_.size()) {
      char c = text_[pos_++];
      if (c == '"') return true;
      if (c != '\\') {
        s += c;
        continue;
      }
      if (pos_ >= text_.size()) return false;
      char e = text_[pos_++];
      switch (e) {
        case 'n':
          s += '\n';
          break;
        case 't':
          s += '\t';
          break;
        case 'r':
          s += '\r';
          break;
        case 'b':
          s += '\b';
          break;
        case 'f':
          s += '\f';
          break;
        case 'u': {
          if (pos_ + 4 > text_.size()) return false;
          zv_sjis::append_utf8(
              s, static_cast<char16_t>(std::strtoul(text_.substr(pos_, 4).c_str(), nullptr, 16)));
          pos_ += 4;
          break;
        }
        // The quote, backslash and slash stand for themselves.
        default:
          s += e;
      }
    }
    return false;
  }

  bool array(json& out) {
    ++pos_;
    out.kind_ = json::kind::array;
    // The empty array needs its own test because the loop demands a value first; for the same
    // reason "[1,]" fails.
    if (eat(']')) return true;
    do {
      json element;
      if (!value(element)) return false;
      out.elements_.push_back(std::move(element));
    } while (eat(','));
    return eat(']');
  }

  bool object(json& out) {
    ++pos_;
    out.kind_ = json::kind::object;
    if (eat('}')) return true;
    do {
      blanks();
      std::string key;
      // The quote is tested before string() is called, since that would skip any character
      // standing there.
      if (pos_ >= text_.size() || text_[pos_] != '"' || !string(key) || !eat(':')) return false;
      json element;
      if (!value(element)) return false;
      // Key and value are added together, only once both are read, so the same index finds both.
      out.keys_.push_back(std::move(key));
      out.elements_.push_back(std::move(element));
    } while (eat(','));
    return eat('}');
  }
};

json json::parse(const std::string& text) {
  json out;
  json_parser parser(text);
  // A fresh null replaces whatever was filled in before the error.
  if (!parser.document(out)) return json();
  return out;
}

bool json::has(const std::string& key) const {
  if (kind_ != kind::object) return false;
  for (const auto& k : keys_) {
    if (k == key) return true;
  }
  return false;
}

// Searches in written order, so the first of two equal keys wins.
const json& json::operator[](const std::string& key) const {
  if (kind_ != kind::object) return null_json();
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == key) return elements_[i];
  }
  return null_json();
}

const json& json::operator[](int index) const {
  // The negative test comes before the cast, which would turn -1 into a huge index.
  if (kind_ != kind::array || index < 0 || static_cast<std::size_t>(index) >= elements_.size())
    return null_json();
  return elements_[static_cast<std::size_t>(index)];
}

std::size_t json::size() const {
  return kind_ == kind::array || kind_ == kind::object ? elements_.size() : 0;
}

long json::as_int() const {
  // Rounds to nearest, halves away from zero: 2.5 gives 3.
  return kind_ == kind::number ? std::lround(number_) : 0;
}

// Elements of another kind become 0 and keep their place. The kind is checked because an object
// fills elements_ too.
std::vector<long> json::as_int_vector() const {
  std::vector<long> out;
  for (const auto& e : elements_) out.push_back(e.as_int());
  return kind_ == kind::array ? out : std::vector<long>{};
}

std::vector<std::string> json::as_string_vector() const {
  std::vector<std::string> out;
  for (const auto& e : elements_) out.push_back(e.as_string());
  return kind_ == kind::array ? out : std::vector<std::string>{};
}

std::vector<bool> json::as_bool_vector() const {
  std::vector<bool> out;
  for (const auto& e : elements_) out.push_back(e.as_bool());
  return kind_ == kind::array ? out : std::vector<bool>{};
}

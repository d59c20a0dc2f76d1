/*
 * Cuts a script line into tokens and holds the small text helpers that go with it. A Lexer walks
 * the line once with a single cursor: run() looks at the first character of each token and hands
 * over to the reader for that form, which leaves the cursor just past what it consumed. Faults in
 * the line are thrown as LineError with the offending piece clipped for display. Integers are
 * parsed apart from the tokens, since bare words and the halves of a pair stay text here.
 */
#include "tools/script/lexer.h"

#include <cctype>
#include <cstdio>

namespace wy700::script {

namespace {

// The carriage return counts as blank, so a line from a CR LF file leaves no stray character on
// its last word.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Gives 0 to 15, or -1 for anything else; callers test for -1 before they combine digits.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

// Holds a view, so the line must outlive the lexer. The cursor never moves back, which makes an
// instance good for one pass.
class Lexer {
 public:
  explicit Lexer(std::string_view line) : s_(line) {}

  // With a limit of 1 the first word can be had even when a later string on the line is broken. A
  // limit of 0 gives no tokens.
  std::vector<Token> run(std::size_t limit) {
    std::vector<Token> out;
    while (out.size() < limit) {
      while (i_ < s_.size() && isBlank(s_[i_])) ++i_;
      if (i_ >= s_.size() || s_[i_] == '#') return out;
      const std::size_t start = i_;
      Token t;
      if (s_[i_] == '"') {
        t.kind = TokenKind::Text;
        t.bytes = text();
      } else if (s_[i_] == 'x' && i_ + 1 < s_.size() && s_[i_ + 1] == '"') {
        // Only an x with the quote right behind it comes here; a word such as x1 stays bare.
        t.kind = TokenKind::Hex;
        t.bytes = hex();
      } else if (s_[i_] == '(') {
        t.kind = TokenKind::Pair;
        pair(t);
      } else {
        bare();
      }
      // Everything the reader consumed, including quotes, the x prefix and parentheses.
      t.spelling = std::string(s_.substr(start, i_ - start));
      // A string or pair must be followed by a blank, a comment or the end, so "ab"5 is refused
      // rather than read as two tokens. Bare words need no test, as bare() stops nowhere else.
      if (t.kind != TokenKind::Bare && i_ < s_.size() && !isBlank(s_[i_]) && s_[i_] != '#')
        throw LineError("missing blank after " + clipToken(t.spelling));
      out.push_back(std::move(t));
    }
    return out;
  }

 private:
  // Starts on the opening quote and ends past the closing one. Bytes outside ASCII are kept as
  // they are.
  std::vector<uint8_t> text() {
    std::vector<uint8_t> bytes;
    ++i_;  // opening quote
    for (;;) {
      if (i_ >= s_.size()) throw LineError("unterminated string (a '\"' is missing)");
      const char c = s_[i_++];
      if (c == '"') return bytes;
      if (c != '\\') {
        bytes.push_back(static_cast<uint8_t>(c));
        continue;
      }
      // A backslash as the very last character has nothing to escape.
      if (i_ >= s_.size()) throw LineError("unterminated string (a '\"' is missing)");
      const char e = s_[i_++];
      switch (e) {
        case '\\': bytes.push_back('\\'); break;
        case '"': bytes.push_back('"'); break;
        case 'n': bytes.push_back('\n'); break;
        case 'r': bytes.push_back('\r'); break;
        case 't': bytes.push_back('\t'); break;
        // There are no octal escapes: \012 is a zero byte followed by the characters 1 and 2.
        case '0': bytes.push_back(0); break;
        case 'x': {
          // Takes exactly two digits, so \x412 is the byte 0x41 followed by the character 2. The
          // bounds tests turn a line that ends early into -1 and so into the error below.
          const int hi = i_ < s_.size() ? hexValue(s_[i_]) : -1;
          const int lo = i_ + 1 < s_.size() ? hexValue(s_[i_ + 1]) : -1;
          if (hi < 0 || lo < 0) throw LineError("\\x needs two hex digits, as in \\x41");
          bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
          i_ += 2;
          break;
        }
        default:
          throw LineError(std::string("unknown escape \\") + e +
                          " in a string (known: \\\\ \\\" \\n \\r \\t \\0 \\xHH)");
      }
    }
  }

  // Digits are gathered first and paired afterwards, so blanks may stand anywhere: x"12 34" and
  // x"1 23 4" both give 0x12 0x34. An empty x"" gives no bytes.
  std::vector<uint8_t> hex() {
    i_ += 2;  // x"
    std::string digits;
    for (;;) {
      if (i_ >= s_.size()) throw LineError("unterminated x\"...\" (a '\"' is missing)");
      const char c = s_[i_++];
      if (c == '"') break;
      if (isBlank(c)) continue;
      if (hexValue(c) < 0)
        throw LineError("'" + clipToken(std::string_view(&c, 1)) + "' is not a hex digit in x\"...\"");
      digits += c;
    }
    // An even count is what makes digits[k + 1] valid in the loop below.
    if (digits.size() % 2 != 0)
      throw LineError("x\"" + clipToken(digits) + "\" has an odd number of hex digits (two per byte)");
    std::vector<uint8_t> bytes;
    for (std::size_t k = 0; k < digits.size(); k += 2)
      bytes.push_back(static_cast<uint8_t>(hexValue(digits[k]) * 16 + hexValue(digits[k + 1])));
    return bytes;
  }

  // The first ')' closes the pair, and exactly one comma must lie inside. The halves are trimmed
  // but not parsed: ( 10 , -5 ) yields "10" and "-5", and whether they are numbers is not tested
  // here.
  void pair(Token& t) {
    const std::size_t close = s_.find(')', i_);
    if (close == std::string_view::npos) throw LineError("unclosed '(' of a point pair");
    const std::string_view inner = s_.substr(i_ + 1, close - i_ - 1);
    i_ = close + 1;
    const std::size_t comma = inner.find(',');
    if (comma == std::string_view::npos || inner.find(',', comma + 1) != std::string_view::npos)
      throw LineError("a point is written (x,y), not (" + clipToken(inner) + ")");
    t.first = trim(inner.substr(0, comma));
    t.second = trim(inner.substr(comma + 1));
    if (t.first.empty() || t.second.empty())
      throw LineError("a point is written (x,y), not (" + clipToken(inner) + ")");
  }

  // A '#' ends the word even without a blank before it. A quote or parenthesis inside the word is
  // refused, so DrawLine(1,2) reports the missing blank instead of becoming one odd word.
  void bare() {
    const std::size_t start = i_;
    while (i_ < s_.size() && !isBlank(s_[i_]) && s_[i_] != '#') {
      if (s_[i_] == '"' || s_[i_] == '(')
        throw LineError("missing blank before " + std::string(1, s_[i_]) + " after '" +
                        clipToken(s_.substr(start, i_ - start)) + "'");
      ++i_;
    }
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

// The index where a comment starts, or the line's length.
std::size_t commentStart(std::string_view line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // The character after a backslash is skipped, so an escaped quote does not end the string
      // and a '#' behind it still counts as text.
      if (c == '\\') ++i;
      else if (c == '"') quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '#') {
      return i;
    }
  }
  return line.size();
}

// A printable byte as itself, any other as \xNN.
void appendShown(std::string& out, unsigned char c) {
  if (c >= 0x20 && c < 0x7F) {
    out += static_cast<char>(c);
    return;
  }
  // Room for the backslash, the x, two digits and the terminating zero; an unsigned char never
  // needs a third digit.
  char buf[5];
  std::snprintf(buf, sizeof buf, "\\x%02X", c);
  out += buf;
}

}  // namespace

std::vector<Token> tokenize(std::string_view line, std::size_t limit) { return Lexer(line).run(limit); }

std::string stripComment(std::string_view line) { return trim(line.substr(0, commentStart(line))); }

std::optional<int64_t> parseInteger(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  // Values stick at the cap while the remaining characters are still checked. One more step from
  // 2^40 stays near 2^44, so int64_t cannot overflow, and an absurdly long number comes back as a
  // huge value, not as a parse failure.
  constexpr int64_t kCap = int64_t{1} << 40;  // well past every range the language uses
  // A lone 0x is too short for this branch and fails below at the x, as does a signed form such as
  // -0x10.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    for (char c : text.substr(2)) {
      const int d = hexValue(c);
      if (d < 0) return std::nullopt;
      value = value * 16 + d;
      if (value > kCap) value = kCap;
    }
    return value;
  }
  bool negative = false;
  std::size_t i = 0;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
  }
  if (i >= text.size()) return std::nullopt;
  for (; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    value = value * 10 + (text[i] - '0');
    if (value > kCap) value = kCap;
  }
  return negative ? -value : value;
}

std::string clipToken(std::string_view text) {
  // Counts bytes of the input; one shown as \xHH takes four columns, so the result can be longer
  // than 60.
  constexpr std::size_t kShown = 60;
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < kShown; ++i) appendShown(out, static_cast<unsigned char>(text[i]));
  if (text.size() > kShown) out += "...";
  return out;
}

std::string showBytes(std::string_view bytes) {
  std::string out;
  for (char c : bytes) appendShown(out, static_cast<unsigned char>(c));
  return out;
}

// Doubles the backslash, unlike showBytes, so the result is unambiguous, and it uses only escapes
// that the lexer accepts: reading it back as a string token gives the same bytes.
std::string quoteBytes(std::string_view bytes) {
  std::string out = "\"";
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case 0: out += "\\0"; break;
      default: appendShown(out, c);
    }
  }
  return out + "\"";
}

}  // namespace wy700::script

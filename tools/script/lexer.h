// Splits one script line into tokens: bare words, "text" strings, x"HEX"
// byte strings and (x,y) pairs. A '#' outside quotes ends the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace wy700::script {

enum class TokenKind { Bare, Text, Hex, Pair };

struct Token {
  TokenKind kind = TokenKind::Bare;
  std::string spelling;        // as written
  std::vector<uint8_t> bytes;  // Text (escapes decoded) and Hex
  std::string first, second;   // Pair: the two numbers as written
};

// A fault in the line; the parser adds the script name and line.
struct LineError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws LineError for an unterminated string, a bad escape or bad hex.
// Stops after `limit` tokens: the rest of the line is not looked at.
std::vector<Token> tokenize(std::string_view line, std::size_t limit = SIZE_MAX);
// The line without its comment and outer blanks.
std::string stripComment(std::string_view line);

// Integers: decimal with an optional sign, or 0x hexadecimal.
std::optional<int64_t> parseInteger(std::string_view text);

// A token as messages quote it: at most 60 characters (then "..."),
// bytes that are not printable ASCII as \xHH.
std::string clipToken(std::string_view text);

// Bytes as a terminal may show them: printable ASCII as is, the rest as \xHH.
std::string showBytes(std::string_view bytes);

// Bytes shown as a C-like string: printable ASCII as is, the rest escaped.
std::string quoteBytes(std::string_view bytes);

}  // namespace wy700::script

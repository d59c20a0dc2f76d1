// The script parser: every line is parsed (and every file it names read)
// before anything runs, so a script with a fault runs nothing.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tools/png_writer.h"
#include "tools/script/lexer.h"
#include "tools/script/name_suggestion.h"
#include "tools/script/png_bitmap.h"
#include "tools/script/script.h"

namespace wy700::script {

namespace {

using host::ArgKind;
namespace fs = std::filesystem;

constexpr int kWordMin = -32768;
constexpr int kWordMax = 65535;
constexpr std::size_t kHostDataBytes = 0x10000;

// The statements that are not slot names.
std::vector<std::string_view> statementKeywords() {
  return {"expect", "Entry", "Call", "fill", "place", "pattern", "save", "include"};
}

std::string show(const Token& t) { return clipToken(t.spelling); }

// The line without its comment and outer blanks, as a view into the line.
std::string_view trimmedSource(std::string_view line) {
  const std::string stripped = stripComment(line);
  if (stripped.empty()) return {};
  return line.substr(line.find(stripped), stripped.size());
}

// An included script's text, or nothing with `error` set.
std::optional<std::string> readScriptText(const std::string& path, std::string& error) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    error = "it is a directory";
    return std::nullopt;
  }
  if (fs::exists(path, ec) && !fs::is_regular_file(path, ec)) {
    error = "it is not a regular file";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  std::string text;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > (std::size_t{256} << 20)) {
      error = "it is larger than 256 MB";
      return std::nullopt;
    }
  }
  return text;
}

// The call a value expectation refers to: the last call before it.
struct LastCall {
  std::string what;  // "the handshake", "DrawLine on line 4"
  ResultKind result = ResultKind::Size;
  std::vector<ReportedName> names = handshakeNames();
};

class Parser {
 public:
  Parser(const std::string& name, const std::string& directory) {
    out_.script.name = name;
    out_.script.directory = directory;
    last_.what = "the handshake at the start";
    sources_.push_back({name, directory, nullptr, 0, canonical(name)});
  }

  void line(int number, std::string_view text) {
    line_ = number;
    try {
      const std::vector<Token> tokens = tokenize(text);
      if (tokens.empty()) return;
      if (tokens[0].kind == TokenKind::Bare && tokens[0].spelling == "include") return include(tokens);
      Statement st;
      st.line = number;
      st.file = sources_.back().shared;
      st.action = statement(tokens);
      // A script with a fault runs nothing: after the first, lines are
      // only checked.
      if (!out_.errors.empty()) return;
      st.source = trimmedSource(text);
      out_.script.statements.push_back(std::move(st));
    } catch (const LineError& e) {
      // The first few faults are kept; the rest only counted, so that a
      // script of bad lines costs no more than its lines.
      if (out_.errors.size() < kListedErrors)
        out_.errors.push_back({sources_.back().name, number, e.what() + includedFrom()});
      else ++out_.unlisted;
      out_.script.statements.clear();
      out_.script.statements.shrink_to_fit();
    }
  }

  ParseOutcome finish() { return std::move(out_); }
  void keepText(std::shared_ptr<const std::string> text) { out_.script.text = std::move(text); }
  // Room for one statement a line, so that the list never grows by doubling.
  void expectLines(std::size_t n) { out_.script.statements.reserve(n); }

 private:
  [[noreturn]] static void fail(const std::string& message) { throw LineError(message); }

  // ---- numbers ----

  static int64_t integer(const Token& t, const std::string& what) {
    if (t.kind != TokenKind::Bare) fail(what + " must be a number, not " + show(t));
    const auto v = parseInteger(t.spelling);
    if (!v) {
      if (t.spelling.size() > 1 && (t.spelling[0] == '-' || t.spelling[0] == '+') &&
          parseInteger(t.spelling.substr(1)))
        fail(what + ": '" + show(t) + "' is not a number (a sign goes only before a decimal number)");
      fail(what + ": '" + show(t) + "' is not a number (decimal, or hexadecimal as 0x1F)");
    }
    return *v;
  }

  static int64_t ranged(const Token& t, const std::string& what, int64_t lo, int64_t hi) {
    const int64_t v = integer(t, what);
    if (v < lo || v > hi)
      fail(what + ": " + show(t) + " is out of range (" + std::to_string(lo) + " to " +
           std::to_string(hi) + ")");
    return v;
  }

  static uint16_t word(const Token& t, const std::string& what) {
    return static_cast<uint16_t>(ranged(t, what, kWordMin, kWordMax));
  }

  static int64_t rangedText(std::string_view spelling, const std::string& what, int64_t lo, int64_t hi) {
    Token t;
    t.spelling = std::string(spelling);
    return ranged(t, what, lo, hi);
  }

  static void count(const std::vector<Token>& tokens, std::size_t n, const std::string& usage) {
    if (tokens.size() < n) fail("too few arguments; write: " + usage);
    if (tokens.size() > n) fail("too many arguments (" + show(tokens[n]) + "...); write: " + usage);
  }

  // ---- files ----

  std::string resolve(const std::string& file) const {
    const fs::path p(file);
    const std::string& directory = sources_.back().directory;
    if (p.is_absolute() || directory.empty()) return p.string();
    return (fs::path(directory) / p).string();
  }

  std::vector<uint8_t> readFile(const std::string& file, const std::string& what) const {
    const std::string path = resolve(file);
    std::error_code ec;
    if (fs::is_directory(path, ec)) fail("cannot read " + what + " '" + clipToken(file) + "': it is a directory");
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + what + " '" + clipToken(file) + "': " + std::strerror(errno));
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // A picture's pixels packed as DrawBitmap rows (a .png named with @).
  std::vector<uint8_t> pngBitmap(const std::string& file, SlotArg* size = nullptr) const {
    const std::string path = resolve(file);
    std::error_code ec;
    if (fs::is_directory(path, ec)) fail("cannot read bitmap picture '" + clipToken(file) + "': it is a directory");
    std::string error;
    auto picture = readPngBitmap(path, error);
    if (!picture) fail("cannot read bitmap picture '" + clipToken(file) + "': " + error);
    if (size != nullptr) {
      size->pictureWidth = picture->width;
      size->pictureHeight = picture->height;
    }
    return std::move(picture->bytes);
  }

  // ---- statements ----

  Action statement(const std::vector<Token>& tokens) {
    const Token& head = tokens[0];
    if (head.kind != TokenKind::Bare) fail("a line starts with an operation name, not " + show(head));
    const std::string& word = head.spelling;
    if (word == "expect") return expectation(tokens);
    if (word == "Entry") return entry(tokens);
    if (word == "Call") return rawCall(tokens);
    if (word == "fill") return fill(tokens);
    if (word == "place") return place(tokens);
    if (word == "pattern") return pattern(tokens);
    if (word == "save") return save(tokens);
    if (const auto slot = host::slotNumber(word)) return slotCall(*slot, tokens);
    unknown(word);
  }

  [[noreturn]] static void unknown(const std::string& word) {
    const std::string shown = clipToken(word);
    std::vector<std::string_view> names = statementKeywords();
    for (const host::SlotDescription& s : host::slotCatalog()) names.push_back(s.name);
    if (const auto near = closestName(word, names))
      fail("unknown operation '" + shown + "'; did you mean " + *near + "?");
    fail("unknown operation '" + shown +
         "' (a slot name such as DrawLine, or Entry, Call, expect, fill, place, pattern, save, include)");
  }

  static std::string usage(const host::SlotDescription& slotInfo) {
    std::string u(slotInfo.name);
    for (const host::ArgDescription& a : slotInfo.args) {
      switch (a.kind) {
        case ArgKind::Word:
        case ArgKind::Int: u += " " + a.name; break;
        case ArgKind::CountedString:
        case ArgKind::CString: u += " \"" + a.name + "\""; break;
        case ArgKind::Points: u += " count (x,y)..."; break;
        case ArgKind::Bitmap: u += " x\"HEX\"|@FILE"; break;
        default: break;  // out-cells are placed by the tool
      }
    }
    return u;
  }

  Action slotCall(int slot, const std::vector<Token>& tokens) {
    const host::SlotDescription& slotInfo = host::slotCatalog()[slot];
    const std::string name(slotInfo.name);
    last_ = {name + " on line " + std::to_string(line_), resultKind(slot), reportedNames(slot)};
    SlotCall call;
    call.slot = slot;
    call.args.reserve(slotInfo.args.size());
    std::size_t k = 1;
    std::size_t placed = 0;
    auto next = [&](const host::ArgDescription& a) -> const Token& {
      if (k >= tokens.size()) fail(a.name + " is missing; write: " + usage(slotInfo));
      return tokens[k++];
    };
    for (const host::ArgDescription& a : slotInfo.args) {
      SlotArg arg;
      arg.kind = a.kind;
      const std::string what = a.name + " of " + name;
      switch (a.kind) {
        case ArgKind::Word:
        case ArgKind::Int:
          arg.word = word(next(a), what);
          break;
        case ArgKind::Out16: placed += 2 + 1; break;
        case ArgKind::Out8: placed += 1 + 1; break;
        case ArgKind::OutRows: placed += 6 + 1; break;
        case ArgKind::CountedString: arg.bytes = countedString(next(a), what); break;
        case ArgKind::CString: arg.bytes = cString(next(a), what); break;
        case ArgKind::Points: arg.word = points(tokens, k, arg.bytes, name, usage(slotInfo)); break;
        case ArgKind::Bitmap: arg.bytes = bitmap(next(a), what, arg); break;
      }
      if (!arg.bytes.empty() || a.kind == ArgKind::CountedString || a.kind == ArgKind::CString ||
          a.kind == ArgKind::Bitmap)
        placed += arg.bytes.size() + kPaddingBytes + 1;
      call.args.push_back(std::move(arg));
    }
    if (k < tokens.size())
      fail("too many arguments (" + show(tokens[k]) + "...); write: " + usage(slotInfo));
    if (placed > kHostDataBytes)
      fail("the data of this call (" + std::to_string(placed) +
           " bytes with padding) does not fit in the host's 64 KB data segment");
    return call;
  }

  static std::vector<uint8_t> countedString(const Token& t, const std::string& what) {
    if (t.kind == TokenKind::Hex) return t.bytes;
    if (t.kind != TokenKind::Text) fail(what + " must be \"text\" or x\"HEX\", not " + show(t));
    if (t.bytes.size() > 255)
      fail(what + ": a counted string holds at most 255 characters, this one has " +
           std::to_string(t.bytes.size()));
    std::vector<uint8_t> bytes{static_cast<uint8_t>(t.bytes.size())};
    bytes.insert(bytes.end(), t.bytes.begin(), t.bytes.end());
    return bytes;
  }

  static std::vector<uint8_t> cString(const Token& t, const std::string& what) {
    if (t.kind == TokenKind::Hex) return t.bytes;
    if (t.kind != TokenKind::Text) fail(what + " must be \"text\" or x\"HEX\", not " + show(t));
    std::vector<uint8_t> bytes = t.bytes;
    bytes.push_back(0);
    return bytes;
  }

  // The count word, then every (x,y) pair that follows; at least the base.
  static uint16_t points(const std::vector<Token>& tokens, std::size_t& k, std::vector<uint8_t>& bytes,
                         const std::string& slotName, const std::string& usage) {
    if (k >= tokens.size()) fail("count is missing; write: " + usage);
    const uint16_t n = word(tokens[k++], "count of " + slotName);
    std::size_t pairs = 0;
    while (k < tokens.size() && tokens[k].kind == TokenKind::Pair) {
      const Token& p = tokens[k++];
      for (const std::string* part : {&p.first, &p.second}) {
        const auto v = static_cast<uint16_t>(rangedText(*part, "point " + clipToken(p.spelling), kWordMin, kWordMax));
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
      }
      ++pairs;
    }
    if (pairs == 0) fail("the point list needs at least the base point (x,y); write: " + usage);
    return n;
  }

  std::vector<uint8_t> bitmap(const Token& t, const std::string& what, SlotArg& arg) const {
    if (t.kind == TokenKind::Hex) return t.bytes;
    if (t.kind == TokenKind::Bare && t.spelling.size() > 1 && t.spelling[0] == '@') {
      const std::string file = t.spelling.substr(1);
      if (isPngName(file)) return pngBitmap(file, &arg);
      return readFile(file, "bitmap file");
    }
    fail(what + " must be x\"HEX\" or @FILE, not " + show(t));
  }

  Action entry(const std::vector<Token>& tokens) {
    const std::string use = "Entry MAGIC [DEVICEINFO]";
    if (tokens.size() < 2 || tokens.size() > 3)
      fail(std::string(tokens.size() < 2 ? "too few" : "too many") + " arguments; write: " + use);
    last_ = {"Entry on line " + std::to_string(line_), ResultKind::Size, handshakeNames()};
    EntryCall e;
    e.magic = word(tokens[1], "MAGIC of Entry");
    if (tokens.size() == 3) e.deviceInfo = word(tokens[2], "DEVICEINFO of Entry");
    return e;
  }

  Action rawCall(const std::vector<Token>& tokens) {
    if (tokens.size() < 2) fail("too few arguments; write: Call SLOT word...");
    const int slot = static_cast<int>(ranged(tokens[1], "SLOT of Call", 0, 51));
    const host::SlotDescription& slotInfo = host::slotCatalog()[slot];
    last_ = {"Call " + std::to_string(slot) + " on line " + std::to_string(line_), resultKind(slot), {}};
    RawCall call;
    call.slot = slot;
    for (std::size_t k = 2; k < tokens.size(); ++k)
      call.words.push_back(word(tokens[k], "word " + std::to_string(k - 1) + " of Call"));
    if (static_cast<int>(call.words.size()) != slotInfo.words)
      fail("slot " + std::to_string(slot) + " (" + std::string(slotInfo.name) + ") takes " +
           std::to_string(slotInfo.words) + " words, not " + std::to_string(call.words.size()));
    return call;
  }

  Action fill(const std::vector<Token>& tokens) {
    count(tokens, 4, "fill OFFSET COUNT VALUE");
    FillBytes f;
    const int64_t offset = ranged(tokens[1], "OFFSET of fill", 0, kScreenLast);
    const int64_t n = ranged(tokens[2], "COUNT of fill", 0, tools::kScreenBytes);
    if (offset + n > static_cast<int64_t>(tools::kScreenBytes))
      fail("fill " + std::to_string(offset) + " " + std::to_string(n) +
           " runs past the frame buffer's 64000 bytes");
    f.offset = static_cast<uint16_t>(offset);
    f.count = static_cast<uint16_t>(n);
    f.value = static_cast<uint8_t>(ranged(tokens[3], "VALUE of fill", 0, 255));
    return f;
  }

  static Action place(const std::vector<Token>& tokens) {
    const std::string use = "place SEG:OFF x\"HEX\"";
    count(tokens, 3, use);
    const Token& at = tokens[1];
    const std::size_t colon = at.spelling.find(':');
    if (at.kind != TokenKind::Bare || colon == std::string::npos)
      fail("place needs an address SEG:OFF, not " + show(at) + "; write: " + use);
    PlaceBytes p;
    p.segment = static_cast<uint16_t>(rangedText(at.spelling.substr(0, colon), "SEG of place", 0, 65535));
    p.offset = static_cast<uint16_t>(rangedText(at.spelling.substr(colon + 1), "OFF of place", 0, 65535));
    if (tokens[2].kind != TokenKind::Hex || tokens[2].bytes.empty())
      fail("place needs the bytes as x\"HEX\", not " + show(tokens[2]));
    if (tokens[2].bytes.size() > kHostDataBytes) fail("place: at most 65536 bytes");
    p.bytes = tokens[2].bytes;
    return p;
  }

  static Action pattern(const std::vector<Token>& tokens) {
    count(tokens, 2, "pattern zeros|ones|checker");
    const std::string& p = tokens[1].spelling;
    if (tokens[1].kind == TokenKind::Bare) {
      if (p == "zeros") return FillPattern{Pattern::Zeros};
      if (p == "ones") return FillPattern{Pattern::Ones};
      if (p == "checker") return FillPattern{Pattern::Checker};
    }
    fail("unknown pattern " + clipToken(p) + " (zeros, ones or checker)");
  }

  // ---- expectations ----

  static constexpr int64_t kScreenLast = 63999;

  Action expectation(const std::vector<Token>& tokens) {
    if (tokens.size() < 2)
      fail("expect what? (pixel, pixels, fb, result, image, console or a reported value)");
    if (tokens[1].kind != TokenKind::Bare) fail("expect what? not " + show(tokens[1]));
    const std::string& what = tokens[1].spelling;
    if (what == "pixel") {
      count(tokens, 5, "expect pixel X Y 0|1");
      ExpectPixel e;
      e.x = static_cast<int>(ranged(tokens[2], "X of expect pixel", 0, tools::kScreenWidth - 1));
      e.y = static_cast<int>(ranged(tokens[3], "Y of expect pixel", 0, tools::kScreenHeight - 1));
      e.set = ranged(tokens[4], "the pixel value", 0, 1) == 1;
      return e;
    }
    if (what == "pixels") {
      count(tokens, 7, "expect pixels X1 Y1 X2 Y2 N");
      ExpectPixels e;
      e.x1 = static_cast<int>(ranged(tokens[2], "X1 of expect pixels", 0, tools::kScreenWidth - 1));
      e.y1 = static_cast<int>(ranged(tokens[3], "Y1 of expect pixels", 0, tools::kScreenHeight - 1));
      e.x2 = static_cast<int>(ranged(tokens[4], "X2 of expect pixels", e.x1, tools::kScreenWidth - 1));
      e.y2 = static_cast<int>(ranged(tokens[5], "Y2 of expect pixels", e.y1, tools::kScreenHeight - 1));
      const int64_t area = int64_t{e.x2 - e.x1 + 1} * (e.y2 - e.y1 + 1);
      e.count = static_cast<int>(ranged(tokens[6], "N of expect pixels", 0, area));
      return e;
    }
    if (what == "fb") {
      count(tokens, 4, "expect fb OFFSET VALUE");
      ExpectFb e;
      e.offset = static_cast<uint16_t>(ranged(tokens[2], "OFFSET of expect fb", 0, kScreenLast));
      e.value = static_cast<uint8_t>(ranged(tokens[3], "VALUE of expect fb", 0, 255));
      return e;
    }
    if (what == "result") return expectResult(tokens);
    if (what == "image") {
      count(tokens, 3, "expect image FILE.png");
      const Token& t = tokens[2];
      if (t.kind != TokenKind::Bare && t.kind != TokenKind::Text)
        fail("expect image needs a file name, not " + show(t));
      const std::string file =
          t.kind == TokenKind::Text ? std::string(t.bytes.begin(), t.bytes.end()) : t.spelling;
      ExpectImage e;
      e.path = resolve(file);
      std::string error;
      auto fb = tools::readScreenPng(e.path, error);
      if (!fb) fail("expect image: " + error);
      e.frameBuffer = std::make_shared<const std::vector<uint8_t>>(std::move(*fb));
      return e;
    }
    if (what == "console") {
      count(tokens, 3, "expect console \"text\"");
      const Token& t = tokens[2];
      if (t.kind != TokenKind::Text && t.kind != TokenKind::Hex)
        fail("expect console needs \"text\" or x\"HEX\", not " + show(t));
      return ExpectConsole{std::string(t.bytes.begin(), t.bytes.end())};
    }
    return expectReported(what, tokens);
  }

  Action expectResult(const std::vector<Token>& tokens) {
    count(tokens, 3, "expect result VALUE");
    ExpectResult e;
    e.kind = last_.result;
    const Token& t = tokens[2];
    switch (last_.result) {
      case ResultKind::None:
        fail("the last call (" + last_.what + ") returns no result");
      case ResultKind::Word:
      case ResultKind::Size:
        e.value = word(t, "the result");
        break;
      case ResultKind::Byte:
        e.value = static_cast<uint16_t>(ranged(t, "the result (a byte)", 0, 255));
        break;
      case ResultKind::FarPointer: {
        const std::size_t colon = t.spelling.find(':');
        if (t.kind != TokenKind::Bare || colon == std::string::npos)
          fail("the result of " + last_.what + " is a far pointer, written SEG:OFF (as 0x9BC0:0)");
        e.segment = static_cast<uint16_t>(rangedText(t.spelling.substr(0, colon), "SEG", 0, 65535));
        e.value = static_cast<uint16_t>(rangedText(t.spelling.substr(colon + 1), "OFF", 0, 65535));
        break;
      }
    }
    return e;
  }

  Action expectReported(const std::string& what, const std::vector<Token>& tokens) {
    std::vector<std::string> known;
    auto note = [&](const ReportedName& n) {
      if (std::find(known.begin(), known.end(), n.name) == known.end()) known.push_back(n.name);
    };
    for (int s = 0; s < static_cast<int>(host::slotCatalog().size()); ++s)
      for (const ReportedName& n : reportedNames(s)) note(n);
    for (const ReportedName& n : handshakeNames()) note(n);
    if (std::find(known.begin(), known.end(), what) == known.end()) {
      std::vector<std::string_view> names = {"pixel", "pixels", "fb", "result", "image", "console"};
      names.insert(names.end(), known.begin(), known.end());
      if (const auto near = closestName(what, names))
        fail("unknown expectation '" + clipToken(what) + "'; did you mean expect " + *near + "?");
      std::string list;
      for (const std::string& k : known) list += ", " + k;
      fail("unknown expectation '" + clipToken(what) + "' (pixel, pixels, fb, result, image, console" + list + ")");
    }
    count(tokens, 3, "expect " + what + " VALUE");
    for (const ReportedName& n : last_.names) {
      if (n.name != what) continue;
      ExpectReported e;
      e.name = n;
      e.value = n.byte ? static_cast<uint16_t>(ranged(tokens[2], what + " (a byte)", 0, 255))
                       : word(tokens[2], what);
      return e;
    }
    fail("the last call (" + last_.what + ") reports no " + what);
  }

  // ---- composing scripts ----

  static std::string canonical(const std::string& path) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(path, ec);
    return ec ? path : p.string();
  }

  // " (included from main.w7:4)" for a line of an included script.
  std::string includedFrom() const {
    if (sources_.size() < 2) return "";
    std::string out = " (included from ";
    for (std::size_t i = sources_.size() - 1; i > 0; --i)
      out += (i == sources_.size() - 1 ? "" : ", ") + sources_[i - 1].name + ":" + std::to_string(sources_[i].includedAt);
    return out + ")";
  }

  // `include FILE`: the lines of FILE, relative to the including script,
  // parsed here as if they stood in its place.
  void include(const std::vector<Token>& tokens) {
    count(tokens, 2, "include FILE");
    const Token& t = tokens[1];
    if (t.kind != TokenKind::Bare && t.kind != TokenKind::Text) fail("include needs a file name, not " + show(t));
    const std::string file = t.kind == TokenKind::Text ? std::string(t.bytes.begin(), t.bytes.end()) : t.spelling;
    const std::string path = resolve(file);
    const std::string key = canonical(path);
    std::string chain;
    for (const Source& src : sources_) chain += src.name + " -> ";
    chain += path;
    for (const Source& src : sources_)
      if (src.canonical == key) fail("include cycle: " + chain);
    if (sources_.size() > kIncludeDepth)
      fail("includes nested deeper than " + std::to_string(kIncludeDepth) + ": " + chain);
    if (!out_.errors.empty()) return;  // the script will not run: nothing more is read
    std::shared_ptr<const std::string> text = includedText(path, file);
    const int at = line_;
    sources_.push_back({path, fs::path(path).parent_path().string(), std::make_shared<const std::string>(path), at, key});
    parseLines(*text);
    sources_.pop_back();
    line_ = at;
  }

  std::shared_ptr<const std::string> includedText(const std::string& path, const std::string& file) {
    if (auto it = included_.find(path); it != included_.end()) return chargeIncluded(it->second);
    std::string error;
    auto text = readScriptText(path, error);
    if (!text) fail("cannot read the included script '" + clipToken(file) + "': " + error);
    auto shared = std::make_shared<const std::string>(std::move(*text));
    included_.emplace(path, shared);
    out_.script.includedTexts.push_back(shared);
    return chargeIncluded(shared);
  }

  // A file included many times is parsed each time: the lines parsed in
  // all are bounded like one script's.
  std::shared_ptr<const std::string> chargeIncluded(std::shared_ptr<const std::string> text) {
    includedBytes_ += text->size();
    if (includedBytes_ > kScriptLimitBytes)
      fail("the included scripts add up to more than " + std::to_string(kScriptLimitBytes >> 20) + " MB");
    return text;
  }

  Action save(const std::vector<Token>& tokens) {
    count(tokens, 2, "save FILE.png|FILE.pbm");
    const Token& t = tokens[1];
    if (t.kind != TokenKind::Bare && t.kind != TokenKind::Text) fail("save needs a file name, not " + show(t));
    const std::string file = t.kind == TokenKind::Text ? std::string(t.bytes.begin(), t.bytes.end()) : t.spelling;
    if (file.empty()) fail("save needs a file name");
    return SaveScreen{resolve(file)};
  }

 public:
  // The lines of `text`, numbered from 1, in the current source.
  void parseLines(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a UTF-8 byte-order mark
    int number = 0;
    while (!text.empty() || number == 0) {
      const std::size_t end = text.find('\n');
      line(++number, text.substr(0, end));
      if (end == std::string_view::npos) break;
      text.remove_prefix(end + 1);
    }
  }

 private:
  struct Source {
    std::string name;       // as messages name it
    std::string directory;  // where its file names are resolved
    std::shared_ptr<const std::string> shared;  // the name for its statements; null for the script itself
    int includedAt = 0;     // the line of the including script
    std::string canonical;  // to find a cycle
  };
  static constexpr std::size_t kIncludeDepth = 16;
  static constexpr std::size_t kScriptLimitBytes = std::size_t{256} << 20;

  ParseOutcome out_;
  LastCall last_;
  int line_ = 0;
  std::vector<Source> sources_;
  std::map<std::string, std::shared_ptr<const std::string>> included_;  // by resolved path
  std::size_t includedBytes_ = 0;
};

}  // namespace

namespace {
ParseOutcome parseText(std::shared_ptr<const std::string> whole, const std::string& name, const std::string& directory) {
  Parser parser(name, directory);
  std::string_view text = *whole;
  parser.keepText(std::move(whole));
  parser.expectLines(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  parser.parseLines(text);
  return parser.finish();
}
}  // namespace

ParseOutcome parseScript(std::string_view text, const std::string& name, const std::string& directory) {
  return parseText(std::make_shared<const std::string>(text), name, directory);
}

ParseOutcome parseScriptFile(const std::string& path) {
  std::error_code ec;
  std::ifstream in(path, std::ios::binary);
  if (!in || fs::is_directory(path, ec)) {
    ParseOutcome out;
    out.script.name = path;
    out.errors.push_back({path, 0, std::string("cannot read the script: ") +
                                       (in ? "it is a directory" : std::strerror(errno))});
    return out;
  }
  // Read once into the string the statements will quote.
  std::string text;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size > 0) text.resize(static_cast<std::size_t>(size));
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  std::string directory = fs::path(path).parent_path().string();
  return parseText(std::make_shared<const std::string>(std::move(text)), path, directory);
}

}  // namespace wy700::script

// The script parser: every line is parsed (and every file it names read)
// before anything runs, so a script with a fault runs nothing.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>

#include "tools/input_file.h"
#include "tools/png_writer.h"
#include "tools/script/lexer.h"
#include "tools/script/name_suggestion.h"
#include "tools/script/png_bitmap.h"
#include "tools/script/script.h"

namespace wy700::script {

namespace {

using host::ArgKind;
namespace fs = std::filesystem;

// A word may be written signed or unsigned: the range joins that of a signed and an unsigned
// 16-bit value, and word() folds the two together.
constexpr int kWordMin = -32768;
constexpr int kWordMax = 65535;
// Bounds the bytes of one `place`, the placed data of one slot call and, through kMaxPairs, the
// length of a point list.
constexpr std::size_t kHostDataBytes = 0x10000;

// The statements that are not slot names, with the most tokens a line of
// each is lexed to (one past what it takes; 0: Call's, from the catalogue).
struct Keyword {
  std::string_view name;
  // Counts the keyword itself. fill takes 4 tokens and is lexed to 5, so count() still sees the
  // first token too many and can name it. expect gets 8 because its longest form, pixels, takes 7.
  std::size_t tokens;
};
constexpr Keyword kKeywords[] = {{"expect", 8}, {"Entry", 4},   {"Call", 0}, {"fill", 5},    {"place", 4},
                                 {"pattern", 3}, {"pause", 3}, {"save", 3}, {"include", 3}};

// The names unknown() offers as suggestions, besides the slot names.
std::vector<std::string_view> statementKeywords() {
  std::vector<std::string_view> out;
  for (const Keyword& k : kKeywords) out.push_back(k.name);
  return out;
}

// The token as written, shortened for use in a message.
std::string show(const Token& t) { return clipToken(t.spelling); }

// The line without its comment and outer blanks, as a view into the line.
std::string_view trimmedSource(std::string_view line) {
  // stripComment gives a copy, so the text is searched for in the line to get a view. Only blanks
  // come before it and it starts with a non-blank, so the first match is the right one.
  const std::string stripped = stripComment(line);
  if (stripped.empty()) return {};
  return line.substr(line.find(stripped), stripped.size());
}

// The call a value expectation refers to: the last call before it.
// Kept as numbers, and put into words only for a message: every call line
// sets it.
struct LastCall {
  // Before any call the expectations refer to the handshake, so a script may open with an
  // `expect`. Its result kind is Size, which expectResult reads as a word.
  enum class Kind { Start, Slot, Entry, Raw } kind = Kind::Start;
  // An index into the slot catalogue for Slot and Raw; Start and Entry leave it at 0 and do not
  // use it.
  int slot = 0;
  int line = 0;
  ResultKind result = ResultKind::Size;

  std::string what() const {  // "the handshake at the start", "DrawLine on line 4"
    const std::string on = " on line " + std::to_string(line);
    switch (kind) {
      case Kind::Start: return "the handshake at the start";
      case Kind::Slot: return std::string(host::slotCatalog()[slot].name) + on;
      case Kind::Entry: return "Entry" + on;
      case Kind::Raw: return "Call " + std::to_string(slot) + on;
    }
    return "";
  }
  // The values an `expect NAME VALUE` may ask for after this call. A raw Call reports none, so
  // such a line after it is a fault even when the same slot called by name would report the value.
  std::vector<ReportedName> names() const {
    switch (kind) {
      case Kind::Start:
      case Kind::Entry: return handshakeNames();
      case Kind::Slot: return reportedNames(slot);
      case Kind::Raw: return {};
    }
    return {};
  }
};

}  // namespace

// The files a script names, read and decoded once by the first parse; the
// walks over the statements take them from here.
// A script named by `include`, as read by the first parse.
struct IncludedScript {
  std::string name;       // its path, as messages name it
  std::string directory;  // where its file names are resolved
  std::string canonical;  // to find a cycle
  std::shared_ptr<const std::string> text;
  // Points into *text, so it holds only as long as that string is kept.
  std::string_view body;  // the text without a byte-order mark or an end-of-file byte
};

// The keys are paths as resolve() gives them, not canonical ones: one file reached by two
// spellings is read and kept twice. The values are shared pointers, so a cursor can copy the maps
// without copying file contents.
struct ScriptFiles {
  std::map<std::string, std::shared_ptr<const std::string>> raw;                   // by resolved path
  std::map<std::string, std::shared_ptr<const tools::PngBits>> bitmaps;            // pictures as rows
  std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>> screens;      // expect image
  std::map<std::string, std::shared_ptr<const IncludedScript>> included;           // by resolved path
};

// What a walk needs to parse the script again without touching the disk. `body` points into *text,
// and the two must stay together.
struct ScriptSource {
  std::string name, directory;
  std::shared_ptr<const std::string> text;
  std::string_view body;  // the text without a byte-order mark or an end-of-file byte
  ScriptFiles files;
};

namespace {

// The most arguments any line may have; lexing stops one past them, so that
// a line of millions of arguments costs no more than one too many.
constexpr std::size_t kMaxPairs = kHostDataBytes / 4;  // a point list that fills the segment

// The word count of the slot that takes the most, which sets how far a Call line is lexed.
std::size_t maxWordsOfCall() {
  std::size_t most = 0;
  for (const host::SlotDescription& s : host::slotCatalog()) most = std::max(most, static_cast<std::size_t>(s.words));
  return most;
}

std::size_t tokenLimit(const Token& head) {
  // A line that starts with something other than a bare word is refused by statement() on its
  // first token, so no more is lexed.
  if (head.kind != TokenKind::Bare) return 1;
  const std::string& w = head.spelling;
  for (const Keyword& k : kKeywords)
    if (w == k.name) return k.tokens != 0 ? k.tokens : 2 + maxWordsOfCall() + 1;
  // An unknown name also fails on the head alone.
  const auto slot = host::slotNumber(w);
  if (!slot) return 1;
  std::size_t n = 1;
  for (const host::ArgDescription& a : host::slotCatalog()[*slot].args) {
    // Output arguments are not written in the script, so they take no token.
    if (a.kind == ArgKind::Out16 || a.kind == ArgKind::Out8 || a.kind == ArgKind::OutRows) continue;
    // A point list is its count word and up to kMaxPairs pairs (65536 / 4 = 16384), plus one pair
    // so that a list too long is seen as such.
    n += a.kind == ArgKind::Points ? 1 + kMaxPairs + 1 : 1;
  }
  // One past the arguments, for the "too many" message: a slot with two Word arguments gives n = 3
  // and a limit of 4.
  return n + 1;
}

// The next line of `rest` (without its '\n'), counting lines in `number`.
std::optional<std::string_view> nextLine(std::string_view& rest, int& number, bool& done) {
  if (done) return std::nullopt;
  const std::size_t end = rest.find('\n');
  const std::string_view line = rest.substr(0, end);
  ++number;
  if (end == std::string_view::npos) done = true;
  else rest.remove_prefix(end + 1);
  return line;
}

// A script's text without a UTF-8 byte-order mark or a DOS end-of-file byte.
std::string_view scriptBody(std::string_view text) {
  // The mark is three bytes at the very start. Of the end-of-file bytes only one is taken off, and
  // only when it is the last byte of the text.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (!text.empty() && text.back() == '\x1A') text.remove_suffix(1);
  return text;
}

// Serves both the first parse (check) and the later walks (parse with `reading` false). It carries
// state from line to line, the last call and the stack of open scripts, so the lines must come in
// script order. It holds `files` by reference, and that object must outlive it.
class Parser {
 public:
  // `reading`: the first parse, which reads the files into `files`; the
  // walks after it only take them from there.
  Parser(const std::string& name, const std::string& directory, ScriptFiles& files, bool reading)
      : files_(files), reading_(reading) {
    out_.script.name = name;
    out_.script.directory = directory;
    // The script itself is the bottom of the stack and stays there. The canonical path is worked
    // out only in the first parse, since the walks do not look for cycles.
    sources_.push_back({name, directory, nullptr, 0, reading ? canonical(name) : ""});
  }

  // The first parse: checks the line, keeping its fault.
  void check(int number, std::string_view text) {
    try {
      // An include line gives nullopt and so is not counted itself; the statements in it are
      // counted by the nested check() calls that include() makes.
      if (parse(number, text)) ++statements_;
    } catch (const LineError& e) {
      // The first few faults are kept; the rest only counted, so that a
      // script of bad lines costs no more than its lines.
      if (out_.errors.size() < kListedErrors)
        out_.errors.push_back({sources_.back().name, number, e.what() + includedFrom()});
      else ++out_.unlisted;
    }
  }

  // The statement of the line, or nullopt for a blank or comment line.
  std::optional<Statement> parse(int number, std::string_view text) {
    // Set before the statement is parsed, because last_ and the list of saves take the line number
    // from here.
    line_ = number;
    // Lexed twice: first only the head, which decides through tokenLimit how many tokens are worth
    // lexing, then the line up to that limit.
    const std::vector<Token> head = tokenize(text, 1);
    if (head.empty()) return std::nullopt;
    const std::vector<Token> tokens = tokenize(text, tokenLimit(head[0]));
    // Taken before statement(), because an include yields no statement of its own: its lines stand
    // in its place.
    if (tokens[0].kind == TokenKind::Bare && tokens[0].spelling == "include") {
      include(tokens);
      return std::nullopt;
    }
    Statement st;
    st.line = number;
    // Null for a line of the script itself; the name of the included file otherwise.
    st.file = sources_.back().shared;
    st.action = statement(tokens);
    st.source = trimmedSource(text);
    return st;
  }

  ParseOutcome& outcome() { return out_; }
  std::size_t statements() const { return statements_; }

  // The walks: the script an `include` line just named, whose lines come
  // next (enter), until they end (leave).
  std::shared_ptr<const IncludedScript> takeInclude() { return std::exchange(pendingInclude_, nullptr); }
  // Later file names resolve against this script's directory until leave(). Each call must be
  // matched by one leave(), or the names and directories of the lines after it would be wrong.
  void enter(const IncludedScript& script, int includedAt) {
    sources_.push_back({script.name, script.directory, std::make_shared<const std::string>(script.name), includedAt,
                        script.canonical});
  }
  void leave() { sources_.pop_back(); }

 private:
  // Ends the parse of the line. check() turns the exception into a listed or counted fault, while
  // StatementCursor::advance treats it as a logic error.
  [[noreturn]] static void fail(const std::string& message) { throw LineError(message); }

  // ---- numbers ----

  static int64_t integer(const Token& t, const std::string& what) {
    if (t.kind != TokenKind::Bare) fail(what + " must be a number, not " + show(t));
    const auto v = parseInteger(t.spelling);
    if (!v) {
      // A signed number that would parse without its sign, such as -0x10, gets a message about the
      // sign instead of the general one.
      if (t.spelling.size() > 1 && (t.spelling[0] == '-' || t.spelling[0] == '+') &&
          parseInteger(t.spelling.substr(1)))
        fail(what + ": '" + show(t) + "' is not a number (a sign goes only before a decimal number)");
      fail(what + ": '" + show(t) + "' is not a number (decimal, or hexadecimal as 0x1F)");
    }
    return *v;
  }

  // Both bounds are allowed values. The check is made on 64 bits, before a caller narrows the
  // result.
  static int64_t ranged(const Token& t, const std::string& what, int64_t lo, int64_t hi) {
    const int64_t v = integer(t, what);
    if (v < lo || v > hi)
      fail(what + ": " + show(t) + " is out of range (" + std::to_string(lo) + " to " +
           std::to_string(hi) + ")");
    return v;
  }

  static uint16_t word(const Token& t, const std::string& what) {
    // The cast keeps the low 16 bits, so -1 and 65535 both give 0xFFFF, and -32768 gives 0x8000.
    return static_cast<uint16_t>(ranged(t, what, kWordMin, kWordMax));
  }

  // For a number that is only part of a token, such as one side of SEG:OFF or of a pair. integer()
  // refuses a token that is not Bare, so this relies on a new Token starting out as Bare.
  static int64_t rangedText(std::string_view spelling, const std::string& what, int64_t lo, int64_t hi) {
    Token t;
    t.spelling = std::string(spelling);
    return ranged(t, what, lo, hi);
  }

  // `n` counts the keyword too, so tokens[n] is the first one too many. The line must have been
  // lexed to at least n + 1 tokens for that case to be noticed.
  static void count(const std::vector<Token>& tokens, std::size_t n, const std::string& usage) {
    if (tokens.size() < n) fail("too few arguments; write: " + usage);
    if (tokens.size() > n) fail("too many arguments (" + show(tokens[n]) + "...); write: " + usage);
  }

  // ---- files ----

  std::string resolve(const std::string& file) const {
    const fs::path p(file);
    // The script now being parsed, which inside an include is the included one. With an empty
    // directory the path stays as written and so is relative to the working directory.
    const std::string& directory = sources_.back().directory;
    if (p.is_absolute() || directory.empty()) return p.string();
    return (fs::path(directory) / p).string();
  }

  // The bytes of a file the script names, read once however many lines name
  // it, or a fault naming it. After the first fault nothing more is read:
  // the script will not run.
  std::shared_ptr<const std::string> readFile(const std::string& file, const std::string& what,
                                              std::size_t limit) {
    // Empty bytes stand in for the file, so that the rest of the line and the lines after it can
    // still be checked for faults of form.
    if (!out_.errors.empty()) return std::make_shared<const std::string>();
    const std::string path = resolve(file);
    if (auto it = files_.raw.find(path); it != files_.raw.end()) return it->second;
    if (!reading_) fail("the " + what + " '" + clipToken(file) + "' was not read when the script was parsed");
    std::string error;
    auto in = tools::readInput(path, {limit, false}, error);
    if (!in) fail("cannot read " + what + " '" + clipToken(file) + "': " + error);
    // Reached only when the file is really read, so a file named on many lines is recorded once
    // here.
    out_.script.inputs.push_back({"the " + what + " '" + clipToken(file) + "'", in->id});
    auto bytes = std::make_shared<const std::string>(std::move(in->bytes));
    files_.raw.emplace(path, bytes);
    return bytes;
  }

  // Each statement gets its own copy of the bytes, which pass unchanged as the bitmap argument.
  std::vector<uint8_t> rawBitmap(const std::string& file) {
    const auto bytes = readFile(file, "bitmap file", kBitmapFileLimit);
    return {bytes->begin(), bytes->end()};
  }

  // A picture's pixels packed as DrawBitmap rows (a .png named with @).
  // Its size goes to `arg` (for --warn).
  std::vector<uint8_t> pngBitmap(const std::string& file, SlotArg& arg) {
    // As in readFile, nothing is read after a fault; the empty result is never drawn.
    if (!out_.errors.empty()) return {};
    const std::string path = resolve(file);
    auto it = files_.bitmaps.find(path);
    if (it == files_.bitmaps.end()) {
      const auto bytes = readFile(file, "bitmap picture", tools::kPictureFileLimit);
      std::string error;
      auto picture = tools::decodePngBits(*bytes, kBitmapFileLimit, error);
      if (!picture) fail("cannot read bitmap picture '" + clipToken(file) + "': " + error);
      it = files_.bitmaps.emplace(path, std::make_shared<const tools::PngBits>(std::move(*picture))).first;
      // The encoded picture is no longer needed.
      files_.raw.erase(path);
    }
    arg.pictureWidth = it->second->width;
    arg.pictureHeight = it->second->height;
    return it->second->bytes;
  }

  // The screen an `expect image` compares with: one copy per file.
  std::shared_ptr<const std::vector<uint8_t>> screenPicture(const std::string& file) {
    // Null is enough after a fault, as the script will not run and nothing compares with it.
    if (!out_.errors.empty()) return nullptr;
    const std::string path = resolve(file);
    if (auto it = files_.screens.find(path); it != files_.screens.end()) return it->second;
    if (!reading_) fail("the picture '" + clipToken(file) + "' was not read when the script was parsed");
    std::string error;
    auto in = tools::readInput(path, {tools::kPictureFileLimit, false}, error);
    std::optional<std::vector<uint8_t>> fb;
    if (in) fb = tools::decodeScreenPng(in->bytes, error);
    // Covers both a file that could not be read and one that did not decode: `fb` is empty in
    // either case, and `error` comes from the step that failed.
    if (!fb) fail("expect image: cannot read " + clipToken(path) + ": " + error);
    out_.script.inputs.push_back({"the picture '" + clipToken(file) + "'", in->id});
    auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(*fb));
    files_.screens.emplace(path, shared);
    return shared;
  }

  // ---- statements ----

  Action statement(const std::vector<Token>& tokens) {
    const Token& head = tokens[0];
    if (head.kind != TokenKind::Bare) fail("a line starts with an operation name, not " + show(head));
    const std::string& word = head.spelling;
    // The keywords are tried before the slot names. `include` is not among them, since parse() has
    // dealt with it by now.
    if (word == "expect") return expectation(tokens);
    if (word == "Entry") return entry(tokens);
    if (word == "Call") return rawCall(tokens);
    if (word == "fill") return fill(tokens);
    if (word == "place") return place(tokens);
    if (word == "pattern") return pattern(tokens);
    if (word == "save") return save(tokens);
    if (word == "pause") return pause(tokens);
    if (const auto slot = host::slotNumber(word)) return slotCall(*slot, tokens);
    unknown(word);
  }

  // Only the faults that are listed look for the nearest name, so that a
  // script of bad lines costs no more than its lines.
  bool listed() const { return out_.errors.size() < kListedErrors; }

  [[noreturn]] void unknown(const std::string& word) const {
    // Built on the first unknown name and kept, so the catalogue is not gone through again for
    // each bad line.
    static const std::vector<std::string_view> kKnown = [] {
      std::vector<std::string_view> known = statementKeywords();
      for (const host::SlotDescription& s : host::slotCatalog()) known.push_back(s.name);
      return known;
    }();
    const std::string shown = clipToken(word);
    if (listed())
      if (const auto near = closestName(word, kKnown))
        fail("unknown operation '" + shown + "'; did you mean " + *near + "?");
    fail("unknown operation '" + shown +
         "' (a slot name such as DrawLine, or Entry, Call, expect, fill, place, pattern, pause, save, include)");
  }

  // Goes through the catalogue's arguments in order, with `k` as the next unread token. Input
  // arguments take tokens, output arguments only add to the space needed, and what is left over at
  // the end is a fault.
  Action slotCall(int slot, const std::vector<Token>& tokens) {
    const host::SlotDescription& slotInfo = host::slotCatalog()[slot];
    const std::string name(slotInfo.name);
    // Set before the arguments are checked: an `expect` after a faulty call is still judged
    // against that call and adds no misleading fault of its own.
    last_ = {LastCall::Kind::Slot, slot, line_, resultKind(slot)};
    SlotCall call;
    call.slot = slot;
    call.args.reserve(slotInfo.args.size());
    std::size_t k = 1;
    // The bytes this call's data needs in the host's data segment, padding included.
    std::size_t placed = 0;
    // Takes one token or reports the argument by name as missing. Points does its own taking and
    // is passed `k` by reference.
    auto next = [&](const host::ArgDescription& a) -> const Token& {
      if (k >= tokens.size()) fail(a.name + " is missing; write: " + scriptUsage(slotInfo.number));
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
        // Output arguments have no value in the script, but the space for what the slot writes
        // counts towards the segment.
        case ArgKind::Out16: placed += 2 + 1; break;
        case ArgKind::Out8: placed += 1 + 1; break;
        case ArgKind::OutRows: placed += 6 + 1; break;
        case ArgKind::CountedString: arg.bytes = countedString(next(a), what); break;
        case ArgKind::CString: arg.bytes = cString(next(a), what); break;
        case ArgKind::Points: arg.word = points(tokens, k, arg.bytes, name, scriptUsage(slotInfo.number)); break;
        case ArgKind::Bitmap: arg.bytes = bitmap(next(a), what, arg); break;
      }
      // String and bitmap arguments count even when they are empty, as with x"", because their
      // padding still takes room. A point list is never empty here, so the first test covers it.
      if (!arg.bytes.empty() || a.kind == ArgKind::CountedString || a.kind == ArgKind::CString ||
          a.kind == ArgKind::Bitmap)
        placed += arg.bytes.size() + kPaddingBytes + 1;
      call.args.push_back(std::move(arg));
    }
    // Before the count: a point list too long to fit is not lexed to its end.
    if (placed > kHostDataBytes)
      fail("the data of this call (" + std::to_string(placed) +
           " bytes with padding) does not fit in the host's 64 KB data segment");
    if (k < tokens.size())
      fail("too many arguments (" + show(tokens[k]) + "...); write: " + scriptUsage(slotInfo.number));
    return call;
  }

  static std::vector<uint8_t> countedString(const Token& t, const std::string& what) {
    // Hex bytes are passed as written, with no count put in front: the script supplies the count
    // byte itself.
    if (t.kind == TokenKind::Hex) return t.bytes;
    if (t.kind != TokenKind::Text) fail(what + " must be \"text\" or x\"HEX\", not " + show(t));
    // The count must fit in the one byte in front of the text.
    if (t.bytes.size() > 255)
      fail(what + ": a counted string holds at most 255 characters, this one has " +
           std::to_string(t.bytes.size()));
    // "Hi" becomes 02 48 69.
    std::vector<uint8_t> bytes{static_cast<uint8_t>(t.bytes.size())};
    bytes.insert(bytes.end(), t.bytes.begin(), t.bytes.end());
    return bytes;
  }

  // Text gets a closing zero byte; hex bytes are passed as written, so one that needs the zero
  // must contain it.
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
    // The count is passed on as written and is not compared with the number of pairs.
    const uint16_t n = word(tokens[k++], "count of " + slotName);
    std::size_t pairs = 0;
    // Stops at the first token that is not a pair and leaves `k` on it, for the next argument or
    // for slotCall's check for leftovers.
    while (k < tokens.size() && tokens[k].kind == TokenKind::Pair) {
      const Token& p = tokens[k++];
      for (const std::string* part : {&p.first, &p.second}) {
        const auto v = static_cast<uint16_t>(rangedText(*part, "point " + clipToken(p.spelling), kWordMin, kWordMax));
        // Low byte first, x before y: (-1,2) is stored as FF FF 02 00.
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
      }
      ++pairs;
    }
    if (pairs == 0) fail("the point list needs at least the base point (x,y); write: " + usage);
    return n;
  }

  std::vector<uint8_t> bitmap(const Token& t, const std::string& what, SlotArg& arg) {
    if (t.kind == TokenKind::Hex) return t.bytes;
    // A lone '@' names no file and falls through to the message below.
    if (t.kind == TokenKind::Bare && t.spelling.size() > 1 && t.spelling[0] == '@') {
      const std::string file = t.spelling.substr(1);
      // Only the name decides: a .png is decoded into rows, while the bytes of another file are
      // taken as they are.
      if (isPngName(file)) return pngBitmap(file, arg);
      return rawBitmap(file);
    }
    fail(what + " must be x\"HEX\" or @FILE, not " + show(t));
  }

  Action entry(const std::vector<Token>& tokens) {
    const std::string use = "Entry MAGIC [DEVICEINFO]";
    if (tokens.size() < 2 || tokens.size() > 3)
      fail(std::string(tokens.size() < 2 ? "too few" : "too many") + " arguments; write: " + use);
    last_ = {LastCall::Kind::Entry, 0, line_, ResultKind::Size};
    EntryCall e;
    e.magic = word(tokens[1], "MAGIC of Entry");
    // Without DEVICEINFO the field keeps the default that EntryCall gives it.
    if (tokens.size() == 3) e.deviceInfo = word(tokens[2], "DEVICEINFO of Entry");
    return e;
  }

  // Calls a slot by number with the words given as they are. Only their number is checked against
  // the catalogue, not what they mean.
  Action rawCall(const std::vector<Token>& tokens) {
    if (tokens.size() < 2) fail("too few arguments; write: Call SLOT word...");
    const int slot = static_cast<int>(ranged(tokens[1], "SLOT of Call", 0, 51));
    const host::SlotDescription& slotInfo = host::slotCatalog()[slot];
    // The result kind is that of the slot, so `expect result` works after a raw Call, though
    // expectations of reported values do not.
    last_ = {LastCall::Kind::Raw, slot, line_, resultKind(slot)};
    RawCall call;
    call.slot = slot;
    for (std::size_t k = 2; k < tokens.size(); ++k)
      call.words.push_back(word(tokens[k], "word " + std::to_string(k - 1) + " of Call"));
    // The lexer stopped one word past the most any slot takes.
    const bool cut = call.words.size() > maxWordsOfCall();
    if (static_cast<int>(call.words.size()) != slotInfo.words)
      fail("slot " + std::to_string(slot) + " (" + std::string(slotInfo.name) + ") takes " +
           std::to_string(slotInfo.words) + " words, not " + std::to_string(call.words.size()) +
           (cut ? " or more" : ""));
    return call;
  }

  Action fill(const std::vector<Token>& tokens) {
    count(tokens, 4, "fill OFFSET COUNT VALUE");
    FillBytes f;
    const int64_t offset = ranged(tokens[1], "OFFSET of fill", 0, kScreenLast);
    const int64_t n = ranged(tokens[2], "COUNT of fill", 0, tools::kScreenBytes);
    // Each value can be in range while the sum is not: 63999 and 1 fit exactly, 63999 and 2 do
    // not. The sum is made on 64 bits, so it cannot wrap.
    if (offset + n > static_cast<int64_t>(tools::kScreenBytes))
      fail("fill " + std::to_string(offset) + " " + std::to_string(n) +
           " runs past the frame buffer's 64000 bytes");
    f.offset = static_cast<uint16_t>(offset);
    // The largest count, 64000, still fits in 16 bits. A count of 0 is accepted.
    f.count = static_cast<uint16_t>(n);
    f.value = static_cast<uint8_t>(ranged(tokens[3], "VALUE of fill", 0, 255));
    return f;
  }

  static Action place(const std::vector<Token>& tokens) {
    const std::string use = "place SEG:OFF x\"HEX\"";
    count(tokens, 3, use);
    const Token& at = tokens[1];
    // Split at the first colon. A second one would end up in the OFF part, which is then refused
    // as not a number.
    const std::size_t colon = at.spelling.find(':');
    if (at.kind != TokenKind::Bare || colon == std::string::npos)
      fail("place needs an address SEG:OFF, not " + show(at) + "; write: " + use);
    PlaceBytes p;
    // Unlike the words of a call, the two parts of an address may not be negative.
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
    // Only the bare word is accepted; "zeros" in quotes is an unknown pattern.
    if (tokens[1].kind == TokenKind::Bare) {
      if (p == "zeros") return FillPattern{Pattern::Zeros};
      if (p == "ones") return FillPattern{Pattern::Ones};
      if (p == "checker") return FillPattern{Pattern::Checker};
    }
    fail("unknown pattern " + clipToken(p) + " (zeros, ones or checker)");
  }

  static Action pause(const std::vector<Token>& tokens) {
    count(tokens, 2, "pause SECONDS");
    return Pause{static_cast<uint16_t>(ranged(tokens[1], "SECONDS of pause", 0, 3600))};
  }

  // ---- expectations ----

  static constexpr int64_t kScreenLast = 63999;

  // The fixed forms are tried first; any other word is taken as the name of a value the last call
  // reported.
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
      // X1 and Y1 are the lower limits for X2 and Y2, so the rectangle is never turned round and
      // holds at least one pixel.
      e.x2 = static_cast<int>(ranged(tokens[4], "X2 of expect pixels", e.x1, tools::kScreenWidth - 1));
      e.y2 = static_cast<int>(ranged(tokens[5], "Y2 of expect pixels", e.y1, tools::kScreenHeight - 1));
      // Both corners belong to the rectangle: 10 to 12 by 5 to 6 is 3 * 2 = 6 pixels, the largest
      // N allowed.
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
      // A quoted name may hold characters, such as blanks, that would end a bare word.
      const std::string file =
          t.kind == TokenKind::Text ? std::string(t.bytes.begin(), t.bytes.end()) : t.spelling;
      ExpectImage e;
      e.path = resolve(file);
      e.frameBuffer = screenPicture(file);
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

  // How VALUE is read depends on the last call before this line: a word, a byte, or a far pointer
  // as SEG:OFF. A call without a result makes the line a fault.
  Action expectResult(const std::vector<Token>& tokens) {
    count(tokens, 3, "expect result VALUE");
    ExpectResult e;
    // Kept in the statement so that the value can be understood without looking up the call again.
    e.kind = last_.result;
    const Token& t = tokens[2];
    switch (last_.result) {
      case ResultKind::None:
        fail("the last call (" + last_.what() + ") returns no result");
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
          fail("the result of " + last_.what() + " is a far pointer, written SEG:OFF (as 0x9BC0:0)");
        e.segment = static_cast<uint16_t>(rangedText(t.spelling.substr(0, colon), "SEG", 0, 65535));
        // The offset goes in the value field: 0x9BC0:0 gives segment 0x9BC0 and value 0.
        e.value = static_cast<uint16_t>(rangedText(t.spelling.substr(colon + 1), "OFF", 0, 65535));
        break;
      }
    }
    return e;
  }

  // Works in two steps, to tell a misspelt name from a correct one that the last call does not
  // report. The first looks among the names of all slots and the handshake, the second only among
  // those of the last call.
  Action expectReported(const std::string& what, const std::vector<Token>& tokens) {
    std::vector<std::string> known;
    auto note = [&](const ReportedName& n) {
      // Several slots can report the same name; it is listed once, in the place where it first
      // came up.
      if (std::find(known.begin(), known.end(), n.name) == known.end()) known.push_back(n.name);
    };
    for (int s = 0; s < static_cast<int>(host::slotCatalog().size()); ++s)
      for (const ReportedName& n : reportedNames(s)) note(n);
    for (const ReportedName& n : handshakeNames()) note(n);
    if (std::find(known.begin(), known.end(), what) == known.end()) {
      std::vector<std::string_view> names = {"pixel", "pixels", "fb", "result", "image", "console"};
      names.insert(names.end(), known.begin(), known.end());
      if (listed())
        if (const auto near = closestName(what, names))
          fail("unknown expectation '" + clipToken(what) + "'; did you mean expect " + *near + "?");
      std::string list;
      for (const std::string& k : known) list += ", " + k;
      fail("unknown expectation '" + clipToken(what) + "' (pixel, pixels, fb, result, image, console" + list + ")");
    }
    count(tokens, 3, "expect " + what + " VALUE");
    for (const ReportedName& n : last_.names()) {
      if (n.name != what) continue;
      ExpectReported e;
      e.name = n;
      // The name decides the range: a byte value takes 0 to 255, a word also a negative number.
      e.value = n.byte ? static_cast<uint16_t>(ranged(tokens[2], what + " (a byte)", 0, 255))
                       : word(tokens[2], what);
      return e;
    }
    fail("the last call (" + last_.what() + ") reports no " + what);
  }

  // ---- composing scripts ----

  static std::string canonical(const std::string& path) {
    std::error_code ec;
    // Resolves links and ".." as far as the path exists, so two spellings of one file compare
    // equal. If that fails, the path as given has to do.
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
  // stand in place of this one. The first parse reads and checks them here;
  // the walks hand the script to their cursor (takeInclude).
  void include(const std::vector<Token>& tokens) {
    count(tokens, 2, "include FILE");
    const Token& t = tokens[1];
    if (t.kind != TokenKind::Bare && t.kind != TokenKind::Text) fail("include needs a file name, not " + show(t));
    const std::string file = t.kind == TokenKind::Text ? std::string(t.bytes.begin(), t.bytes.end()) : t.spelling;
    const std::string path = resolve(file);
    // In a walk the script is only handed over; the cursor enters it and feeds its lines.
    if (!reading_) {
      const auto it = files_.included.find(path);
      if (it == files_.included.end()) fail("the included script '" + clipToken(file) + "' was not read when the script was parsed");
      pendingInclude_ = it->second;
      return;
    }
    const std::string key = canonical(path);
    std::string chain;
    for (const Source& src : sources_) chain += src.name + " -> ";
    chain += path;
    // Compares with the scripts now open, not with all those seen: including one file twice in a
    // row is allowed, including it from within itself is not.
    for (const Source& src : sources_)
      if (src.canonical == key) fail("include cycle: " + chain);
    // The stack also holds the script itself, so 16 levels of include are accepted and the 17th is
    // refused.
    if (sources_.size() > kIncludeDepth)
      fail("includes nested deeper than " + std::to_string(kIncludeDepth) + ": " + chain);
    if (!out_.errors.empty()) return;  // the script will not run: nothing more is read
    const std::shared_ptr<const IncludedScript> script = includedScript(path, file, key);
    // The nested check() calls overwrite line_, so the line of the include is kept here and put
    // back afterwards.
    const int at = line_;
    enter(*script, at);
    std::string_view rest = script->body;
    int number = 0;
    bool done = false;
    while (const auto line = nextLine(rest, number, done)) check(number, *line);
    // Always reached after the loop over the lines, since check() catches their faults and does
    // not let them out.
    leave();
    line_ = at;
  }

  // Reads the script on its first include and takes it from the map after that. The size limit is
  // applied on each call, whether or not the file was read.
  std::shared_ptr<const IncludedScript> includedScript(const std::string& path, const std::string& file,
                                                       const std::string& key) {
    auto it = files_.included.find(path);
    if (it == files_.included.end()) {
      std::string error;
      auto in = tools::readInput(path, {kScriptLimit, false}, error);
      if (!in) fail("cannot read the included script '" + clipToken(file) + "': " + error);
      out_.script.inputs.push_back({"the included script '" + clipToken(file) + "'", in->id});
      auto script = std::make_shared<IncludedScript>();
      script->name = path;
      // The included script's own file names are resolved against its directory, not that of the
      // script that includes it.
      script->directory = fs::path(path).parent_path().string();
      script->canonical = key;
      script->text = std::make_shared<const std::string>(std::move(in->bytes));
      script->body = scriptBody(*script->text);
      it = files_.included.emplace(path, std::move(script)).first;
    }
    // A script included many times is checked each time: the lines checked
    // in all are bounded like one script's.
    includedBytes_ += it->second->body.size();
    if (includedBytes_ > kScriptLimit)
      fail("the included scripts add up to more than " + std::to_string(kScriptLimit >> 20) + " MB");
    return it->second;
  }

  Action save(const std::vector<Token>& tokens) {
    count(tokens, 2, "save FILE.png|FILE.pbm");
    const Token& t = tokens[1];
    if (t.kind != TokenKind::Bare && t.kind != TokenKind::Text) fail("save needs a file name, not " + show(t));
    const std::string file = t.kind == TokenKind::Text ? std::string(t.bytes.begin(), t.bytes.end()) : t.spelling;
    // Only a quoted name can be empty.
    if (file.empty()) fail("save needs a file name");
    const std::string path = file == "-" ? file : resolve(file);  // "-": standard output, as for -o
    // Recorded in the first parse alone, so that walking the statements does not add to the list.
    if (reading_) out_.script.saves.push_back({path, sources_.back().name, line_});
    return SaveScreen{path};
  }

  struct Source {
    std::string name;       // as messages name it
    std::string directory;  // where its file names are resolved
    // One string is shared by the statements of an included script, so they need no copy of the
    // name each.
    std::shared_ptr<const std::string> shared;  // the name for its statements; null for the script itself
    int includedAt = 0;     // the line of the including script
    std::string canonical;  // to find a cycle (first parse)
  };
  static constexpr std::size_t kIncludeDepth = 16;

  ParseOutcome out_;
  // Not reset when an include starts or ends: an `expect` right after an include line refers to
  // the last call inside the included script.
  LastCall last_;
  int line_ = 0;
  ScriptFiles& files_;
  bool reading_;
  std::size_t statements_ = 0;
  std::vector<Source> sources_;
  // Set by include() in a walk and taken by the cursor before the next line is parsed.
  std::shared_ptr<const IncludedScript> pendingInclude_;
  // The total over the whole first parse, which includedScript() holds to the size limit of one
  // script.
  std::size_t includedBytes_ = 0;
};


}  // namespace

// Walks a script by parsing it again, one statement at a time, with the files of the first parse.
// The parser refers to this object's own `files`, so that member is declared before it, and a
// copied cursor would still refer to the files of the original.
struct StatementCursor {
  // Where the walk stands in one script: the script itself first, then
  // each included one while its lines are walked.
  struct Place {
    std::string_view rest;
    int number = 0;
    bool lastLine = false;
    std::string name;
  };
  // Keeps the text alive that the views in `places` point into.
  std::shared_ptr<const ScriptSource> source;
  ScriptFiles files;  // shares the first parse's copies
  Parser parser;
  std::vector<Place> places;
  // Empty once the walk has passed the last statement.
  std::optional<Statement> current;

  explicit StatementCursor(std::shared_ptr<const ScriptSource> s)
      : source(std::move(s)), files(source->files), parser(source->name, source->directory, files, false) {
    places.push_back({source->body, 0, false, source->name});
    advance();
  }
  // Parses on until a line gives a statement or no script is left open. Blank lines, comments and
  // include lines are passed over here.
  void advance() {
    current.reset();
    while (!places.empty()) {
      Place& at = places.back();
      const auto line = nextLine(at.rest, at.number, at.lastLine);
      if (!line) {
        places.pop_back();
        // While a place is left, the one that ended was an included script, which the parser
        // entered and now leaves. The parser's entry for the script itself is not popped.
        if (!places.empty()) parser.leave();
        continue;
      }
      try {
        current = parser.parse(at.number, *line);
      } catch (const LineError& e) {
        // The first parse took this line: the text cannot have changed.
        throw std::logic_error(at.name + ":" + std::to_string(at.number) + ": " + e.what());
      }
      if (current) return;
      if (const auto included = parser.takeInclude()) {
        // Must come before the push_back: `at` is a reference into `places`, and growing the
        // vector may leave it dangling.
        parser.enter(*included, at.number);
        places.push_back({included->body, 0, false, included->name});
      }
    }
  }
};

// Valid only while atEnd() is false. The reference shows the statement of the current position and
// does not outlast the next ++.
const Statement& StatementList::iterator::operator*() const { return *cursor_->current; }
StatementList::iterator& StatementList::iterator::operator++() {
  // Copies of an iterator share one cursor, so advancing one moves them all.
  cursor_->advance();
  return *this;
}
// An iterator without a cursor, as begin() gives for an empty list, is at its end from the start.
bool StatementList::iterator::atEnd() const { return !cursor_ || !cursor_->current; }

StatementList::iterator StatementList::begin() const {
  iterator it;
  // Each begin() makes its own cursor and parses again from the first line, so separate loops do
  // not disturb one another.
  if (source_ && count_ > 0) it.cursor_ = std::make_shared<StatementCursor>(source_);
  return it;
}

// Keeps the statements from the first up to the highest index asked for. A higher index clears
// them and walks again from the start: with 3 kept, asking for [5] parses and keeps 0 to 5.
// References given out earlier are then no longer valid, and a loop over rising indexes parses
// again at each step, so going through all statements is better done with begin().
const Statement& StatementList::operator[](std::size_t i) const {
  if (i >= count_) throw std::out_of_range("statement " + std::to_string(i) + " of " + std::to_string(count_));
  if (!kept_) kept_ = std::make_shared<std::vector<Statement>>();
  if (kept_->size() <= i) {
    kept_->clear();
    for (const Statement& st : *this) {
      kept_->push_back(st);
      if (kept_->size() > i) break;
    }
  }
  return (*kept_)[i];
}

namespace {

ParseOutcome parseText(std::shared_ptr<const std::string> whole, const std::string& name, const std::string& directory) {
  auto source = std::make_shared<ScriptSource>();
  source->name = name;
  source->directory = directory;
  // `whole` itself is moved away further down; this second pointer keeps the string in place for
  // the views in the source.
  source->text = whole;
  std::string_view text = scriptBody(*whole);
  source->body = text;
  // The parser fills source->files directly, so the files it reads are there for the walks later.
  Parser parser(name, directory, source->files, true);
  int number = 0;
  bool done = false;
  while (const auto line = nextLine(text, number, done)) parser.check(number, *line);
  ParseOutcome out = std::move(parser.outcome());
  if (!out.ok()) {
    // A script with faults is not run, so what it would have read or written is not reported
    // either.
    out.script.inputs.clear();
    out.script.saves.clear();
    return out;
  }
  out.script.text = std::move(whole);
  const std::size_t count = parser.statements();
  // The list holds no parsed statements, only the source and their number; they are parsed again
  // when someone walks it.
  out.script.statements = StatementList(std::move(source), count);
  return out;
}

}  // namespace

// Copies the text, so the caller's view need not outlive the call.
ParseOutcome parseScript(std::string_view text, const std::string& name, const std::string& directory) {
  return parseText(std::make_shared<const std::string>(text), name, directory);
}

ParseOutcome parseScriptFile(const std::string& path) {
  const bool standardInput = path == "-";
  const std::string name = standardInput ? "stdin" : path;
  std::string error;
  auto in = tools::readInput(path, {kScriptLimit, true}, error);
  if (!in) {
    ParseOutcome out;
    out.script.name = name;
    out.errors.push_back({name, 0, "cannot read the script: " + error});
    return out;
  }
  const tools::FileId id = in->id;
  // Standard input has no directory, so the file names in such a script are relative to the
  // working directory.
  std::string directory = standardInput ? "" : fs::path(path).parent_path().string();
  ParseOutcome out = parseText(std::make_shared<const std::string>(std::move(in->bytes)), name, directory);
  // Put in front of the files the script names, and only when the parse succeeded, since parseText
  // has emptied the list otherwise.
  if (out.ok()) out.script.inputs.insert(out.script.inputs.begin(), {"the script " + clipToken(name), id});
  return out;
}

}  // namespace wy700::script

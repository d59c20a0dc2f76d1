// A call script: driver calls, screen set-up and expectations, one per
// line, as the wy700 tool and the tests run them. See docs/wy700-tool.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/slot_catalog.h"
#include "tools/file_identity.h"

namespace wy700::script {

// What a slot hands back in DX:AX, as the slot defines it.
enum class ResultKind {
  None,        // the result word is undefined
  Word,        // AX
  Byte,        // AL
  FarPointer,  // DX:AX = segment:offset
  Size,        // the handshake: AX, the driver's size in paragraphs
};
ResultKind resultKind(int slot);

// How a reported value is shown: segments and offsets in hexadecimal.
enum class ValueStyle { Decimal, Hex };

// A value a call reports through an out-cell or the handshake block.
struct ReportedName {
  std::string name;
  bool byte = false;  // an 8-bit cell
  ValueStyle style = ValueStyle::Decimal;
};

// Every placed argument (strings, point lists, bitmaps) is followed in host
// memory by this many bytes of kPaddingByte, so a driver that reads past
// the given bytes sees a known value.
constexpr std::size_t kPaddingBytes = 256;
constexpr uint8_t kPaddingByte = 0xCC;
// Out-cells start out holding kPaddingByte too.

// One argument of a slot call, in the catalog's order.
struct SlotArg {
  host::ArgKind kind = host::ArgKind::Word;  // its name is the catalogue's
  uint16_t word = 0;           // Word, Int; the count of Points
  std::vector<uint8_t> bytes;  // CountedString, CString, Points, Bitmap: what is placed
  int pictureWidth = 0;        // Bitmap read from a PNG picture: its size in pixels
  int pictureHeight = 0;
};

struct SlotCall {
  int slot = 0;
  std::vector<SlotArg> args;
};
struct RawCall {
  int slot = 0;
  std::vector<uint16_t> words;
};
struct EntryCall {
  uint16_t magic = 0;
  uint16_t deviceInfo = 0;
};
struct FillBytes {
  uint16_t offset = 0;
  uint16_t count = 0;
  uint8_t value = 0;
};
// Bytes written into host memory at SEG:OFF (the offset wrapping within
// the segment) and handed to the next call.
struct PlaceBytes {
  uint16_t segment = 0;
  uint16_t offset = 0;
  std::vector<uint8_t> bytes;
};
enum class Pattern { Zeros, Ones, Checker };
struct FillPattern {
  Pattern pattern = Pattern::Zeros;
};

struct ExpectPixel {
  int x = 0, y = 0;
  bool set = false;
};
struct ExpectPixels {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int count = 0;
};
struct ExpectFb {
  uint16_t offset = 0;
  uint8_t value = 0;
};
struct ExpectResult {
  ResultKind kind = ResultKind::Word;
  uint16_t value = 0;    // AX, AL or the offset of a far pointer
  uint16_t segment = 0;  // FarPointer only
};
struct ExpectReported {
  ReportedName name;
  uint16_t value = 0;
};
struct ExpectImage {
  std::string path;  // as resolved against the script
  std::shared_ptr<const std::vector<uint8_t>> frameBuffer;  // read while parsing
};
struct ExpectConsole {
  std::string text;
};
// `save FILE`: the screen at this point written as a picture (PNG, or PBM
// for a .pbm name), with the run's other outputs.
struct SaveScreen {
  std::string path;  // as resolved against the script that names it
};
// Holds the picture on a real machine's monitor (the kit); every other host
// skips it.
struct Pause {
  uint16_t seconds = 0;  // 0: until a key
};

using Action = std::variant<SlotCall, RawCall, EntryCall, PlaceBytes, FillBytes, FillPattern, ExpectPixel,
                            ExpectPixels, ExpectFb, ExpectResult, ExpectReported, ExpectImage,
                            ExpectConsole, SaveScreen, Pause>;

struct Statement {
  int line = 0;
  std::string_view source;  // the line as written, comment and outer blanks removed (in Script::text)
  Action action;
  // The included script the line stands in (its path as messages name
  // it); null for a line of the script itself.
  std::shared_ptr<const std::string> file;
};

// The text and the files a parsed script's statements come from (parser.cpp).
struct ScriptSource;
// Where a walk over the statements stands (parser.cpp).
struct StatementCursor;

// The statements of a parsed script. They are parsed again from the text
// each time they are walked (the files they name were read once, by the
// first parse), so a script costs its text and its files, never memory
// for each line.
class StatementList {
 public:
  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Statement;
    using difference_type = std::ptrdiff_t;
    using pointer = const Statement*;
    using reference = const Statement&;
    const Statement& operator*() const;
    const Statement* operator->() const { return &**this; }
    iterator& operator++();
    // Only the end is compared with.
    bool operator==(const iterator& other) const { return atEnd() == other.atEnd(); }

   private:
    friend class StatementList;
    bool atEnd() const;
    std::shared_ptr<StatementCursor> cursor_;
  };

  StatementList() = default;
  StatementList(std::shared_ptr<const ScriptSource> source, std::size_t count)
      : source_(std::move(source)), count_(count) {}
  iterator begin() const;
  iterator end() const { return {}; }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Statement i, for tests and small scripts: the statements up to it are
  // kept from then on.
  const Statement& operator[](std::size_t i) const;

 private:
  std::shared_ptr<const ScriptSource> source_;
  std::size_t count_ = 0;
  mutable std::shared_ptr<std::vector<Statement>> kept_;
};

struct Script {
  std::string name;       // the script's path as given, used in messages
  std::string directory;  // where @FILE and expect image paths are resolved
  std::shared_ptr<const std::string> text;  // the whole script, which the statements quote
  StatementList statements;
  // Every file the parse read (the script itself, included scripts,
  // pictures, bitmap files), once each: no output of the run may replace
  // one of them.
  std::vector<tools::NamedInput> inputs;
  // Every `save` of the script and the scripts it includes, in order, as
  // the first parse found them: the outputs to declare before the run.
  struct Save {
    std::string path;  // as the statement holds it
    std::string file;  // where it stands
    int line = 0;
  };
  std::vector<Save> saves;
  // The name messages give the statement's file.
  const std::string& fileOf(const Statement& st) const { return st.file ? *st.file : name; }
};

// The largest script read, and the largest bitmap file (it must fit in the
// host's 64 KB data segment).
constexpr std::size_t kScriptLimit = std::size_t{256} << 20;
constexpr std::size_t kBitmapFileLimit = std::size_t{64} << 10;

// "NAME:LINE: message", or "NAME: message" for line 0.
struct ScriptError {
  std::string file;
  int line = 0;
  std::string message;
  std::string text() const;
};

// Faults listed one by one; the others are counted ("and N more").
constexpr std::size_t kListedErrors = 20;

struct ParseOutcome {
  Script script;                    // empty unless the whole script parsed
  std::vector<ScriptError> errors;  // the first kListedErrors faults; empty when it parsed
  std::size_t unlisted = 0;         // faults beyond those
  bool ok() const { return errors.empty(); }
};

// Reads and parses the file at `path` ("-": standard input, named "stdin"
// in messages); the directory of `path` resolves relative file names.
// Nothing is run.
ParseOutcome parseScriptFile(const std::string& path);
// Parses `text` as the script `name` with files relative to `directory`.
ParseOutcome parseScript(std::string_view text, const std::string& name,
                         const std::string& directory);

// How a call of the slot is written in a script, e.g. `DrawLine x1 y1 x2 y2`
// (out-cells are placed by the tool and not written).
std::string scriptUsage(int slot);

// The names a call reports, in the order a trace shows them.
std::vector<ReportedName> reportedNames(int slot);
std::vector<ReportedName> handshakeNames();

}  // namespace wy700::script

// Differential tests: the same calls on the native build and on the DOS
// image must leave the two simulated PCs identical, bit for bit: results,
// out-cells and all other memory outside the driver's own block (frame
// buffer, text buffer, DOS blocks and control blocks), port log, console,
// DOS call log, BIOS state and interrupt log.
#ifdef WY700_HAVE_IMAGE

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "host/image_host.h"
#include "host/slot_catalog.h"
#include "tests/host_test.h"

namespace wy700::testing {
namespace {

using host::ArgKind;
using host::CallResult;
using host::FarPtr;
using host::Host;

// Makes the same calls on a native host and on an image host and compares the two simulated
// machines after each one. Tests describe calls as PlannedCall values, built mostly by the small
// helpers, and CrossHost runs each on the native side first, compares the returned registers and
// then lets agree() compare logs, BIOS state, arenas and memory. Both hosts live as long as the
// test, so every call works on the state the earlier ones left. The tests that call the driver
// make a handshake first.
bool bothHostsSelected() {
  const std::vector<std::string> kinds = testHostKinds();
  auto has = [&](const char* k) { return std::find(kinds.begin(), kinds.end(), k) != kinds.end(); };
  return has("native") && has("image");
}

// One call as data, so that it can be made identically on both hosts:
// the blobs are placed in host memory first, then the argument words are
// formed, a pointer argument taking the address of its blob.
struct PlannedCall {
  int slot = 0;
  struct Arg {
    int blob = -1;  // >= 0: far pointer to that blob (two words)
    uint16_t value = 0;
  };
  std::vector<Arg> args;
  std::vector<std::vector<uint8_t>> blobs;

  // Text for failure messages. Words are shown signed, so 0xFFFF reads -1, and a pointer shows as
  // its blob's index and size, such as &blob0[2], because the address exists only once a host has
  // placed the blob.
  std::string describe() const {
    std::ostringstream out;
    out << host::slotCatalog()[slot].name << "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (i) out << ", ";
      if (args[i].blob >= 0) out << "&blob" << args[i].blob << "[" << blobs[args[i].blob].size() << "]";
      else out << static_cast<int16_t>(args[i].value);
    }
    return out.str() + ")";
  }
};

// Owns the two hosts. A step that changes a machine has to change both alike, through both(),
// call() or handshake(): a change made to one side alone is reported as a difference by each
// agree() until it is undone.
class CrossHost {
 public:
  CrossHost() : native_(host::makeHost("native")), image_(host::makeHost("image")) {}

  Host& native() { return *native_; }
  Host& image() { return *image_; }

  // Runs `f` on both hosts and compares the machines afterwards.
  ::testing::AssertionResult both(const std::string& what, const std::function<void(Host&)>& f) {
    f(*native_);
    f(*image_);
    // Logged before the comparison, so that a failure message names this step as the last one.
    log_.push_back(what);
    return agree();
  }

  ::testing::AssertionResult call(const PlannedCall& c) {
    CallResult rn, ri;
    auto run = [&](Host& h) {
      // Placement starts afresh for each call, which keeps the cells of a call at predictable
      // offsets; RefusedAllocationsAgree relies on this to find the status cell.
      h.forgetPlacements();
      std::vector<FarPtr> at;
      // All blobs are placed before any word is formed, since an argument refers to its blob by
      // index.
      for (const auto& b : c.blobs) at.push_back(h.place(b));
      std::vector<uint16_t> words;
      for (const auto& a : c.args) {
        if (a.blob >= 0) {
          // A pointer becomes two words, segment first and then offset, so the word list can be
          // longer than args.
          words.push_back(at[a.blob].segment);
          words.push_back(at[a.blob].offset);
        } else {
          words.push_back(a.value);
        }
      }
      return h.call(c.slot, words);
    };
    rn = run(*native_);
    ri = run(*image_);
    log_.push_back(c.describe());
    // AX and DX are compared whole here, whatever kind of result the call has. Memory is looked at
    // only if they match.
    if (rn.ax != ri.ax || rn.dx != ri.dx)
      return failure() << "results differ: native DX:AX " << hex(rn.dxax(), 8) << ", image " << hex(ri.dxax(), 8);
    return agree();
  }

  ::testing::AssertionResult handshake(uint16_t magic, uint16_t deviceInfo) {
    host::HandshakeResult a, b;
    a = native_->handshake(magic, deviceInfo);
    b = image_->handshake(magic, deviceInfo);
    log_.push_back("handshake " + hex(magic, 4));
    if (a.size != b.size || !(a.block == b.block)) return failure() << "handshake results differ";
    return agree();
  }

  ::testing::AssertionResult agree() {
    // Returns at the first difference, so a message names only the earliest one in this order even
    // if several things differ.
    const pc::Pc& n = native_->machine();
    const pc::Pc& i = image_->machine();
    if (n.ports != i.ports) return failure() << "port logs differ";
    if (n.console != i.console) return failure() << "consoles differ: '" << n.console << "' vs '" << i.console << "'";
    if (n.interruptLog != i.interruptLog) return failure() << "interrupt logs differ";
    if (n.interruptsEnabled != i.interruptsEnabled) return failure() << "interrupt flags differ";
    if (!sameDosLog(n.dos.log(), i.dos.log())) return failure() << "DOS call logs differ";
    if (!(n.bios.state() == i.bios.state())) return failure() << "BIOS video states differ";
    // This check has to come before the memory walk: the ranges to skip are taken from the image's
    // arena alone, and they fit the native machine only because both arenas are known to be equal.
    if (native_->arena() != image_->arena())
      return failure() << "DOS arenas differ:\n" << n.dos.describe() << "vs\n" << i.dos.describe();
    // All memory but the driver's own block (the native build keeps its
    // state elsewhere) and the host stack the image runs on.
    std::vector<host::MemoryRange> skip;
    for (const pc::ArenaBlock& b : image_->arena())
      if (b.segment == image_->driverSegment() || b.segment == hostStackSegment())
        skip.push_back({pc::linear(b.segment, 0), pc::linear(b.segment, 0) + b.paragraphs * 16u});
    const uint8_t* a = n.memory.data();
    const uint8_t* c = i.memory.data();
    const std::size_t size = n.memory.size();
    std::size_t at = 0;
    // Walks memory in alternating steps: jump over a skipped range, or compare up to the nearest
    // range that begins further on. With one range from 0x2000 to 0x3000 it compares 0 to 0x2000,
    // jumps to 0x3000 and compares the rest. The ranges need not be sorted.
    while (at < size) {
      const auto s = std::find_if(skip.begin(), skip.end(), [&](const host::MemoryRange& r) { return r.contains(at); });
      if (s != skip.end()) {
        at = s->end;
        continue;
      }
      std::size_t end = size;
      for (const auto& r : skip)
        if (r.begin > at) end = std::min<std::size_t>(end, r.begin);
      const auto m = std::mismatch(a + at, a + end, c + at);
      if (m.first != a + end) {
        const std::size_t where = static_cast<std::size_t>(m.first - a);
        return failure() << "memory differs at linear " << hex(static_cast<uint32_t>(where), 5) << " (" << region(where)
                         << "): native " << hex(*m.first, 2) << ", image " << hex(*m.second, 2);
      }
      at = end;
    }
    return ::testing::AssertionSuccess();
  }

 private:
  static bool sameDosLog(const std::vector<pc::DosCallRecord>& a, const std::vector<pc::DosCallRecord>& b) {
    auto same = [](const pc::DosCallRecord& x, const pc::DosCallRecord& y) {
      return x.function == y.function && x.bx == y.bx && x.es == y.es && x.outcome.ok == y.outcome.ok &&
             x.outcome.ax == y.outcome.ax && x.outcome.bx == y.outcome.bx;
    };
    // Giving both end iterators makes logs of different length unequal instead of reading past the
    // shorter one.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
  }
  static std::string hex(uint32_t v, int digits) {
    char buf[16];
    // The digits argument is a minimum width: hex(0x5A, 4) gives 005A, and a larger value is
    // printed in full. Eight digits and the terminator fit the buffer easily.
    std::snprintf(buf, sizeof buf, "%0*X", digits, v);
    return buf;
  }
  uint16_t hostStackSegment() const {
    // The host's blocks come first in the arena: its data, then its stack.
    const auto blocks = image_->arena();
    // The bound k + 1 keeps the look at the following block inside the list, also when the list is
    // empty. The result is 0 if the host's data block is absent or last.
    for (std::size_t k = 0; k + 1 < blocks.size(); ++k)
      if (blocks[k].segment == image_->hostDataSegment()) return blocks[k + 1].segment;
    return 0;
  }
  // Names the place of a difference for the message; the first match wins. The host data test
  // comes before the arena loop because that segment is an arena block too and would otherwise be
  // reported as a plain DOS block.
  std::string region(std::size_t linear) const {
    if (linear >= 0xA0000 && linear < 0xA0000 + 64000) return "frame buffer";
    if (linear >= 0xB0000 && linear < 0xC0000) return "text buffer";
    const uint32_t data = pc::linear(image_->hostDataSegment(), 0);
    if (linear >= data && linear < data + 0x10000) return "host data / out-cells";
    for (const pc::ArenaBlock& b : image_->arena()) {
      if (linear >= pc::linear(b.mcb, 0) && linear < pc::linear(b.segment, 0)) return "a memory control block";
      if (linear >= pc::linear(b.segment, 0) && linear < pc::linear(b.segment, 0) + b.paragraphs * 16u)
        return "DOS block " + hex(b.segment, 4);
    }
    return "other memory";
  }
  ::testing::AssertionResult failure() {
    ::testing::AssertionResult r = ::testing::AssertionFailure();
    // The log is empty only when agree() is called directly on a fresh pair. Otherwise the count
    // includes the step that has just run.
    if (log_.empty()) r << "before any step: ";
    else r << "after " << log_.size() << " steps, the last " << log_.back() << ": ";
    return r;
  }

  std::unique_ptr<Host> native_;
  std::unique_ptr<Host> image_;
  std::vector<std::string> log_;
};

// ---- building calls

// Words may be given signed; they are passed as their 16-bit patterns.
PlannedCall plan(std::string_view name, std::initializer_list<int> words) {
  PlannedCall c;
  // The name must be one the catalogue knows, since the lookup result is dereferenced unchecked.
  c.slot = *host::slotNumber(name);
  // The cast keeps the low 16 bits: -3 becomes 0xFFFD.
  for (int w : words) c.args.push_back({-1, static_cast<uint16_t>(w)});
  return c;
}

// Adds a far-pointer argument to a new blob.
void pointerTo(PlannedCall& c, std::vector<uint8_t> blob) {
  // The blob's index is the list size before the blob is added, so this line must stay ahead of
  // the next one.
  c.args.push_back({static_cast<int>(c.blobs.size()), 0});
  c.blobs.push_back(std::move(blob));
}
void word(PlannedCall& c, uint16_t w) { c.args.push_back({-1, w}); }

// Builds the calls that take a two-byte cell, the largest zoom and a one-byte status cell. The
// cells start as 0xCC, so a cell written on one host and left alone on the other shows up in the
// memory comparison, unless 0xCC itself was written.
PlannedCall openLike(std::string_view name, uint16_t maxZoom) {
  PlannedCall c;
  c.slot = *host::slotNumber(name);
  pointerTo(c, std::vector<uint8_t>(2, 0xCC));
  word(c, maxZoom);
  pointerTo(c, std::vector<uint8_t>(1, 0xCC));
  return c;
}

// The text pointer stands between two groups of words, and either group may be empty: the
// zero-terminated text calls below pass one word ahead of it, the counted ones none.
PlannedCall withText(std::string_view name, std::initializer_list<int> before, std::vector<uint8_t> text,
                     std::initializer_list<int> after) {
  PlannedCall c;
  c.slot = *host::slotNumber(name);
  for (int w : before) word(c, static_cast<uint16_t>(w));
  pointerTo(c, std::move(text));
  for (int w : after) word(c, static_cast<uint16_t>(w));
  return c;
}

std::vector<uint8_t> zstr(std::string_view s) {
  std::vector<uint8_t> v(s.begin(), s.end());
  v.push_back(0);
  return v;
}
// The length goes in front as one byte, so an empty string is the single byte 0. Texts must stay
// within 255 characters; 256 would be stored as length 0.
std::vector<uint8_t> counted(std::string_view s) {
  std::vector<uint8_t> v;
  v.push_back(static_cast<uint8_t>(s.size()));
  for (char ch : s) v.push_back(static_cast<uint8_t>(ch));
  return v;
}

class CrossHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip leaves SetUp at once and the test body does not run, so t() is used only when
    // twins_ has been filled. Each test gets a new pair, and no state passes from one test to
    // another.
    if (!bothHostsSelected()) GTEST_SKIP() << "needs the native and the image host";
    twins_ = std::make_unique<CrossHost>();
  }
  CrossHost& t() { return *twins_; }
  std::unique_ptr<CrossHost> twins_;
};

// The comparison itself: a single byte changed on one side shows, and is
// placed.
TEST_F(CrossHostTest, TheComparisonFindsASingleChangedByte) {
  // The machines must agree before anything is changed, or the failures expected below would prove
  // nothing about the changed byte.
  ASSERT_TRUE(t().agree());
  struct Poke {
    uint32_t linear;
    const char* region;
  };
  // One address for each kind of place that region() tells apart by a fixed range, the host data
  // segment or an arena block. The first is the last byte of the 64000-byte frame buffer; 0x9FFF0
  // starts the last 16 bytes below it.
  const Poke pokes[] = {
      {0xA0000 + 63999, "frame buffer"},
      {0xB8000, "text buffer"},
      {pc::linear(t().image().hostDataSegment(), 0x1234), "host data / out-cells"},
      {0x9FFF0, "DOS block"},
  };
  for (const Poke& p : pokes) {
    SCOPED_TRACE(p.region);
    uint8_t& byte = t().image().machine().memory.data()[p.linear];
    // Flipping a bit makes the byte differ whatever it held, which a fixed value could not
    // promise. The same XOR afterwards restores it before the checks, so each poke is tested
    // alone.
    byte ^= 0x10;
    const ::testing::AssertionResult r = t().agree();
    byte ^= 0x10;
    EXPECT_FALSE(r);
    EXPECT_NE(std::string(r.message()).find(p.region), std::string::npos) << r.message();
  }
  EXPECT_TRUE(t().agree());
}

TEST_F(CrossHostTest, HandshakeVariantsAgree) {
  // The handshakes run one after another on the same pair, so each meets what the previous one
  // left, and the closing call runs on the state after the last.
  EXPECT_TRUE(t().handshake(0xA55A, 0x7777));
  EXPECT_TRUE(t().handshake(0xA55B, 0x7777));
  EXPECT_TRUE(t().handshake(0x0000, 0x7777));
  EXPECT_TRUE(t().handshake(0xA55C, 0x1234));
  EXPECT_TRUE(t().call(plan("IgnoredCall", {1, 2, 3})));
}

TEST_F(CrossHostTest, OpeningClosingAndTheTwoBlocksAgree) {
  ASSERT_TRUE(t().handshake(0xA55B, 0));
  // One continuous sequence, not separate cases: what a call does here depends on which blocks the
  // calls before it opened or freed, so moving an entry changes what is tested.
  const std::vector<PlannedCall> calls = {
      plan("GetWorkBuffer", {}),
      plan("CloseDisplay", {}),  // before any open: no BIOS or port activity
      openLike("OpenDisplay", 1),
      plan("GetWorkBuffer", {}),
      openLike("OpenDisplay", 1),  // already open
      plan("FreeZoomTable", {}),
      plan("CloseDisplay", {}),
      openLike("AllocZoomTable", 2),
      openLike("AllocZoomTable", 3),  // the table for 2 stays
      plan("FreeZoomTable", {}),
      openLike("OpenDisplay", 51),
      plan("CloseDisplay", {}),
      openLike("OpenDisplay", 0),
      plan("SetZoom", {2}),
      plan("GetZoom", {}),
      plan("CloseDisplay", {}),
      openLike("OpenDisplay", 52),
      plan("CloseDisplay", {}),
      plan("CloseDisplay", {}),
  };
  // A failed call does not end the loop. As the machines keep their difference, later calls may
  // fail as well, and the first report is the one to look at.
  for (const PlannedCall& c : calls) EXPECT_TRUE(t().call(c));
}

TEST_F(CrossHostTest, RefusedAllocationsAgree) {
  ASSERT_TRUE(t().handshake(0xA55A, 0));
  // Leave room for the WorkBuffer but not for a large ZoomTable, then for
  // nothing at all.
  for (uint16_t leave : {0x0600, 0x0100}) {
    SCOPED_TRACE(leave);
    ASSERT_TRUE(t().both("exhaust memory", [&](Host& h) {
      // A request for 0xFFFF paragraphs is too large to succeed, and DOS answers it with the size
      // of the largest free block in BX.
      const pc::DosOutcome probe = h.machine().dos.allocate(0xFFFF);
      // One extra paragraph is held back for the control block of the remainder. With 0x8000 free
      // and 0x0600 to leave, 0x79FF are taken, one goes to the control block and 0x0600 stay free.
      // If no more than that is free, nothing is taken.
      if (probe.bx > leave + 1) h.machine().dos.allocate(static_cast<uint16_t>(probe.bx - leave - 1));
    }));
    // openLike places the bufferSegment cell at offset 0, the status at 2.
    const host::FarPtr status{t().image().hostDataSegment(), 2};
    EXPECT_TRUE(t().call(openLike("AllocZoomTable", 51)));
    // 8 is the DOS error for insufficient memory. Reading the image's cell is enough, since the
    // call just before has compared it with the native one.
    EXPECT_EQ(t().image().read8(status), 8) << "the ZoomTable is refused";
    EXPECT_TRUE(t().call(openLike("OpenDisplay", 51)));
    // The threshold only tells the two rounds apart: 0x0600 expects success, 0x0100 expects error
    // 8.
    EXPECT_EQ(t().image().read8(status), leave > 0x400 ? 0 : 8) << "the WorkBuffer";
    EXPECT_TRUE(t().call(plan("GetWorkBuffer", {})));
    EXPECT_TRUE(t().call(plan("CloseDisplay", {})));
  }
}

TEST_F(CrossHostTest, StateColourAndModeOperationsAgree) {
  ASSERT_TRUE(t().handshake(0xA55A, 0));
  // RestoreState runs once before any SaveState and twice after the only one, so restores without
  // a matching save are compared too. Nothing here says what a colour such as 16 or 0x0105 should
  // give, only that both hosts treat it alike.
  std::vector<PlannedCall> calls = {
      plan("RestoreState", {}), plan("GetColor", {}),    plan("SetColor", {7}),
      plan("GetColor", {}),     plan("SetColor", {0}),   plan("GetColor", {}),
      plan("SetColor", {16}),   plan("SetColor", {255}), plan("SetColor", {0x0105}),
      plan("GetColor", {}),     plan("SaveState", {}),   plan("SetClipWindow", {10, 20, 300, 200}),
      plan("SetOrigin", {5, 6}), plan("MoveTo", {40, 50}), plan("MoveRel", {-3, 4}),
      plan("RestoreState", {}), plan("RestoreState", {}), plan("SetXorMode", {}),
      plan("SetOrMode", {}),    plan("SetXorMode", {}),
  };
  PlannedCall slot48 = plan("SetXorMode", {});
  // plan() finds slots by name, so the call is built under a valid name and its number is then
  // replaced.
  slot48.slot = 48;
  calls.push_back(slot48);
  PlannedCall extent;
  // Built by hand because plan() takes only plain words, and this call needs two far pointers to
  // two-byte cells.
  extent.slot = *host::slotNumber("GetDeviceExtent");
  pointerTo(extent, {0xCC, 0xCC});
  pointerTo(extent, {0xCC, 0xCC});
  calls.push_back(extent);
  for (const PlannedCall& c : calls) EXPECT_TRUE(t().call(c));
}

TEST_F(CrossHostTest, DrawingOperationsAgree) {
  ASSERT_TRUE(t().handshake(0xA55A, 0));
  // Opened for zooms up to 3, the zoom the sequence below switches to.
  ASSERT_TRUE(t().call(openLike("OpenDisplay", 3)));
  // The order matters. Relative calls start from the position earlier calls left, the cursor is
  // shown, moved, restyled and hidden in turn, and the full-screen FillRect after SaveRegion gives
  // RestoreRegion something to undo. Zoom, origin and window are set back before the text calls.
  std::vector<PlannedCall> calls = {
      plan("SetClipWindow", {0, 0, 1279, 399}),
      plan("DrawLine", {3, 4, 900, 377}),
      plan("DashedLine", {1270, 0, 0, 399}),
      plan("BusLine", {100, 100, 600, 120}),
      plan("BusLineRel", {0, 200}),
      plan("DrawLineRel", {-50, 7}),
      plan("DashedLineRel", {300, -90}),
      plan("FillRect", {10, 10, 200, 90}),
      plan("InvertRect", {50, 40, 400, 300}),
      plan("ClearRect", {60, 60, 70, 250}),
      plan("DrawOval", {640, 200, 150, 90, 0}),
      plan("DrawOval", {300, 300, 40, 40, 1}),
      plan("DrawOvalRel", {20, -30, 10, 60, 1}),
      plan("DrawGrid", {32}),
      plan("DrawGridOffset", {40, 5, 7}),
      plan("DrawTrace", {100, 350, 900, 260, 9, 0}),
      plan("DrawTrace", {100, 50, 100, 300, 15, 1}),
      plan("DrawTraceRel", {200, 0, 7, 1}),
      plan("DrawArc", {700, 200, 800, 200, 700, 100, 100, 9}),
      plan("SetCursorStyle", {0, 10}),
      plan("UpdateCursor", {1, 500, 200}),
      plan("UpdateCursor", {1, 510, 210}),
      plan("SetCursorStyle", {1, 12}),
      plan("UpdateCursor", {1, 520, 220}),
      plan("UpdateCursor", {0, 520, 220}),
      plan("SaveRegion", {8, 8, 300, 100}),
      plan("FillRect", {0, 0, 1279, 399}),
      plan("RestoreRegion", {}),
      plan("SetXorMode", {}),
      plan("DrawLine", {0, 399, 1279, 0}),
      plan("FillRect", {600, 100, 700, 150}),
      plan("SetOrMode", {}),
      plan("SetZoom", {3}),
      plan("SetOrigin", {20, 10}),
      plan("SetClipWindow", {0, 0, 3000, 1000}),
      plan("DrawLine", {0, 0, 3000, 1000}),
      plan("DrawOval", {1500, 500, 300, 200, 0}),
      plan("SetZoom", {1}),
      plan("SetOrigin", {0, 0}),
      plan("SetClipWindow", {0, 0, 1279, 399}),
      plan("ShowIdent", {}),
      withText("BitmapTextC", {40}, zstr("Hello, WY-700 \x81\xFE"), {16, 380}),
      withText("BitmapTextCRel", {3}, zstr("truncated"), {8, -16}),
      withText("StrokeTextC", {40}, zstr("Stroke 123"), {100, 300, 3}),
      withText("StrokeTextCRel", {40}, zstr("\x01more"), {0, 30, 2}),
      withText("BitmapText", {}, counted("Counted text"), {700, 20}),
      withText("BitmapTextRel", {}, counted(""), {8, 8}),
      withText("StrokeText", {}, counted("ABCxyz"), {900, 350, 1}),
      withText("StrokeTextRel", {}, counted("!?"), {40, 0, 4}),
  };
  PlannedCall dots;
  dots.slot = *host::slotNumber("DrawDots");
  word(dots, 4);
  // Eight little-endian words, which taken in pairs are (10, 10), (20, 30), (-1, 5) and (10000,
  // 10000). The last two pairs lie outside the 1280 by 400 screen.
  pointerTo(dots, {10, 0, 10, 0, 20, 0, 30, 0, 0xFF, 0xFF, 5, 0, 0x10, 0x27, 0x10, 0x27});
  calls.push_back(dots);
  PlannedCall bitmap;
  bitmap.slot = *host::slotNumber("DrawBitmap");
  pointerTo(bitmap, {0xF0, 0x0F, 0xAA, 0x55, 0xFF, 0x00, 0x81, 0x7E});
  for (uint16_t w : {4, 2, 50, 50, 15, 3, 0}) word(bitmap, w);
  calls.push_back(bitmap);
  for (uint16_t mode = 1; mode <= 7; ++mode) {
    // A full copy of the mode 0 call, blob included, so that changing its words leaves the
    // original alone. The mode is the last word.
    PlannedCall turned = bitmap;
    turned.args.back().value = mode;
    // modes 1, 3, 5, 7 draw srcMaxY / 8 + 1 bytes by srcMaxX + 1 rows
    if (mode % 2 == 1) {
      turned.args[2].value = 16;
      turned.args[3].value = 1;
    }
    turned.args[4].value = 20;
    calls.push_back(turned);
  }
  PlannedCall rows;
  rows.slot = *host::slotNumber("CopyRows");
  word(rows, 10);
  word(rows, 50);
  pointerTo(rows, std::vector<uint8_t>(6, 0xCC));
  calls.push_back(rows);
  calls.push_back(plan("CloseDisplay", {}));
  // Comparing after each call ties a wrong pixel or port write to the call that made it, where a
  // single check at the end could miss it once something else was drawn on top.
  for (const PlannedCall& c : calls) EXPECT_TRUE(t().call(c));
}

}  // namespace
}  // namespace wy700::testing

#endif  // WY700_HAVE_IMAGE

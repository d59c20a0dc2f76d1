/*
 * Keeps a shadow of the driver's clip window, zoom, zoom table size and work buffer segment, and
 * judges each call against it. before() comes first: it stores the statement that the messages and
 * after() refer to, then checks the call against what earlier calls left behind. after() brings
 * the shadow up to date from the argument words, the reported values and the result. A saved
 * region is followed by copying the work buffer's bytes and comparing them after later calls, so
 * an overwrite is noticed whichever operation caused it.
 */
#include "tools/script/warnings.h"

#include <algorithm>
#include <set>

#include "host/slot_catalog.h"
#include "tools/script/operation_reference.h"

namespace wy700::script {

namespace {

std::string_view nameOf(int slot) { return host::slotCatalog()[slot].name; }

// The word of the argument `name` of `slot` among the call's words (0 when
// the slot has no such word argument).
uint16_t argWord(int slot, std::string_view name, std::span<const uint16_t> words) {
  // Counts words, not arguments, because an argument may take more than one: after a two-word
  // first argument the second one starts at words[2].
  std::size_t at = 0;
  for (const host::ArgDescription& a : host::slotCatalog()[slot].args) {
    // A call may carry fewer words than the catalog lists; a missing one reads as 0 instead of
    // running past the span.
    if (a.name == name) return at < words.size() ? words[at] : 0;
    at += static_cast<std::size_t>(a.words);
  }
  return 0;
}
// Same 16 bits read as signed: 0xFFFF becomes -1.
int16_t argInt(int slot, std::string_view name, std::span<const uint16_t> words) {
  return static_cast<int16_t>(argWord(slot, name, words));
}

// An empty result means the name was not reported, which differs from a reported 0. Comparing it
// with 0, as after() does for the status, is then false.
std::optional<uint16_t> reportedValue(std::span<const std::pair<std::string, uint16_t>> reported,
                                      std::string_view name) {
  for (const auto& [n, v] : reported)
    if (n == name) return v;
  return std::nullopt;
}

// Operations that draw through the clip window: every one that draws
// (the reference says what), but the identification line and the region
// restore, which work in device coordinates.
bool drawsThroughWindow(int slot) {
  // Built once, on the first call. The set holds views of the operation names, not copies, so the
  // names must stay alive as long as the program uses the set.
  static const std::set<std::string_view> clipped = [] {
    std::set<std::string_view> out;
    for (const OperationHelp& op : operationReference())
      if (!op.draws.empty() && op.name != "ShowIdent" && op.name != "RestoreRegion") out.insert(op.name);
    return out;
  }();
  return clipped.count(nameOf(slot)) != 0;
}

bool isBitmapText(std::string_view name) {
  return name == "BitmapText" || name == "BitmapTextRel" || name == "BitmapTextC" || name == "BitmapTextCRel";
}

// The bytes a SaveRegion of these corners keeps: cut to the screen (the
// left edge down to a whole byte) and to the rows the 16 KB buffer holds.
std::size_t regionBytes(int x1, int y1, int x2, int y2) {
  // Clamping comes before the rounding, so a negative edge becomes 0; otherwise 13 becomes 8.
  x1 = std::max(x1, 0) & ~7;
  y1 = std::max(y1, 0);
  x2 = std::min(x2, 1279);
  y2 = std::min(y2, 399);
  // An area wholly off the screen gives 0, and after() then follows no region. Past this test
  // perRow is at least 1, so the division below cannot be by zero.
  if (x1 > x2 || y1 > y2) return 0;
  // Columns 8 to 20 touch bytes 1 and 2, so 2 bytes a row. The full width takes 160 bytes a row,
  // of which 16384 / 160 = 102 whole rows fit: a full-screen save keeps 16320 bytes, not all 400
  // rows.
  const std::size_t perRow = static_cast<std::size_t>(x2 / 8 - x1 / 8 + 1);
  const std::size_t rows = std::min<std::size_t>(static_cast<std::size_t>(y2 - y1 + 1), 16384 / perRow);
  return perRow * rows;
}

constexpr std::size_t kWorkBufferBytes = 16384;

}  // namespace

// Needs the statement that before() stores, so it must not be called earlier.
void CallWarnings::warn(const std::string& message) {
  ++count_;
  out_ << script_.fileOf(*statement_) << ":" << statement_->line << ": warning: " << message << "\n";
}

std::string CallWarnings::lineOf(const std::string& file, int line) const {
  if (file == script_.fileOf(*statement_)) return "line " + std::to_string(line);
  return file + ":" + std::to_string(line);
}

// Predicts whether SetZoom takes effect. Zoom 1 needs no table; 0, values negative as signed
// words, and any other zoom without a table are refused.
bool CallWarnings::zoomAccepted(uint16_t z) const {
  if (z == 1) return true;
  if (z == 0 || z >= 0x8000 || tableEntries_ == 0) return false;
  const uint32_t product = uint32_t{z} * 1280;
  // Up to zoom 25 the table must cover all 1280 columns (25 * 1280 = 32000). Beyond that the count
  // is cut so that the product stays within 0x7FFF: zoom 26 gives 1260 columns and needs 32760
  // entries.
  const uint32_t g = product <= 0x7FFF ? 1280 : 0x7FFF / z;
  return g * z <= tableEntries_;
}

std::vector<uint8_t> CallWarnings::workBufferStart(const host::Host& host, std::size_t bytes) const {
  // The cap also keeps the index within the 16-bit offset used for reading.
  std::vector<uint8_t> out(std::min(bytes, kWorkBufferBytes));
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = host.read8({workBuffer_, static_cast<uint16_t>(i)});
  return out;
}

void CallWarnings::before(const host::Host&, const Statement& st, int slot, std::span<const uint16_t> words,
                          const SlotCall* call) {
  // A pointer to the caller's object, which must stay alive until after() has run for the same
  // call.
  statement_ = &st;
  const std::string_view name = nameOf(slot);
  const std::string op(name);

  // Hiding the cursor draws nothing, so it earns no window warning. The low byte alone decides:
  // 0x0100 counts as hidden.
  const bool shows = name != "UpdateCursor" || (argWord(slot, "show", words) & 0xFF) != 0;
  if (drawsThroughWindow(slot) && shows && window_ == Window{})
    warn(op + ": the clip window is still the one point (0, 0) it is after loading, so nothing but that "
              "point is drawn (SetClipWindow sets one)");

  if (isBitmapText(name) && zoom_ != 1)
    warn(op + " draws nothing: bitmap text draws only at zoom 1, and the zoom is " + std::to_string(zoom_) +
         " (StrokeText draws at any zoom)");

  if (name == "DrawArc") {
    const int32_t xc = argInt(slot, "xc", words);
    // The differences are 32 bits wide because two signed words can lie up to 65535 apart. With xc
    // 100, xs 120 and xe 90 they are 20 and -10, opposite sides, so it warns; an end exactly on
    // the vertical gives 0 and passes.
    const int32_t a = argInt(slot, "xs", words) - xc, p = argInt(slot, "xe", words) - xc;
    if ((a > 0 && p < 0) || (a < 0 && p > 0))
      warn("DrawArc draws nothing: its start lies " + std::string(a > 0 ? "right" : "left") +
           " of the centre's vertical and its end " + (a > 0 ? "left" : "right") +
           "; an arc stays on one side (draw it in two calls split at the top or bottom)");
  }

  // A call written as raw words has no parsed bitmap, so there is no size to compare with and the
  // check is skipped.
  if (name == "DrawBitmap" && call != nullptr && !call->args.empty()) {
    const SlotArg& bitmap = call->args[0];
    const int height = argInt(slot, "height", words), rowBytes = argInt(slot, "rowBytes", words);
    const int srcMaxX = argInt(slot, "srcMaxX", words), srcMaxY = argInt(slot, "srcMaxY", words);
    const bool turned = (argWord(slot, "mode", words) & 0xFF) != 0;
    const std::string tail = "; it draws whatever lies past the picture";
    if (bitmap.pictureWidth > 0) {
      // Rows fill whole bytes: a picture 13 pixels wide has 2 bytes per row.
      const int w = bitmap.pictureWidth, h = bitmap.pictureHeight, bytesPerRow = (w + 7) / 8;
      const std::string picture = "the " + std::to_string(w) + " x " + std::to_string(h) + " picture";
      if (!turned && (height > h || rowBytes > bytesPerRow))
        warn("DrawBitmap: height " + std::to_string(height) + " and rowBytes " + std::to_string(rowBytes) +
             " exceed " + picture + " (height " + std::to_string(h) + ", rowBytes " +
             std::to_string(bytesPerRow) + ")" + tail);
      // The turned modes are limited by the last source coordinates instead of a height and row
      // length, hence the minus one.
      if (turned && (srcMaxX > w - 1 || srcMaxY > h - 1))
        warn("DrawBitmap: srcMaxX " + std::to_string(srcMaxX) + " and srcMaxY " + std::to_string(srcMaxY) +
             " exceed " + picture + " (" + std::to_string(w - 1) + " and " + std::to_string(h - 1) + ")" + tail);
    } else {
      const long given = static_cast<long>(bitmap.bytes.size());
      // Without a picture only the byte total can be compared. Turned, srcMaxX 15 and srcMaxY 9
      // read (15 / 8 + 1) * 10 = 20 bytes. Negative or empty sizes count as 0 and never warn.
      const long read = turned ? (srcMaxX >= 0 && srcMaxY >= 0 ? long{srcMaxX / 8 + 1} * (srcMaxY + 1) : 0)
                               : (height > 0 && rowBytes > 0 ? long{height} * rowBytes : 0);
      if (read > given)
        warn("DrawBitmap reads " + std::to_string(read) + " bytes of a bitmap of " + std::to_string(given) +
             "; it draws whatever lies past them");
    }
  }

  // A line of 0 means the saved bytes were still intact after every call so far.
  if (name == "RestoreRegion" && region_ && region_->overwrittenLine != 0)
    warn("RestoreRegion writes back what " + region_->overwriter + " on " +
         lineOf(region_->overwrittenFile, region_->overwrittenLine) + " left in the work buffer, not the region saved on " +
         lineOf(region_->savedFile, region_->savedLine));
}

void CallWarnings::after(const host::Host& host, int slot, std::span<const uint16_t> words,
                         std::span<const std::pair<std::string, uint16_t>> reported, host::CallResult result) {
  const std::string_view name = nameOf(slot);
  if (name == "OpenDisplay" || name == "AllocZoomTable") {
    const uint16_t maxZoom = argWord(slot, "maxZoom", words);
    const auto status = reportedValue(reported, "status");
    // The size is recorded only when the call reports success and no table is held yet; a maxZoom
    // of 1 gets none.
    if (tableEntries_ == 0 && maxZoom != 1 && status == 0) {
      // Entries are rounded up past the product in steps of 8: maxZoom 4 gives 5120, then 641 * 8
      // = 5128, so zoom 4 is accepted and zoom 5, needing 6400, is not. A product of 0 or above
      // 0xFFFF counts as 0x8000, which is also the ceiling.
      uint32_t n = uint32_t{maxZoom} * 1280;
      if (n == 0 || n > 0xFFFF) n = 0x8000;
      tableEntries_ = std::min<uint32_t>(((n >> 3) + 1) * 8, 0x8000);
    }
    if (const auto segment = reportedValue(reported, "bufferSegment"); segment && status == 0) workBuffer_ = *segment;
    // Applies whatever the status; the clip window is left as it was.
    if (name == "OpenDisplay") zoom_ = 1;
  } else if (name == "CloseDisplay" || name == "FreeZoomTable") {
    tableEntries_ = 0;
    workBuffer_ = 0;
  } else if (name == "GetWorkBuffer") {
    workBuffer_ = result.dx;
  } else if (name == "SetZoom") {
    const uint16_t z = argWord(slot, "zoom", words);
    // A refused zoom leaves the tracked one unchanged, so later bitmap text is judged by the zoom
    // still in force.
    if (zoomAccepted(z)) zoom_ = z;
  } else if (name == "SetClipWindow") {
    window_ = {argInt(slot, "xMin", words), argInt(slot, "yMin", words), argInt(slot, "xMax", words),
               argInt(slot, "yMax", words)};
  } else if (name == "SaveState") {
    // One level deep: a second save replaces the first. Restoring before any save brings back the
    // defaults, the one-point window and zoom 1.
    saved_ = {window_, zoom_};
  } else if (name == "RestoreState") {
    window_ = saved_.window;
    zoom_ = saved_.zoom;
  }

  if (name == "SaveRegion") {
    region_.reset();
    const std::size_t bytes = regionBytes(argInt(slot, "x1", words), argInt(slot, "y1", words),
                                          argInt(slot, "x2", words), argInt(slot, "y2", words));
    // The copy is taken right after the save, so it is the reference for later comparisons. With
    // no known buffer segment, or nothing saved, no region is followed.
    if (workBuffer_ != 0 && bytes > 0) region_ = Region{script_.fileOf(*statement_), statement_->line, bytes, workBufferStart(host, bytes), "", 0, ""};
  } else if (name == "RestoreRegion") {
    region_.reset();
  } else if (region_ && region_->overwrittenLine == 0 && workBufferStart(host, region_->bytes) != region_->copy) {
    region_->overwrittenFile = script_.fileOf(*statement_);
    region_->overwrittenLine = statement_->line;
    region_->overwriter = std::string(name);
  }
  // Must follow the comparison above: these calls have already set the segment to 0, so that
  // comparison looked at unrelated memory, and dropping the region discards its outcome.
  if (name == "CloseDisplay" || name == "FreeZoomTable") region_.reset();
}

}  // namespace wy700::script

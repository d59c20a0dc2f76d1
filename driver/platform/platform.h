// The one seam through which the driver touches the machine: far memory,
// the frame buffer, DOS and BIOS services, ports and the interrupt flag.
// Each build supplies the same inline functions in namespace wy700::platform:
//
//   uint8_t  farRead8 (uint16_t seg, uint16_t off);
//   void     farWrite8(uint16_t seg, uint16_t off, uint8_t value);
//   uint16_t farRead16 (seg, off);            two byte accesses, offset wraps
//   void     farWrite16(seg, off, value);
//   void     farFill16(seg, off, words, value);   offsets wrap in the segment
//
//   void     selectFrameBuffer();             make fb* reach segment 0xA000
//   uint8_t  fbRead(uint16_t off);
//   void     fbWrite(off, v); fbOr(off, m); fbXor(off, m); fbAnd(off, m);
//   void     fbFill(uint16_t off, uint16_t count, uint8_t value);
//   void     fbNot(uint16_t off, uint16_t count);   invert a run of bytes
//   void     fbRowSpans(FbOp op, off, rows, stride, first, whole, last);
//                                  the same span in `rows` rows: a masked
//                                  first byte, `whole` bytes of full ink,
//                                  a masked last byte (last == 0: the span
//                                  is the first byte alone); op is Clear,
//                                  Xor (the inversion) or the raster mode's
//   template <FbOp op> void fbWalk(FbWalkKind, const FbWalk&);  the inner
//                                  loop of a line (platform_types.h)
//   Runs and walks stay inside the frame buffer: the callers see to it.
//   void     fbCopyRectToFar(off, stride, bytesPerRow, rows, seg, farOff);
//            rows of a frame-buffer rectangle, `stride` bytes apart, packed
//            into far memory from seg:farOff; no row may cross the end of
//            its segment
//   void     fbCopyRectFromFar(off, stride, bytesPerRow, rows, seg, farOff);
//            the same rows from far memory back into the frame buffer
//   void     fbMaskRows(const FbMaskRows&);  rows of an 8-pixel picture
//            over the bytes they cover, saved first (platform_types.h)
//   void     fbCopyRectFromDriver(off, stride, bytesPerRow, rows, const uint8_t* from);
//            the same from rows packed in driver memory
//
//   ---- glyph rows and bitmap rows (bitmap text, DrawBitmap)
//   void     farCopyToDriver(seg, off, uint8_t* to, count);  far bytes
//            into driver memory, the far offsets wrapping in the segment
//   template <FbOp op> uint8_t fbGlyphRun(off, const uint8_t* characters, n,
//            const uint8_t* glyphs, count, shift);  n >= 1 cells of glyph
//            rows side by side from off, one byte column apart: character
//            c (its bits 0..6; codes 0x00..0x1F draw nothing) draws the
//            `count` (1..8) bytes from glyphs + 8 * (c - 0x20) of driver
//            memory, the first at the cell's offset and each next one a
//            frame-buffer row higher; a shift of 1..7 moves each byte right
//            by it across that byte and the next. Stops after the first
//            character with bit 7 set; returns the characters done
//   template <FbOp op> void fbStrokeDown(off, bit, pixels, side);  a short
//            walk inline: `pixels` pixels from the one at off (mask bit),
//            each next one a row down and, when side is above or below 0,
//            one pixel right or left (the Column and Diagonal walks of fbWalk)
//   template <FbOp op> void fbBlitRows(FbBlit&);  rows of bitmap bytes
//            from far memory at any bit offset (platform_types.h; the
//            record may be left changed)
//   The callers keep every byte written in the frame buffer.
//   void farQuarterTurn(QuarterTurn&);  a bitmap's quarter turn, far
//            memory to far memory, offsets wrapping (platform_types.h)
//   void farFlipRows(ReversedRows&);  a bitmap's top-bottom flip, and
//   void farHalfTurnRows(ReversedRows&);  the rows of a half turn, the
//            same way
//
//   ---- shape rows and arcs (filled circles, outlines)
//   template <FbOp op> void fbSpanPair(a, b, rowA, rowB, rows);   device
//                                  columns a..b (a <= b) of one row or two
//                                  (rows 1 or 2), given by the offsets of
//                                  their first bytes
//   template <FbOp op> void fbArc(FbArcKind, const FbArc&);   the walk of
//                                  an eighth of a circle (platform_types.h)
//   template <FbOp op> FbDiscEnd fbDisc(const FbDisc&);   the rows of a
//                                  filled circle by its midpoint walk, as
//                                  span pairs (platform_types.h)
//
//   DosAllocation dosAllocate(uint16_t paragraphs);        DOS 48h
//   void     dosFree(uint16_t segment);                     DOS 49h
//   void     dosResize(uint16_t segment, uint16_t paras);   DOS 4Ah
//   void     dosPrint(const char* dollarTerminated);        DOS 09h
//   void     biosReadVideoState(uint8_t& mode, uint8_t& page);   int 10h/0Fh
//   void     biosSetMode(uint8_t mode);                          int 10h/00h
//   void     biosSelectPage(uint8_t page);                       int 10h/05h
//   void     biosSetCursor(uint8_t page, uint8_t row, uint8_t col); 10h/02h
//   void     portOut16(uint16_t port, uint16_t value);
//   void     interruptsOff();  void interruptsOn();
//
//   Table fills (the ZoomTable), each one block store with the segment
//   loaded once; the caller keeps the whole fill inside one segment
//   (off + 2 * words <= 0x10000, offset even):
//   void     farFillCounting16(seg, off, words, first);
//                                  word i = first + i (words: a positive
//                                  multiple of 4)
//   void     farFillSteps16(seg, off, runWords, runs, first);
//                                  `runs` runs of `runWords` equal words,
//                                  first, first + 1, ...
//
//   uint16_t codeSegment();        segment of the driver's own block
//   uint16_t dataAreaStart();      offset of the data area in that segment
//   uint16_t dataAreaLastByte();   offset of the data area's last byte,
//                                  counted from the data area's start
//
// Offsets are always 16-bit: a far access never reaches past its segment.
//
// Span-table rows of thick arcs (the table in far memory, 4 bytes a row:
// min then max; its rows lie within 0xFFFF of seg:0; cleared by spanClear):
//
//   void spanWiden(seg, off, x);             the row at off holds x
//   void spanCircleRows(seg, SpanCircle&, left);   a circle's column as
//                                  min and max of consecutive rows, which
//                                  nothing else has recorded yet
//   void spanCircleFill(FbOp op, seg, SpanCircle, SpanFill, left);
//                                  each row of the walk widened to hold the
//                                  circle's column, then drawn as one run
//                                  (platform_types.h); op is the raster
//                                  mode's Or or Xor (the image's loop has
//                                  the mode in its sites)
//   The walks step the column toward the centre when a falls (left: +1)
//   and away when it grows. The fill selects the frame buffer itself.
#pragma once

#include "platform/platform_types.h"

#if defined(WY700_REALMODE)
#include "realmode/platform_realmode.h"
#else
#include "native/platform_native.h"
#endif

// ---- span-table primitives (platform/span_types.h)
//   void     spanClear(seg, off, rows);            every row empty
//   uint32_t spanRead(seg, off);                one row: max << 16 | min
//   void     spanWiden(seg, off, lo, hi);       one row widened to hold lo..hi
//   void     spanWalkPixels(seg, const SpanPixelWalk&);  an edge's rows,
//                                  one pixel each
//   int16_t  spanWalkRunPair(seg, walk, twinRows, twinCut);  a shallow
//                                  edge's rows, one run each, and the same
//                                  runs on a second edge moved by rows and
//                                  columns (0, 0: none); the cut past them
//   template <FbOp op> uint16_t fbSpanRows(seg, const SpanRows&);  draws
//                                  table rows; 1 + the last row drawn
//   template <FbOp op> void fbSlopedRows(SlopedRows&);  draws the rows of
//                                  a 45-degree body
#if defined(WY700_REALMODE)
#include "realmode/span_realmode.h"
#else
#include "native/span_native.h"
#endif

namespace wy700::platform {

// ---- span-table rows (see above): out of line in both builds.
void spanCircleRows(uint16_t seg, const SpanCircle& walk, bool left);
void spanCircleFill(FbOp op, uint16_t seg, SpanCircle walk, SpanFill fill, bool left);

}  // namespace wy700::platform

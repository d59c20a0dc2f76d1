// What the tool and the DOS host program W7HOST.COM say to each other
// through files on the DOSBox drive: the call list CALLS.BIN the program
// reads, and the log LOG.BIN it writes. All numbers are little-endian.
//
// The build turns the constexpr lines of this file into the program's
// include file (w7host_protocol.inc), so both sides use these values.
#pragma once

#include <cstdint>

namespace wy700::dosbox {

// ---- the call list: one byte saying what to do, then its operands

// Load a fresh driver: u16 paragraphs for its block, the 8.3 name of the
// file standard output goes to, NUL-padded to 13 bytes, then u8 video
// (kVideo*). Under DOSBox sets VGA mode 13h; on the board selects no mode
// (the driver's OpenDisplay switches the board). Clears the data block,
// loads WY700.DRV as an overlay into a new block and logs kRecordLoad.
constexpr uint8_t kOpJob = 0x01;
// Copy bytes into the data block: u16 offset, u16 count, the bytes.
constexpr uint8_t kOpPlace = 0x02;
// A far call (skipped when the job has no driver): u8 target (a slot, or kEntryTarget for the handshake),
// u8 argument words, u16 mask of the words that are the data block's
// segment (bit i: word i), u16 bytes of the data block to log afterwards,
// the words in push order. Logs kRecordCall.
constexpr uint8_t kOpCall = 0x03;
// Set frame-buffer bytes: u16 offset, u16 count, u8 value.
constexpr uint8_t kOpFill = 0x04;
// Log the 64,000 frame-buffer bytes as kRecordScreen.
constexpr uint8_t kOpScreen = 0x05;
// End the job: standard output back, every block the driver left freed,
// the driver's block too. Logs kRecordJobEnd.
constexpr uint8_t kOpJobEnd = 0x06;
// Log kRecordQuit, give the text display back (the BIOS mode the program
// started in), print the failed checks and "N passed, M failed" on
// standard output, and exit.
constexpr uint8_t kOpQuit = 0x07;

// Checks the program makes itself; each starts with the u16 script line it
// stands for, logs kRecordCheck and counts as passed or failed.
// The last call's DX:AX: u16 AX mask, u16 AX, u16 DX mask, u16 DX.
constexpr uint8_t kOpCheckResult = 0x08;
// A value the last call left in the data block: u16 offset, u16 mask,
// u16 value (the word at the offset, masked).
constexpr uint8_t kOpCheckValue = 0x09;
// A frame-buffer byte: u16 offset, u8 value.
constexpr uint8_t kOpCheckByte = 0x0A;
// Set pixels in a rectangle: u16 x1, u16 y1, u16 x2, u16 y2, u32 count.
constexpr uint8_t kOpCheckPixels = 0x0B;
// The whole frame buffer against a 64,000-byte file: its 8.3 name,
// NUL-padded to 13 bytes.
constexpr uint8_t kOpCheckScreen = 0x0C;
// Hold the picture: u16 seconds, 0 waits for a key.
constexpr uint8_t kOpPause = 0x0D;

// kOpJob's video byte.
constexpr uint8_t kVideoDosbox = 0;
constexpr uint8_t kVideoBoard = 1;

constexpr uint8_t kEntryTarget = 0xFF;

// ---- the log: one byte saying what follows

// u16 stage that failed (0 none), u16 DOS error code, u16 driver segment,
// u16 data segment, the far pointer at offset 3 of the loaded driver
// (u16 offset, u16 segment), kDescriptionBytes read through it.
constexpr uint8_t kRecordLoad = 0x4C;
// u16 AX, u16 DX, u16 kBroke* bits, u8 BIOS mode, u32 bytes written to
// standard output so far, u16 count and that many bytes of the data block.
constexpr uint8_t kRecordCall = 0x43;
// The 64,000 frame-buffer bytes.
constexpr uint8_t kRecordScreen = 0x53;
// u16 blocks freed.
constexpr uint8_t kRecordJobEnd = 0x58;
constexpr uint8_t kRecordQuit = 0x51;
// A check: u16 line, u8 1 when it held, 0 when it failed.
constexpr uint8_t kRecordCheck = 0x56;
// The program gave up: u16 kFault* code. Nothing follows.
constexpr uint8_t kRecordFault = 0x46;

constexpr uint8_t kDescriptionBytes = 48;

// Load stages.
constexpr uint8_t kStageAllocate = 1;  // DOS function 48h for the driver's block
constexpr uint8_t kStageLoad = 2;      // DOS function 4B03h
constexpr uint8_t kStageConsole = 3;   // creating the standard-output file

// What a call gave back other than as the host left it.
constexpr uint16_t kBrokeSp = 0x0001;
constexpr uint16_t kBrokeSs = 0x0002;
constexpr uint16_t kBrokeDs = 0x0004;
constexpr uint16_t kBrokeEs = 0x0008;
constexpr uint16_t kBrokeFs = 0x0010;
constexpr uint16_t kBrokeGs = 0x0020;
constexpr uint16_t kBrokeEbp = 0x0040;
constexpr uint16_t kBrokeEsi = 0x0080;
constexpr uint16_t kBrokeEdi = 0x0100;
constexpr uint16_t kBrokeDf = 0x0200;

constexpr uint8_t kFaultBadOp = 1;        // an operation the program does not know
constexpr uint8_t kFaultShortList = 2;    // the call list ended inside an operation
constexpr uint8_t kFaultNoTable = 3;      // a slot call before any handshake
constexpr uint8_t kFaultNoFile = 4;       // a check's screen file cannot be read

}  // namespace wy700::dosbox

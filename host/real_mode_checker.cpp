#include "host/real_mode_checker.h"

#include <capstone/capstone.h>
#include <unicorn/unicorn.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace wy700::host {

namespace {

constexpr uint32_t kSegmentLimit = 0xFFFF;
constexpr std::size_t kMaxInstructionBytes = 15;
constexpr std::size_t kMaxRegisters = 16;

enum class Segment : uint8_t { ES, CS, SS, DS, FS, GS };
constexpr std::array<const char*, 6> kSegmentNames = {"ES", "CS", "SS", "DS", "FS", "GS"};
constexpr std::array<int, 6> kSegmentRegisters = {UC_X86_REG_ES, UC_X86_REG_CS, UC_X86_REG_SS,
                                                  UC_X86_REG_DS, UC_X86_REG_FS, UC_X86_REG_GS};

// Capstone's general registers as the emulator names them.
struct RegisterName {
  x86_reg capstone;
  int unicorn;
};
constexpr RegisterName kRegisters[] = {
    {X86_REG_AL, UC_X86_REG_AL},   {X86_REG_AX, UC_X86_REG_AX},   {X86_REG_EAX, UC_X86_REG_EAX},
    {X86_REG_BX, UC_X86_REG_BX},   {X86_REG_EBX, UC_X86_REG_EBX}, {X86_REG_CX, UC_X86_REG_CX},
    {X86_REG_ECX, UC_X86_REG_ECX}, {X86_REG_DX, UC_X86_REG_DX},   {X86_REG_EDX, UC_X86_REG_EDX},
    {X86_REG_SI, UC_X86_REG_SI},   {X86_REG_ESI, UC_X86_REG_ESI}, {X86_REG_DI, UC_X86_REG_DI},
    {X86_REG_EDI, UC_X86_REG_EDI}, {X86_REG_BP, UC_X86_REG_BP},   {X86_REG_EBP, UC_X86_REG_EBP},
    {X86_REG_SP, UC_X86_REG_SP},   {X86_REG_ESP, UC_X86_REG_ESP},
};

// UC_X86_REG_INVALID for none; kUnknownRegister for one the table lacks.
constexpr int kUnknownRegister = -1;
int unicornRegister(x86_reg r) {
  if (r == X86_REG_INVALID || r == X86_REG_EIZ) return UC_X86_REG_INVALID;  // EIZ: a SIB byte without index
  for (const RegisterName& n : kRegisters)
    if (n.capstone == r) return n.unicorn;
  return kUnknownRegister;
}

Segment segmentOf(x86_reg r) {
  switch (r) {
    case X86_REG_ES: return Segment::ES;
    case X86_REG_CS: return Segment::CS;
    case X86_REG_SS: return Segment::SS;
    case X86_REG_FS: return Segment::FS;
    case X86_REG_GS: return Segment::GS;
    default: return Segment::DS;
  }
}

bool isStackBase(x86_reg r) { return r == X86_REG_BP || r == X86_REG_EBP || r == X86_REG_SP || r == X86_REG_ESP; }

// The segment an override prefix selects, DS without one.
Segment overrideSegment(uint8_t prefix) {
  switch (prefix) {
    case 0x26: return Segment::ES;
    case 0x2E: return Segment::CS;
    case 0x36: return Segment::SS;
    case 0x64: return Segment::FS;
    case 0x65: return Segment::GS;
    default: return Segment::DS;
  }
}

bool isString(unsigned id) {
  switch (id) {
    case X86_INS_MOVSB: case X86_INS_MOVSW: case X86_INS_MOVSD:
    case X86_INS_STOSB: case X86_INS_STOSW: case X86_INS_STOSD:
    case X86_INS_LODSB: case X86_INS_LODSW: case X86_INS_LODSD:
    case X86_INS_SCASB: case X86_INS_SCASW: case X86_INS_SCASD:
    case X86_INS_CMPSB: case X86_INS_CMPSW: case X86_INS_CMPSD:
    case X86_INS_INSB: case X86_INS_INSW: case X86_INS_INSD:
    case X86_INS_OUTSB: case X86_INS_OUTSW: case X86_INS_OUTSD:
      return true;
    default: return false;
  }
}

uint32_t readRegister(uc_struct* uc, int id) {
  if (id == UC_X86_REG_INVALID) return 0;
  uint32_t value = 0;  // 8- and 16-bit registers fill the low bytes
  uc_reg_read(uc, id, &value);
  return value;
}

const char* verb(bool reads, bool writes) { return reads && writes ? "reads and writes" : writes ? "writes" : "reads"; }
std::string bytesText(int n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

std::string hex(uint64_t v, int digits) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%0*llX", digits, static_cast<unsigned long long>(v));
  return buf;
}

}  // namespace

// One memory access of an instruction, as the 386 forms its offset. The
// registers it needs are slots into the values the check reads for the
// instruction in one batch (kNoSlot: none).
// kNoSlot names a value that is always 0, so that an offset is formed
// without a test per register.
constexpr int8_t kNoSlot = 16;
struct MemoryAccess {
  Segment segment = Segment::DS;
  int8_t base = kNoSlot;
  int8_t index = kNoSlot;
  int8_t segmentValue = kNoSlot;  // the segment register, read for reads only
  int8_t bitOffset = kNoSlot;     // bt family: the register bit offset
  uint8_t bitOffsetBytes = 0;     // its width
  uint8_t scale = 1;
  uint8_t bytes = 0;
  bool address32 = false;
  bool reads = false;
  bool writes = false;
  int64_t displacement = 0;
};

// Elements on the stack, each `bytes` wide: pushed below SP, popped from
// SP upwards, or popped from BP upwards (leave, which first sets SP to BP).
struct StackAccess {
  enum class Kind : uint8_t { None, Push, Pop, PopAtBp } kind = Kind::None;
  uint8_t elements = 0;
  uint8_t bytes = 0;
  int8_t top = kNoSlot;           // SP or BP
  int8_t segmentValue = kNoSlot;  // SS, read for pops
};

struct RealModeChecker::Decoded {
  // What the check of every execution reads first: the first eight code
  // bytes with the mask of those that belong to the instruction.
  uint64_t head = 0;
  uint64_t headMask = 0;
  uint8_t length = 0;
  bool quiet = false;  // no access to check
  Arithmetic arithmetic = Arithmetic::None;
  uint8_t accessCount = 0;
  std::array<MemoryAccess, 3> memory{};
  StackAccess stack;
  int8_t repeatCount = kNoSlot;  // CX or ECX of a repeated string instruction
  // rep stos and rep movs, which a long count may run in one step.
  enum class Run : uint8_t { None, Store, Move } run = Run::None;
  uint8_t runBytes = 0;            // element size
  bool runAddress32 = false;
  Segment runSource = Segment::DS;  // of a move
  // The registers the check reads (unicorn ids), in slot order.
  uint8_t registerCount = 0;
  std::array<int, kMaxRegisters> registers{};
  std::array<uint8_t, kMaxInstructionBytes> code{};
  std::string text;
  std::string unsupported;  // what the checker cannot model, if anything

  // The slot of unicorn register `id`, added if new.
  int8_t slot(int id) {
    if (id == UC_X86_REG_INVALID) return kNoSlot;
    static_assert(kNoSlot >= kMaxRegisters);
    for (uint8_t i = 0; i < registerCount; ++i)
      if (registers[i] == id) return static_cast<int8_t>(i);
    if (registerCount == registers.size()) throw std::logic_error("real-mode check: too many registers");
    registers[registerCount] = id;
    return static_cast<int8_t>(registerCount++);
  }
  void add(const MemoryAccess& a) {
    if (accessCount == memory.size()) {
      unsupported = "an instruction with more memory operands than the checker models";
      return;
    }
    memory[accessCount++] = a;
  }
};

RealModeChecker::RealModeChecker(uint8_t* memory, std::size_t size)
    : memory_(memory), size_(size), pages_((size >> kPageBits) + 1), codePages_((size >> kPageBits) + 2) {
  csh handle = 0;
  if (cs_open(CS_ARCH_X86, CS_MODE_16, &handle) != CS_ERR_OK)
    throw std::runtime_error("capstone: cannot open a 16-bit x86 disassembler");
  cs_option(handle, CS_OPT_DETAIL, CS_OPT_ON);
  capstone_ = handle;
  static_assert(std::size(decltype(values_){}) >= kMaxRegisters);
  for (std::size_t i = 0; i < kMaxRegisters; ++i) into_[i] = &values_[i];
}

RealModeChecker::~RealModeChecker() {
  csh handle = capstone_;
  cs_close(&handle);
}

// Whether the bytes at `address` are still those `d` was decoded from; most
// instructions fit one 8-byte comparison.
[[gnu::always_inline]] inline bool RealModeChecker::sameCode(const Decoded& d, uint32_t address) const {
  if (d.length > 8 || address + 8 > size_) [[unlikely]]
    return std::memcmp(d.code.data(), memory_ + address, d.length) == 0;
  uint64_t is = 0;
  std::memcpy(&is, memory_ + address, 8);
  return ((d.head ^ is) & d.headMask) == 0;
}

[[gnu::always_inline]] inline const RealModeChecker::Decoded& RealModeChecker::decode(uint32_t address) {
  std::unique_ptr<Page>& page = pages_[address >> kPageBits];
  if (!page) page = std::make_unique<Page>();
  Decoded*& entry = (*page)[address & ((1u << kPageBits) - 1)];
  if (entry == nullptr || !sameCode(*entry, address)) [[unlikely]] {
    decoded_.push_back(disassemble(address));
    entry = decoded_.back().get();
    // The emulator translates code by pages, and a block it translates may
    // reach into the next page with instructions that never ran: a run
    // writes to neither.
    codePages_[address >> kPageBits] = true;
    codePages_[(address >> kPageBits) + 1] = true;
  }
  return *entry;
}

std::unique_ptr<RealModeChecker::Decoded> RealModeChecker::disassemble(uint32_t address) const {
  const std::size_t available = std::min<std::size_t>(kMaxInstructionBytes, size_ - address);
  auto d = std::make_unique<Decoded>();
  cs_insn* insn = nullptr;
  const csh handle = capstone_;
  if (cs_disasm(handle, memory_ + address, available, address, 1, &insn) != 1) {
    d->length = 1;
    d->code[0] = memory_[address];
    d->text = "(undecodable)";
    d->unsupported = "an instruction the disassembler does not know";
    return d;
  }
  d->length = static_cast<uint8_t>(insn->size);
  std::memcpy(d->code.data(), insn->bytes, insn->size);
  std::memcpy(&d->head, d->code.data(), 8);
  d->headMask = d->length >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * d->length)) - 1;
  d->text = insn->mnemonic;
  if (insn->op_str[0] != 0) d->text += std::string(" ") + insn->op_str;

  const cs_x86& x = insn->detail->x86;
  const unsigned id = insn->id;
  const bool operand32 = x.prefix[2] == 0x66;
  const uint8_t word = operand32 ? 4 : 2;
  const bool address32 = x.addr_size == 4;

  switch (id) {
    case X86_INS_DIV: case X86_INS_IDIV: d->arithmetic = Arithmetic::Division; break;
    case X86_INS_MUL: case X86_INS_IMUL: d->arithmetic = Arithmetic::Multiplication; break;
    default: break;
  }

  bool unknownRegister = false;
  auto slotOf = [&](x86_reg r) -> int8_t {
    const int u = unicornRegister(r);
    if (u == kUnknownRegister) {
      unknownRegister = true;
      return kNoSlot;
    }
    return d->slot(u);
  };
  std::vector<MemoryAccess> accesses;
  switch (id) {
    case X86_INS_LEA:
    case X86_INS_NOP:
      break;  // an address, no access
    case X86_INS_XLATB: {
      MemoryAccess a;
      a.segment = overrideSegment(x.prefix[1]);
      a.base = d->slot(address32 ? UC_X86_REG_EBX : UC_X86_REG_BX);
      a.index = d->slot(UC_X86_REG_AL);
      a.bytes = 1;
      a.address32 = address32;
      a.reads = true;
      accesses.push_back(a);
      break;
    }
    default:
      for (int i = 0; i < x.op_count; ++i) {
        const cs_x86_op& op = x.operands[i];
        if (op.type != X86_OP_MEM) continue;
        MemoryAccess a;
        a.segment = op.mem.segment != X86_REG_INVALID ? segmentOf(op.mem.segment)
                    : isStackBase(op.mem.base)        ? Segment::SS
                                                      : Segment::DS;
        a.base = slotOf(op.mem.base);
        a.index = slotOf(op.mem.index);
        a.scale = static_cast<uint8_t>(op.mem.scale);
        a.displacement = op.mem.disp;
        a.bytes = op.size;
        a.address32 = address32;
        a.reads = (op.access & CS_AC_READ) != 0;
        a.writes = (op.access & CS_AC_WRITE) != 0;
        accesses.push_back(a);
      }
  }

  switch (id) {
    // Where capstone's access flags are wrong or missing.
    case X86_INS_SETA: case X86_INS_SETAE: case X86_INS_SETB: case X86_INS_SETBE: case X86_INS_SETE:
    case X86_INS_SETG: case X86_INS_SETGE: case X86_INS_SETL: case X86_INS_SETLE: case X86_INS_SETNE:
    case X86_INS_SETNO: case X86_INS_SETNP: case X86_INS_SETNS: case X86_INS_SETO: case X86_INS_SETP:
    case X86_INS_SETS:
    case X86_INS_INSB: case X86_INS_INSW: case X86_INS_INSD:
      for (MemoryAccess& a : accesses) a.reads = false, a.writes = true;
      break;
    case X86_INS_OUTSB: case X86_INS_OUTSW: case X86_INS_OUTSD:
      for (MemoryAccess& a : accesses) a.reads = true, a.writes = false;
      break;
    // Far-pointer loads read an offset and a segment word.
    case X86_INS_LDS: case X86_INS_LES: case X86_INS_LFS: case X86_INS_LGS: case X86_INS_LSS:
      for (MemoryAccess& a : accesses) a.bytes = static_cast<uint8_t>(word + 2);
      break;
    case X86_INS_LCALL: case X86_INS_LJMP:
      for (MemoryAccess& a : accesses) a.bytes = static_cast<uint8_t>(word + 2);
      break;
    // With a register bit offset the bit may lie anywhere around the operand.
    case X86_INS_BT: case X86_INS_BTS: case X86_INS_BTR: case X86_INS_BTC:
      if (x.op_count == 2 && x.operands[0].type == X86_OP_MEM && x.operands[1].type == X86_OP_REG) {
        accesses[0].bitOffset = slotOf(x.operands[1].reg);
        accesses[0].bitOffsetBytes = x.operands[1].size;
      }
      break;
    case X86_INS_BOUND:
      for (MemoryAccess& a : accesses) a.bytes = static_cast<uint8_t>(2 * word);
      break;
    default: break;
  }
  // The segment's value is needed for the linear address of a read.
  for (MemoryAccess& a : accesses) {
    if (a.reads) a.segmentValue = d->slot(kSegmentRegisters[static_cast<int>(a.segment)]);
    d->add(a);
  }

  using K = StackAccess::Kind;
  auto stack = [&](K kind, int elements, int bytes) {
    d->stack.kind = kind;
    d->stack.elements = static_cast<uint8_t>(elements);
    d->stack.bytes = static_cast<uint8_t>(bytes);
  };
  switch (id) {
    case X86_INS_PUSH: case X86_INS_PUSHF: case X86_INS_PUSHFD: case X86_INS_CALL: stack(K::Push, 1, word); break;
    case X86_INS_POP: case X86_INS_POPF: case X86_INS_POPFD: case X86_INS_RET: stack(K::Pop, 1, word); break;
    case X86_INS_PUSHAW: case X86_INS_PUSHAL: stack(K::Push, 8, word); break;
    case X86_INS_POPAW: case X86_INS_POPAL: stack(K::Pop, 8, word); break;
    case X86_INS_LCALL: stack(K::Push, 2, word); break;
    case X86_INS_RETF: stack(K::Pop, 2, word); break;
    // In real mode an interrupt pushes FLAGS, CS and IP.
    case X86_INS_INT: case X86_INS_INT3: case X86_INS_INTO: stack(K::Push, 3, 2); break;
    case X86_INS_IRET: case X86_INS_IRETD: stack(K::Pop, 3, word); break;
    case X86_INS_LEAVE: stack(K::PopAtBp, 1, word); break;
    case X86_INS_ENTER:
      if (x.op_count == 2 && x.operands[1].type == X86_OP_IMM && x.operands[1].imm != 0)
        d->unsupported = "enter with a nesting level";
      stack(K::Push, 1, word);
      break;
    default: break;
  }
  if (d->stack.kind != K::None) {
    d->stack.top = d->slot(d->stack.kind == K::PopAtBp ? UC_X86_REG_BP : UC_X86_REG_SP);
    if (d->stack.kind != K::Push) d->stack.segmentValue = d->slot(UC_X86_REG_SS);
  }

  if (isString(id) && (x.prefix[0] == 0xF3 || x.prefix[0] == 0xF2))
    d->repeatCount = d->slot(address32 ? UC_X86_REG_ECX : UC_X86_REG_CX);
  if (x.prefix[0] == 0xF3 && accesses.size() >= 1) {
    switch (id) {
      case X86_INS_STOSB: case X86_INS_STOSW: case X86_INS_STOSD:
        d->run = Decoded::Run::Store;
        break;
      case X86_INS_MOVSB: case X86_INS_MOVSW: case X86_INS_MOVSD:
        d->run = Decoded::Run::Move;
        for (const MemoryAccess& a : accesses)
          if (a.reads) d->runSource = a.segment;
        break;
      default: break;
    }
    d->runBytes = accesses[0].bytes;
    d->runAddress32 = address32;
  }

  if (unknownRegister) d->unsupported = "an address with a register the checker does not read";
  d->quiet = d->unsupported.empty() && d->accessCount == 0 && d->stack.kind == K::None;

  cs_free(insn, 1);
  return d;
}

bool RealModeChecker::step(uc_struct* uc, uint64_t address, bool checkAccesses, Arithmetic& kind, std::string& problem,
                           uint64_t budget, uint64_t& repeated) {
  repeated = 0;
  if (address >= size_) [[unlikely]] {
    kind = Arithmetic::None;
    if (!checkAccesses) return true;
    problem = *check(uc, address);
    return false;
  }
  const Decoded& d = decode(static_cast<uint32_t>(address));
  kind = d.arithmetic;
  if (!checkAccesses || d.quiet) return true;
  if (allowed(uc, d)) [[likely]] {
    if (d.run != Decoded::Run::None && runsInOneStep_) repeated = runInOneStep(uc, d, budget);
    return true;
  }
  // The full check says what is wrong (the registers are as they were).
  auto outcome = check(uc, address, d);
  if (!outcome) return true;
  problem = std::move(*outcome);
  return false;
}

void RealModeChecker::setReadable(std::vector<MemoryRange> ranges) {
  // Sorted and merged, so that a read across two adjacent ranges is one
  // lookup.
  std::sort(ranges.begin(), ranges.end(), [](const MemoryRange& a, const MemoryRange& b) { return a.begin < b.begin; });
  readable_.clear();
  for (const MemoryRange& r : ranges) {
    if (r.begin >= r.end) continue;
    if (!readable_.empty() && r.begin <= readable_.back().end) readable_.back().end = std::max(readable_.back().end, r.end);
    else readable_.push_back(r);
  }
  checkingReads_ = !ranges.empty();
  lastReadable_ = 0;
}

std::optional<uint32_t> RealModeChecker::firstUnreadable(uint32_t begin, uint32_t end) {
  if (lastReadable_ < readable_.size() && readable_[lastReadable_].begin <= begin && end <= readable_[lastReadable_].end)
    return std::nullopt;
  const auto after = std::upper_bound(readable_.begin(), readable_.end(), begin,
                                      [](uint32_t at, const MemoryRange& r) { return at < r.begin; });
  if (after == readable_.begin()) return begin;
  const auto in = after - 1;
  if (!in->contains(begin)) return begin;
  if (end > in->end) return in->end;  // merged: nothing readable follows directly
  lastReadable_ = static_cast<std::size_t>(in - readable_.begin());
  return std::nullopt;
}

// The check of an instruction that is allowed, the path nearly every
// instruction takes: the same arithmetic as check() below, no message.
[[gnu::always_inline]] inline bool RealModeChecker::allowed(uc_struct* uc, const Decoded& d) {
  if (!d.unsupported.empty()) return false;
  uint64_t* const v = values_;
  for (uint8_t i = 0; i < d.registerCount; ++i) v[i] = 0;
  if (d.registerCount > 0) uc_reg_read_batch(uc, const_cast<int*>(d.registers.data()), into_, d.registerCount);
  if (d.repeatCount != kNoSlot && static_cast<uint32_t>(v[d.repeatCount]) == 0) return true;
  auto fits = [&](uint64_t offset, unsigned bytes, bool reads, int8_t segment) {
    if (offset + bytes - 1 > kSegmentLimit) return false;
    if (!reads || !checkingReads_) return true;
    const uint32_t linear = (static_cast<uint32_t>(v[segment]) << 4) + static_cast<uint32_t>(offset);
    if (lastReadable_ < readable_.size() && readable_[lastReadable_].begin <= linear &&
        linear + bytes <= readable_[lastReadable_].end)
      return true;
    return !firstUnreadable(linear, linear + bytes);
  };
  for (uint8_t k = 0; k < d.accessCount; ++k) {
    const MemoryAccess& a = d.memory[k];
    int64_t offset = static_cast<int64_t>(static_cast<uint32_t>(v[a.base])) +
                     static_cast<int64_t>(static_cast<uint32_t>(v[a.index])) * a.scale + a.displacement;
    if (a.bitOffset != kNoSlot) return false;  // the full check works out the bit's word
    const uint64_t wrapped = static_cast<uint64_t>(offset) & (a.address32 ? 0xFFFFFFFFu : 0xFFFFu);
    if (!fits(wrapped, a.bytes, a.reads, a.segmentValue)) return false;
  }
  if (d.stack.kind != StackAccess::Kind::None) {
    const bool push = d.stack.kind == StackAccess::Kind::Push;
    const uint32_t top = static_cast<uint32_t>(v[d.stack.top]);
    for (int k = 0; k < d.stack.elements; ++k) {
      const uint32_t offset = push ? (top - d.stack.bytes * (k + 1)) & 0xFFFF : (top + d.stack.bytes * k) & 0xFFFF;
      if (!fits(offset, d.stack.bytes, !push, d.stack.segmentValue)) return false;
    }
  }
  return true;
}

// A rep stos or rep movs whose every element the check allows, run here in
// one step instead of one emulator step per element: the elements stored
// one after the other as the 386 stores them (so overlapping moves repeat
// as they do there), then the count register at 0 and the index registers
// where the last element leaves them; the emulator then executes the
// instruction with nothing left to do. Only when every element lies
// within the segment limit without wrapping, every source byte may be
// read, no destination byte lies on a page that holds code the emulator
// may have translated or in a watched range, and the elements fit the
// instruction budget; otherwise the emulator steps as usual and the check
// stops at the first offending element. Returns the elements run.
uint64_t RealModeChecker::runInOneStep(uc_struct* uc, const Decoded& d, uint64_t budget) {
  constexpr uint64_t kShortest = 16;  // shorter runs are not worth the set-up
  int ids[8] = {UC_X86_REG_ECX, UC_X86_REG_EDI, UC_X86_REG_ESI, UC_X86_REG_EAX, UC_X86_REG_EFLAGS, UC_X86_REG_ES,
                kSegmentRegisters[static_cast<int>(d.runSource)], 0};
  uint64_t r[7] = {};
  void* into[7];
  for (int i = 0; i < 7; ++i) into[i] = &r[i];
  if (uc_reg_read_batch(uc, ids, into, 7) != UC_ERR_OK) return 0;
  const uint64_t mask = d.runAddress32 ? 0xFFFFFFFFu : 0xFFFFu;
  const uint64_t count = r[0] & mask;
  if (count < kShortest || count > budget) return 0;
  const int64_t bytes = d.runBytes;
  const bool down = (r[4] & 0x400) != 0;
  const int64_t span = static_cast<int64_t>(count - 1) * bytes;
  // The lowest and highest offsets touched, or nothing when they leave the segment.
  auto extent = [&](uint64_t index, int64_t& low) {
    const int64_t first = static_cast<int64_t>(index & mask);
    low = down ? first - span : first;
    return low >= 0 && low + span + bytes - 1 <= static_cast<int64_t>(kSegmentLimit);
  };
  int64_t dstLow = 0, srcLow = 0;
  if (!extent(r[1], dstLow)) return 0;
  const bool move = d.run == Decoded::Run::Move;
  if (move && !extent(r[2], srcLow)) return 0;
  const uint32_t dstBegin = static_cast<uint32_t>(((r[5] & 0xFFFF) << 4) + dstLow);
  const uint32_t dstEnd = dstBegin + static_cast<uint32_t>(span + bytes);
  const uint32_t srcBegin = static_cast<uint32_t>(((r[6] & 0xFFFF) << 4) + srcLow);
  const uint32_t srcEnd = srcBegin + static_cast<uint32_t>(span + bytes);
  if (dstEnd > size_ || (move && srcEnd > size_)) return 0;
  if (move && checkingReads_ && firstUnreadable(srcBegin, srcEnd)) return 0;
  for (uint32_t page = dstBegin >> kPageBits; page <= (dstEnd - 1) >> kPageBits; ++page)
    if (codePages_[page]) return 0;
  for (const MemoryRange& w : watched_)
    if (dstBegin < w.end && w.begin < dstEnd) return 0;

  const int64_t step = down ? -bytes : bytes;
  uint8_t* const memory = memory_;
  const uint32_t dstFirst = static_cast<uint32_t>(((r[5] & 0xFFFF) << 4) + (r[1] & mask));
  const uint32_t srcFirst = static_cast<uint32_t>(((r[6] & 0xFFFF) << 4) + (r[2] & mask));
  uint8_t value[4];
  std::memcpy(value, &r[3], 4);  // AL, AX or EAX, little-endian
  for (uint64_t k = 0; k < count; ++k) {
    uint8_t* to = memory + static_cast<int64_t>(dstFirst) + static_cast<int64_t>(k) * step;
    if (move) std::memmove(to, memory + static_cast<int64_t>(srcFirst) + static_cast<int64_t>(k) * step, static_cast<std::size_t>(bytes));
    else std::memcpy(to, value, static_cast<std::size_t>(bytes));
  }
  const int64_t moved = static_cast<int64_t>(count) * step;
  const uint64_t zero = 0;
  if (d.runAddress32) {
    const uint64_t edi = static_cast<uint32_t>(r[1] + moved), esi = static_cast<uint32_t>(r[2] + moved);
    uc_reg_write(uc, UC_X86_REG_ECX, &zero);
    uc_reg_write(uc, UC_X86_REG_EDI, &edi);
    if (move) uc_reg_write(uc, UC_X86_REG_ESI, &esi);
  } else {
    const uint16_t di = static_cast<uint16_t>(r[1] + moved), si = static_cast<uint16_t>(r[2] + moved), cx = 0;
    uc_reg_write(uc, UC_X86_REG_CX, &cx);
    uc_reg_write(uc, UC_X86_REG_DI, &di);
    if (move) uc_reg_write(uc, UC_X86_REG_SI, &si);
  }
  return count;
}

std::optional<std::string> RealModeChecker::check(uc_struct* uc, uint64_t address) {
  if (address >= size_) return "the instruction at linear " + hex(address, 6) + " lies outside memory";
  return check(uc, address, decode(static_cast<uint32_t>(address)));
}

std::optional<std::string> RealModeChecker::check(uc_struct* uc, uint64_t address, const Decoded& d) {
  if (!d.unsupported.empty()) return failure(uc, address, d, "is " + d.unsupported + ", which the real-mode check cannot follow");

  // Every register the instruction's accesses need, in one read; 8- and
  // 16-bit registers fill the low bytes.
  uint64_t* const values = values_;
  for (uint8_t i = 0; i < d.registerCount; ++i) values[i] = 0;
  if (d.registerCount > 0) uc_reg_read_batch(uc, const_cast<int*>(d.registers.data()), into_, d.registerCount);
  auto value = [&](int8_t slot) -> uint32_t { return slot == kNoSlot ? 0 : static_cast<uint32_t>(values[slot]); };

  if (d.repeatCount != kNoSlot && value(d.repeatCount) == 0) return std::nullopt;

  // One access at `offset`, already reduced to the address size.
  auto access = [&](Segment segment, int8_t segmentValue, uint64_t offset, int bytes, bool address32, bool reads,
                    bool writes) -> std::optional<std::string> {
    if (offset + bytes - 1 > kSegmentLimit) [[unlikely]]
      return failure(uc, address, d,
                     std::string(verb(reads, writes)) + " " + bytesText(bytes) + " at " +
                         kSegmentNames[static_cast<int>(segment)] + ":" + hex(offset, address32 ? 8 : 4) +
                         ", past the real-mode segment limit FFFF");
    if (reads && checkingReads_) {
      const uint32_t linear = (value(segmentValue) << 4) + static_cast<uint32_t>(offset);
      if (const auto stray = firstUnreadable(linear, linear + bytes)) [[unlikely]]
        return failure(uc, address, d,
                       "reads " + bytesText(bytes) + " at " + kSegmentNames[static_cast<int>(segment)] + ":" +
                           hex(offset, 4) + ", linear " + hex(*stray, 5) + ", outside the memory it owns or was handed");
    }
    return std::nullopt;
  };

  for (uint8_t k = 0; k < d.accessCount; ++k) {
    const MemoryAccess& a = d.memory[k];
    int64_t offset = static_cast<int64_t>(value(a.base)) + static_cast<int64_t>(value(a.index)) * a.scale + a.displacement;
    if (a.bitOffset != kNoSlot) {
      const uint32_t raw = value(a.bitOffset);
      const int64_t bit = a.bitOffsetBytes == 4 ? static_cast<int32_t>(raw) : static_cast<int16_t>(raw);
      const int64_t operandBits = 8 * a.bytes;
      offset += (bit >= 0 ? bit / operandBits : -((-bit + operandBits - 1) / operandBits)) * a.bytes;
    }
    const uint64_t wrapped = static_cast<uint64_t>(offset) & (a.address32 ? 0xFFFFFFFFu : 0xFFFFu);
    if (auto problem = access(a.segment, a.segmentValue, wrapped, a.bytes, a.address32, a.reads, a.writes)) return problem;
  }

  // The stack pointer is SP: in real mode the stack segment is a 16-bit one.
  if (d.stack.kind != StackAccess::Kind::None) {
    const bool push = d.stack.kind == StackAccess::Kind::Push;
    const uint32_t top = value(d.stack.top);
    for (int k = 0; k < d.stack.elements; ++k) {
      const uint32_t offset = push ? (top - d.stack.bytes * (k + 1)) & 0xFFFF : (top + d.stack.bytes * k) & 0xFFFF;
      if (auto problem = access(Segment::SS, d.stack.segmentValue, offset, d.stack.bytes, false, !push, push))
        return problem;
    }
  }
  return std::nullopt;
}

std::string RealModeChecker::failure(uc_struct* uc, uint64_t address, const Decoded& d, const std::string& problem) {
  const uint32_t cs = readRegister(uc, UC_X86_REG_CS);
  const uint64_t ip = address - (static_cast<uint64_t>(cs) << 4);
  return "the instruction at " + hex(cs, 4) + ":" + hex(ip, 4) + " (" + d.text + ") " + problem;
}

}  // namespace wy700::host

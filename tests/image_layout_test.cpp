// The layout of WY700.DRV: the MZ wrapper, the ImageHeader, the banner and
// the DispatchTable, read from the built file and from the loaded image.
#ifdef WY700_HAVE_IMAGE

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "host/image_host.h"
#include "shell/banner.h"
#include "tests/host_test.h"

namespace wy700::testing {
namespace {

namespace L = host::image_layout;

// Exact match against the selected kinds; the list is kept in a local so that both iterators come
// from the same vector.
bool hostSelected(const std::string& kind) {
  const std::vector<std::string> kinds = testHostKinds();
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Reads a little-endian word: bytes 0x34, 0x12 give 0x1234. Indexing is unchecked, so the caller
// must know that at + 1 lies inside the vector.
uint16_t word(const std::vector<uint8_t>& b, std::size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// gtest builds a new fixture for each test, so every test here parses the image file afresh and
// sees it as built, before any loading.
class ImageLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from SetUp before the file is read, and gtest then leaves the test body out
    // as well.
    if (!hostSelected("image")) GTEST_SKIP() << "image host not selected";
    image_ = host::readMzImage(host::defaultImagePath());
  }
  const std::vector<uint8_t>& module() const { return image_.module; }
  host::MzImage image_;
};

TEST_F(ImageLayout, TheOnlyRelocationIsTheSegmentOfTheDescriptionPointer) {
  ASSERT_EQ(image_.relocations.size(), 1u);
  // A far pointer stores its offset word first, so the segment word that the loader must adjust is
  // two bytes in.
  EXPECT_EQ(image_.relocations[0], L::kDescriptionPointer + 2);
  EXPECT_EQ(word(module(), L::kDescriptionPointer + 2), 0) << "relative to the load segment before loading";
}

TEST_F(ImageLayout, OffsetZeroIsAThreeByteNearJumpIntoTheCode) {
  ASSERT_EQ(module()[0], 0xE9);
  // A near jump's displacement counts from the next instruction, three bytes in: a displacement of
  // 0x0100 leads to 0x0103. The cast wraps the sum to 16 bits, as the processor does.
  const uint16_t target = static_cast<uint16_t>(3 + word(module(), 1));
  EXPECT_GT(target, L::kStackBounds + 4) << "past the fixed part of the header";
  EXPECT_LT(target, module().size());
}

TEST_F(ImageLayout, BannerAtOffsetSevenIsOneLineEndingCrLfDollar) {
  const std::string expected = std::string(WY700_BANNER_TEXT) + "\r\n$";
  const std::string atSeven(module().begin() + L::kBanner, module().begin() + L::kBanner + expected.size());
  EXPECT_EQ(atSeven, expected);
  // Starts just after the dollar sign, so a shorter banner must be filled up with zeros and the
  // table stays where it is.
  for (std::size_t i = L::kBanner + expected.size(); i < L::kDispatchTable; ++i)
    EXPECT_EQ(module()[i], 0) << "padding at " << i;
}

TEST_F(ImageLayout, DispatchTableAt0x73HoldsFiftyTwoEntriesIntoTheCode) {
  // The set drops repeats: 52 entries with one shared pair leave 51. Any other shared entry would
  // lower the count further.
  std::set<uint16_t> distinct;
  for (int slot = 0; slot < L::kSlots; ++slot) {
    const uint16_t entry = word(module(), L::kDispatchTable + 2 * slot);
    EXPECT_GE(entry, L::kStackBounds + 4) << "slot " << slot;
    EXPECT_LT(entry, module().size()) << "slot " << slot;
    distinct.insert(entry);
  }
  EXPECT_EQ(word(module(), L::kDispatchTable + 2 * 46), word(module(), L::kDispatchTable + 2 * 48));
  EXPECT_EQ(distinct.size(), 51u) << "only slots 46 and 48 share an entry";
}

TEST_F(ImageLayout, InterruptHelpersAndStackBoundsSitAtTheirFixedOffsets) {
  // The 0x66 prefix makes the return pop four bytes in 16-bit code, so a caller has to push a
  // 32-bit return offset.
  const uint8_t off[] = {0xFA, 0x66, 0xC3};  // cli; retl
  const uint8_t on[] = {0xFB, 0x66, 0xC3};   // sti; retl
  EXPECT_TRUE(std::equal(std::begin(off), std::end(off), module().begin() + L::kInterruptsOff));
  EXPECT_TRUE(std::equal(std::begin(on), std::end(on), module().begin() + L::kInterruptsOn));
  const uint16_t bottom = word(module(), L::kStackBounds);
  const uint16_t top = word(module(), L::kStackBounds + 2);
  EXPECT_LT(bottom, top);
  // The top is a 16-bit word, so this equality also keeps the load module under 64 KB.
  EXPECT_EQ(top, module().size()) << "the driver stack ends the load module";
  EXPECT_EQ(image_.stackPointer, top) << "the MZ header's SP";
  EXPECT_EQ(top % 16, 0);
}

// The word at 0x00E6 divides the load module into code and data; wy700 info
// prints the three parts.
TEST_F(ImageLayout, TheDataAreaStartSplitsCodeFromDataAndStack) {
  const uint16_t dataStart = word(module(), L::kDataStart);
  EXPECT_EQ(dataStart % 16, 0) << "the data area starts on a paragraph";
  // A tighter bound than the module's size: an entry pointing into data or stack fails here.
  for (int slot = 0; slot < L::kSlots; ++slot)
    EXPECT_LT(word(module(), L::kDispatchTable + 2 * slot), dataStart) << "slot " << slot << "'s entry is code";
  const host::ImageFigures f = host::imageFigures(image_);
  EXPECT_EQ(f.code, dataStart);
  EXPECT_EQ(f.stack, word(module(), L::kStackBounds + 2) - word(module(), L::kStackBounds));
  // Together with the two checks above, this leaves the data part exactly what lies between code
  // and stack.
  EXPECT_EQ(f.code + f.data + f.stack, module().size());
}

TEST_F(ImageLayout, TheLoadModuleHoldsTheStateAsZerosNotExtraAllocation) {
  // The raw file is read again because the header words checked below lie in front of the load
  // module.
  const std::vector<uint8_t> file = [] {
    std::ifstream in(host::defaultImagePath(), std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  // 0x1C bytes is the fixed MZ header, so the words read below are in range.
  ASSERT_GE(file.size(), 0x1Cu);
  EXPECT_EQ(word(file, 0x0A), 0) << "no extra paragraphs beyond the load module";
  // The header size is in paragraphs of 16 bytes. Equality means that nothing follows the load
  // module in the file.
  EXPECT_EQ(file.size(), word(file, 0x08) * 16u + module().size());
}

TEST_F(ImageLayout, AfterLoadingTheFarPointerAtThreeReachesTheDeviceDescription) {
  host::ImageHost h(host::defaultImagePath());
  const uint16_t seg = h.driverSegment();
  const uint16_t offset = h.machine().memory.read16(seg, L::kDescriptionPointer);
  const uint16_t segment = h.machine().memory.read16(seg, L::kDescriptionPointer + 2);
  // The stored segment word was 0, so adding the load segment must give exactly the driver's
  // segment.
  EXPECT_EQ(segment, seg);
  std::string text;
  // The limit ends the loop even if the terminating zero is missing; the text check then fails
  // instead of the read running on.
  for (uint16_t i = 0; i < 80; ++i) {
    const char c = static_cast<char>(h.machine().memory.read8(segment, static_cast<uint16_t>(offset + i)));
    if (c == 0) break;
    text += c;
  }
  EXPECT_EQ(text, "WYse WY-700 Graphics Card 1280x400 B&W");
  EXPECT_EQ(text.size(), 38u);
}

TEST(ImageSize, BothHostsLoadTheSameBlockAndReportTheSameSize) {
  if (!hostSelected("image") || !hostSelected("native")) GTEST_SKIP() << "needs both hosts";
  host::HandshakeResult native, image;
  std::vector<pc::ArenaBlock> nativeArena, imageArena;
  uint16_t loadParagraphs = 0;
  {
    auto h = host::makeHost("native");
    nativeArena = h->arena();
    native = h->handshake(0xA55A);
  }
  {
    host::ImageHost h(host::defaultImagePath());
    imageArena = h.arena();
    loadParagraphs = h.image().loadParagraphs();
    image = h.handshake(0xA55A);
  }
  EXPECT_EQ(nativeArena, imageArena) << "the native build reserves the image's load size";
  EXPECT_EQ(native.size, image.size);
  EXPECT_EQ(native.block, image.block);
  EXPECT_GE(image.size, loadParagraphs);
  EXPECT_LE(image.size, loadParagraphs + 2) << "the size rule adds at most two paragraphs";
}

}  // namespace
}  // namespace wy700::testing

#endif  // WY700_HAVE_IMAGE

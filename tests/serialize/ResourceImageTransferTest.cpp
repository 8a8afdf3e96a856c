// Array fields read from a file's resource images, and streamed fields handed out as ranges.
#include <gtest/gtest.h>

#include <cstring>

#include "LogCapture.h"
#include "SerializeTestSupport.h"

using namespace serialize_test;

namespace {

// The read layout of an audio clip's data: the streamed image is selected for m_Stream 2.
struct ClipData {
  SInt32 m_Format = 0, m_Type = 0;
  bool m_3D = false, m_UseHardware = false;
  SInt32 m_Stream = 0;
  std::vector<UInt8> m_AudioData;
  StreamingInfo m_StreamingInfo;

  static const char* GetTypeString() { return "ClipData"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(m_Format, "m_Format", kNotEditableMask);
    transfer.Transfer(m_Type, "m_Type", kNotEditableMask);
    transfer.Transfer(m_3D, "m_3D", kNotEditableMask);
    transfer.Transfer(m_UseHardware, "m_UseHardware", kNotEditableMask);
    // Two ints and two bools end at byte 10; aligning skips to 12, where m_Stream starts.
    transfer.Align();
    transfer.Transfer(m_Stream, "m_Stream", kNotEditableMask);
    if constexpr (TransferFunction::IsReading()) {
      // The choice depends on m_Stream, so it can only be made after that field is read and before
      // the array is reached.
      if (m_Stream == 2) transfer.SetActiveResourceImage(kStreamingResourceImage);
      if (transfer.HasActiveResourceImage()) {
        transfer.TransferStreamingInfo(&m_StreamingInfo);
        return;
      }
    }
    // When writing, size carries the array length out. When reading, TransferTypeless replaces it
    // with the stored count, and the vector must be resized before data() is taken for the block
    // that follows.
    SInt32 size = static_cast<SInt32>(m_AudioData.size());
    transfer.TransferTypeless(&size, "m_AudioData", kHideInEditorMask);
    if (TransferFunction::IsReading()) m_AudioData.resize(static_cast<size_t>(size));
    transfer.TransferTypelessData(size, m_AudioData.data());
  }
};

// Builds the 24 bytes ClipData reads: format 1, type 2, the bools 1 and 0, two bytes of padding,
// then three ints. The last two are size and offset for a streamed clip, or count and sample bytes
// for an inline one.
Bytes ClipBytes(SInt32 stream, SInt32 first, SInt32 second) {
  Bytes bytes = {1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0};
  const SInt32 tail[] = {stream, first, second};
  bytes.resize(12 + sizeof(tail));
  std::memcpy(bytes.data() + 12, tail, sizeof(tail));
  return bytes;
}

class ResourceImageTransferTest : public ::testing::Test {
 protected:
  ResourceImageTransferTest()
      : m_ImageFile("images.res", Sequence(4096)),
        m_Image(m_ImageFile.Path(), false),
        m_Streamed(std::string(KORVA_BINARY_DIR) + "/level0.resS", true) {
    // Only these two slots are filled; the test for a missing image selects another one.
    m_Group.resourceImages[kResourceImage] = &m_Image;
    m_Group.resourceImages[kStreamingResourceImage] = &m_Streamed;
  }

  // Reads one value from bytes served in blocks of 256 and returns the position where the reader
  // ended, so callers can check how much was consumed. With selectFirst the image is chosen before
  // the transfer; otherwise the value's own Transfer has to choose it.
  template <class T>
  size_t Read(const Bytes& bytes, T& value, ResourceImageSlot select, bool selectFirst) {
    BlockedBytes blocks(bytes, 256);
    BinaryReadTransfer transfer;
    CacheWrapReader& reader = transfer.GetCachedReader();
    reader.SetResourceImages(m_Group);
    reader.Init(blocks.Reader(), 0, bytes.size());
    if (selectFirst) transfer.SetActiveResourceImage(select);
    transfer.Transfer(value, "value");
    // Saved here because the transfer object is gone once this method returns.
    m_StillActive = transfer.HasActiveResourceImage();
    return reader.End();
  }

  // Declared before m_Image, so the file is written before the image opens it and is removed only
  // after the image is destroyed.
  ScratchFile m_ImageFile;
  ResourceImage m_Image;
  ResourceImage m_Streamed;
  ResourceImageGroup m_Group;
  bool m_StillActive = false;
};

TEST_F(ResourceImageTransferTest, ArraysComeFromTheImageByCountAndOffset) {
  const Bytes bytes = {5, 0, 0, 0, 16, 0, 0, 0};  // ri_size 5 floats, ri_offset 16
  dynamic_array<float> wrapped(kMemSerializationTemp);
  // Only the count and the offset are taken from the stream; the 20 bytes of floats stay in the
  // image.
  EXPECT_EQ(Read(bytes, wrapped, kResourceImage, true), 8u);
  EXPECT_FALSE(m_StillActive);
  ASSERT_EQ(wrapped.size(), 5u);
  EXPECT_FALSE(wrapped.owns_data());  // points into the image
  EXPECT_EQ(reinterpret_cast<UInt8*>(wrapped.data()), m_Image.GetData() + 16);

  std::vector<float> copied;
  Read(bytes, copied, kResourceImage, true);
  ASSERT_EQ(copied.size(), 5u);
  EXPECT_EQ(0, std::memcmp(copied.data(), m_Image.GetData() + 16, 20));

  // The selection is used up by one array: the next one is read inline.
  std::pair<std::vector<float>, std::vector<SInt32>> two;
  // The first vector takes 1 and 0 as count and offset into the image. The second takes 1 as an
  // inline count and 9 as its element, 16 bytes in total.
  const Bytes both = {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0};
  EXPECT_EQ(Read(both, two, kResourceImage, true), 16u);
  EXPECT_EQ(two.second, std::vector<SInt32>({9}));
}

TEST_F(ResourceImageTransferTest, RangesOutsideTheImageOrAMissingImageGiveEmptyArrays) {
  LogCapture log;
  std::vector<float> values{1.0f};
  // The count is 65535 floats, or 262140 bytes, far more than the 4096 of the image. The old
  // element must be gone as well, not just left unread.
  Read(Bytes({255, 255, 0, 0, 0, 0, 0, 0}), values, kResourceImage, true);
  EXPECT_TRUE(values.empty());
  EXPECT_EQ(log.Count("The file 'none' is corrupted! Remove it and launch korva again!\n"
                      "[Position out of bounds!]"),
            1);

  values = {1.0f};
  Read(Bytes({1, 0, 0, 0, 0, 0, 0, 0}), values, kGPUResourceImage, true);
  EXPECT_TRUE(values.empty());
  EXPECT_EQ(log.Count("Resource image for 'none' couldn't be loaded!"), 1);
}

TEST_F(ResourceImageTransferTest, StreamedClipDataIsHandedOutAsARange) {
  ClipData streamed;
  const Bytes bytes = ClipBytes(2, 1234, 5678);  // ri_size, ri_offset
  EXPECT_EQ(Read(bytes, streamed, kStreamingResourceImage, false), bytes.size());
  EXPECT_TRUE(streamed.m_AudioData.empty());
  EXPECT_EQ(streamed.m_StreamingInfo.size, 1234u);
  EXPECT_EQ(streamed.m_StreamingInfo.offset, 5678u);
  EXPECT_EQ(streamed.m_StreamingInfo.path, m_Streamed.GetPathName());
  EXPECT_TRUE(m_StillActive);  // a streamed field leaves the selection as it is

  // Stream mode 0: the samples are inline, a raw block with its alignment.
  ClipData inline_;
  // The third int of the tail serves as space for the samples: bytes 20 to 22 are overwritten
  // below and byte 23 remains as padding, which must be consumed for the end to match the full 24
  // bytes.
  Bytes inlineBytes = ClipBytes(0, 3, 0);  // count 3, then the bytes and one byte of padding
  inlineBytes[20] = 0xA;
  inlineBytes[21] = 0xB;
  inlineBytes[22] = 0xC;
  EXPECT_EQ(Read(inlineBytes, inline_, kStreamingResourceImage, false), inlineBytes.size());
  EXPECT_EQ(inline_.m_AudioData, Bytes({0xA, 0xB, 0xC}));
  EXPECT_TRUE(inline_.m_StreamingInfo.path.empty());
}

}  // namespace

// The stored layout of the math value types, through a recording transfer visitor.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "math/ColorRGBA.h"
#include "math/Gradient.h"
#include "math/Matrix4x4f.h"
#include "math/Quaternionf.h"
#include "math/Rectf.h"
#include "math/Vector2f.h"
#include "math/Vector4f.h"

namespace {

// Writes "name:type" per leaf, "name{" ... "}" per structure, "v2" per version, "align" per Align.
class RecordingTransfer {
 public:
  std::vector<std::string> log;
  // Address of the first float visited, which lets a test tie a stored field to its place in
  // memory.
  float* firstFloat = nullptr;

  template <class T>
  void Transfer(T& data, const char* name, int = 0) {
    // The match is on the exact type. Any type without its own branch is treated as a structure
    // and must supply GetTypeString and Transfer, or the code does not compile.
    if constexpr (std::is_same_v<T, float>) {
      log.push_back(std::string(name) + ":float");
      if (!firstFloat) firstFloat = &data;
    } else if constexpr (std::is_same_v<T, uint32_t>) {
      log.push_back(std::string(name) + ":UInt32");
    } else if constexpr (std::is_same_v<T, uint16_t>) {
      log.push_back(std::string(name) + ":UInt16");
    } else if constexpr (std::is_same_v<T, uint8_t>) {
      log.push_back(std::string(name) + ":UInt8");
    } else {
      log.push_back(std::string(name) + "{" + T::GetTypeString());
      // The structure calls back into this visitor for each field, so nested values are logged
      // between their own braces.
      data.Transfer(*this);
      log.push_back("}");
    }
  }
  void SetVersion(int version) { log.push_back("v" + std::to_string(version)); }
  void Align() { log.push_back("align"); }
};

template <class T>
std::vector<std::string> Record(T& value) {
  // A fresh visitor for each call keeps the log of one value apart from the next.
  RecordingTransfer transfer;
  transfer.Transfer(value, "value");
  return transfer.log;
}

using Log = std::vector<std::string>;

}  // namespace

TEST(TransferTest, VectorsAndQuaternion) {
  Vector3f v;
  EXPECT_EQ(Record(v), (Log{"value{Vector3f", "x:float", "y:float", "z:float", "}"}));
  Quaternionf q;
  EXPECT_EQ(Record(q), (Log{"value{Quaternionf", "x:float", "y:float", "z:float", "w:float", "}"}));
  EXPECT_EQ(Vector3f::GetMetaFlags(), 0x200000);
  EXPECT_EQ(Quaternionf::GetMetaFlags(), 0x200000);
  Vector2f v2;
  EXPECT_EQ(Record(v2).front(), "value{Vector2f");
  Vector4f v4;
  // Six entries are the opening line, four floats and the closing brace.
  EXPECT_EQ(Record(v4).size(), 6u);
  Rectf r;
  EXPECT_EQ(Record(r),
            (Log{"value{Rectf", "x:float", "y:float", "width:float", "height:float", "}"}));
}

TEST(TransferTest, MatrixIsWrittenRowByRow) {
  Matrix4x4f m;
  RecordingTransfer transfer;
  // Calling the matrix's Transfer directly skips the opening and closing entries, leaving just the
  // 16 elements.
  m.Transfer(transfer);
  ASSERT_EQ(transfer.log.size(), 16u);
  EXPECT_EQ(transfer.log[0], "e00:float");
  EXPECT_EQ(transfer.log[1], "e01:float");
  EXPECT_EQ(transfer.log[4], "e10:float");
  EXPECT_EQ(transfer.log[15], "e33:float");
  EXPECT_EQ(transfer.firstFloat, &m.m_Data[0]);
  // e01 is row 0, column 1: memory index 4.
  struct Probe {
    // Counts the visited floats and keeps the address of the second. Stored order is by row but
    // memory is by column, so the second stored element is m_Data[4] and not m_Data[1].
    int seen = 0;
    float* second = nullptr;
    void Transfer(float& f, const char*, int = 0) {
      if (seen++ == 1) second = &f;
    }
  } probe;
  m.Transfer(probe);
  EXPECT_EQ(probe.second, &m.m_Data[4]);
}

TEST(TransferTest, Colours) {
  ColorRGBAf f;
  EXPECT_EQ(Record(f), (Log{"value{ColorRGBA", "r:float", "g:float", "b:float", "a:float", "}"}));
  ColorRGBA32 c(1, 2, 3, 4);
  // The byte colour is stored under the same type name as the float colour. The version entry and
  // the single packed word are what tell the two layouts apart.
  EXPECT_EQ(Record(c), (Log{"value{ColorRGBA", "v2", "rgba:UInt32", "}"}));
  // A reading pass fills the word; r is its least significant byte.
  struct Reader {
    void SetVersion(int) {}
    // Taken from the low end, the bytes are 0x10, 0x20, 0x40 and 0x80, which must arrive as r, g,
    // b and a.
    void Transfer(uint32_t& v, const char*, int = 0) { v = 0x80402010u; }
  } reader;
  c.Transfer(reader);
  EXPECT_EQ(c, ColorRGBA32(0x10, 0x20, 0x40, 0x80));
}

TEST(TransferTest, GradientFieldsInStoredOrder) {
  Gradient g;
  Log log = Record(g);
  // The sum is 53: the opening and closing entries, eight colour keys of four entries each, eight
  // colour times, eight alpha times, two key counts and one align.
  ASSERT_EQ(log.size(), 2u + 8 * 4 + 8 + 8 + 2 + 1);
  EXPECT_EQ(log[0], "value{GradientNEW");
  EXPECT_EQ(log[1], "key0{ColorRGBA");
  EXPECT_EQ(log[4 * 7 + 1], "key7{ColorRGBA");
  // The colour keys fill entries 1 to 32, so the colour times begin at 33 and the alpha times
  // eight later, at 41.
  EXPECT_EQ(log[33], "ctime0:UInt16");
  EXPECT_EQ(log[41], "atime0:UInt16");
  EXPECT_EQ(log[49], "m_NumColorKeys:UInt8");
  EXPECT_EQ(log[50], "m_NumAlphaKeys:UInt8");
  EXPECT_EQ(log[51], "align");
}

// Bit-for-bit comparison with the numpy float32 vectors of tests/math/generate_golden.py.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "math/ColorRGBA.h"
#include "math/Gradient.h"
#include "math/Matrix3x3f.h"
#include "math/Matrix4x4f.h"
#include "math/PolynomialCurve.h"
#include "math/Quaternionf.h"
#include "math/Rand.h"
#include "math/Rectf.h"
#include "math/VectorKernels.h"

namespace {

// One line of the vector file. Inputs and outputs are raw 32-bit words, so floats, integers and
// packed colours share one form; only the runner of that name knows which is which. The line
// number is kept for failure messages.
struct GoldenCase {
  std::string name;
  int line;
  std::vector<uint32_t> in, out;
};

// Each line is a name, the input words, a colon and the output words, in hexadecimal and separated
// by spaces: "name 3f800000 : 3f800000" has 1.0f on both sides. The colon must stand alone to be
// seen. A file that cannot be opened gives an empty list and no error here, which the test's count
// check catches.
std::vector<GoldenCase> LoadGolden() {
  std::ifstream file(std::string(KORVA_SOURCE_DIR) + "/tests/math/golden/math_golden.txt");
  std::vector<GoldenCase> cases;
  std::string text;
  int line = 0;
  while (std::getline(file, text)) {
    // Counted before parsing, so numbering starts at 1. An empty line becomes a case without a
    // name, for which no runner exists, so the file must not contain any.
    ++line;
    std::istringstream words(text);
    GoldenCase c;
    c.line = line;
    words >> c.name;
    std::string word;
    bool output = false;
    while (words >> word) {
      if (word == ":") {
        output = true;
        continue;
      }
      (output ? c.out : c.in).push_back(static_cast<uint32_t>(std::stoul(word, nullptr, 16)));
    }
    cases.push_back(std::move(c));
  }
  return cases;
}

// Reads the inputs of one case in order.
class Reader {
 public:
  // Keeps a reference, so the words must outlive the reader.
  explicit Reader(const std::vector<uint32_t>& words) : m_Words(words) {}
  // Takes the bits as they are, so negative zero and NaN arrive unchanged. Reading past the last
  // word throws, so a runner that expects more inputs than its case holds cannot go on with
  // made-up values.
  float F() { return std::bit_cast<float>(m_Words.at(m_At++)); }
  int I() { return static_cast<int>(m_Words.at(m_At++)); }
  uint32_t U() { return m_Words.at(m_At++); }
  Vector3f V3() {
    // The order in which function arguments are evaluated is unspecified in C++. The earlier
    // components are therefore read into locals first, and only the last read stands inside the
    // call. The quaternion reader does the same.
    float x = F(), y = F();
    return Vector3f(x, y, F());
  }
  Quaternionf Q() {
    float x = F(), y = F(), z = F();
    return Quaternionf(x, y, z, F());
  }
  Matrix4x4f M4() {
    Matrix4x4f m;
    // Fills the matrix in storage order, the order in which the runners write it out again.
    for (float& v : m.m_Data) v = F();
    return m;
  }
  Matrix3x3f M3() {
    Matrix3x3f m;
    for (float& v : m.m_Data) v = F();
    return m;
  }
  void Floats(float* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = F();
  }

 private:
  const std::vector<uint32_t>& m_Words;
  size_t m_At = 0;
};

// Collects the results of one case as words.
class Result {
 public:
  void F(float v) { words.push_back(std::bit_cast<uint32_t>(v)); }
  void I(int v) { words.push_back(static_cast<uint32_t>(v)); }
  void U(uint32_t v) { words.push_back(v); }
  // Comma operators run left to right, so the words come out as x, y, z.
  void V3(const Vector3f& v) { F(v.x), F(v.y), F(v.z); }
  void Q(const Quaternionf& q) { F(q.x), F(q.y), F(q.z), F(q.w); }
  void Floats(const float* v, int count) {
    for (int i = 0; i < count; ++i) F(v[i]);
  }
  std::vector<uint32_t> words;
};

using Runner = std::function<void(Reader&, Result&)>;

// Maps each name in the vector file to the code that replays it. A runner must read its inputs in
// the file's order and append its outputs in the file's order, since nothing but position ties
// them to the words. The map is built on the first call and reused. A new entry here also needs at
// least one line in the vector file, or the final check of the test fails.
const std::map<std::string, Runner>& Runners() {
  static const std::map<std::string, Runner> runners = {
      {"cross",
       [](Reader& in, Result& out) {
         // The first operand is read on its own line; inside the call the order of two reads would
         // be open.
         Vector3f a = in.V3();
         out.V3(Cross(a, in.V3()));
       }},
      {"ortho_normalize",
       [](Reader& in, Result& out) {
         Vector3f n = in.V3(), t = in.V3();
         OrthoNormalize(&n, &t);
         out.V3(n), out.V3(t);
       }},
      {"perpendicular", [](Reader& in, Result& out) { out.V3(PerpendicularUnitVector(in.V3())); }},
      {"normalize_robust",
       [](Reader& in, Result& out) {
         Vector3f v = in.V3();
         float scale, largest, inverseLength;
         out.V3(NormalizeRobust(v, scale, largest));
         NormalizeRobust(v, inverseLength);
         out.F(scale), out.F(largest), out.F(inverseLength);
       }},
      {"deg2rad", [](Reader& in, Result& out) { out.F(Deg2Rad(in.F())); }},
      {"quat_mul",
       [](Reader& in, Result& out) {
         Quaternionf a = in.Q();
         out.Q(a * in.Q());
       }},
      {"quat_to_matrix",
       [](Reader& in, Result& out) {
         Matrix4x4f m;
         // All 16 entries are compared, so those a conversion may leave alone need a known value.
         m.SetZero();
         QuaternionToMatrix(in.Q(), m);
         out.Floats(m.m_Data, 16);
       }},
      {"matrix_to_quat",
       [](Reader& in, Result& out) {
         Quaternionf q;
         MatrixToQuaternion(in.M3(), q);
         out.Q(q);
       }},
      {"quat_lerp",
       [](Reader& in, Result& out) {
         Quaternionf a = in.Q(), b = in.Q();
         out.Q(Lerp(a, b, in.F()));
       }},
      {"slerp_linear",
       [](Reader& in, Result& out) {
         Quaternionf a = in.Q(), b = in.Q();
         out.Q(Slerp(a, b, in.F()));
       }},
      {"from_to_rotation",
       [](Reader& in, Result& out) {
         float from[3], to[3], mtx[3][3];
         in.Floats(from, 3), in.Floats(to, 3);
         FromToRotation(from, to, mtx);
         out.Floats(&mtx[0][0], 9);
         // The matrix form stores mtx[r][c] at (r, c).
         Matrix3x3f m;
         // Runs the same rotation through the matrix class and compares bits, so the two forms
         // cannot drift apart.
         m.SetFromToRotation(Vector3f(from), Vector3f(to));
         for (int r = 0; r < 3; ++r)
           for (int c = 0; c < 3; ++c)
             EXPECT_EQ(std::bit_cast<uint32_t>(m.Get(r, c)), std::bit_cast<uint32_t>(mtx[r][c]));
       }},
      {"look_rotation",
       [](Reader& in, Result& out) {
         Vector3f forward = in.V3(), up = in.V3();
         Matrix3x3f m;
         // The matrix is compared whatever the returned flag says, so it starts from zero to have
         // defined contents in either case.
         m.SetZero();
         out.I(LookRotationToMatrix(forward, up, &m));
         out.Floats(m.m_Data, 9);
       }},
      {"mul4",
       [](Reader& in, Result& out) {
         Matrix4x4f a = in.M4(), b = in.M4(), product;
         MultiplyMatrices4x4(&a, &b, &product);
         out.Floats(product.m_Data, 16);
         // The operator and both aliasing forms give the same bits.
         Matrix4x4f viaOperator = a, aliasA = a, aliasB = b;
         viaOperator *= b;
         // The output is the same object as the left input here and as the right one on the next
         // line; a multiply that writes before it has read everything would give other bits.
         MultiplyMatrices4x4(&aliasA, &b, &aliasA);
         MultiplyMatrices4x4(&a, &aliasB, &aliasB);
         // 64 bytes are the 16 floats. Comparing memory is stricter than comparing floats, as 0
         // and -0 differ.
         EXPECT_EQ(std::memcmp(viaOperator.m_Data, product.m_Data, 64), 0);
         EXPECT_EQ(std::memcmp(aliasA.m_Data, product.m_Data, 64), 0);
         EXPECT_EQ(std::memcmp(aliasB.m_Data, product.m_Data, 64), 0);
         Matrix4x4f arrayProduct;
         MultiplyMatrixArray4x4(&a, &b, &arrayProduct, 1);
         EXPECT_EQ(std::memcmp(arrayProduct.m_Data, product.m_Data, 64), 0);
       }},
      {"mul4_base",
       [](Reader& in, Result& out) {
         Matrix4x4f base = in.M4(), a = in.M4(), b = in.M4(), product;
         MultiplyMatrixArrayWithBase4x4(&base, &a, &b, &product, 1);
         out.Floats(product.m_Data, 16);
       }},
      {"mul_affine",
       [](Reader& in, Result& out) {
         Matrix4x4f a = in.M4(), b = in.M4(), product;
         MultiplyAffineMatrices(a, b, product);
         out.Floats(product.m_Data, 16);
       }},
      {"translate",
       [](Reader& in, Result& out) {
         Matrix4x4f m = in.M4();
         m.Translate(in.V3());
         out.Floats(m.m_Data, 16);
       }},
      {"multiply_point3",
       [](Reader& in, Result& out) {
         Matrix4x4f m = in.M4();
         // Two copies of the point, with the checks on the second result, so a loop that does not
         // advance its input or output is caught.
         Vector3f p = in.V3(), strided[2] = {p, p}, transformed[2];
         out.V3(m.MultiplyPoint3(p));
         TransformPoints3x4(m, strided, sizeof(Vector3f), transformed, sizeof(Vector3f), 2);
         EXPECT_EQ(transformed[1], m.MultiplyPoint3(p));
         TransformPoints3x3(m, strided, transformed, 2);
         // The 3x3 form must leave the translation out, so it is held against MultiplyVector3 and
         // not MultiplyPoint3.
         EXPECT_EQ(transformed[1], m.MultiplyVector3(p));
         EXPECT_EQ(transformed[1], Matrix3x3f(m).MultiplyPoint3(p));
       }},
      {"mul3",
       [](Reader& in, Result& out) {
         Matrix3x3f a = in.M3(), b = in.M3();
         a *= b;
         out.Floats(a.m_Data, 9);
       }},
      {"set_trs",
       [](Reader& in, Result& out) {
         Vector3f pos = in.V3();
         Quaternionf q = in.Q();
         Matrix4x4f m;
         m.SetTRS(pos, q, in.V3());
         out.Floats(m.m_Data, 16);
       }},
      {"set_tr_inverse",
       [](Reader& in, Result& out) {
         Vector3f pos = in.V3();
         Matrix4x4f m;
         m.SetTRInverse(pos, in.Q());
         out.Floats(m.m_Data, 16);
       }},
      {"invert4",
       [](Reader& in, Result& out) {
         Matrix4x4f m = in.M4(), inverse;
         // The flag goes first, then the matrix even when the inversion fails, so what the
         // function leaves for singular input is fixed as well.
         out.I(InvertMatrix4x4(m, inverse));
         out.Floats(inverse.m_Data, 16);
       }},
      {"invert_affine",
       [](Reader& in, Result& out) {
         Matrix4x4f m = in.M4(), inverse;
         out.I(InvertAffineMatrix4x4(m, inverse));
         out.Floats(inverse.m_Data, 16);
       }},
      {"set_ortho",
       [](Reader& in, Result& out) {
         float v[6];
         in.Floats(v, 6);
         Matrix4x4f m;
         m.SetOrtho(v[0], v[1], v[2], v[3], v[4], v[5]);
         out.Floats(m.m_Data, 16);
       }},
      {"set_perspective_cotan",
       [](Reader& in, Result& out) {
         float v[3];
         in.Floats(v, 3);
         Matrix4x4f m;
         m.SetPerspectiveCotan(v[0], v[1], v[2]);
         out.Floats(m.m_Data, 16);
       }},
      {"skin",
       [](Reader& in, Result& out) {
         int index = in.I(), count = in.I();
         // The table has six vertex layouts for each bone count. Index 14, for instance, gives
         // slot 2 and member 2: four bones with the third layout.
         int slot = index / 6, member = index % 6;
         int bones = slot == 0 ? 1 : slot == 1 ? 2 : 4;
         // The stride is in bytes; divided by 4 it counts floats.
         int strideFloats = GetSkinVerticesStride(member) / 4;
         alignas(64) Matrix4x4f palette[4];
         // Four matrices are read whatever the bone count, so a case for one bone must list four
         // too.
         for (Matrix4x4f& m : palette) m = in.M4();
         std::vector<float> vertices(count * strideFloats);
         in.Floats(vertices.data(), count * strideFloats);
         std::vector<uint32_t> influences;
         // One bone takes a single word per vertex; two bones take 4 words and four bones 8, twice
         // the bone count.
         for (int i = 0; i < count * (bones == 1 ? 1 : 2 * bones); ++i)
           influences.push_back(in.U());
         // One float more than the job, to catch writes past the last vertex.
         std::vector<float> skinned(count * strideFloats + 1, 12345.0f);
         kSkinVerticesTable[index](palette, vertices.data(), vertices.data() + count * strideFloats,
                                   influences.data(), skinned.data());
         // The extra float still holds its marker only if the job stopped at the last vertex.
         EXPECT_EQ(skinned.back(), 12345.0f);
         out.Floats(skinned.data(), count * strideFloats);
       }},
      {"transform",
       [](Reader& in, Result& out) {
         int index = in.I(), count = in.I();
         // Index 15 gives group 2 with 3 copied floats.
         int group = index / 6, copied = index % 6;
         Matrix4x4f m = in.M4();
         std::vector<float> vertices(count * 16);
         in.Floats(vertices.data(), count * 16);
         // For index 15 this is 3 + 3 + 3 + 4 = 13 floats, or 52 bytes. The check below reaches
         // the same figure from the base sizes, 40 + 4 × 3, so the two ways of counting must
         // agree.
         int recordFloats = 3 + (group >= 1 ? 3 : 0) + copied + (group == 2 ? 4 : 0);
         EXPECT_EQ(recordFloats * 4, (group == 0 ? 12 : group == 1 ? 24 : 40) + 4 * copied);
         std::vector<float> packed(count * recordFloats + 1, 12345.0f);
         // Input vertices are 16 floats apart, hence the stride of 64 bytes. The extra pointers
         // start at floats 6 and 11 of the first vertex, which leaves five floats between them,
         // the largest count index % 6 can give.
         kTransformVerticesTable[index](vertices.data(), vertices.data() + count * 16,
                                        vertices.data() + 6, &m, packed.data(), 64,
                                        vertices.data() + 11);
         EXPECT_EQ(packed.back(), 12345.0f);
         out.Floats(packed.data(), count * recordFloats);
       }},
      {"normalized_to_byte", [](Reader& in, Result& out) { out.I(NormalizedToByte(in.F())); }},
      {"gradient",
       [](Reader& in, Result& out) {
         Gradient g;
         // Words come as all colour keys, then colour times, alpha times, the two counts and last
         // the time to evaluate. A change to the size of any of these arrays shifts everything
         // after it.
         for (ColorRGBA32& key : g.m_Keys) key.SetUInt32(in.U());
         for (uint16_t& t : g.m_ColorTimes) t = static_cast<uint16_t>(in.U());
         for (uint16_t& t : g.m_AlphaTimes) t = static_cast<uint16_t>(in.U());
         g.m_NumColorKeys = static_cast<uint8_t>(in.U());
         g.m_NumAlphaKeys = static_cast<uint8_t>(in.U());
         ColorRGBA32 c = g.Evaluate(in.F());
         out.I(c.r), out.I(c.g), out.I(c.b), out.I(c.a);
       }},
      {"rect_intersect",
       [](Reader& in, Result& out) {
         float v[8];
         in.Floats(v, 8);
         Rectf r(v[0], v[1], v[2], v[3]);
         r.Intersect(Rectf(v[4], v[5], v[6], v[7]));
         out.F(r.x), out.F(r.y), out.F(r.width), out.F(r.height);
       }},
      {"rand_sequence",
       [](Reader& in, Result& out) {
         Rand r(in.U());
         // The state is written out before any draw, so a fault in seeding shows apart from one in
         // the generator.
         for (int i = 0; i < 4; ++i) out.U(r.GetState(i));
         for (int i = 0; i < 16; ++i) out.U(r.Get());
       }},
      {"rand_float",
       [](Reader& in, Result& out) {
         Rand r(in.U());
         for (int i = 0; i < 8; ++i) out.F(RandomUnitFloat(r));
       }},
      {"rand_range",
       [](Reader& in, Result& out) {
         Rand r(in.U());
         // All calls draw from one generator, so their order is part of the expected result: one
         // draw more or fewer in a call shifts those after it. Equal and reversed bounds are
         // covered on purpose.
         out.F(RangedRandom(r, -3, 7)), out.F(RangedRandom(r, 5, 5)), out.F(RangedRandom(r, 0, 1));
         out.F(RangedRandom(r, 1, 0));
       }},
      {"rand_cube",
       [](Reader& in, Result& out) {
         Rand r(in.U());
         out.V3(RandomPointInsideCube(r, Vector3f(1, 2.5f, 0.25f)));
       }},
      {"rand_int",
       [](Reader& in, Result& out) {
         Rand r(in.U());
         // Covers bounds in order, across zero, reversed and equal. The full span from INT32_MIN
         // to INT32_MAX is 2^32 - 1, which does not fit a signed 32-bit int, so the width cannot
         // be worked out in one.
         out.I(RangedRandomInt(r, 0, 10)), out.I(RangedRandomInt(r, -5, 5)),
             out.I(RangedRandomInt(r, 10, 0));
         out.I(RangedRandomInt(r, 7, 7)), out.I(RangedRandomInt(r, INT32_MIN, INT32_MAX));
         out.I(RangedRandomInt(r, INT32_MAX, INT32_MIN));
       }},
      {"polynomial",
       [](Reader& in, Result& out) {
         int count = in.I();
         float scale = in.F();
         std::vector<PolynomialCurveKey> keys(count);
         // Braces fix the order of evaluation from left to right, so four reads in one initialiser
         // are sound here, unlike in a call with parentheses.
         for (PolynomialCurveKey& k : keys) k = PolynomialCurveKey{in.F(), in.F(), in.F(), in.F()};
         PolynomialCurve curve;
         // Given a value beforehand because it is written out below even if building the curve
         // does not set it.
         curve.splitTime = 0.0f;
         out.I(curve.BuildFromKeys(keys.data(), count, scale));
         for (const PolynomialSegment& s : {curve.segment0, curve.segment1})
           out.F(s.a), out.F(s.b), out.F(s.c), out.F(s.d);
         out.F(curve.splitTime);
         // Samples both ends and three inner points, so the choice between the segments is checked
         // along with their coefficients.
         for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) out.F(curve.Evaluate(t));
       }},
  };
  return runners;
}

}  // namespace

// Replays every line of the vector file. A missing runner or a wrong number of outputs ends the
// test at once, while differing values are all reported, so one run shows how far a change
// reaches.
TEST(GoldenTest, MatchesNumpyFloat32BitForBit) {
  std::vector<GoldenCase> cases = LoadGolden();
  // Without this an absent or truncated file would leave little or nothing to compare.
  ASSERT_GT(cases.size(), 1000u) << "golden vectors missing";
  std::map<std::string, int> checked;
  for (const GoldenCase& c : cases) {
    auto runner = Runners().find(c.name);
    ASSERT_NE(runner, Runners().end()) << "no runner for " << c.name;
    Reader in(c.in);
    Result result;
    runner->second(in, result);
    // Checked ahead of the loop, which indexes both lists with one counter.
    ASSERT_EQ(result.words.size(), c.out.size()) << c.name << " line " << c.line;
    for (size_t i = 0; i < c.out.size(); ++i) {
      // Compares words and not floats: a NaN matches the same NaN, and 0 does not match -0. The
      // floats are printed only to make the message readable.
      EXPECT_EQ(result.words[i], c.out[i]) << c.name << " line " << c.line << " output " << i
                                           << ": got " << std::bit_cast<float>(result.words[i])
                                           << ", expected " << std::bit_cast<float>(c.out[i]);
    }
    ++checked[c.name];
  }
  // Every name met was found in the runner map, so equal sizes mean that each runner had at least
  // one case.
  EXPECT_EQ(checked.size(), Runners().size());
}

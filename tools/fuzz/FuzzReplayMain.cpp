// korva-fuzz-replay: runs kept fuzz findings through the reader harness of ReaderFuzz.cpp in an
// ordinary (or sanitizer) build, so that a finding stays mended after the fuzz build is gone.
//
//     korva-fuzz-replay READER FILE...   (KORVA_FUZZ_DATA names the Data folder to start on)
//
// Each file is one input of the reader's target; the replay ends with status 0 and a count
// once every input has been read without a crash or a hang.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: korva-fuzz-replay READER FILE...\n");
    return 2;
  }
  setenv("KORVA_FUZZ_READER", argv[1], 1);
  LLVMFuzzerInitialize(&argc, &argv);
  int replayed = 0;
  for (int i = 2; i < argc; ++i) {
    std::ifstream file(argv[i], std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "korva-fuzz-replay: cannot read %s\n", argv[i]);
      return 2;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    std::printf("replaying %s\n", argv[i]);
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    ++replayed;
  }
  std::printf("korva-fuzz-replay: %d inputs of %s replayed\n", replayed, argv[1]);
  std::fflush(stdout);
  // The harness keeps its player running between inputs, as the fuzz targets do; it is not
  // shut down, so leave without running the engine's static destructors.
  _exit(0);
}

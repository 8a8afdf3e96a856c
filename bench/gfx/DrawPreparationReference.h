// What a draw's preparation must at least do, as the same-run reference of the draw-preparation
// benchmarks: compare a fixed-function key of the same size and form the matrix products and
// inverses it uploads (glm).
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <glm/glm.hpp>

#include "gfx/gles20/FixedFunctionStateGLES20.h"

inline void RunDrawPreparationReference(benchmark::State& state) {
  FixedFunctionStateGLES20 a, b;
  glm::mat4 view(1.0f), world(2.0f), proj(1.5f);
  world[3] = glm::vec4(1, 2, 3, 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::memcmp(&a, &b, sizeof a));
    world[3][0] += 0.001f;
    const glm::mat4 wv = view * world;
    const glm::mat4 mvp = proj * wv;
    const glm::mat4 invTrans = glm::transpose(glm::inverse(wv));
    const glm::mat4 w2o = glm::inverse(world);
    benchmark::DoNotOptimize(mvp);
    benchmark::DoNotOptimize(invTrans);
    benchmark::DoNotOptimize(w2o);
  }
}

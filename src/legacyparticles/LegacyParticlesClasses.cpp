/*
 * Points the class callbacks of five legacy particle ids at the templates that register the real
 * types, each found through the type's own kClassID.
 */
#include "legacyparticles/LegacyParticlesClasses.h"

#include "graphics/Transform.h"
#include "legacyparticles/EllipsoidParticleEmitter.h"
#include "legacyparticles/ParticleAnimator.h"
#include "legacyparticles/ParticleEmitter.h"
#include "legacyparticles/ParticleRenderer.h"
#include "legacyparticles/WorldParticleCollider.h"
#include "renderer/PlaceholderRenderer.h"
#include "serialize/TransferFunctions.h"
#include "shaders/Material.h"

static_assert(ParticleRenderer::kClassID == DerivedRendererClassID::kParticleRenderer,
              "the renderer area's stand-in takes this id");

namespace {

template <class T>
void Replace() {
  Object::ReplaceClassCallbacks(T::kClassID, &RegisterClassWithTransferOnce<T>, nullptr, nullptr);
}

}  // namespace

void RegisterLegacyParticlesClasses() {
  Replace<ParticleEmitter>();
  Replace<EllipsoidParticleEmitter>();
  Replace<ParticleAnimator>();
  Replace<WorldParticleCollider>();
  Replace<ParticleRenderer>();
}

/*
 * Holds the flare asset, which turns a source point into coloured quads, and the two components
 * that feed the flare manager. A source registers for a handle and pushes its whole state after
 * each change; a flare layer registers its camera. When drawing, the manager calls back into the
 * asset, which picks each element's image rectangle and writes four vertices per element into the
 * manager's buffer.
 */
#include "effects/Flare.h"

#include <cmath>

#include "camera/Camera.h"
#include "effects/FlareManager.h"
#include "graphics/Transform.h"
#include "lighting/RenderSettings.h"
#include "textures/Texture.h"

namespace {

struct FlareVertex {
  Vector3f position;
  ColorRGBA32 color;
  float uv[2];
};
// 12 bytes of position, 4 of colour and 8 of texture coordinates; padding or a new field would
// break the layout the vertex buffer is asked for.
static_assert(sizeof(FlareVertex) == 24, "the flare vertex layout");

ColorRGBAf Modulate(const ColorRGBAf& a, const ColorRGBAf& b) {
  return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

UInt32 LayerMaskOf(Korva::Component& component) {
  Korva::GameObject* go = component.GetGameObjectPtr();
  const UInt32 layer = go != nullptr ? go->GetLayer() : 0;
  // Layer 5 gives 32. Shifting by 32 or more is undefined, so such a layer gives 0, which the
  // manager treats as a source no camera can see.
  return layer < 32 ? (1u << layer) : 0u;
}

}  // namespace

IMPLEMENT_OBJECT_CLASS(Flare, false)
IMPLEMENT_OBJECT_CLASS(LensFlare, false)
IMPLEMENT_OBJECT_CLASS(FlareLayer, false)

Flare::~Flare() = default;

void Flare::Reset() {
  Super::Reset();
  m_TextureLayout = 0;
  m_Elements.assign(1, FlareElement());
  m_UseFog = true;
}

void Flare::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  // Forgets the cached half texel, since loading may have brought another texture; GetImageRect
  // works it out again on demand.
  m_HalfTexel = Vector2f(-1, -1);
}

Texture* Flare::GetTexture() const { return m_FlareTexture.Dereference(); }

void Flare::SetTexture(Texture* texture) {
  m_FlareTexture = PPtr<Texture>(texture);
  m_HalfTexel = Vector2f(-1, -1);
}

FlareImageRect Flare::GetImageRect(UInt32 image) {
  if (m_HalfTexel.x == -1.0f && m_HalfTexel.y == -1.0f) {
    Texture* texture = GetTexture();
    // Without a texture the inset becomes 0 and is kept until SetTexture or AwakeFromLoad resets
    // it. The absolute height keeps the inset pointing inwards.
    m_HalfTexel = texture != nullptr ? Vector2f(texture->GetTexelSizeX() * 0.5f,
                                                std::fabs(texture->GetTexelSizeY()) * 0.5f)
                                     : Vector2f(0, 0);
  }
  const float hx = m_HalfTexel.x, hy = m_HalfTexel.y;
  const int i = static_cast<int>(image);
  switch (m_TextureLayout) {
    case 0: {
      // Image 0 spans the full width of the first half; the rest share the second half in rows of
      // two, odd ones on the left. Image 3 has r = 1 and covers u 0 to 0.5 and v 0.75 to 1, before
      // the inset.
      if (i == 0) return {hx, 1 - hx, hy, 0.5f - hy};
      const int r = (i - 1) >> 1;
      const bool odd = (i & 1) != 0;
      return {odd ? hx : 0.5f + hx, odd ? 0.5f - hx : 1 - hx, 0.5f + 0.25f * r + hy,
              0.5f + 0.25f * (r + 1) - hy};
    }
    case 1: {
      if (i == 0) return {0, 1 - hx, 0, 0.5f - hy};
      if (i == 1) return {0, 0.5f - hx, 0.5f, 0.75f - hy};
      if (i == 2) return {0, 0.5f - hx, 0.75f, 1 - hy};
      // From image 3 on the cells are a quarter wide and an eighth high, with odd ones left: image
      // 4 has r = 0 and covers u 0.75 to 1, v 0.5 to 0.625.
      const int r = (i - 3) >> 1;
      const bool odd = (i & 1) != 0;
      return {odd ? 0.5f + hx : 0.75f + hx, odd ? 0.75f - hx : 1 - hx, 0.5f + 0.125f * r + hy,
              0.5f + 0.125f * (r + 1) - hy};
    }
    default: {
      // An n by n grid counted row by row. Layout 5 gives n = 4, so image 6 is column 2, row 1: u
      // 0.5 to 0.75, v 0.25 to 0.5.
      const int n = m_TextureLayout - 1;
      const float s = 1.0f / static_cast<float>(n);
      const int c = i % n, r = i / n;
      return {s * c + hx, s * (c + 1) - hx, s * r + hy, s * (r + 1) - hy};
    }
  }
}

int Flare::WriteVertices(const Vector3f& p, float brightness, const ColorRGBAf& color,
                         void* vertices) {
  Vector2f d(p.x, p.y);
  const float lengthSq = d.x * d.x + d.y * d.y;
  if (lengthSq > 0.00001f) {
    const float length = std::sqrt(lengthSq);
    d = Vector2f(d.x / length, d.y / length);
  } else {
    // A source at the screen centre has no direction; a fixed one avoids dividing by zero.
    d = Vector2f(1, 0);
  }
  if (m_UseFog)
    if (RenderSettings* settings = GetRenderSettings())
      brightness *= 1.0f - settings->CalcFogFactor(p.z);
  auto* v = static_cast<FlareVertex*>(vertices);
  for (const FlareElement& e : m_Elements) {
    const FlareImageRect rect = GetImageRect(e.m_ImageIndex);
    // Scaling by depth cancels the perspective, so an element keeps its screen size at any
    // distance. With m_Zoom, brightness scales it too, after fog has been taken off.
    const float s = (e.m_Zoom ? brightness * 0.01f : 0.01f) * p.z * e.m_Size;
    // The corners are (sx, sy) turned in quarter steps. Unrotated, they lie at (±s, ±s), about
    // 1.41 * s from the middle; 1.4 * s along d gives nearly the same size with a corner pointing
    // along the line to the centre.
    const float sx = e.m_Rotate ? 1.4f * s * d.x : s;
    const float sy = e.m_Rotate ? 1.4f * s * d.y : s;
    // Position 0 stays on the source, 1 is the centre and more lands on the far side: p.x = 4 at
    // 1.5 gives -2.
    const float qx = (1 - e.m_Position) * p.x, qy = (1 - e.m_Position) * p.y;
    ColorRGBAf c = e.m_Color;
    if (e.m_UseLightColor) {
      c = Modulate(c, color);
      if (e.m_Fade) c = c * brightness;
    } else {
      // m_Fade counts only for elements that use the light's colour; others are always dimmed by
      // brightness.
      c = c * brightness;
    }
    const ColorRGBA32 packed(c);
    const float m = rect.uMin, o = rect.uMax, l = rect.bottom, t = rect.top;
    v[0] = {Vector3f(qx - sx, qy - sy, p.z), packed, {o, 1 - l}};
    v[1] = {Vector3f(qx + sy, qy - sx, p.z), packed, {m, 1 - l}};
    v[2] = {Vector3f(qx + sx, qy + sy, p.z), packed, {m, 1 - t}};
    v[3] = {Vector3f(qx - sy, qy + sx, p.z), packed, {o, 1 - t}};
    v += 4;
  }
  return static_cast<int>(m_Elements.size()) * 4;
}

LensFlare::~LensFlare() = default;

void LensFlare::Reset() {
  Super::Reset();
  m_Color = ColorRGBAf(1, 1, 1, 0);
  m_Brightness = 1.0f;
  m_IgnoreLayers.m_Bits = 6;
  m_Directional = false;
}

void LensFlare::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  if ((mode & 1) == 0 && m_Handle != -1) Push();
}

void LensFlare::AddToManager() {
  m_Handle = GetFlareManager().AddFlare();
  // A new handle starts with a blank entry, so the state must be pushed at once.
  Push();
}

void LensFlare::RemoveFromManager() {
  if (m_Handle != -1) GetFlareManager().DeleteFlare(m_Handle);
  // With -1 the setters' Push does nothing. A kept handle could overwrite another flare, since the
  // manager reuses freed slots.
  m_Handle = -1;
}

void LensFlare::Push() {
  if (m_Handle == -1) return;
  Transform* transform = QueryComponent<Transform>();
  Vector3f position(0, 0, 0);
  if (transform != nullptr)
    position =
        m_Directional ? transform->TransformDirection(Vector3f(0, 0, 1)) : transform->GetPosition();
  GetFlareManager().UpdateFlare(m_Handle, m_Flare.Dereference(), position, m_Directional,
                                m_Brightness, m_Color, LayerMaskOf(*this), m_IgnoreLayers.m_Bits);
}

void LensFlare::SetFlare(Flare* flare) {
  m_Flare = PPtr<Flare>(flare);
  Push();
}
void LensFlare::SetColor(const ColorRGBAf& color) {
  m_Color = color;
  Push();
}
void LensFlare::SetBrightness(float brightness) {
  m_Brightness = brightness;
  Push();
}
void LensFlare::SetIgnoreLayers(UInt32 mask) {
  m_IgnoreLayers.m_Bits = mask;
  Push();
}
void LensFlare::SetDirectional(bool directional) {
  m_Directional = directional;
  Push();
}

FlareLayer::~FlareLayer() = default;

void FlareLayer::AddToManager() {
  if (Camera* camera = QueryComponent<Camera>()) GetFlareManager().AddCamera(*camera);
}

void FlareLayer::RemoveFromManager() {
  if (Camera* camera = QueryComponent<Camera>()) GetFlareManager().RemoveCamera(*camera);
}

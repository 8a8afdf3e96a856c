"""Writes the image effects' shader files from one text of definitions, each pass's GLSL ES
program checked by glslangValidator before any file is written.

A definitions file holds shaders, each begun by a line `shader FILE "Name"`, then
`property NAME KIND` lines (KIND 2D, Vector, Float, Color), `tag KEY VALUE` lines, `scene` (the
ordinary depth test instead of the image effects' states) and passes. A pass begins with
`pass`, optionally followed by render-state words (`blend One One`) and `vertex KIND`; the
lines after it, up to the next pass or shader, are the fragment program's body (its uniforms and
main). The vertex kinds:
  plain   the quad's texture coordinate as `uv`
  corner  also `ray`, the row of `_FrustumCorners` the vertex's z names (the fog's corner blit)
  object  a scene object's vertex, with its view-space `normal` (the depth textures)
  surface a scene object's vertex with its texture coordinate as `uv` and its clip-space
          position as `screen` (a texture of the view: screen.xy / screen.w * 0.5 + 0.5)
  taps    the four texture coordinates of a multi-tap blit as `tap0` to `tap3`
  sprite  a bokeh sprite: the pixel of `_SpriteInfoTex` at the second coordinate, spread by
          `_SpriteSize` around its place; its colour as `tint`
A pass may also carry `keywords A|B|C` groups (repeatable): one program variant is written for
every choice of one keyword per group, each defining its keywords for the preprocessor and
listing them for the engine's variant choice; every variant is checked.
Lines starting with '# ' are comments (GLSL directives have no space).

Every shader also gets a second subshader of one fixed-function pass, so that korva-mkdata, which
reads shaders without a device, keeps it. Its texture stage multiplies and adds three operands,
which neither OpenGL ES device's fixed function can: on a device without programs the shader is
unsupported, and the effect that uses it reports itself off.

usage: python3 tools/contentgen shaders DEFINITIONS OUTPUT_DIR [STAMP]
"""
import os
import subprocess
import sys
import tempfile

VERTEX = {
    "plain": """attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  uv = _glesMultiTexCoord0.xy;
}
""",
    "corner": """attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _FrustumCorners;
void main() {
  int row = int(_glesVertex.z + 0.5);
  // The matrix's rows were set; GLSL indexes its columns.
  ray = vec3(_FrustumCorners[0][row], _FrustumCorners[1][row], _FrustumCorners[2][row]);
  gl_Position = glstate_matrix_mvp * vec4(_glesVertex.xy, 0.1, 1.0);
  uv = _glesMultiTexCoord0.xy;
}
""",
    "object": """attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  normal = normalize((glstate_matrix_modelview0 * vec4(_glesNormal, 0.0)).xyz);
  uv = vec2(0.0);
}
""",
    "surface": """attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  screen = gl_Position;
  uv = _glesMultiTexCoord0.xy;
}
""",
    "taps": """attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
attribute vec4 _glesMultiTexCoord1;
attribute vec4 _glesMultiTexCoord2;
attribute vec4 _glesMultiTexCoord3;
uniform highp mat4 glstate_matrix_mvp;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  tap0 = _glesMultiTexCoord0.xy;
  tap1 = _glesMultiTexCoord1.xy;
  tap2 = _glesMultiTexCoord2.xy;
  tap3 = _glesMultiTexCoord3.xy;
}
""",
    "sprite": """attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
attribute vec4 _glesMultiTexCoord1;
uniform sampler2D _SpriteInfoTex;
uniform highp vec4 _SpriteSize;
void main() {
  tint = texture2D(_SpriteInfoTex, _glesMultiTexCoord1.xy);
  highp vec2 corner = _glesMultiTexCoord0.xy - vec2(0.5);
  // A dark pixel scatters nothing: its quad collapses.
  highp float spread = tint.a > 0.0 ? 1.0 : 0.0;
  gl_Position = vec4(_glesVertex.xy + corner * _SpriteSize.xy * spread, 0.0, 1.0);
  uv = _glesMultiTexCoord0.xy;
}
""",
}
VARYINGS = {
    "plain": "varying highp vec2 uv;\n",
    "corner": "varying highp vec2 uv;\nvarying highp vec3 ray;\n",
    "sprite": "varying highp vec2 uv;\nvarying lowp vec4 tint;\n",
    "surface": "varying highp vec2 uv;\nvarying highp vec4 screen;\n",
    "taps": "varying highp vec2 tap0;\nvarying highp vec2 tap1;\nvarying highp vec2 tap2;\nvarying highp vec2 tap3;\n",
    "object": "varying highp vec2 uv;\nvarying highp vec3 normal;\n",
}
STATES = "ZTest Always Cull Off ZWrite Off Fog { Mode Off }"
DEFAULTS = {"2D": '"black" {}', "Vector": "(0, 0, 0, 0)", "Float": "0", "Color": "(1, 1, 1, 1)"}


class Shader:
    def __init__(self, file, name):
        self.file, self.name, self.properties, self.passes = file, name, [], []
        self.tags, self.states = [], STATES


def parse(path):
    shaders = []
    with open(path) as text:
        for number, line in enumerate(text, 1):
            words = line.split()
            if line.startswith("# ") or line.strip() == "#":
                continue
            where = "%s:%d: " % (path, number)
            if words[:1] == ["shader"]:
                if len(words) < 3 or not line.strip().endswith('"'):
                    sys.exit(where + 'expected: shader FILE "Name"')
                shaders.append(Shader(words[1], line.split('"')[1]))
            elif not shaders:
                if words:
                    sys.exit(where + "text before the first shader")
            elif words[:1] == ["property"]:
                if len(words) != 3 or words[2] not in DEFAULTS:
                    sys.exit(where + "expected: property NAME 2D|Vector|Float|Color")
                shaders[-1].properties.append((words[1], words[2]))
            elif words[:1] == ["tag"] and len(words) == 3:
                shaders[-1].tags.append('"%s" = "%s"' % (words[1], words[2]))
            elif words[:1] == ["scene"]:
                # Drawn over scene objects (a depth texture): the ordinary depth test and writes.
                shaders[-1].states = "Fog { Mode Off }"
            elif words[:1] == ["pass"]:
                vertex, state, groups = "plain", [], []
                rest = words[1:]
                while rest:
                    if rest[0] == "vertex" and len(rest) > 1 and rest[1] in VERTEX:
                        vertex, rest = rest[1], rest[2:]
                    elif rest[0] == "keywords" and len(rest) > 1:
                        groups.append(rest[1].split("|"))
                        rest = rest[2:]
                    elif rest[0] == "blend" and len(rest) > 2:
                        state.append("Blend %s %s" % (rest[1], rest[2]))
                        rest = rest[3:]
                    else:
                        sys.exit(where + "unknown pass setting " + rest[0])
                shaders[-1].passes.append({"vertex": vertex, "state": state, "body": [],
                                           "groups": groups})
            elif shaders[-1].passes:
                shaders[-1].passes[-1]["body"].append(line.rstrip("\n"))
            elif words:
                sys.exit(where + "a program line outside a pass")
    for shader in shaders:
        if not shader.passes:
            sys.exit("%s: shader %s has no pass" % (path, shader.name))
    return shaders


def variants(p):
    """Every choice of one keyword per group (one empty choice without groups)."""
    choices = [[]]
    for group in p["groups"]:
        choices = [c + [k] for c in choices for k in group]
    return choices


def programs(p, keywords=()):
    defines = "".join("#define %s 1\n" % k for k in keywords)
    varyings = defines + VARYINGS[p["vertex"]]
    vertex = varyings + VERTEX[p["vertex"]]
    fragment = varyings + "\n".join(p["body"]) + "\n"
    return vertex, fragment


def check(shaders, folder):
    failures = []
    for shader in shaders:
        for index, p in enumerate(shader.passes):
          for number, keywords in enumerate(variants(p)):
            vertex, fragment = programs(p, keywords)
            base = os.path.join(folder, "%s.%d.%d" % (shader.file, index, number))
            for suffix, text in ((".vert", "#version 100\n" + vertex),
                                 (".frag", "#version 100\nprecision mediump float;\n" + fragment)):
                with open(base + suffix, "w") as out:
                    out.write(text)
                run = subprocess.run(["glslangValidator", base + suffix], capture_output=True,
                                     text=True)
                if run.returncode != 0:
                    failures.append("%s pass %d %s(%s):\n%s" % (shader.name, index,
                                                                " ".join(keywords) + " " if keywords else "",
                                                                suffix, run.stdout + run.stderr))
    if failures:
        sys.exit("\n".join(failures))


def write(shader):
    lines = ["// Generated by make_effect_shaders.py; edit the definitions instead.",
             'Shader "%s" {' % shader.name]
    if shader.properties:
        lines.append("  Properties {")
        for name, kind in shader.properties:
            lines.append('    %s ("%s", %s) = %s' % (name, name, kind, DEFAULTS[kind]))
        lines.append("  }")
    lines.append("  SubShader {")
    if shader.tags:
        lines.append("    Tags { %s }" % " ".join(shader.tags))
    for p in shader.passes:
        lines.append("    Pass {")
        lines.append("      " + " ".join([shader.states] + p["state"]))
        lines.append('      Program "vp" {')
        for keywords in variants(p):
            vertex, fragment = programs(p, keywords)
            listed = ""
            if keywords:
                listed = "Keywords { %s } " % " ".join('"%s"' % k for k in keywords)
            lines.append('      SubProgram "gles " { %s"!!GLES' % listed)
            lines.append("#ifdef VERTEX")
            lines.append(vertex.rstrip("\n"))
            lines.append("#endif")
            lines.append("#ifdef FRAGMENT")
            lines.append(fragment.rstrip("\n"))
            lines.append("#endif")
            lines.append('" }')
        lines.append("      }")
        lines.append("    }")
    lines.append("  }")
    lines.append("  SubShader {")
    lines.append("    Pass {")
    lines.append("      " + STATES)
    lines.append("      SetTexture [_MainTex] { combine texture * primary + primary }")
    lines.append("    }")
    lines.append("  }")
    lines.append("}")
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) not in (3, 4):
        sys.exit(__doc__)
    shaders = parse(argv[1])
    for shader in shaders:
        for p in shader.passes:
            if any('"' in line for line in p["body"]):
                sys.exit("%s: a program may not hold a double quote" % shader.name)
    with tempfile.TemporaryDirectory() as folder:
        check(shaders, folder)
    os.makedirs(argv[2], exist_ok=True)
    for shader in shaders:
        with open(os.path.join(argv[2], shader.file), "w") as out:
            out.write(write(shader))
    if len(argv) == 4:
        with open(argv[3], "w") as out:
            out.write("\n".join(s.file for s in shaders) + "\n")

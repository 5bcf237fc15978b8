// The shader programs, and the backend's start and end: Init compiles every program and makes the
// shared buffers and default textures; the destructor frees whatever the backend made.
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/core/Application.h"
#include "platform/physics/Waves.h"
#include "platform/render/internal/GLBackendInternal.h"
#include "platform/ui/ImGuiLayer.h"

namespace wl {

namespace gl_detail {
// Set at the end of a successful Init and cleared by the destructor of the same backend. The frame
// starter installed in Init captures nothing, so it finds the backend through this pointer and
// must allow for null.
GLBackend* gActive = nullptr;
}  // namespace gl_detail
using gl_detail::Byte;
using gl_detail::gActive;

namespace {

// A float as GLSL reads it back exactly: the shortest text that rounds to it, with a point.
std::string GlslFloat(float v) {
  char buf[32];
  // to_chars ignores the locale, so the decimal mark is a point whatever the user's language. It
  // writes no terminating zero, which is why the string is built from r.ptr as its end.
  auto r = std::to_chars(buf, buf + sizeof(buf), v);
  std::string s(buf, r.ptr);
  // A bare "2" would be an integer literal in GLSL, so it becomes "2.0". "0.5" already has a point
  // and "1e-05" an exponent, and both stay as they are.
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

// The water's WaveSlope, written out from the wave table (the hulls ride the same waves).
std::string WaveSlopeSource() {
  // The C++ loop runs here, once per wave, and leaves straight-line GLSL: the shader gets one
  // cosine term per table row with the numbers as literals, so it needs no loop and no uniforms
  // for the waves.
  std::string s = "vec2 WaveSlope(vec2 p, float t) {\n";
  for (int i = 0; i < kWaveCount; ++i) {
    const Wave& w = kWaves[i];
    const std::string dir = "vec2(" + GlslFloat(w.dirX) + ", " + GlslFloat(w.dirZ) + ")";
    // The first row declares s and later rows add to it. Each term is the derivative of a sine
    // wave of height slope / number, so its steepness along dir peaks at slope.
    s += std::string(i == 0 ? "  vec2 s = " : "  s += ") + dir + " * " + GlslFloat(w.slope) + " * cos(dot(" + dir +
         ", p) * " + GlslFloat(w.number) + " + t * " + GlslFloat(w.speed) + ");\n";
  }
  return s + "  return s;\n}";
}

// The surface's height and slope (h, dh/dx, dh/dz) at p, time t, every wave stretched len times:
// the same sum the hulls float on (WaveHeight, WaveSlope), written out from the wave table.
std::string SwellSource() {
  // Stretching by len divides the wave number by len and the speed by its square root: at len 4 a
  // wave is four times as long and its phase runs at half the rate. The text divides by len, so
  // len must be above zero; the vertex shader passes at least 0.01.
  std::string s = "vec3 Swell(vec2 p, float t, float len) {\n  vec3 r = vec3(0.0);\n  float rate = inversesqrt(len);\n";
  for (int i = 0; i < kWaveCount; ++i) {
    const Wave& w = kWaves[i];
    const std::string dir = "vec2(" + GlslFloat(w.dirX) + ", " + GlslFloat(w.dirZ) + ")";
    // The height stays slope / number whatever len is, so the slope has to shrink to slope / len;
    // at len 1 it equals the term in WaveSlope. The braces give each wave its own variable a,
    // which would otherwise be declared twice.
    s += "  { float a = dot(" + dir + ", p) * (" + GlslFloat(w.number) + " / len) + t * (" + GlslFloat(w.speed) +
         " * rate);\n    r += vec3(" + GlslFloat(w.slope / w.number) + " * sin(a), " + dir + " * (" +
         GlslFloat(w.slope) + " / len * cos(a))); }\n";
  }
  return s + "  return r;\n}";
}

// A shader with the wave functions in their places.
std::string WithWaves(const char* source) {
  // Only the first of each mark is replaced, and a source without marks comes back unchanged. The
  // text goes in whether or not WATER is defined; the GLSL preprocessor then drops it from the
  // programs that don't use it.
  std::string s = source;
  const std::string mark = "@WAVE_SLOPE@";
  if (size_t at = s.find(mark); at != std::string::npos) s.replace(at, mark.size(), WaveSlopeSource());
  const std::string swell = "@SWELL@";
  if (size_t at = s.find(swell); at != std::string::npos) s.replace(at, swell.size(), SwellSource());
  return s;
}

// ---- Shader sources ----------------------------------------------------------------------------

// Lighting and fog are worked out per vertex: the meshes are low-poly and the software
// rasteriser spends its time per pixel, so the fragment stage only samples and blends.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform mat3 u_normalMatrix;
uniform vec4 _MainTex_ST;
uniform float u_mainTexFlip;
uniform mat4 _ProjMatrix;
uniform vec4 _Color;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform vec4 u_fogParams;
uniform vec3 u_cameraPos;
// The fog factor rides with the texture coordinates (or alone without a texture): every varying
// costs the software rasteriser set-up work per triangle and interpolation per pixel.
#ifdef PLAIN
out float v_fog;
#else
out vec3 v_uvFog;
#endif
out vec4 v_color;
#ifdef REFLECT
out vec4 v_reflect;
#endif
#ifdef WATER
out vec3 v_world;
uniform float u_time;
uniform float _Swell;        // the sea state's height factor (0: the flat plane)
uniform float _SwellLength;  // and its stretch of the waves
@SWELL@
#endif
void main() {
  vec4 world = u_model * vec4(a_position, 1.0);
  vec3 normal = normalize(u_normalMatrix * a_normal);
#ifdef WATER
  if (_Swell > 0.0) {
    // The surface the hulls ride: every vertex lifted and tilted by the same waves.
    vec3 s = Swell(world.xz, u_time, max(_SwellLength, 0.01)) * _Swell;
    world.y += s.x;
    normal = normalize(vec3(-s.y, 1.0, -s.z));
  }
  v_world = world.xyz;
#endif
  vec4 c = a_color * _Color;
#if defined(LIT) || defined(WATER)
  float ndl = max(dot(normal, u_lightDir), 0.0);
  c.rgb *= u_ambient + u_lightColor * ndl;
#endif
  v_color = c;
  float f = 1.0;
  if (u_fogParams.x > 0.5) {
    float d = distance(world.xyz, u_cameraPos);
    if (u_fogParams.x < 1.5) f = (u_fogParams.w - d) / max(u_fogParams.w - u_fogParams.z, 1e-4);
    else if (u_fogParams.x < 2.5) f = exp(-u_fogParams.y * d);
    else { float e = u_fogParams.y * d; f = exp(-e * e); }
  }
#ifdef PLAIN
  v_fog = clamp(f, 0.0, 1.0);
#else
  vec2 uv = a_uv * _MainTex_ST.xy + _MainTex_ST.zw;
  // Image rows are stored top first; mesh v runs upwards.
  v_uvFog = vec3(uv.x, mix(uv.y, 1.0 - uv.y, u_mainTexFlip), clamp(f, 0.0, 1.0));
#endif
#ifdef REFLECT
  // _ProjMatrix ends with the inverse of the water's scale; undo it so world positions project.
  vec3 s = vec3(length(u_model[0].xyz), length(u_model[1].xyz), length(u_model[2].xyz));
  v_reflect = _ProjMatrix * vec4(world.xyz * s, 1.0);
#endif
  gl_Position = u_viewProj * world;
}
)";

// Shared by the lit, unlit and water programs, with the defines choosing the parts. In water,
// _Fresnel 1 and _ReflectionIntensity 0.5 give a reflection share of 0.06 looking straight down
// and 0.5 at a grazing angle. The wave slope fades with distance: at 100 units it is divided by
// 2.2. Fog is mixed in last so that it covers reflection and glint too; a factor of 1 means no
// fog.
const char* kMeshFragment = R"(
#ifdef PLAIN
in float v_fog;
#else
in vec3 v_uvFog;
#endif
in vec4 v_color;
#ifdef REFLECT
in vec4 v_reflect;
#endif
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform vec4 u_fogColor;
uniform float _Alpha;
uniform sampler2D _ReflectionTex;
uniform float _ReflectionIntensity;
#ifdef WATER
in vec3 v_world;
uniform vec3 u_cameraPos;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform float u_time;
// The ocean's look; every default leaves the plain blend of colour and reflection.
uniform float _WaveStrength;  // slope of the moving waves (0: a flat mirror)
uniform float _Fresnel;       // 0: reflect _ReflectionIntensity everywhere, 1: more at grazing angles
uniform float _Distortion;    // how far the waves shift the reflection, in texture units
uniform vec4 _SkyColor;       // mirrored without a reflection texture (alpha: how much)
uniform float _Specular;      // the sun's glint
uniform float _Shininess;
@WAVE_SLOPE@
#endif
void main() {
#ifdef PLAIN
  // No texture: the white one it stands for would change nothing.
  vec4 base = v_color;
  float fog = v_fog;
#else
  vec4 base = texture(_MainTex, v_uvFog.xy) * v_color;
  float fog = v_uvFog.z;
#endif
  vec3 c = base.rgb;
  float alpha = base.a;
#ifdef WATER
  vec3 toEye = u_cameraPos - v_world;
  float dist = max(length(toEye), 1e-3);
  vec3 v = toEye / dist;
  // Far off the waves are smaller than a pixel: they fade out rather than shimmer.
  vec2 g = WaveSlope(v_world.xz, u_time) * (_WaveStrength / (1.0 + dist * 0.012));
  vec3 n = normalize(vec3(-g.x, 1.0, -g.y));
  float facing = 1.0 - max(dot(n, v), 0.0);
  float k = clamp(_ReflectionIntensity * mix(1.0, 0.12 + 0.88 * facing * facing * facing, _Fresnel), 0.0, 1.0);
#ifdef REFLECT
  vec4 uv = v_reflect;
  uv.xy += n.xz * (_Distortion * uv.w);
  c = mix(c, textureProj(_ReflectionTex, uv).rgb, k);
#else
  vec3 sky = mix(u_fogColor.rgb, _SkyColor.rgb, clamp(reflect(-v, n).y * 2.0, 0.0, 1.0));
  c = mix(c, sky, k * _SkyColor.a);
#endif
  vec3 h = normalize(u_lightDir + v);
  c += u_lightColor * (_Specular * pow(max(dot(n, h), 0.0), max(_Shininess, 1.0)));
#ifdef TRANSLUCENT
  alpha = clamp(_Alpha, 0.0, 1.0) * base.a;
#else
  alpha = 1.0;
#endif
#endif
  fragColor = vec4(mix(u_fogColor.rgb, c, fog), alpha);
}
)";

// A dome round the camera: the gradient, the sun and the clouds are worked out per pixel from the
// direction (the dome is coarse), but only where no opaque draw covered the sky. The plain variant
// (the low Graphics level) is the gradient alone: the sky is most of the screen, and on a software
// rasteriser its clouds and sun cost more than the rest of its shading.
const char* kSkyVertex = R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_viewProj;
out vec3 v_dir;
void main() {
  v_dir = a_position;
  vec4 p = u_viewProj * vec4(a_position, 1.0);
  // Just inside the far plane, so anything drawn before it hides it.
  gl_Position = vec4(p.xy, p.w * 0.99999, p.w);
}
)";

// The gradient takes abs(y) because pow is undefined for a negative base. Clouds are projected by
// dividing by y + 0.12, which keeps the coordinates finite at the horizon. Cover alpha moves the
// smoothstep edges: at 0.5 the clouds begin where the noise passes 0.5 and are full at 0.825. The
// sun is two powers of the same cosine, a tight one for the disc and a wide one for the glow.
const char* kSkyFragment = R"(
in vec3 v_dir;
out vec4 fragColor;
uniform vec4 _TopColor;
uniform vec4 _HorizonColor;
uniform vec4 _BottomColor;
uniform float _Exponent;
uniform vec4 _SunColor;    // alpha: how bright the sun's disc and glow are (0: none)
uniform vec4 _CloudColor;  // alpha: how much of the sky the clouds cover (0: none)
uniform vec3 u_lightDir;
uniform float u_time;
void main() {
  vec3 d = normalize(v_dir);
  float y = d.y;
  float t = pow(abs(y), max(_Exponent, 0.01));
  vec3 c = y >= 0.0 ? mix(_HorizonColor.rgb, _TopColor.rgb, t) : mix(_HorizonColor.rgb, _BottomColor.rgb, t);
#ifndef PLAIN
  if (_CloudColor.a > 0.0 && y > 0.0) {
    // Clouds on a flat layer overhead, drifting, thinning into the haze at the horizon.
    vec2 p = d.xz / (y + 0.12) * 1.4 + vec2(u_time * 0.006, u_time * 0.002);
    float f = sin(p.x * 1.3 + sin(p.y * 0.9) * 1.7) * sin(p.y * 1.1 + sin(p.x * 0.7) * 1.4);
    f += 0.5 * sin(p.x * 3.1 - p.y * 2.3 + 1.7) * sin(p.y * 2.7 + p.x * 0.8);
    float cover = smoothstep(1.0 - _CloudColor.a, 1.0 - _CloudColor.a * 0.35, f * 0.5 + 0.5);
    c = mix(c, _CloudColor.rgb, cover * smoothstep(0.02, 0.3, y) * 0.9);
  }
  float s = max(dot(d, u_lightDir), 0.0);
  c += _SunColor.rgb * (_SunColor.a * (pow(s, 900.0) * 4.0 + pow(s, 24.0) * 0.35));
#endif
  fragColor = vec4(c, 1.0);
}
)";

// There is no model matrix, so the vertices must already be in world space. Locations 0, 2 and 3
// match the attributes Init enables on dynVao_; location 1, the normal in the mesh shader, is left
// out.
const char* kSpriteVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_viewProj;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

// No lighting and no fog: the result is texture times vertex colour times material tint. Without
// u_mainTexFlip here its location is -1, and SetupMaterial then skips the flip, so texture
// coordinates are used as built.
const char* kSpriteFragment = R"(
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
void main() {
  fragColor = texture(_MainTex, v_uv) * v_color * _Color;
}
)";

// Returns a shader the caller must delete, or 0 with the driver's log in error. GL never hands out
// 0 as a shader name, so it can stand for failure.
GLuint Compile(GLenum type, const std::string& src, std::string& error) {
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof(log) - 1, nullptr, log);
    error = std::string("shader compile failed: ") + log;
    // The failed shader is deleted here because the caller only sees 0 and has no name left to
    // free.
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Makes a square texture of one colour in memory, four bytes per pixel. With dot set, the alpha
// argument is ignored and a round falloff takes its place.
std::unique_ptr<Texture> Pixels(int size, uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool dot) {
  auto t = std::make_unique<Texture>();
  t->width = t->height = size;
  t->rgba.resize(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      uint8_t* p = &t->rgba[(static_cast<size_t>(y) * size + x) * 4];
      float alpha = a / 255.0f;
      if (dot) {
        // Half a pixel is added to measure from pixel centres, which keeps the dot symmetric in an
        // even-sized image. Halfway from centre to edge the distance is 0.25, so d is 0.5 and
        // alpha 0.25; beyond a distance of 0.5 the clamp makes the corners fully clear.
        float dx = (x + 0.5f) / size - 0.5f, dy = (y + 0.5f) / size - 0.5f;
        float d = Mathf::Clamp01(1.0f - std::sqrt(dx * dx + dy * dy) * 2.0f);
        alpha = d * d;
      }
      // The colour is the same in every pixel, even where alpha is 0, so filtering at the rim of
      // the dot can't bleed a dark fringe into it.
      p[0] = r;
      p[1] = g;
      p[2] = b;
      p[3] = Byte(alpha);
    }
  return t;
}

struct ProgramDesc {
  ShaderProgram kind;
  const char* vertex;
  const char* fragment;
  // Pasted straight in front of the source, so each define must end with its own newline.
  const char* defines;
};
// Rows must stand in the order of the ShaderProgram values: Init pushes programs in row order, and
// ProgramFor and DrawSky use the enum value as the index.
const ProgramDesc kPrograms[] = {
    {ShaderProgram::Lit, kMeshVertex, kMeshFragment, "#define LIT\n"},
    {ShaderProgram::Unlit, kMeshVertex, kMeshFragment, ""},
    {ShaderProgram::Skybox, kSkyVertex, kSkyFragment, ""},
    {ShaderProgram::WaterOpaque, kMeshVertex, kMeshFragment, "#define WATER\n"},
    {ShaderProgram::WaterAlpha, kMeshVertex, kMeshFragment, "#define WATER\n#define TRANSLUCENT\n"},
    {ShaderProgram::WaterReflect, kMeshVertex, kMeshFragment, "#define WATER\n#define REFLECT\n"},
    {ShaderProgram::WaterReflectAlpha, kMeshVertex, kMeshFragment,
     "#define WATER\n#define REFLECT\n#define TRANSLUCENT\n"},
    {ShaderProgram::Sprite, kSpriteVertex, kSpriteFragment, ""},
};
// Adding a ShaderProgram value without a row here stops the build, instead of letting ProgramFor
// index past the end of the list.
static_assert(sizeof(kPrograms) / sizeof(kPrograms[0]) == static_cast<size_t>(ShaderProgram::Count));

}  // namespace

// Returns null with the reason in error when Init fails. Dropping the half-built backend runs the
// destructor, which frees the programs already stored.
std::unique_ptr<GLBackend> GLBackend::Create(std::string& error) {
  std::unique_ptr<GLBackend> b(new GLBackend());
  if (!b->Init(error)) return nullptr;
  return b;
}

// Needs a current GL context. The steps that can fail come first, and the global hooks are
// installed only after them, so a failed start leaves another backend's hooks in place.
bool GLBackend::Init(std::string& error) {
  // epoxy gives the version as major times ten plus minor: 33 is 3.3, and a context of 21 is
  // reported as "2.1".
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 is needed, the context offers " + std::to_string(epoxy_gl_version() / 10) + "." +
            std::to_string(epoxy_gl_version() % 10);
    return false;
  }
  // Mesh programs come twice: sampling _MainTex, and plain for materials without a texture; the
  // sky's plain variant is the low level's gradient without clouds or sun.
  for (int plain = 0; plain < 2; ++plain)
    for (const ProgramDesc& d : kPrograms) {
      if (plain && d.vertex != kMeshVertex && d.vertex != kSkyVertex) {
        // The null entry keeps plain_ in step with programs_, so one index serves both lists.
        // ProgramFor and the destructor test for it.
        plain_.push_back(nullptr);
        continue;
      }
      // #version has to be the first thing in a GLSL source, and the defines must come before the
      // #ifdef lines they steer, hence this order.
      std::string head = std::string("#version 330 core\n") + d.defines + (plain ? "#define PLAIN\n" : "");
      GLuint vs = Compile(GL_VERTEX_SHADER, head + WithWaves(d.vertex), error);
      if (!vs) return false;
      GLuint fs = Compile(GL_FRAGMENT_SHADER, head + WithWaves(d.fragment), error);
      if (!fs) {
        // Nothing owns the vertex shader yet, so it must be freed by hand on this path.
        glDeleteShader(vs);
        return false;
      }
      auto p = std::make_unique<Program>();
      p->id = glCreateProgram();
      glAttachShader(p->id, vs);
      glAttachShader(p->id, fs);
      glLinkProgram(p->id);
      // A shader attached to a program is only marked for deletion and goes when the program does,
      // so both names can be given up here whether or not the link succeeded.
      glDeleteShader(vs);
      glDeleteShader(fs);
      GLint ok = 0;
      glGetProgramiv(p->id, GL_LINK_STATUS, &ok);
      if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p->id, sizeof(log) - 1, nullptr, log);
        error = std::string("shader link failed: ") + log;
        // p has not been moved into a list yet, so the destructor would not find this program.
        glDeleteProgram(p->id);
        return false;
      }
      // Gives -1 for a uniform the program lacks or the GLSL compiler removed as unused. That is
      // why one list of names below can serve every program; GL ignores a glUniform call on
      // location -1.
      auto loc = [&](const char* n) { return glGetUniformLocation(p->id, n); };
      p->model = loc("u_model");
      p->viewProj = loc("u_viewProj");
      p->normalMatrix = loc("u_normalMatrix");
      p->cameraPos = loc("u_cameraPos");
      p->lightDir = loc("u_lightDir");
      p->lightColor = loc("u_lightColor");
      p->ambient = loc("u_ambient");
      p->fogColor = loc("u_fogColor");
      p->fogParams = loc("u_fogParams");
      p->mainTexFlip = loc("u_mainTexFlip");
      p->time = loc("u_time");
      // Texture units are handed out only to samplers the program really uses. _ReflectionTex gets
      // unit 1 beside _MainTex, but unit 0 in the plain variant, where _MainTex is gone.
      // BindTexture accepts units 0 to 3, so a program may hold at most four samplers.
      int nextUnit = 0;
      // The default is what SetupMaterial and DrawSky send when the material lacks the property or
      // holds it with another type. Programs are shared between materials, so a value must be sent
      // even then, or the previous material's would remain.
      auto vec = [&](const char* n, Vector4 def) {
        GLint l = loc(n);
        if (l >= 0) p->uniforms.push_back({Shader::PropertyToID(n), l, MaterialPropertyType::Vector, def, 0});
      };
      auto flt = [&](const char* n, float def) {
        GLint l = loc(n);
        if (l >= 0) p->uniforms.push_back({Shader::PropertyToID(n), l, MaterialPropertyType::Float, {}, def});
      };
      auto tex = [&](const char* n, int defTex) {
        GLint l = loc(n);
        if (l < 0) return;
        Program::MatUniform u{Shader::PropertyToID(n), l, MaterialPropertyType::Texture, {}, 0};
        u.unit = nextUnit++;
        // The tiling and offset uniform is optional: st stays -1 when the shader has none, and
        // SetupMaterial then leaves it alone.
        u.st = loc((std::string(n) + "_ST").c_str());
        // 1 picks the black texture and anything else the white one. White leaves the colour
        // unchanged when multiplied; black makes a missing reflection add no light.
        u.defaultTexture = defTex;
        u.mainTex = std::strcmp(n, "_MainTex") == 0;
        p->uniforms.push_back(u);
      };
      auto mat = [&](const char* n) {
        GLint l = loc(n);
        if (l >= 0) p->uniforms.push_back({Shader::PropertyToID(n), l, MaterialPropertyType::Matrix, {}, 0});
      };
      vec("_Color", {1, 1, 1, 1});
      tex("_MainTex", 0);
      flt("_Alpha", 1.0f);
      tex("_ReflectionTex", 1);
      mat("_ProjMatrix");
      flt("_ReflectionIntensity", 0.5f);
      vec("_TopColor", {0.25f, 0.45f, 0.80f, 1});
      vec("_HorizonColor", {0.78f, 0.87f, 0.95f, 1});
      vec("_BottomColor", {0.30f, 0.36f, 0.42f, 1});
      flt("_Exponent", 0.5f);
      // Alpha 0 switches the sun off, and the same goes for the clouds below, so a sky material
      // that sets neither shows the bare gradient.
      vec("_SunColor", {1, 1, 1, 0});
      vec("_CloudColor", {1, 1, 1, 0});
      // With these zeros the water normal points straight up and the reflection share is plain
      // _ReflectionIntensity. A new water setting should likewise default to a value that changes
      // nothing, since materials that don't set it get the default.
      flt("_WaveStrength", 0.0f);
      flt("_Swell", 0.0f);
      flt("_SwellLength", 1.0f);
      flt("_Fresnel", 0.0f);
      flt("_Distortion", 0.0f);
      vec("_SkyColor", {0.45f, 0.65f, 0.9f, 0});
      flt("_Specular", 0.0f);
      flt("_Shininess", 64.0f);
      // glUniform writes to the program in use, so it must be bound first. The units never change
      // afterwards, so the samplers are set just once, here.
      glUseProgram(p->id);
      for (auto& u : p->uniforms)
        if (u.unit >= 0) glUniform1i(u.loc, u.unit);
      (plain ? plain_ : programs_).push_back(std::move(p));
    }
  glUseProgram(0);

  glGenVertexArrays(1, &dynVao_);
  glGenBuffers(1, &dynVbo_);
  glBindVertexArray(dynVao_);
  // The vertex array records whichever buffer is bound when glVertexAttribPointer runs, so this
  // must come before the pointers. RenderPass later replaces the storage of the same buffer name,
  // which leaves the layout valid.
  glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DynVertex), reinterpret_cast<void*>(offsetof(DynVertex, x)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(DynVertex), reinterpret_cast<void*>(offsetof(DynVertex, u)));
  glEnableVertexAttribArray(3);
  // Normalised bytes: 255 reaches the shader as 1.0, so a colour takes four bytes instead of four
  // floats.
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(DynVertex),
                        reinterpret_cast<void*>(offsetof(DynVertex, r)));
  glBindVertexArray(0);
  // The dome's size doesn't matter: DrawSky removes the camera's movement and the sky vertex
  // shader sets the depth itself. A coarse mesh will do because the colour is worked out per
  // pixel.
  dome_.reset(Mesh::Sphere(1.0f, 24, 16));

  white_ = Pixels(4, 255, 255, 255, 255, false);
  black_ = Pixels(4, 0, 0, 0, 255, false);
  dot_ = Pixels(64, 255, 255, 255, 255, true);

  // From here on Init can't return false, so hooks never point at a backend that is about to be
  // thrown away.
  gActive = this;
  Texture::uploader = &GLBackend::Uploader;
  Mesh::onDestroyed = &GLBackend::OnMeshDestroyed;
  RenderTexture::onDestroyed = &GLBackend::OnTargetDestroyed;

  // ImGui's renderer stores its data in the current ImGui context, so one must exist before its
  // init is called.
  ImGuiLayer::EnsureContext();
  imguiInit_ = ImGui_ImplOpenGL3_Init("#version 330");
  // The font texture must exist before the UI builds its draw lists (they name it).
  ImGuiLayer::FrameStarter() = [] {
    if (gActive && gActive->imguiInit_) ImGui_ImplOpenGL3_NewFrame();
  };
  // A UI that can't start is not fatal: the scene still renders, and imguiInit_ keeps the frame
  // starter and the destructor away from ImGui's renderer.
  if (!imguiInit_) Debug::LogWarning("the UI's OpenGL renderer could not start; the UI will not show");
  if (glGetError() != GL_NO_ERROR) Debug::LogWarning("OpenGL reported an error while the renderer started");
  return true;
}

// Must run while the GL context is still current, since every delete below is a GL call. It also
// runs after a failed Init, when many names are still 0; GL ignores 0 in these deletes.
GLBackend::~GLBackend() {
  // The ImGui context may already be gone, or its renderer already shut down, and Shutdown would
  // assert in either case, so all three are checked first.
  if (imguiInit_ && ImGui::GetCurrentContext() && ImGui::GetIO().BackendRendererUserData) ImGui_ImplOpenGL3_Shutdown();
  for (auto& [m, g] : meshes_) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
  }
  for (auto& [t, g] : textures_) glDeleteTextures(1, &g.name);
  for (Batch& b : batches_) {
    glDeleteVertexArrays(1, &b.vao);
    glDeleteBuffers(1, &b.vbo);
    glDeleteBuffers(1, &b.ibo);
  }
  for (auto& [t, g] : targets_) FreeTarget(g);
  FreeTarget(capture_);
  FreeTarget(screen_.own);
  FreeTarget(saved_.own);
  for (auto& p : programs_) glDeleteProgram(p->id);
  for (auto& p : plain_)
    if (p) glDeleteProgram(p->id);
  glDeleteVertexArrays(1, &dynVao_);
  glDeleteBuffers(1, &dynVbo_);
  // Only the registered backend clears the hooks. One that failed in Init, or was replaced by a
  // newer one, must not unhook the backend now in use.
  if (gActive == this) {
    gActive = nullptr;
    ImGuiLayer::FrameStarter() = nullptr;
    Texture::uploader = nullptr;
    Mesh::onDestroyed = nullptr;
    RenderTexture::onDestroyed = nullptr;
  }
}

// Picks the plain variant when the material has no usable _MainTex: the property is missing, is
// not a texture, or holds null. For example, a Lit material with only a _Color draws with
// plain_[Lit] and skips a texture read per pixel.
GLBackend::Program& GLBackend::ProgramFor(ShaderProgram kind, const Material& m) {
  static const int mainTex = Shader::PropertyToID("_MainTex");
  const auto k = static_cast<size_t>(kind);
  // Sprite has a null plain entry and so uses the full program, where SetupMaterial can bind the
  // dot or the font. Skybox is left out because its plain variant depends on the quality level,
  // which DrawSky checks, and not on a texture.
  if (k < plain_.size() && plain_[k] && kind != ShaderProgram::Skybox) {
    const MaterialProperty* t = m.Find(mainTex);
    if (!t || t->type != MaterialPropertyType::Texture || !t->texture.get()) return *plain_[k];
  }
  return *programs_[k];
}

}  // namespace wl

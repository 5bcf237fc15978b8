/*
 * Draws camera passes with OpenGL, turning a sorted list of draw items into GPU calls. Start-up
 * builds the shader programs and installs hooks through which textures, meshes and render textures
 * reach the active backend. During a frame, BeginFrame marks the screen for clearing, RenderPass
 * draws meshes, baked batches, sky and camera-facing geometry, and EndFrame bakes meshes that have
 * stayed still into batches for later passes. GPU copies are made on first use and refreshed when
 * a version number changes. A cache of GL state skips redundant calls, so code that changes state
 * directly must update or forget that cache.
 */
#include "platform/render/GLBackend.h"

#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Application.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/ImGuiLayer.h"

namespace wl {

namespace {

// The backend the static hooks work on. It is null before a successful start and after that
// backend's destruction, so the hooks check it first.
GLBackend* gActive = nullptr;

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
void main() {
  vec4 world = u_model * vec4(a_position, 1.0);
  vec4 c = a_color * _Color;
#if defined(LIT) || defined(WATER)
  float ndl = max(dot(normalize(u_normalMatrix * a_normal), u_lightDir), 0.0);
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

// A fog value of 1 keeps the surface colour and 0 gives pure fog colour. The reflection is mixed
// in before the fog, so distant water still fades. Opaque water forces alpha to 1 whatever its
// texture holds, while translucent water multiplies in _Alpha.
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
#ifdef REFLECT
  c = mix(c, textureProj(_ReflectionTex, v_reflect).rgb, clamp(_ReflectionIntensity, 0.0, 1.0));
#endif
#ifdef TRANSLUCENT
  alpha = clamp(_Alpha, 0.0, 1.0) * base.a;
#else
  alpha = 1.0;
#endif
#endif
  fragColor = vec4(mix(u_fogColor.rgb, c, fog), alpha);
}
)";

// A dome round the camera, coloured per vertex from the direction it lies in.
const char* kSkyVertex = R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_viewProj;
uniform vec4 _TopColor;
uniform vec4 _HorizonColor;
uniform vec4 _BottomColor;
uniform float _Exponent;
out vec3 v_color;
void main() {
  float y = normalize(a_position).y;
  float t = pow(abs(y), max(_Exponent, 0.01));
  v_color = y >= 0.0 ? mix(_HorizonColor.rgb, _TopColor.rgb, t) : mix(_HorizonColor.rgb, _BottomColor.rgb, t);
  vec4 p = u_viewProj * vec4(a_position, 1.0);
  // Just inside the far plane, so anything drawn before it hides it.
  gl_Position = vec4(p.xy, p.w * 0.99999, p.w);
}
)";

const char* kSkyFragment = R"(
in vec3 v_color;
out vec4 fragColor;
void main() { fragColor = vec4(v_color, 1.0); }
)";

// The positions arrive in world space, because the particle, line and text builders transform them
// on the CPU. That is why there is no model matrix here, and why one buffer can hold the vertices
// of many objects.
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

// Neither light nor fog is applied; the result is texture times vertex colour times the material's
// _Color.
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

// ---- Helpers -----------------------------------------------------------------------------------

GLuint Compile(GLenum type, const std::string& src, std::string& error) {
  // Returns 0 on failure, with the driver's log in error and the shader object already deleted, so
  // a caller has nothing to clean up for this stage.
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
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Writes column by column, the order glUniformMatrix3fv expects when its transpose flag is false.
void Mat3FromUpperLeft(const Matrix4x4& m, float out[9]) {
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[c * 3 + r] = m.at(r, c);
}

// Clamps first, then rounds to the nearest step: 0.5 becomes 128, and anything above 1 becomes 255
// instead of wrapping round.
uint8_t Byte(float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); }

// Makes a square texture of one colour. With dot set, the alpha argument is ignored and alpha
// falls off from the centre as a squared ramp: full in the middle, 0.25 halfway to the edge and 0
// from the edge into the corners. Distances are taken at pixel centres, so the spot is symmetric.
std::unique_ptr<Texture> Pixels(int size, uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool dot) {
  auto t = std::make_unique<Texture>();
  t->width = t->height = size;
  t->rgba.resize(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      uint8_t* p = &t->rgba[(static_cast<size_t>(y) * size + x) * 4];
      float alpha = a / 255.0f;
      if (dot) {
        float dx = (x + 0.5f) / size - 0.5f, dy = (y + 0.5f) / size - 0.5f;
        float d = Mathf::Clamp01(1.0f - std::sqrt(dx * dx + dy * dy) * 2.0f);
        alpha = d * d;
      }
      p[0] = r;
      p[1] = g;
      p[2] = b;
      p[3] = Byte(alpha);
    }
  return t;
}

}  // namespace

// ---- Programs ----------------------------------------------------------------------------------

struct GLBackend::Program {
  // A location of -1 means the linked program does not use that uniform. OpenGL ignores uploads to
  // -1, so some draws pass these locations on without a check.
  GLuint id = 0;
  GLint model = -1, viewProj = -1, normalMatrix = -1, cameraPos = -1, lightDir = -1, lightColor = -1, ambient = -1,
        fogColor = -1, fogParams = -1, mainTexFlip = -1;
  // One material property this program reads: the property id looked up in the material, the
  // location it goes to, and the default used when the material lacks it or holds another type.
  struct MatUniform {
    int prop;
    GLint loc;
    MaterialPropertyType type;
    Vector4 vec;  // default
    float f;      // default
    int unit = -1;
    GLint st = -1;  // <name>_ST for textures
    int defaultTexture = 0;  // 0 white, 1 black
    bool mainTex = false;
  };
  std::vector<MatUniform> uniforms;
  bool transparentCapable = false;
  // What the program already holds: the material revision of its material uniforms, the pass of
  // its per-pass uniforms and the main texture's flip.
  uint64_t materialRevision = 0;
  // Uniform values belong to the program and survive switching to another one, so these records
  // stay true while other programs draw. The flip starts at -1, which matches neither 0 nor 1 and
  // so forces the first upload.
  uint32_t pass = 0;
  float flip = -1;
};

namespace {
// One row of the build table. The defines are put in front of both stages, so the two always agree
// on the varyings they share.
struct ProgramDesc {
  ShaderProgram kind;
  const char* vertex;
  const char* fragment;
  const char* defines;
};
// The rows must stand in the order of the ShaderProgram enum: finished programs are stored by row
// and looked up by enum value. A row in the wrong place would draw with the wrong shader.
const ProgramDesc kPrograms[] = {
    {ShaderProgram::Lit, kMeshVertex, kMeshFragment, "#define LIT\n"},
    {ShaderProgram::Unlit, kMeshVertex, kMeshFragment, ""},
    {ShaderProgram::Skybox, kSkyVertex, kSkyFragment, ""},
    {ShaderProgram::WaterOpaque, kMeshVertex, kMeshFragment, "#define WATER\n"},
    {ShaderProgram::WaterAlpha, kMeshVertex, kMeshFragment, "#define WATER\n#define TRANSLUCENT\n"},
    {ShaderProgram::WaterReflect, kMeshVertex, kMeshFragment, "#define WATER\n#define REFLECT\n"},
    {ShaderProgram::WaterReflectAlpha, kMeshVertex, kMeshFragment, "#define WATER\n#define REFLECT\n#define TRANSLUCENT\n"},
    {ShaderProgram::Sprite, kSpriteVertex, kSpriteFragment, ""},
};
// Catches a missing or extra row, though not a wrong order.
static_assert(sizeof(kPrograms) / sizeof(kPrograms[0]) == static_cast<size_t>(ShaderProgram::Count));

// The mesh vertex layout, for the vertex array bound now (single meshes and static batches alike).
template <class V>
void DescribeVertices() {
  // The attribute numbers match the layout locations in the mesh vertex shader.
  // glVertexAttribPointer records the array buffer bound at the time of the call, so the vertex
  // buffer must be bound first. Colours are stored as bytes and normalised, so 255 reaches the
  // shader as 1.0.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, p)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, n)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), reinterpret_cast<void*>(offsetof(V, c)));
}

}  // namespace

// When Init fails, the half-built object is destroyed and its destructor deletes the programs
// already linked. Init installs the global hooks after its last failing return, so a failed start
// leaves them as they were.
std::unique_ptr<GLBackend> GLBackend::Create(std::string& error) {
  std::unique_ptr<GLBackend> b(new GLBackend());
  if (!b->Init(error)) return nullptr;
  return b;
}

bool GLBackend::Init(std::string& error) {
  // epoxy_gl_version packs the version as major times ten plus minor, so 3.1 arrives as 31 and the
  // message splits it again.
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 is needed, the context offers " + std::to_string(epoxy_gl_version() / 10) + "." +
            std::to_string(epoxy_gl_version() % 10);
    return false;
  }
  // Mesh programs come twice: sampling _MainTex, and plain for materials without a texture.
  for (int plain = 0; plain < 2; ++plain)
  for (const ProgramDesc& d : kPrograms) {
    // A null entry keeps plain_ aligned with programs_, so one enum value indexes both lists. The
    // sky and sprite programs have no plain form. Comparing pointers is enough, because the table
    // holds the very same pointers.
    if (plain && d.vertex != kMeshVertex) {
      plain_.push_back(nullptr);
      continue;
    }
    // GLSL wants #version before anything else but comments and blanks, so the defines follow it
    // and the body comes last.
    std::string head = std::string("#version 330 core\n") + d.defines + (plain ? "#define PLAIN\n" : "");
    GLuint vs = Compile(GL_VERTEX_SHADER, head + d.vertex, error);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, head + d.fragment, error);
    if (!fs) {
      glDeleteShader(vs);
      return false;
    }
    auto p = std::make_unique<Program>();
    p->id = glCreateProgram();
    glAttachShader(p->id, vs);
    glAttachShader(p->id, fs);
    glLinkProgram(p->id);
    // The shaders are still attached, so this only marks them; the driver drops them together with
    // the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p->id, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[2048] = {};
      glGetProgramInfoLog(p->id, sizeof(log) - 1, nullptr, log);
      error = std::string("shader link failed: ") + log;
      glDeleteProgram(p->id);
      return false;
    }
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
    int nextUnit = 0;
    // These helpers ask for every known property in every program, and keep those the linker left
    // active. One list of names therefore serves all the shader variants, and a variant costs no
    // uploads for what it does not use.
    auto vec = [&](const char* n, Vector4 def) {
      GLint l = loc(n);
      if (l >= 0) p->uniforms.push_back({Shader::PropertyToID(n), l, MaterialPropertyType::Vector, def, 0});
    };
    auto flt = [&](const char* n, float def) {
      GLint l = loc(n);
      if (l >= 0) p->uniforms.push_back({Shader::PropertyToID(n), l, MaterialPropertyType::Float, {}, def});
    };
    // Texture units are handed out in the order samplers are found active, so a program without
    // _MainTex gives unit 0 to its reflection texture. BindTexture accepts units 0 to 3, so a
    // program cannot use more than four samplers without raising that limit.
    auto tex = [&](const char* n, int defTex) {
      GLint l = loc(n);
      if (l < 0) return;
      Program::MatUniform u{Shader::PropertyToID(n), l, MaterialPropertyType::Texture, {}, 0};
      u.unit = nextUnit++;
      u.st = loc((std::string(n) + "_ST").c_str());
      u.defaultTexture = defTex;
      u.mainTex = std::strcmp(n, "_MainTex") == 0;
      p->uniforms.push_back(u);
    };
    auto mat = [&](const char* n) {
      GLint l = loc(n);
      if (l >= 0) p->uniforms.push_back({Shader::PropertyToID(n), l, MaterialPropertyType::Matrix, {}, 0});
    };
    // The defaults apply when a material does not set the property: white, full alpha, a black
    // reflection mixed in by half, and a blue sky over a grey ground. A new material uniform in
    // the shaders needs a line here, or materials cannot reach it.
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
    glUseProgram(p->id);
    // A sampler's unit is stored in the program and never changes afterwards, so setting it once
    // here is enough; draws then only bind textures to the units.
    for (auto& u : p->uniforms)
      if (u.unit >= 0) glUniform1i(u.loc, u.unit);
    (plain ? plain_ : programs_).push_back(std::move(p));
  }
  glUseProgram(0);

  // One vertex array serves all particles, lines and text. Location 1 stays off because the sprite
  // shader reads no normal.
  glGenVertexArrays(1, &dynVao_);
  glGenBuffers(1, &dynVbo_);
  glBindVertexArray(dynVao_);
  glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DynVertex), reinterpret_cast<void*>(offsetof(DynVertex, x)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(DynVertex), reinterpret_cast<void*>(offsetof(DynVertex, u)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(DynVertex), reinterpret_cast<void*>(offsetof(DynVertex, r)));
  glBindVertexArray(0);
  // The radius need not fit the clip planes, since the sky vertex shader replaces the depth with a
  // value just inside the far plane.
  dome_.reset(Mesh::Sphere(1.0f, 24, 16));

  white_ = Pixels(4, 255, 255, 255, 255, false);
  black_ = Pixels(4, 0, 0, 0, 255, false);
  dot_ = Pixels(64, 255, 255, 255, 255, true);

  // gActive is set before the hooks, because they go through it. A backend started later takes the
  // hooks over from an earlier one.
  gActive = this;
  Texture::uploader = &GLBackend::Uploader;
  Mesh::onDestroyed = &GLBackend::OnMeshDestroyed;
  RenderTexture::onDestroyed = &GLBackend::OnTargetDestroyed;

  ImGuiLayer::EnsureContext();
  imguiInit_ = ImGui_ImplOpenGL3_Init("#version 330");
  // The font texture must exist before the UI builds its draw lists (they name it).
  ImGuiLayer::FrameStarter() = [] {
    if (gActive && gActive->imguiInit_) ImGui_ImplOpenGL3_NewFrame();
  };
  if (!imguiInit_) Debug::LogWarning("the UI's OpenGL renderer could not start; the UI will not show");
  // Reading the error also clears it, so a start-up error does not show up in a later check such
  // as the one in ReadScreen.
  if (glGetError() != GL_NO_ERROR) Debug::LogWarning("OpenGL reported an error while the renderer started");
  return true;
}

// The OpenGL context must still be current here, since all the names are deleted through it. The
// UI renderer is shut down only while its ImGui context still exists and still holds renderer
// data.
GLBackend::~GLBackend() {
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
  // During a capture the real screen's own buffer sits in saved_, and at other times saved_ is
  // empty. Freeing both therefore covers a shutdown in mid-capture without freeing a buffer twice.
  FreeTarget(saved_.own);
  for (auto& p : programs_) glDeleteProgram(p->id);
  for (auto& p : plain_)
    if (p) glDeleteProgram(p->id);
  glDeleteVertexArrays(1, &dynVao_);
  glDeleteBuffers(1, &dynVbo_);
  // If a later backend has taken over, the hooks belong to it and must stay.
  if (gActive == this) {
    gActive = nullptr;
    ImGuiLayer::FrameStarter() = nullptr;
    Texture::uploader = nullptr;
    Mesh::onDestroyed = nullptr;
    RenderTexture::onDestroyed = nullptr;
  }
}

// ---- Resources ---------------------------------------------------------------------------------

uint64_t GLBackend::Uploader(Texture& t) { return gActive ? gActive->TextureName(t) : t.nativeHandle; }

// Without this, a new mesh allocated at the same address could find the old entry and, with an
// equal version number, draw the old geometry.
void GLBackend::OnMeshDestroyed(Mesh* m) {
  if (!gActive) return;
  auto it = gActive->meshes_.find(m);
  if (it == gActive->meshes_.end()) return;
  glDeleteVertexArrays(1, &it->second.vao);
  glDeleteBuffers(1, &it->second.vbo);
  glDeleteBuffers(1, &it->second.ibo);
  gActive->meshes_.erase(it);
}

// The entry is keyed by address as well, so it has to go with its render texture.
void GLBackend::OnTargetDestroyed(RenderTexture* rt) {
  if (!gActive) return;
  auto it = gActive->targets_.find(rt);
  if (it == gActive->targets_.end()) return;
  gActive->FreeTarget(it->second);
  gActive->targets_.erase(it);
}

// Returns the GL name to bind, uploading first if the texture is new or its version has moved on.
// For a render texture that is the colour buffer of its target, made here if no pass has drawn
// into it yet.
uint32_t GLBackend::TextureName(Texture& t) {
  if (t.isRenderTexture) {
    TargetGPU* g = TargetOf(static_cast<RenderTexture&>(t));
    t.nativeHandle = g->color;
    return g->color;
  }
  TextureGPU& g = textures_[&t];
  // All three must hold: a name exists, the entry belongs to this very object and not to an
  // earlier one at the same address, and the pixels have not changed since the upload.
  if (g.name && g.alive.get() == &t && g.version == t.version) return g.name;
  if (g.name && g.alive.get() != &t) {
    // A new texture at the address of one that is gone.
    glDeleteTextures(1, &g.name);
    g.name = 0;
  }
  if (!g.name) glGenTextures(1, &g.name);
  g.alive = &t;
  // Recorded before the pixels are checked, so a bad texture is reported once per version and not
  // at every draw.
  g.version = t.version;
  // Uploads happen in the middle of material set-up: leave the unit's binding as it was.
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glBindTexture(GL_TEXTURE_2D, g.name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Four bytes per pixel, so a 64x64 picture needs at least 16384. With too few bytes the driver
  // would read past the end of the vector; a single magenta pixel is uploaded instead, which makes
  // the mistake visible. A texture with no pixels gets the same colour without a log message.
  bool ok = t.width > 0 && t.height > 0 && t.rgba.size() >= static_cast<size_t>(t.width) * t.height * 4;
  if (!ok && !t.rgba.empty())
    Debug::LogError("texture " + t.name() + ": " + std::to_string(t.rgba.size()) + " bytes do not fill " +
                    std::to_string(t.width) + "x" + std::to_string(t.height));
  static const uint8_t kMagenta[4] = {255, 0, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, ok ? t.width : 1, ok ? t.height : 1, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               ok ? t.rgba.data() : kMagenta);
  // Tiny solid textures need no filtering; pictures get mipmaps, sampled from the nearest level
  // (half the cost of blending two levels on the software rasteriser).
  const bool solid = t.width <= 4 && t.height <= 4;
  if (!solid) glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, solid ? GL_NEAREST : GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, solid ? GL_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  t.nativeHandle = g.name;
  ++uploads_;
  return g.name;
}

// Textures have no destruction hook here, so names whose texture has died are collected from time
// to time. A stale entry does no harm until then, since TextureName checks its owner.
void GLBackend::SweepTextures() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (!it->second.alive) {
      glDeleteTextures(1, &it->second.name);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

// Interleaves the mesh's separate arrays into one vertex buffer and re-uploads when the version
// changes. Shorter attribute arrays are filled up with an upward normal, zero texture coordinates
// and white. Code that edits a mesh must raise its version, or the old geometry keeps being drawn.
const GLBackend::MeshGPU* GLBackend::UploadMesh(const Mesh& m) {
  MeshGPU& g = meshes_[&m];
  if (g.vao && g.version == m.version) return &g;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  using V = MeshVertex;
  std::vector<V> verts(m.vertices.size());
  for (size_t i = 0; i < verts.size(); ++i) {
    V& v = verts[i];
    v.p[0] = m.vertices[i].x, v.p[1] = m.vertices[i].y, v.p[2] = m.vertices[i].z;
    Vector3 n = i < m.normals.size() ? m.normals[i] : Vector3::up();
    v.n[0] = n.x, v.n[1] = n.y, v.n[2] = n.z;
    Vector2 uv = i < m.uv.size() ? m.uv[i] : Vector2{};
    v.uv[0] = uv.x, v.uv[1] = uv.y;
    Color c = i < m.colors.size() ? m.colors[i] : Color::white();
    v.c[0] = Byte(c.r), v.c[1] = Byte(c.g), v.c[2] = Byte(c.b), v.c[3] = Byte(c.a);
  }
  // Indices past the vertex array would read outside the buffer: drop such triangles.
  std::vector<uint32_t> idx;
  idx.reserve(m.triangles.size());
  for (size_t t = 0; t + 2 < m.triangles.size(); t += 3)
    if (m.triangles[t] < verts.size() && m.triangles[t + 1] < verts.size() && m.triangles[t + 2] < verts.size())
      idx.insert(idx.end(), {m.triangles[t], m.triangles[t + 1], m.triangles[t + 2]});
  // Leftover indices that form no whole triangle are not counted as an error: with 7 indices, 6
  // are expected.
  if (idx.size() != m.triangles.size() - m.triangles.size() % 3)
    Debug::LogError("mesh " + m.name() + ": triangles name vertices it does not have; they are left out");
  // The index buffer binding is part of the vertex array, so the array must be bound before it. It
  // is unbound again at the end, so that later index buffer bindings cannot alter this mesh.
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(V)), verts.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
  DescribeVertices<V>();
  glBindVertexArray(0);
  // May be zero, for an empty mesh or one whose triangles were all dropped; DrawMesh skips it
  // then.
  g.indexCount = static_cast<int>(idx.size());
  g.version = m.version;
  return &g;
}

// Gives the target a framebuffer with a colour texture and, when depth bits are asked for, a depth
// buffer. Sizes below 1 are raised to 1. A change of size frees the old objects and makes new
// ones, so the contents are lost and names taken earlier no longer hold.
void GLBackend::EnsureTarget(TargetGPU& t, int width, int height, int depthBits) {
  width = std::max(1, width);
  height = std::max(1, height);
  if (t.fbo && t.width == width && t.height == height) return;
  // Targets are made lazily, possibly while another one is bound: restore the bindings after.
  GLint boundFbo = 0, boundTex = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &boundFbo);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTex);
  FreeTarget(t);
  t.width = width;
  t.height = height;
  glGenFramebuffers(1, &t.fbo);
  glGenTextures(1, &t.color);
  glBindTexture(GL_TEXTURE_2D, t.color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
  if (depthBits > 0) {
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    // Up to 16 bits gives a 16-bit depth buffer, and anything more gives 24 bits.
    glRenderbufferStorage(GL_RENDERBUFFER, depthBits <= 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Debug::LogError("a render target of " + std::to_string(width) + "x" + std::to_string(height) + " is incomplete");
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(boundFbo));
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTex));
}

// Resets the record to zeros, so freeing it twice does nothing and EnsureTarget sees that it must
// build a new one.
void GLBackend::FreeTarget(TargetGPU& t) {
  if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
  if (t.color) glDeleteTextures(1, &t.color);
  if (t.depth) glDeleteRenderbuffers(1, &t.depth);
  t = TargetGPU{};
}

// Called for every use, so a render texture whose size has changed gets a matching buffer at its
// next draw or lookup.
GLBackend::TargetGPU* GLBackend::TargetOf(RenderTexture& rt) {
  TargetGPU& g = targets_[&rt];
  EnsureTarget(g, rt.width, rt.height, rt.depth);
  return &g;
}

// ---- Screen ------------------------------------------------------------------------------------

void GLBackend::SetScreen(bool windowFramebuffer, int width, int height) {
  // While a capture runs, screen_ stands for the capture buffer, so a resize goes to the saved
  // screen and takes effect when EndCapture restores it.
  Screen& s = capturing_ ? saved_ : screen_;
  s.window = windowFramebuffer;
  s.width = std::max(1, width);
  s.height = std::max(1, height);
  if (windowFramebuffer) {
    // Framebuffer 0 is the window itself, so the off-screen buffer of a headless run is no longer
    // needed.
    FreeTarget(s.own);
    s.fbo = 0;
  } else {
    EnsureTarget(s.own, s.width, s.height, 24);
    s.fbo = s.own.fbo;
  }
}

// Redirects everything meant for the screen into a separate buffer of the given size until
// EndCapture. A nested call is ignored, because it would overwrite the saved screen.
void GLBackend::BeginCapture(int width, int height) {
  if (capturing_) return;
  if (imguiInit_ && ImGui::GetCurrentContext() && !ImGui::GetIO().Fonts->TexID) ImGui_ImplOpenGL3_NewFrame();
  EnsureTarget(capture_, width, height, 24);
  // The clear owed to the real screen has to happen before the swap; afterwards it would go to the
  // capture buffer and leave the real one uncleared.
  ClearScreenIfPending();
  saved_ = screen_;
  screen_.fbo = capture_.fbo;
  screen_.width = capture_.width;
  screen_.height = capture_.height;
  screen_.own = TargetGPU{};  // the capture buffer stays owned by capture_
  capturing_ = true;
  glBindFramebuffer(GL_FRAMEBUFFER, screen_.fbo);
  glViewport(0, 0, screen_.width, screen_.height);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Reading the captured picture has to come before this call, since ReadScreen reads whatever
// screen_ names. The capture buffer is kept for the next capture.
void GLBackend::EndCapture() {
  if (!capturing_) return;
  capturing_ = false;
  screen_ = saved_;
  saved_ = Screen{};
  glBindFramebuffer(GL_FRAMEBUFFER, screen_.fbo);
}

void GLBackend::BeginFrame() {
  // Sweeping walks all textures and batches, so it is done once in 300 frames; in between, dead
  // entries only hold memory.
  if (++frames_ % 300 == 0) {
    SweepTextures();
    SweepBatches();
  }
  if (imguiInit_ && ImGui::GetCurrentContext()) {
    // The renderer data is missing when the current ImGui context never had this renderer started,
    // for example after the context was replaced.
    if (!ImGui::GetIO().BackendRendererUserData) imguiInit_ = ImGui_ImplOpenGL3_Init("#version 330");
    if (imguiInit_) ImGui_ImplOpenGL3_NewFrame();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, screen_.fbo);
  // Usually the main camera clears the whole screen anyway: clearing here too would cost the
  // software rasteriser a full-screen pass.
  screenClearPending_ = true;
}

// Carries out the clear BeginFrame put off, at most once per frame. Scissoring and a depth mask
// that is off would both limit glClear, so they are reset first, and the cached depth-write state
// is kept in step. The framebuffer binding is restored, the viewport is not.
void GLBackend::ClearScreenIfPending() {
  if (!screenClearPending_) return;
  screenClearPending_ = false;
  GLint bound = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  glBindFramebuffer(GL_FRAMEBUFFER, screen_.fbo);
  glViewport(0, 0, screen_.width, screen_.height);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  state_.depthWrite = 1;
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
}

// Settles the pending clear first, so a frame without any camera reads as black and not as old
// contents. The result has four bytes per pixel with the top row first.
bool GLBackend::ReadScreen(std::vector<uint8_t>& rgba, int& width, int& height) {
  ClearScreenIfPending();
  width = screen_.width;
  height = screen_.height;
  rgba.resize(static_cast<size_t>(width) * height * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, screen_.fbo);
  // The back buffer exists only on the window's framebuffer; an off-screen one reads from its
  // colour attachment.
  if (screen_.fbo == 0) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL rows start at the bottom; images start at the top. Screenshots are opaque.
  const size_t row = static_cast<size_t>(width) * 4;
  // Swapping pairs up to half the height flips in place: with 5 rows, 0 and 4 change places, then
  // 1 and 3, and row 2 stays.
  for (int y = 0; y < height / 2; ++y)
    std::swap_ranges(rgba.begin() + y * row, rgba.begin() + (y + 1) * row, rgba.begin() + (height - 1 - y) * row);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  // OpenGL keeps an error until it is read, so an error from an earlier call also makes this
  // return false.
  return glGetError() == GL_NO_ERROR;
}

void GLBackend::RenderUI(ImDrawData* data) {
  if (!data || !data->Valid || !imguiInit_ || !ImGui::GetCurrentContext()) return;
  if (data->DisplaySize.x <= 0 || data->DisplaySize.y <= 0) return;
  if (!ImGui::GetIO().Fonts->TexID) ImGui_ImplOpenGL3_NewFrame();  // font texture
  ClearScreenIfPending();
  glBindFramebuffer(GL_FRAMEBUFFER, screen_.fbo);
  // The UI lays out in screen pixels; stretch it over the screen buffer (larger in a supersized
  // capture).
  ImVec2 saved = data->FramebufferScale;
  // With a display 800 wide and a capture 1600 wide the scale is 2, so the layout stays the same
  // and gets more pixels.
  data->FramebufferScale = ImVec2(screen_.width / data->DisplaySize.x, screen_.height / data->DisplaySize.y);
  // Lists built before the font texture existed (a headless run's first capture) name texture 0
  // where they mean the font atlas.
  const ImTextureID atlas = ImGui::GetIO().Fonts->TexID;
  for (int l = 0; l < data->CmdListsCount; ++l)
    for (ImDrawCmd& cmd : data->CmdLists[l]->CmdBuffer)
      if (!cmd.TextureId) cmd.TextureId = atlas;
  ImGui_ImplOpenGL3_RenderDrawData(data);
  // The draw data belongs to the caller and may be drawn again onto a buffer of another size.
  data->FramebufferScale = saved;
}

// ---- State -------------------------------------------------------------------------------------

// Each draw used to set every piece of state and every uniform again; the software driver
// re-derives its shader state for each change, so only what differs is set now.
void GLBackend::UseProgram(Program& p, const CameraPass& pass) {
  if (state_.program != p.id) {
    glUseProgram(p.id);
    state_.program = p.id;
  }
  // Camera, light and fog values hold for a whole pass, so each program receives them at its first
  // use in the pass. The material and model uniforms are set elsewhere, per draw.
  if (p.pass == passSerial_) return;
  p.pass = passSerial_;
  const PassUniforms& u = passUniforms_;
  if (p.viewProj >= 0) glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, pass.viewProjection.m);
  if (p.cameraPos >= 0) glUniform3f(p.cameraPos, pass.position.x, pass.position.y, pass.position.z);
  if (p.lightDir >= 0) glUniform3f(p.lightDir, u.toLight.x, u.toLight.y, u.toLight.z);
  if (p.lightColor >= 0) glUniform3f(p.lightColor, u.light.r, u.light.g, u.light.b);
  if (p.ambient >= 0) glUniform3f(p.ambient, u.ambient.r, u.ambient.g, u.ambient.b);
  if (p.fogColor >= 0) glUniform4f(p.fogColor, u.fog.r, u.fog.g, u.fog.b, u.fog.a);
  if (p.fogParams >= 0) glUniform4f(p.fogParams, u.fogParams.x, u.fogParams.y, u.fogParams.z, u.fogParams.w);
}

void GLBackend::BindTexture(int unit, uint32_t name) {
  // Units outside the cache's four slots are ignored, which also covers the -1 of a property
  // without a unit.
  if (unit < 0 || unit >= 4) return;
  if (state_.textures[unit] == name) return;
  // glBindTexture works on the active unit, so the unit is switched first, and only when a bind is
  // really needed.
  if (state_.unit != unit) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    state_.unit = unit;
  }
  glBindTexture(GL_TEXTURE_2D, name);
  state_.textures[unit] = name;
}

void GLBackend::SetBlend(bool on, uint32_t dst) {
  if (state_.blend != static_cast<int>(on)) {
    if (on)
      glEnable(GL_BLEND);
    else
      glDisable(GL_BLEND);
    state_.blend = on;
  }
  // The blend function has no effect while blending is off, so it is left alone then and compared
  // again when blending is next switched on.
  if (on && state_.blendDst != dst) {
    glBlendFunc(GL_SRC_ALPHA, dst);
    state_.blendDst = dst;
  }
}

void GLBackend::SetCull(bool on) {
  if (state_.cull == static_cast<int>(on)) return;
  if (on)
    glEnable(GL_CULL_FACE);
  else
    glDisable(GL_CULL_FACE);
  state_.cull = on;
}

void GLBackend::SetDepthWrite(bool on) {
  if (state_.depthWrite == static_cast<int>(on)) return;
  glDepthMask(on ? GL_TRUE : GL_FALSE);
  state_.depthWrite = on;
}

// ---- Passes ------------------------------------------------------------------------------------

void GLBackend::SetupMaterial(Program& p, const Material& m, const Renderer& r) {
  // Compares with the last material this program drew, so a run of objects sharing a material
  // uploads its values once. The revision is the only thing compared, so it has to differ between
  // materials as well as between states of one material.
  const bool upload = p.materialRevision != m.revision();
  p.materialRevision = m.revision();
  for (const Program::MatUniform& u : p.uniforms) {
    // Textures are handled at every draw even so: the units are shared by all programs, so another
    // one may have bound something else since, and TextureName must get the chance to upload
    // changed pixels.
    if (u.type != MaterialPropertyType::Texture && !upload) continue;
    const MaterialProperty* prop = m.Find(u.prop);
    switch (u.type) {
      case MaterialPropertyType::Vector: {
        // A property of the wrong type counts as missing, so the default is used and no unrelated
        // data is uploaded.
        Vector4 v = prop && prop->type == MaterialPropertyType::Vector ? prop->v : u.vec;
        glUniform4f(u.loc, v.x, v.y, v.z, v.w);
        break;
      }
      case MaterialPropertyType::Float: glUniform1f(u.loc, prop && prop->type == MaterialPropertyType::Float ? prop->f : u.f); break;
      case MaterialPropertyType::Matrix:
        glUniformMatrix4fv(u.loc, 1, GL_FALSE,
                           prop && prop->type == MaterialPropertyType::Matrix ? prop->m.m : Matrix4x4::identity().m);
        break;
      case MaterialPropertyType::Texture: {
        Texture* t = prop ? prop->texture.get() : nullptr;
        uint32_t name;
        bool flip = true;
        if (t) {
          name = TextureName(*t);
          // Pictures store their top row first and need v turned over; a render texture already
          // starts at the bottom.
          flip = !t->isRenderTexture;
        } else if (r.kind() == RendererKind::Particles) {
          name = TextureName(*dot_);
        } else if (r.kind() == RendererKind::Text) {
          // Text without a texture of its own samples the UI's font atlas, whose coordinates
          // BuildText writes into the vertices.
          name = static_cast<uint32_t>(reinterpret_cast<intptr_t>(ImGui::GetIO().Fonts->TexID));
        } else {
          name = TextureName(u.defaultTexture == 1 ? *black_ : *white_);
        }
        BindTexture(u.unit, name);
        // Scale and offset are part of the material's state, so they follow its revision. Without
        // the property they are 1 and 0, which leaves the coordinates unchanged.
        if (u.st >= 0 && upload) {
          Vector2 s = prop ? prop->scale : Vector2{1, 1}, o = prop ? prop->offset : Vector2{0, 0};
          glUniform4f(u.st, s.x, s.y, o.x, o.y);
        }
        if (u.mainTex && p.mainTexFlip >= 0 && p.flip != (flip ? 1.0f : 0.0f)) {
          p.flip = flip ? 1.0f : 0.0f;
          glUniform1f(p.mainTexFlip, p.flip);
        }
        break;
      }
    }
  }
}

// Draws the sky dome with its own short set-up, because its view matrix differs from the pass's
// and it needs no light, fog or model matrix.
void GLBackend::DrawSky(const CameraPass& pass, Material* sky) {
  Program& p = *programs_[static_cast<int>(ShaderProgram::Skybox)];
  if (state_.program != p.id) {
    glUseProgram(p.id);
    state_.program = p.id;
  }
  Matrix4x4 rot = pass.view;  // the sky turns with the camera but never comes nearer
  rot.at(0, 3) = rot.at(1, 3) = rot.at(2, 3) = 0;
  Matrix4x4 vp = pass.projection * rot;
  // Uploaded at every call, since it depends on the camera and is not covered by the per-pass
  // record in UseProgram.
  glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, vp.m);
  if (p.materialRevision != sky->revision()) {
    p.materialRevision = sky->revision();
    for (const Program::MatUniform& u : p.uniforms) {
      const MaterialProperty* prop = sky->Find(u.prop);
      if (u.type == MaterialPropertyType::Vector) {
        Vector4 v = prop && prop->type == MaterialPropertyType::Vector ? prop->v : u.vec;
        glUniform4f(u.loc, v.x, v.y, v.z, v.w);
      } else if (u.type == MaterialPropertyType::Float) {
        glUniform1f(u.loc, prop && prop->type == MaterialPropertyType::Float ? prop->f : u.f);
      }
    }
  }
  const MeshGPU* dome = UploadMesh(*dome_);
  // Depth is still tested, so opaque pixels hide the sky, but not written, so what follows is not
  // hidden by it. Culling is off because the dome is seen from inside.
  SetDepthWrite(false);
  SetCull(false);
  SetBlend(false, 0);
  if (state_.vao != dome->vao) {
    glBindVertexArray(dome->vao);
    state_.vao = dome->vao;
  }
  glDrawElements(GL_TRIANGLES, dome->indexCount, GL_UNSIGNED_INT, nullptr);
}

// Draws one camera's items into its target. The items must come sorted by queue, since the switch
// from opaque to transparent is taken at the first item of queue 2500 or more. The work runs in
// three steps: clear, collect all dynamic vertices and batch ranges, then draw.
void GLBackend::RenderPass(const CameraPass& pass, const DrawItem* items, int count) {
  RenderTexture* rt = pass.target.get();
  // The target is looked up before any state is set, because making or resizing it binds other
  // objects for a moment.
  uint32_t fbo = rt ? TargetOf(*rt)->fbo : screen_.fbo;
  if (!rt && screenClearPending_) {
    // A pass that clears the whole screen stands in for the frame's clear.
    const bool whole = pass.viewport[0] == 0 && pass.viewport[1] == 0 && pass.viewport[2] == screen_.width &&
                       pass.viewport[3] == screen_.height;
    const bool clears = pass.clearFlags == CameraClearFlags::Skybox || pass.clearFlags == CameraClearFlags::SolidColor;
    if (whole && clears)
      screenClearPending_ = false;
    else
      ClearScreenIfPending();
  }
  ForgetState();  // the UI's renderer and texture uploads change state behind the cache
  ++passSerial_;
  meshDraws_ = 0;
  Light* sun = Light::sun();
  // The light's forward is the way it shines, while the shader wants the direction towards it,
  // hence the minus. Without a sun the colour is black, so the direction does not matter and
  // ambient light remains.
  passUniforms_.toLight = sun ? -sun->transform()->forward() : Vector3::up();
  passUniforms_.light = sun ? sun->color * sun->intensity : Color(0, 0, 0, 1);
  passUniforms_.ambient = RenderSettings::ambientLight;
  passUniforms_.fog = RenderSettings::fogColor;
  // The first number is 0 for no fog and otherwise the mode, which the shader tells apart at 0.5,
  // 1.5 and 2.5. Linear fog from 50 to 400 at a distance of 225 gives (400 - 225) / 350, so half
  // of the colour remains.
  passUniforms_.fogParams = {RenderSettings::fog ? static_cast<float>(RenderSettings::fogMode) : 0.0f,
                             RenderSettings::fogDensity, RenderSettings::fogStartDistance,
                             RenderSettings::fogEndDistance};

  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(pass.viewport[0], pass.viewport[1], pass.viewport[2], pass.viewport[3]);
  // glClear ignores the viewport, so the scissor is what keeps a camera with a small rect from
  // clearing the rest of the target.
  glScissor(pass.viewport[0], pass.viewport[1], pass.viewport[2], pass.viewport[3]);
  glEnable(GL_SCISSOR_TEST);
  // glClear leaves depth untouched while depth writes are off, so they are switched on first, and
  // the cache is told.
  glDepthMask(GL_TRUE);
  state_.depthWrite = 1;
  // The sky dome paints every pixel that no depth-writing (opaque) draw covered, so under a sky
  // only depth needs clearing: filling the colour buffer too would be a full-screen memory pass,
  // and memory is what the software rasteriser runs short of.
  const bool colourCovered = pass.clearFlags == CameraClearFlags::Skybox && pass.skybox;
  switch (pass.clearFlags) {
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor:
      glClearColor(pass.background.r, pass.background.g, pass.background.b, pass.background.a);
      glClear(colourCovered ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
    case CameraClearFlags::Nothing: break;
  }
  // Every draw of a pass tests depth the same way.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);

  // Meshes are wound so their outside is clockwise as seen through the camera; a mirrored view
  // swaps that, which is what the culling switch is for.
  glFrontFace(pass.invertCulling ? GL_CCW : GL_CW);
  glCullFace(GL_BACK);
  // Particles, lines and text of the whole pass go up in one buffer: updating a buffer that
  // queued draws still read would make the driver wait for them. Batched meshes gather the
  // index ranges of their visible members at the same time.
  dyn_.clear();
  // One entry per item: its first vertex and vertex count in the shared buffer, and its batch
  // index or -1. Plain meshes keep a vertex count of 0.
  ranges_.assign(static_cast<size_t>(count), {0, 0});
  itemBatch_.assign(static_cast<size_t>(count), -1);
  for (int i = 0; i < count; ++i) {
    const DrawItem& it = items[i];
    const size_t first = dyn_.size();
    switch (it.renderer->kind()) {
      case RendererKind::Particles: BuildParticles(pass, static_cast<const ParticleSystem&>(*it.renderer)); break;
      case RendererKind::Line: BuildLine(pass, static_cast<const LineRenderer&>(*it.renderer)); break;
      case RendererKind::Text:
        if (!BuildText(pass, static_cast<const TextMesh&>(*it.renderer))) dyn_.resize(first);
        break;
      case RendererKind::Mesh: {
        const int b = BatchOf(it);
        if (b >= 0) {
          Batch& batch = batches_[static_cast<size_t>(b)];
          // The first visible member in a pass starts the batch's list afresh. Members that are
          // not in the items add no range, so culling still works within a batch.
          if (batch.pass != passSerial_) {
            batch.pass = passSerial_;
            batch.ranges.clear();
            batch.drawn = false;
          }
          const BatchMember& m = batch.members[static_cast<size_t>(it.renderer->batchMember_)];
          batch.ranges.push_back({m.firstIndex, m.indexCount});
          itemBatch_[static_cast<size_t>(i)] = b;
        } else if (Batchable(it)) {
          // The mesh still draws on its own in this pass; EndFrame bakes it, and later passes find
          // it through BatchOf.
          joining_.push_back(it.renderer);
        }
        break;
      }
    }
    ranges_[static_cast<size_t>(i)] = {static_cast<int>(first), static_cast<int>(dyn_.size() - first)};
  }
  if (!dyn_.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    const size_t bytes = dyn_.size() * sizeof(DynVertex);
    // The buffer never shrinks. Asking for the same size again lets the driver hand out fresh
    // storage while queued draws keep the old one.
    dynCapacity_ = std::max(bytes, dynCapacity_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dynCapacity_), nullptr, GL_STREAM_DRAW);  // orphan
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), dyn_.data());
  }
  // The sky goes after the opaque things (the list is sorted by queue) so it is only shaded where
  // nothing covers it.
  bool skyDrawn = !(pass.clearFlags == CameraClearFlags::Skybox && pass.skybox);
  // Opaque meshes that sample a render texture (the water showing its reflection) go last among
  // the opaque ones: the driver makes the first draw that reads a texture still being rendered
  // wait for it, and until then everything else can be queued.
  deferred_.clear();
  size_t deferredDone = 0;
  auto drawItem = [&](int i) {
    const DrawItem& it = items[i];
    const int b = itemBatch_[static_cast<size_t>(i)];
    if (b >= 0) {
      Batch& batch = batches_[static_cast<size_t>(b)];
      // The first member reached draws the visible part of the whole batch, and the later ones
      // find it done. This is possible because batches are opaque, so the depth test makes their
      // order irrelevant to the picture.
      if (!batch.drawn) DrawBatch(pass, batch, it);
    } else if (it.renderer->kind() == RendererKind::Mesh) {
      DrawMesh(pass, it);
    } else if (ranges_[static_cast<size_t>(i)].second > 0) {
      DrawDynamic(pass, it, ranges_[static_cast<size_t>(i)].first, ranges_[static_cast<size_t>(i)].second);
    }
  };
  auto drawDeferred = [&] {
    for (; deferredDone < deferred_.size(); ++deferredDone) drawItem(deferred_[deferredDone]);
  };
  for (int i = 0; i < count; ++i) {
    const DrawItem& it = items[i];
    // Waiting opaque meshes must be drawn before the sky and before transparent things: they write
    // depth, which the sky needs to stay behind them and blended objects need to be hidden by
    // them.
    if (it.queue >= 2500) drawDeferred();
    if (!skyDrawn && it.queue >= 2500) {
      DrawSky(pass, pass.skybox);
      skyDrawn = true;
    }
    // Batched meshes are not deferred; they draw at their first member's place in the list.
    if (it.queue < 2500 && itemBatch_[static_cast<size_t>(i)] < 0 && it.renderer->kind() == RendererKind::Mesh &&
        ReadsRenderTexture(*it.material)) {
      deferred_.push_back(i);
      continue;
    }
    drawItem(i);
  }
  drawDeferred();
  // Reached when the list held nothing of queue 2500 or more.
  if (!skyDrawn) DrawSky(pass, pass.skybox);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  glUseProgram(0);
  glActiveTexture(GL_TEXTURE0);
  // The calls above changed state without telling the cache, so its records no longer hold.
  ForgetState();
  glBindFramebuffer(GL_FRAMEBUFFER, screen_.fbo);
}

// Draws one mesh by itself with its own model matrix, the path for anything moving, transparent or
// not yet batched. A renderer without a mesh, or with no drawable triangles, is skipped.
void GLBackend::DrawMesh(const CameraPass& pass, const DrawItem& item) {
  auto* mr = static_cast<MeshRenderer*>(item.renderer);
  Mesh* mesh = mr->mesh();
  if (!mesh) return;
  const MeshGPU* g = UploadMesh(*mesh);
  if (g->indexCount == 0) return;
  Program& p = ProgramFor(item.variant->program, *item.material);
  UseProgram(p, pass);
  const Matrix4x4& model = mr->localToWorld();
  glUniformMatrix4fv(p.model, 1, GL_FALSE, model.m);
  float nm[9];
  // Normals need the inverse transpose: under uneven scale the plain model matrix would tilt them
  // away from the surface. The shader normalises the result.
  Mat3FromUpperLeft(model.inverse().transpose(), nm);
  glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, nm);
  SetupMaterial(p, *item.material, *mr);
  SetCull(true);
  if (item.variant->transparent) {
    // Additive shaders add their colour to what is there, and others cover it by their alpha.
    // Depth writes stay off so that one transparent surface does not hide another drawn after it.
    SetBlend(true, item.material->shader()->additive() ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    SetDepthWrite(false);
  } else {
    SetBlend(false, 0);
    SetDepthWrite(true);
  }
  if (state_.vao != g->vao) {
    glBindVertexArray(g->vao);
    state_.vao = g->vao;
  }
  glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
  ++meshDraws_;
}

// Picks the plain program when the material has no living texture under _MainTex, which saves
// sampling white for every pixel. Programs without a plain form have a null entry and fall
// through.
GLBackend::Program& GLBackend::ProgramFor(ShaderProgram kind, const Material& m) {
  static const int mainTex = Shader::PropertyToID("_MainTex");
  const auto k = static_cast<size_t>(kind);
  if (k < plain_.size() && plain_[k]) {
    const MaterialProperty* t = m.Find(mainTex);
    if (!t || t->type != MaterialPropertyType::Texture || !t->texture.get()) return *plain_[k];
  }
  return *programs_[k];
}

// True when a living texture of the material, under whatever property name, is a render texture.
bool GLBackend::ReadsRenderTexture(const Material& m) {
  for (const MaterialProperty& p : m.properties())
    if (p.type == MaterialPropertyType::Texture)
      if (const Texture* t = p.texture.get(); t && t->isRenderTexture) return true;
  return false;
}

// ---- Static batches ----------------------------------------------------------------------------

namespace {
// Frames a renderer must stay put before it is baked: things that stop only for a moment are not
// worth a rebuild.
constexpr uint16_t kStillFrames = 30;
// Builds are numbered across backends, so a renderer's record never matches a later backend's.
uint32_t gBatchBuilds = 0;
}  // namespace

// Says whether an item may be baked at all: a mesh that has stayed put, with at least one
// triangle, opaque and drawn by a program that works on world-space vertices. Transparent items
// must keep their place in the drawing order, which a shared draw would lose.
bool GLBackend::Batchable(const DrawItem& item) const {
  const Renderer* r = item.renderer;
  if (r->kind() != RendererKind::Mesh || r->stillFrames_ < kStillFrames) return false;
  const Mesh* mesh = static_cast<const MeshRenderer*>(r)->mesh();
  if (!mesh || mesh->triangles.size() < 3) return false;
  if (item.variant->transparent || item.queue >= 2500) return false;
  // The reflective water scales its projection by the model matrix, so it keeps its own draw.
  const ShaderProgram p = item.variant->program;
  return p == ShaderProgram::Lit || p == ShaderProgram::Unlit || p == ShaderProgram::WaterOpaque;
}

// Returns the batch that holds this renderer exactly as it looks now, or -1. The renderer's stored
// indices are only hints: bounds, build number, material, program, mesh, mesh version and matrix
// are all checked again. After any change the object thus draws by itself at once, and its stale
// copy in the batch is left out.
int GLBackend::BatchOf(const DrawItem& item) const {
  const Renderer* r = item.renderer;
  if (r->batch_ < 0 || static_cast<size_t>(r->batch_) >= batches_.size()) return -1;
  const Batch& b = batches_[static_cast<size_t>(r->batch_)];
  if (r->batchBuild_ != b.build || r->batchMember_ < 0 || static_cast<size_t>(r->batchMember_) >= b.members.size())
    return -1;
  if (item.material != b.material || item.variant->program != b.program || item.variant->transparent) return -1;
  const BatchMember& m = b.members[static_cast<size_t>(r->batchMember_)];
  const Mesh* mesh = static_cast<const MeshRenderer*>(r)->mesh();
  if (m.renderer.raw() != r || !mesh || mesh != m.mesh.get() || mesh->version != m.meshVersion) return -1;
  // Compares the matrices bit by bit, so even the smallest movement takes the object out of the
  // batch.
  if (std::memcmp(&m.world, &r->localToWorld(), sizeof(Matrix4x4)) != 0) return -1;
  return r->batch_;
}

void GLBackend::DrawBatch(const CameraPass& pass, Batch& b, const DrawItem& item) {
  b.drawn = true;
  // Neighbouring members go out as one range.
  std::sort(b.ranges.begin(), b.ranges.end());
  b.counts.clear();
  b.offsets.clear();
  uint32_t start = 0, end = 0;
  // The loop runs one step past the end to write out the last open range. With ranges (0, 36),
  // (36, 12) and (60, 6), the first two join into 48 indices from 0, and the third gives 6 indices
  // at byte offset 240.
  for (size_t i = 0; i <= b.ranges.size(); ++i) {
    if (i < b.ranges.size() && i > 0 && b.ranges[i].first == end) {
      end += b.ranges[i].second;
      continue;
    }
    if (i > 0) {
      b.counts.push_back(static_cast<int>(end - start));
      b.offsets.push_back(reinterpret_cast<const void*>(static_cast<uintptr_t>(start) * sizeof(uint32_t)));
    }
    if (i < b.ranges.size()) start = b.ranges[i].first, end = start + b.ranges[i].second;
  }
  if (b.counts.empty()) return;
  Program& p = ProgramFor(b.program, *b.material);
  UseProgram(p, pass);
  static const float kIdentity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // The vertices were baked in world space, so the model and normal matrices do nothing here.
  glUniformMatrix4fv(p.model, 1, GL_FALSE, Matrix4x4::identity().m);
  glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, kIdentity3);
  SetupMaterial(p, *b.material, *item.renderer);
  SetCull(true);
  SetBlend(false, 0);
  SetDepthWrite(true);
  if (state_.vao != b.vao) {
    glBindVertexArray(b.vao);
    state_.vao = b.vao;
  }
  glMultiDrawElements(GL_TRIANGLES, b.counts.data(), GL_UNSIGNED_INT, b.offsets.data(),
                      static_cast<GLsizei>(b.counts.size()));
  ++meshDraws_;
}

void GLBackend::EndFrame() {
  // A frame in which no camera drew to the screen still has to be cleared.
  ClearScreenIfPending();
  if (joining_.empty()) return;
  // One rebuild per batch that gains members; members seen by both passes come once.
  for (size_t i = 0; i < joining_.size(); ++i) {
    Renderer* r = joining_[i].get();
    if (!r) continue;
    Material* mat = r->drawMaterial();
    const ShaderProgram prog = mat->shader()->ActiveVariant().program;
    // Has to run before the entries are struck out below, because it reads the new members from
    // joining_ itself. It takes all those with this material and program at once, which is why the
    // others can then be dropped.
    RebuildBatch(mat, prog);
    for (size_t j = i + 1; j < joining_.size(); ++j) {
      Renderer* o = joining_[j].get();
      if (o && o->drawMaterial() == mat && o->drawMaterial()->shader()->ActiveVariant().program == prog)
        joining_[j] = nullptr;
    }
  }
  joining_.clear();
}

// Bakes the surviving members and the newly still meshes of one material and program into one
// vertex and one index buffer. Everything is written again even when a single mesh joins, so the
// cost grows with the size of the batch.
void GLBackend::RebuildBatch(Material* material, ShaderProgram program) {
  size_t index = batches_.size();
  for (size_t i = 0; i < batches_.size(); ++i)
    if (batches_[i].material == material && batches_[i].program == program) index = i;
  if (index == batches_.size()) {
    // Slots are reused and never erased, since renderers remember their batch by index and erasing
    // would shift the others.
    for (size_t i = 0; i < batches_.size(); ++i)
      if (!batches_[i].material) index = i;  // a swept slot
    if (index == batches_.size()) batches_.emplace_back();
    Batch& b = batches_[index];
    b.material = material;
    b.program = program;
    b.members.clear();
  }
  Batch& b = batches_[index];
  // Members still where they were baked stay; the newly still ones join.
  scratchMembers_.clear();
  // Asks about the renderer as it is now: alive, enabled, not about to be destroyed, and still
  // drawn with this material and program.
  auto still = [&](Renderer* r) {
    if (!r || r->kind() != RendererKind::Mesh || !r->isActiveAndEnabled() || r->destroyRequested()) return false;
    return r->drawMaterial() == material && r->drawMaterial()->shader()->ActiveVariant().program == program;
  };
  for (const BatchMember& m : b.members) {
    Renderer* r = m.renderer.get();
    // A renderer may have joined another batch since, or been baked here in another build; its own
    // record decides where it belongs.
    if (!still(r) || r->batch_ != static_cast<int>(index) || r->batchBuild_ != b.build) continue;
    const Mesh* mesh = static_cast<MeshRenderer*>(r)->mesh();
    if (!mesh || mesh != m.mesh.get() || mesh->version != m.meshVersion) continue;
    if (std::memcmp(&m.world, &r->localToWorld(), sizeof(Matrix4x4)) != 0) continue;
    scratchMembers_.push_back(m);
  }
  for (const Ref<Renderer>& ref : joining_) {
    Renderer* r = ref.get();
    if (!still(r) || r->stillFrames_ < kStillFrames) continue;
    bool dup = false;
    // A mesh seen by several cameras stands in joining_ more than once, and baking it twice would
    // draw it twice.
    for (const BatchMember& m : scratchMembers_) dup = dup || m.renderer.raw() == r;
    if (dup) continue;
    Mesh* mesh = static_cast<MeshRenderer*>(r)->mesh();
    if (!mesh || mesh->triangles.empty()) continue;
    BatchMember m;
    m.renderer = r;
    m.mesh = mesh;
    m.meshVersion = mesh->version;
    m.world = r->localToWorld();
    scratchMembers_.push_back(m);
  }
  std::swap(b.members, scratchMembers_);
  // The new number makes the records of all dropped members invalid without touching them: BatchOf
  // compares the build and rejects the old one. It is raised after the loop above, which still
  // needed the previous number.
  b.build = ++gBatchBuilds;

  // Bake in world space: positions through the world matrix, normals through its inverse
  // transpose (the shader normalises them).
  using V = MeshVertex;
  std::vector<V>& verts = batchVerts_;
  std::vector<uint32_t>& idx = batchIndices_;
  verts.clear();
  idx.clear();
  for (size_t k = 0; k < b.members.size(); ++k) {
    BatchMember& m = b.members[k];
    const Mesh& mesh = *m.mesh.get();
    const Matrix4x4& w = m.world;
    const Matrix4x4 nw = w.inverse().transpose();
    // Indices count from the start of each mesh, so they are shifted by the vertices already
    // written: after a mesh of 24 vertices, index 3 of the next becomes 27.
    const uint32_t base = static_cast<uint32_t>(verts.size());
    const size_t nv = mesh.vertices.size();
    for (size_t i = 0; i < nv; ++i) {
      V v;
      Vector3 p = w.MultiplyPoint3x4(mesh.vertices[i]);
      Vector3 n = nw.MultiplyVector(i < mesh.normals.size() ? mesh.normals[i] : Vector3::up());
      Vector2 uv = i < mesh.uv.size() ? mesh.uv[i] : Vector2{};
      Color c = i < mesh.colors.size() ? mesh.colors[i] : Color::white();
      v.p[0] = p.x, v.p[1] = p.y, v.p[2] = p.z;
      v.n[0] = n.x, v.n[1] = n.y, v.n[2] = n.z;
      v.uv[0] = uv.x, v.uv[1] = uv.y;
      v.c[0] = Byte(c.r), v.c[1] = Byte(c.g), v.c[2] = Byte(c.b), v.c[3] = Byte(c.a);
      verts.push_back(v);
    }
    m.firstIndex = static_cast<uint32_t>(idx.size());
    const std::vector<uint32_t>& t = mesh.triangles;
    // Triangles naming missing vertices are left out, as in UploadMesh. A member may thus end up
    // with fewer indices than its mesh, so the count is taken from what was written.
    for (size_t i = 0; i + 2 < t.size(); i += 3)
      if (t[i] < nv && t[i + 1] < nv && t[i + 2] < nv) {
        idx.push_back(base + t[i]);
        idx.push_back(base + t[i + 1]);
        idx.push_back(base + t[i + 2]);
      }
    m.indexCount = static_cast<uint32_t>(idx.size()) - m.firstIndex;
    Renderer* r = m.renderer.get();
    // Ties the renderer to its place in this build; BatchOf and the range gathering in RenderPass
    // rely on these three values.
    r->batch_ = static_cast<int>(index);
    r->batchMember_ = static_cast<int>(k);
    r->batchBuild_ = b.build;
  }
  b.ranges.reserve(b.members.size());
  b.counts.reserve(b.members.size());
  b.offsets.reserve(b.members.size());
  // The old ranges describe the previous index buffer, so the next pass has to start the list
  // again.
  b.pass = 0;
  if (!b.vao) {
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vbo);
    glGenBuffers(1, &b.ibo);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    DescribeVertices<V>();
  } else {
    // The vertex array remembers its index buffer and attribute layout, so only the vertex buffer
    // needs binding again.
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
  }
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(V)), verts.data(), GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
               GL_STATIC_DRAW);
  glBindVertexArray(0);
  // The bindings above went past the cache; an impossible name makes the next draw bind its vertex
  // array.
  state_.vao = ~0u;
}

// One living member is enough to keep a batch, even if it has moved away and draws by itself.
void GLBackend::SweepBatches() {
  // A batch none of whose members is left frees its buffers; its slot is reused.
  for (Batch& b : batches_) {
    if (!b.material) continue;
    bool any = false;
    for (const BatchMember& m : b.members) any = any || m.renderer.get() != nullptr;
    if (any) continue;
    glDeleteVertexArrays(1, &b.vao);
    glDeleteBuffers(1, &b.vbo);
    glDeleteBuffers(1, &b.ibo);
    // An empty record marks the slot as free: RebuildBatch looks for a missing material, and
    // BatchOf finds no members in it.
    b = Batch{};
  }
}

// Counts batches with at least one living member, so swept slots and those waiting for the sweep
// are left out.
int GLBackend::batchCount() const {
  int n = 0;
  for (const Batch& b : batches_) {
    bool any = false;
    for (const BatchMember& m : b.members) any = any || m.renderer.get() != nullptr;
    n += any;
  }
  return n;
}

// Turns each particle into a square facing the camera. The first two rows of the view matrix are
// the camera's right and up in world space, so corners built from them stay parallel to the
// screen. Particles in local space go through the object's matrix first.
void GLBackend::BuildParticles(const CameraPass& pass, const ParticleSystem& ps) {
  const Vector3 right{pass.view.at(0, 0), pass.view.at(0, 1), pass.view.at(0, 2)};
  const Vector3 up{pass.view.at(1, 0), pass.view.at(1, 1), pass.view.at(1, 2)};
  const Matrix4x4& world = ps.localToWorld();
  for (const ParticleSystem::Particle& p : ps.particles()) {
    Vector3 c = ps.worldSpace ? p.position : world.MultiplyPoint3x4(p.position);
    float h = ps.SizeAt(p) * 0.5f;
    Color col = ps.ColorAt(p);
    uint8_t r = Byte(col.r), g = Byte(col.g), b = Byte(col.b), a = Byte(col.a);
    Vector3 rr = right * h, uu = up * h;
    Vector3 q[4] = {c - rr - uu, c + rr - uu, c + rr + uu, c - rr + uu};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Two triangles share the diagonal from corner 0 to corner 2, and the buffer has no indices,
    // so those corners are written twice.
    for (int k : {0, 1, 2, 0, 2, 3}) dyn_.push_back({q[k].x, q[k].y, q[k].z, uv[k][0], uv[k][1], r, g, b, a});
  }
}

// Builds a ribbon turned towards the camera, with six vertices for each segment. Fewer than two
// points make no line and leave the item without vertices.
void GLBackend::BuildLine(const CameraPass& pass, const LineRenderer& lr) {
  const int n = lr.positionCount();
  if (n < 2) return;
  const Matrix4x4& world = lr.localToWorld();
  // A closed line visits its first point again at the end: 4 points give 5 steps, and the modulo
  // in point() maps step 4 back to point 0.
  const int total = lr.loop ? n + 1 : n;
  auto point = [&](int i) {
    Vector3 p = lr.positions[static_cast<size_t>(i % n)];
    return lr.useWorldSpace ? p : world.MultiplyPoint3x4(p);
  };
  Vector3 prevL, prevR;
  uint8_t pr = 0, pg = 0, pb = 0, pa = 0;
  float prevV = 0;
  for (int i = 0; i < total; ++i) {
    Vector3 p = point(i);
    // Inner points use the direction from the previous to the next point, so the two segments
    // meeting there share an edge and leave no gap. The ends use their single segment.
    Vector3 tangent = (i + 1 < total ? point(i + 1) : p) - (i > 0 ? point(i - 1) : p);
    Vector3 toCam = pass.position - p;
    // At right angles to both the line and the direction to the camera, so the ribbon shows its
    // full width.
    Vector3 side = Vector3::Cross(tangent, toCam).normalized();
    // Counts points, not distance: 5 steps get 0, 0.25, 0.5, 0.75 and 1 however far apart they
    // lie. Width, colour and the texture's v all follow it.
    float t = total > 1 ? static_cast<float>(i) / (total - 1) : 0.0f;
    float w = Mathf::LerpUnclamped(lr.startWidth, lr.endWidth, t) * 0.5f;
    Color c = Color::Lerp(lr.startColor, lr.endColor, t);
    uint8_t r = Byte(c.r), g = Byte(c.g), b = Byte(c.b), a = Byte(c.a);
    Vector3 L = p - side * w, R = p + side * w;
    if (i > 0) {
      dyn_.push_back({prevL.x, prevL.y, prevL.z, 0, prevV, pr, pg, pb, pa});
      dyn_.push_back({prevR.x, prevR.y, prevR.z, 1, prevV, pr, pg, pb, pa});
      dyn_.push_back({R.x, R.y, R.z, 1, t, r, g, b, a});
      dyn_.push_back({prevL.x, prevL.y, prevL.z, 0, prevV, pr, pg, pb, pa});
      dyn_.push_back({R.x, R.y, R.z, 1, t, r, g, b, a});
      dyn_.push_back({L.x, L.y, L.z, 0, t, r, g, b, a});
    }
    prevL = L, prevR = R, prevV = t;
    pr = r, pg = g, pb = b, pa = a;
  }
}

// Lays the text out in font pixels and places each glyph as a quad in the world. Returns false
// when there is no text or no font texture yet, and the label is then missing from this pass.
bool GLBackend::BuildText(const CameraPass& pass, const TextMesh& tm) {
  if (tm.text.empty() || !ImGui::GetCurrentContext()) return false;
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  if (atlas->Fonts.Size == 0 || !atlas->TexID) return false;
  ImFont* font = ImGuiLayer::WidgetFont(96.0f);  // the largest bake: labels are often near
  if (!font) return false;
  const float s = tm.lineHeight() / font->FontSize;  // world units per font pixel
  const float lineStep = font->FontSize * tm.lineSpacing;
  const char* text = tm.text.c_str();
  const char* end = text + tm.text.size();
  // Measure lines to place the block by its anchor and each line by the alignment.
  float blockWidth = 0;
  // Starts at 1 because a text without a line break is still one line; the last line has no break
  // to close it, so its width is taken after the loop.
  int lines = 1;
  float w = 0;
  for (const char* c = text; c < end;) {
    unsigned int ch = 0;
    c += ImTextCharFromUtf8(&ch, c, end);
    if (ch == '\n') {
      blockWidth = std::max(blockWidth, w);
      w = 0;
      ++lines;
      continue;
    }
    w += font->GetCharAdvance(static_cast<ImWchar>(ch));
  }
  blockWidth = std::max(blockWidth, w);
  const float blockHeight = lineStep * static_cast<float>(lines - 1) + font->FontSize;
  // The anchor counts through a 3 by 3 grid row by row. Value 4 gives column 1 and row 1, so the
  // block starts half its width to the left and half its height up, centred on the origin; value 8
  // puts its lower right corner there.
  const int col = static_cast<int>(tm.anchor) % 3, row = static_cast<int>(tm.anchor) / 3;
  const float left = -blockWidth * 0.5f * static_cast<float>(col);  // 0 left, half, whole
  const float top = blockHeight * 0.5f * static_cast<float>(row);   // 0 upper, half, whole

  Vector3 origin, ax, ay;
  // A billboard takes just the object's position and borrows the camera's axes, so the object's
  // rotation and scale have no effect. Otherwise the text lies in the object's own plane and
  // scales with it.
  if (tm.billboard) {
    origin = tm.transform()->position();
    ax = Vector3{pass.view.at(0, 0), pass.view.at(0, 1), pass.view.at(0, 2)} * s;
    ay = Vector3{pass.view.at(1, 0), pass.view.at(1, 1), pass.view.at(1, 2)} * s;
  } else {
    const Matrix4x4& m = tm.localToWorld();
    origin = m.MultiplyPoint3x4(Vector3::zero());
    ax = m.MultiplyVector(Vector3::right()) * s;
    ay = m.MultiplyVector(Vector3::up()) * s;
  }
  const Color c = tm.color;
  const uint8_t r = Byte(c.r), g = Byte(c.g), b = Byte(c.b), a = Byte(c.a);
  auto place = [&](float x, float y) { return origin + ax * x + ay * y; };
  float penY = top;  // font pixels, y up, top of the current line
  const char* lineStart = text;
  // A text ending in a line break leaves lineStart equal to end; the search then covers no bytes,
  // and an empty last line is handled before the break below.
  while (lineStart <= end) {
    const char* lineEnd = static_cast<const char*>(std::memchr(lineStart, '\n', static_cast<size_t>(end - lineStart)));
    if (!lineEnd) lineEnd = end;
    float lineW = 0;
    for (const char* c2 = lineStart; c2 < lineEnd;) {
      unsigned int ch = 0;
      c2 += ImTextCharFromUtf8(&ch, c2, lineEnd);
      lineW += font->GetCharAdvance(static_cast<ImWchar>(ch));
    }
    // Shifts a line by none, half or all of its spare width for alignment 0, 1 or 2: a line of 40
    // in a block of 100 starts 0, 30 or 60 further right.
    float penX = left + (blockWidth - lineW) * 0.5f * static_cast<float>(tm.alignment);
    for (const char* c2 = lineStart; c2 < lineEnd;) {
      unsigned int ch = 0;
      c2 += ImTextCharFromUtf8(&ch, c2, lineEnd);
      const ImFontGlyph* gl = font->FindGlyph(static_cast<ImWchar>(ch));
      if (!gl) continue;
      if (gl->Visible) {
        // Glyph boxes measure y downwards from the top of the line while the pen counts upwards,
        // hence the minus. Y1 is the lower edge and goes with V1, so glyphs stand upright.
        Vector3 p00 = place(penX + gl->X0, penY - gl->Y1), p10 = place(penX + gl->X1, penY - gl->Y1);
        Vector3 p11 = place(penX + gl->X1, penY - gl->Y0), p01 = place(penX + gl->X0, penY - gl->Y0);
        dyn_.push_back({p00.x, p00.y, p00.z, gl->U0, gl->V1, r, g, b, a});
        dyn_.push_back({p10.x, p10.y, p10.z, gl->U1, gl->V1, r, g, b, a});
        dyn_.push_back({p11.x, p11.y, p11.z, gl->U1, gl->V0, r, g, b, a});
        dyn_.push_back({p00.x, p00.y, p00.z, gl->U0, gl->V1, r, g, b, a});
        dyn_.push_back({p11.x, p11.y, p11.z, gl->U1, gl->V0, r, g, b, a});
        dyn_.push_back({p01.x, p01.y, p01.z, gl->U0, gl->V0, r, g, b, a});
      }
      // Invisible glyphs such as spaces draw nothing but still move the pen.
      penX += gl->AdvanceX;
    }
    penY -= lineStep;
    if (lineEnd == end) break;
    lineStart = lineEnd + 1;
  }
  return true;
}

// Draws one item's share of the vertex buffer that RenderPass filled. The vertices are in world
// space, so no model matrix is set, and the renderer serves SetupMaterial in choosing a default
// texture.
void GLBackend::DrawDynamic(const CameraPass& pass, const DrawItem& item, int first, int vertexCount) {
  Program& p = *programs_[static_cast<int>(ShaderProgram::Sprite)];
  UseProgram(p, pass);
  SetupMaterial(p, *item.material, *item.renderer);
  // Ribbons and text can be seen from behind, so both sides are drawn. Blending is on whatever the
  // variant says, and without depth writes the soft edges do not cut holes into things drawn
  // later.
  SetCull(false);
  SetBlend(true, item.material->shader()->additive() ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
  SetDepthWrite(false);
  if (state_.vao != dynVao_) {
    glBindVertexArray(dynVao_);
    state_.vao = dynVao_;
  }
  glDrawArrays(GL_TRIANGLES, first, vertexCount);
}

}  // namespace wl

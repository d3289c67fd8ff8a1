// Shaders, buffers and the shadow pass that draw a SceneView.
#include "render/SceneRenderer.h"

#include "platform/runtime/Log.h"
#include "render/Gl.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <stdexcept>
#include <string>

namespace bw::render {

namespace {

// Draws a SceneView with instanced meshes: a depth pass from the sun, then a shaded pass from the
// camera. draw picks the target, multisampled or the caller's own, and drawScene fits and fills
// the shadow map, then goes through the batches, with the sky put in before the first blended one.
// Both passes find a batch's buffers through buffersOf and refill its instances with upload just
// before drawing. Model meshes, their images and further shader variants are made on first need
// and freed in the destructor, so the GL context has to be current from construction to
// destruction.
constexpr int kShadowMapSize = 1024;
constexpr double kShadowRadius = 70;  // metres of the camera's view that get shadows

// Locations 0 to 2 advance per vertex and 3 to 8 per instance; the numbers are repeated in
// makeBuffers, and both places must change together. The normal leaves here unnormalised, as the
// fragment shader normalises it after interpolation.
const char* const kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec3 iNormalFix;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vLight;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(model) * (aNormal * iNormalFix);
    vUv = aUv;
    vColor = iColor;
    vLight = uLightViewProjection * world;
    gl_Position = uViewProjection * world;
}
)";

// Linear light to the sRGB the screen shows, once per pixel as it is written.
// Square roots stand in for the curve's power, which costs a software
// renderer several times more per pixel: within a level of it above black.
const char* const kToSrgb = R"(
vec3 toSrgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    vec3 s1 = sqrt(c);
    vec3 s2 = sqrt(s1);
    vec3 s3 = sqrt(s2);
    return max(0.662002687 * s1 + 0.684122060 * s2 - 0.323583601 * s3 - 0.0225411470 * c, 0.0);
}
)";

// The shaded pass in variants: each feature a frame or a batch does without
// is left out of its program, as a software renderer pays for every line.
const char* const kFragmentShader = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vLight;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform float uFogDensity;
uniform vec3 uFogColor;
uniform bool uFlipV;
uniform float uSpecular;
uniform float uShininess;
uniform vec3 uEmissive;
uniform int uPointCount;
uniform vec3 uPointPosition[4];
uniform vec3 uPointColor[4];
uniform float uPointRange[4];
out vec4 fragColor;
void main() {
    // Untextured batches sample a white texel: one program fewer costs less
    // memory than the lookup costs time.
    vec2 uv = uFlipV ? vec2(vUv.x, 1.0 - vUv.y) : vUv;
    vec4 base = vColor * texture(uTexture, uv);
    vec3 n = normalize(vNormal);
    vec3 toEye = uEye - vWorld;
    if (dot(n, toEye) < 0.0) n = -n;  // both sides of a plane are lit alike
    float direct = max(dot(n, -uSunDirection), 0.0);
#ifdef SHADOWS
    if (direct > 0.0) {
        vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
        if (p.x > 0.0 && p.x < 1.0 && p.y > 0.0 && p.y < 1.0 && p.z < 1.0) {
            // Four filtered taps (each a 2x2 comparison) soften the edge;
            // the bias grows as the surface turns from the sun.
            float bias = 0.0006 + 0.0025 * (1.0 - direct);
            float lit = 0.0;
            lit += texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, p.z - bias));
            lit += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, p.z - bias));
            lit += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, p.z - bias));
            lit += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, p.z - bias));
            direct *= 0.35 + 0.65 * (lit * 0.25);
        }
    }
#endif
    // The sky's light comes more from above than from the ground.
    vec3 light = uAmbient * (0.75 + 0.25 * n.y) + uSunColor * direct;
#ifdef POINTS
    for (int i = 0; i < uPointCount; ++i) {
        vec3 d = uPointPosition[i] - vWorld;
        float fade = clamp(1.0 - length(d) / uPointRange[i], 0.0, 1.0);
        light += uPointColor[i] * (fade * fade * max(dot(n, normalize(d)), 0.0));
    }
#endif
    vec3 color = base.rgb * light;
    color += uEmissive * base.rgb;
#ifdef SPECULAR
    if (direct > 0.0) {
        vec3 h = normalize(normalize(toEye) - uSunDirection);
        color += uSunColor * uSpecular * pow(max(dot(n, h), 0.0), uShininess) * direct;
    }
#endif
#ifdef FOG
    float d = uFogDensity * length(toEye);
    color = mix(uFogColor, color, clamp(exp(-d * d), 0.0, 1.0));
#endif
    fragColor = vec4(toSrgb(color), base.a);
}
)";

// The locations match those of the shaded pass, so the same vertex array serves both programs and
// the normals, uvs and colours are simply not read.
const char* const kShadowVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uLightViewProjection;
void main() {
    gl_Position = uLightViewProjection * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
}
)";

// The sky behind everything: the sky colour overhead, paler towards the
// horizon (where it meets the fog), darker below it.
const char* const kSkyVertexShader = R"(
out vec2 vScreen;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vScreen = p;
    gl_Position = vec4(p, 0.9999, 1.0);
}
)";

// Each pixel's view ray is rebuilt from the camera's axes, and its height picks the colour. At h =
// 0.1, t is 0.5 and the mix 0.5 * 1.5 = 0.75 of the way to the sky colour, which is reached in
// full at h = 0.2. Below the horizon the darkening is complete at h = -0.25.
const char* const kSkyFragmentShader = R"(
in vec2 vScreen;
uniform vec3 uForward;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec2 uTan;
uniform vec3 uSky;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
    vec3 d = normalize(uForward + uRight * vScreen.x * uTan.x + uUp * vScreen.y * uTan.y);
    float h = d.y;
    float t = clamp(h * 5.0, 0.0, 1.0);
    vec3 c = h >= 0.0 ? mix(uHorizon, uSky, t * (2.0 - t)) : mix(uHorizon, uHorizon * 0.7, clamp(-h * 4.0, 0.0, 1.0));
    fragColor = vec4(toSrgb(c), 1.0);
}
)";

// The shadow framebuffer has a depth attachment and no colour, and depth is written without any
// help from the shader.
const char* const kShadowFragmentShader = R"(
void main() {}
)";

// Each shader's source without its version line, which this adds.
unsigned compile(GLenum kind, const char* source)
{
    const unsigned shader = glCreateShader(kind);
    // GLSL wants the version line ahead of everything but comments and blanks, so the feature
    // defines that programFor puts at the head of its source still land after it.
    const char* parts[] = {gl::kVersionLine, "\n", gl::kPrecisions, source};
    glShaderSource(shader, 4, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The log is cut to what fits in 1024 bytes with its closing zero. The shader is deleted
        // before the throw, since nobody else holds its name.
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw std::runtime_error(fmt::format("a shader does not compile: {}", log));
    }
    return shader;
}

unsigned link(const char* vertex, const char* fragment)
{
    const unsigned vs = compile(GL_VERTEX_SHADER, vertex);
    const unsigned fs = compile(GL_FRAGMENT_SHADER, fragment);
    const unsigned program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are merely marked for deletion here and go when the program does, so the
    // program is the one name left to look after.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        glDeleteProgram(program);
        throw std::runtime_error(fmt::format("the shaders do not link: {}", log));
    }
    return program;
}

// glUniform writes to the program in use, so the caller must have called glUseProgram with this
// same program; the argument serves just to look up the name. A uniform that a variant does
// without has location -1, which GL ignores, so the frame's uniforms can be set without asking
// which features are on. Alpha is not passed.
void setColor(unsigned program, const char* name, const Color& c)
{
    glUniform3f(glGetUniformLocation(program, name), static_cast<float>(c.r), static_cast<float>(c.g),
                static_cast<float>(c.b));
}

void setVector(unsigned program, const char* name, const Vec3& v)
{
    glUniform3f(glGetUniformLocation(program, name), static_cast<float>(v.x), static_cast<float>(v.y),
                static_cast<float>(v.z));
}

void setMatrix(unsigned program, const char* name, const Mat4& m)
{
    // GL_FALSE means no transposing: the sixteen floats must already lie column by column.
    glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, m.data());
}

// One switch for the whole process, shared by the renderers rather than kept in each.
bool shadowProfiling = false;

}  // namespace

void setShadowProfiling(bool on)
{
    shadowProfiling = on;
}

// Vertex, index and instance buffers for a mesh; vertices are position,
// normal and uv, as MeshVertex and models::Vertex both lay them out.
SceneRenderer::MeshBuffers SceneRenderer::makeBuffers(const void* vertices, std::size_t count,
                                                      const std::vector<unsigned>& indices)
{
    // Model vertices are read below with MeshVertex's offsets. This check catches a difference in
    // size but not fields put in another order, so the two structs must be changed alike.
    static_assert(sizeof(MeshVertex) == sizeof(models::Vertex));
    MeshBuffers m;
    m.indexCount = static_cast<int>(indices.size());
    glGenVertexArrays(1, &m.vao);
    // From here to the unbinding at the end, the vertex array records the attribute setup and the
    // index buffer. Each attribute also remembers the GL_ARRAY_BUFFER bound at the time of its
    // call, so the vertex buffer must be bound before attributes 0 to 2 and the instance buffer
    // before 3 to 8.
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(MeshVertex)), vertices, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    for (int a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    glGenBuffers(1, &m.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned)), indices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &m.instances);
    glBindBuffer(GL_ARRAY_BUFFER, m.instances);
    // A mat4 attribute takes four locations, one per column: column 2 goes to location 5, 32 bytes
    // into the model matrix. The divisor of 1 moves on once per instance instead of once per
    // vertex. The buffer itself gets its storage in upload.
    for (int c = 0; c < 4; ++c) {
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                              reinterpret_cast<void*>(offsetof(MeshInstance, model) + c * 4 * sizeof(float)));
        glVertexAttribDivisor(3 + c, 1);
        glEnableVertexAttribArray(3 + c);
    }
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance), reinterpret_cast<void*>(offsetof(MeshInstance, color)));
    glVertexAttribPointer(8, 3, GL_FLOAT, GL_FALSE, sizeof(MeshInstance), reinterpret_cast<void*>(offsetof(MeshInstance, normalFix)));
    for (int a : {7, 8}) {
        glVertexAttribDivisor(a, 1);
        glEnableVertexAttribArray(a);
    }
    // Unbound so that a later index buffer binding does not end up recorded in this mesh.
    glBindVertexArray(0);
    return m;
}

SceneRenderer::MeshBuffers& SceneRenderer::buffersOf(const DrawBatch& batch)
{
    // Shapes were built by the constructor and are found by their enum value. A model's primitive
    // gets its buffers the first time it is drawn, and the key holds the model's pointer, so two
    // equal models at different addresses are uploaded separately.
    if (batch.model == nullptr) return meshes_[static_cast<int>(batch.shape)];
    const auto key = std::make_tuple(batch.model, batch.mesh, batch.primitive);
    auto it = modelMeshes_.find(key);
    if (it == modelMeshes_.end()) {
        const models::Primitive& p = batch.model->meshes[batch.mesh].primitives[batch.primitive];
        it = modelMeshes_.emplace(key, makeBuffers(p.vertices.data(), p.vertices.size(), p.indices)).first;
    }
    return it->second;
}

unsigned SceneRenderer::textureOf(const DrawBatch& batch)
{
    // The batch's own texture wins over the model's image. A batch with neither hands sceneTexture
    // a null pointer, the untextured case.
    if (batch.texture || batch.model == nullptr || batch.image < 0) return textures_.sceneTexture(batch.texture.get());
    const auto key = std::make_pair(batch.model, batch.image);
    auto it = modelImages_.find(key);
    if (it == modelImages_.end()) {
        const models::Image& image = batch.model->images[batch.image];
        // The cache keeps the name that upload returns, and this class deletes it in its
        // destructor.
        it = modelImages_.emplace(key, textures_.upload(image.width, image.height, image.rgba.data())).first;
    }
    return it->second;
}

SceneRenderer::SceneRenderer(TextureCache& textures) : textures_(textures)
{
    programFor(0);  // a shader that does not compile fails here, not in a frame
    shadowProgram_ = link(kShadowVertexShader, kShadowFragmentShader);
    skyProgram_ = link(kSkyVertexShader, (std::string(kToSrgb) + kSkyFragmentShader).c_str());
    // The sky's corners come from gl_VertexID, so this array stays empty, but a core profile
    // refuses to draw with none bound.
    glGenVertexArrays(1, &skyVao_);

    // The loop index is the index buffersOf uses later, so the values of Shape have to run from 0
    // to kShapeCount - 1.
    for (int s = 0; s < kShapeCount; ++s) {
        const MeshData data = makeShape(static_cast<Shape>(s));
        meshes_[s] = makeBuffers(data.vertices.data(), data.vertices.size(), data.indices);
    }
    glBindVertexArray(0);

    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
}

// Made on the first frame with shadows: a scene without them never holds the map's memory.
void SceneRenderer::makeShadowMap()
{
    glGenTextures(1, &shadowTexture_);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    // Unsigned ints: the type WebGL takes for a 24-bit depth texture, and GL too.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // Linear filtering on a comparison texture: each lookup is a filtered 2x2 test.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The shader samples half a texel to each side, which can fall outside the map at its border;
    // clamping repeats the edge there instead of wrapping to the opposite side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Needed for the shader's sampler2DShadow: a lookup then returns the outcome of comparing the
    // given depth with the stored one, 1 where it is less or equal (lit) and 0 where it is not.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    // With no colour attachment, colour output is switched off for this framebuffer while it is
    // bound.
    gl::drawNoColour();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneRenderer::prepareTarget(int width, int height, int samples)
{
    // A request for 8 samples where the limit is 4 becomes 4, and a result of 1 counts as none,
    // since one sample smooths nothing.
    samples = std::min(samples, maxSamples_);
    if (samples < 2) samples = 0;
    // Without multisampling there is no target to size, so width and height matter just when
    // samples are in use: at 4 samples a resize from 800x600 to 1024x768 rebuilds it, at 0 samples
    // it does nothing.
    if (samples == target_.samples && (samples == 0 || (width == target_.width && height == target_.height))) return;
    // GL ignores the name 0 when deleting, so this also works when no target has been made yet.
    glDeleteFramebuffers(1, &target_.fbo);
    glDeleteRenderbuffers(1, &target_.colour);
    glDeleteRenderbuffers(1, &target_.depth);
    target_ = {};
    if (samples == 0) return;
    target_ = {0, 0, 0, width, height, samples};
    glGenRenderbuffers(1, &target_.colour);
    glBindRenderbuffer(GL_RENDERBUFFER, target_.colour);
    // Colour and depth must have the same sample count, or the framebuffer is incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glGenRenderbuffers(1, &target_.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, target_.depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &target_.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target_.colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, target_.depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        // The driver refuses these samples: the frames are drawn without, and not asked again.
        Log::get().infof("the GL refuses a {}-sample target of {}x{}; drawing without multisampling", samples, width, height);
        // A limit of 0 turns each later request into 0 samples at the top of this method. The call
        // below then frees the refused target and returns, so the recursion goes one level deep.
        maxSamples_ = 0;
        prepareTarget(width, height, 0);
    }
}

SceneRenderer::~SceneRenderer()
{
    const auto drop = [](MeshBuffers& m) {
        glDeleteBuffers(1, &m.vertices);
        glDeleteBuffers(1, &m.indices);
        glDeleteBuffers(1, &m.instances);
        glDeleteVertexArrays(1, &m.vao);
    };
    for (MeshBuffers& m : meshes_) drop(m);
    for (auto& [key, m] : modelMeshes_) drop(m);
    for (auto& [key, id] : modelImages_) glDeleteTextures(1, &id);
    // Both names are still 0 if no frame had shadows, and GL ignores that.
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &shadowTexture_);
    // Zero samples makes prepareTarget free a multisampled target if there is one, and return
    // early otherwise.
    prepareTarget(0, 0, 0);
    for (auto& [bits, program] : programs_) glDeleteProgram(program);
    glDeleteProgram(shadowProgram_);
    glDeleteProgram(skyProgram_);
    glDeleteVertexArrays(1, &skyVao_);
}

void SceneRenderer::upload(MeshBuffers& mesh, const std::vector<MeshInstance>& instances)
{
    glBindBuffer(GL_ARRAY_BUFFER, mesh.instances);
    const auto bytes = static_cast<GLsizeiptr>(instances.size() * sizeof(MeshInstance));
    // The capacity counts instances and grows to the largest batch so far: after 10 instances, a
    // batch of 4 overwrites the first 4 and one of 12 gets new storage. What lies beyond the batch
    // is stale but is not drawn, as the draw calls pass the batch's own count.
    if (instances.size() > mesh.instanceCapacity) {
        glBufferData(GL_ARRAY_BUFFER, bytes, instances.data(), GL_STREAM_DRAW);
        mesh.instanceCapacity = instances.size();
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances.data());
    }
}

// The sun's view of the part of the camera's view nearer than kShadowRadius:
// the box round that slice of the frustum, in the sun's frame, snapped to
// whole shadow texels so that edges do not crawl as the camera moves.
Mat4 SceneRenderer::fitShadowBox(const SceneView& view)
{
    const Vec3 f = view.forward.normalized();
    Vec3 r = view.up.cross(f).normalized();
    // Looking straight along up leaves the cross product zero, with no sideways direction in it,
    // so a fixed right axis stands in.
    if (r.length() == 0) r = Vec3::right();
    const Vec3 u = f.cross(r);
    // fovY is the full vertical angle in degrees; dividing by 360 halves it and turns it to
    // radians at once. 60 degrees gives tan(30°) = 0.577, and an aspect of 16:9 makes tanX 1.026.
    const double tanY = std::tan(view.fovY * std::numbers::pi / 360.0), tanX = tanY * view.aspect;
    const double depths[2] = {view.nearPlane, std::min(view.farPlane, kShadowRadius)};
    const Vec3 sun = view.sunDirection.normalized();
    // Within about 8 degrees of the vertical the sun is nearly parallel to up and their cross
    // product is unreliable. The same up goes to lookAlong below, so that the box and the matrix
    // share their axes.
    const Vec3 up = std::abs(sun.y) > 0.99 ? Vec3::forward() : Vec3::up();
    Vec3 sr = up.cross(sun).normalized();
    const Vec3 su = sun.cross(sr);
    // The limits start out reversed and far apart, so the first corner replaces them. The loops
    // visit the slice's eight corners: two depths, left and right, bottom and top.
    double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
    for (double d : depths)
        for (int sx : {-1, 1})
            for (int sy : {-1, 1}) {
                const Vec3 p = view.eye + f * d + r * (sx * tanX * d) + u * (sy * tanY * d);
                // The corner in the sun's frame: across, up, and along the light, where a smaller
                // value is nearer the sun.
                const double c[3] = {p.dot(sr), p.dot(su), p.dot(sun)};
                for (int i = 0; i < 3; ++i) {
                    lo[i] = std::min(lo[i], c[i]);
                    hi[i] = std::max(hi[i], c[i]);
                }
            }
    // A square box, as wide as the slice's widest side, so that texels stay square.
    double half = 0.5 * std::max(hi[0] - lo[0], hi[1] - lo[1]);
    // At least 10 m across, which also keeps the texel size from reaching zero in the divisions
    // below.
    half = std::max(half, 5.0);
    const double texel = 2 * half / kShadowMapSize;
    // With half = 50 a texel is 100 / 1024 = 0.0977 m, and a centre of 12.34 drops to 126 texels,
    // 12.305. The centre therefore moves in whole texels.
    double cx = std::floor(0.5 * (lo[0] + hi[0]) / texel) * texel;
    double cy = std::floor(0.5 * (lo[1] + hi[1]) / texel) * texel;
    // Casters up to 80 m towards the sun from the slice still throw shadows into it.
    const double back = lo[2] - 80, depth = hi[2] - back + 1;
    // The eye sits at the sunward end of the box. Corners from 10 to 90 along the light give back
    // = -70 and depth = 161, which ends one metre past the farthest corner.
    const Vec3 eye = sr * cx + su * cy + sun * back;
    return multiply(orthographic(half, half, 0, depth), lookAlong(eye, sun, up));
}

unsigned SceneRenderer::programFor(int bits)
{
    // One program per combination of bits, compiled when first asked for. A variant that fails to
    // build throws out of the frame that needs it, as the constructor tries just the one with no
    // bits.
    if (const auto it = programs_.find(bits); it != programs_.end()) return it->second;
    std::string source;
    const std::pair<int, const char*> features[] = {{kShadowsBit, "SHADOWS"}, {kPointsBit, "POINTS"}, {kFogBit, "FOG"},
                                                    {kSpecularBit, "SPECULAR"}};
    for (const auto& [bit, name] : features)
        if (bits & bit) source += fmt::format("#define {}\n", name);
    // toSrgb has to stand before the main that calls it, and the defines before the #ifdef lines
    // that test them.
    source += kToSrgb;
    source += kFragmentShader;
    const unsigned program = link(kVertexShader, source.c_str());
    programs_.emplace(bits, program);
    return program;
}

void SceneRenderer::drawSky(const SceneView& view)
{
    const Vec3 f = view.forward.normalized();
    Vec3 r = view.up.cross(f).normalized();
    if (r.length() == 0) r = Vec3::right();
    const Vec3 u = f.cross(r);
    const double tanY = std::tan(view.fovY * std::numbers::pi / 360.0);
    glUseProgram(skyProgram_);
    setVector(skyProgram_, "uForward", f);
    setVector(skyProgram_, "uRight", r);
    setVector(skyProgram_, "uUp", u);
    glUniform2f(glGetUniformLocation(skyProgram_, "uTan"), static_cast<float>(tanY * view.aspect), static_cast<float>(tanY));
    setColor(skyProgram_, "uSky", view.sky);
    // Paler by a share of the way to white as the eye sees it, not as light adds.
    const auto paler = [](double c) { return linearFromSrgb(srgbFromLinear(c) * 0.55 + 0.42); };
    // Worked on the sRGB scale: 0 becomes 0.42, 0.5 becomes 0.695 and 1 becomes 0.97, so dark
    // skies gain most and no channel passes 1.
    const Color pale{paler(view.sky.r), paler(view.sky.g), paler(view.sky.b), 1};
    setColor(skyProgram_, "uHorizon", view.fog ? view.fogColor : pale);
    // The sky is tested against depth but leaves none behind. It lies at a window depth of
    // 0.99995, so under GL_LESS it fills pixels still at the cleared 1.0 and stays off nearer
    // surfaces, and blended batches drawn later are not hidden by it.
    glDepthMask(GL_FALSE);
    glBindVertexArray(skyVao_);
    // One triangle with corners (-1,-1), (3,-1) and (-1,3) covers the whole screen without a
    // diagonal seam.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    ++stats_.drawCalls;
}

void SceneRenderer::drawShadowMap(const SceneView& view, const Mat4& lightViewProj)
{
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);
    // glClear obeys the depth mask and the scissor test, so drawScene turns scissoring off before
    // this pass and leaves the depth mask on when it ends.
    glClear(GL_DEPTH_BUFFER_BIT);
    glUseProgram(shadowProgram_);
    setMatrix(shadowProgram_, "uLightViewProjection", lightViewProj);
    // Depth pushed back by the surface's slope: no surface shadows itself.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    for (const DrawBatch& batch : view.batches) {
        if (batch.flat) continue;  // the ground casts nothing
        MeshBuffers& mesh = buffersOf(batch);
        upload(mesh, batch.instances);
        glBindVertexArray(mesh.vao);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(batch.instances.size()));
        // Shadow triangles count towards the frame's statistics too: a 36-index mesh with 10
        // instances adds 120 here and 120 again in the shaded pass.
        stats_.triangles += static_cast<long long>(mesh.indexCount / 3) * static_cast<long long>(batch.instances.size());
        ++stats_.drawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Returns to the frame's target, which may be the multisampled one. The viewport is still the
    // map's, and drawScene sets it back.
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
}

void SceneRenderer::draw(const SceneView& view, int width, int height, int samples)
{
    // The caller's framebuffer is noted before prepareTarget, which leaves framebuffer 0 bound
    // when it builds a target.
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    const unsigned out = static_cast<unsigned>(bound);
    // A view without a camera is just cleared, so it asks for no samples, and this frees any
    // target held from earlier frames.
    prepareTarget(width, height, view.hasCamera ? samples : 0);
    drawFbo_ = target_.samples > 0 ? target_.fbo : out;
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    drawScene(view, width, height);
    if (drawFbo_ != out) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, out);
        // Copying from a multisampled framebuffer to a plain one averages the samples. The two
        // rectangles must be of equal size for that, hence no scaling here.
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, out);
    }
}

void SceneRenderer::drawScene(const SceneView& view, int width, int height)
{
    glViewport(0, 0, width, height);
    // A clear bypasses the shaders and their toSrgb, so the linear sky colour is converted here.
    glClearColor(static_cast<float>(srgbFromLinear(view.sky.r)), static_cast<float>(srgbFromLinear(view.sky.g)),
                 static_cast<float>(srgbFromLinear(view.sky.b)), 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Reset before the early return, so that a frame without a camera does not report the previous
    // frame's numbers.
    stats_ = {};
    if (!view.hasCamera) return;

    // This comes before the shadow pass as well, because GL writes no depth while the test is off.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Both sides of a surface are drawn, and the fragment shader turns the normal towards the eye
    // to light them.
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);

    Mat4 lightViewProj = identityMatrix();
    const bool shadows = view.sunOn && view.shadows;
    if (shadows) {
        const auto t0 = std::chrono::steady_clock::now();
        lightViewProj = fitShadowBox(view);
        if (shadowFbo_ == 0) makeShadowMap();
        drawShadowMap(view, lightViewProj);
        if (shadowProfiling) {
            // GL queues its commands, so without waiting the clock would measure little more than
            // handing them over. The wait stalls the frame, which is why it happens just when
            // profiling.
            glFinish();
            stats_.shadowMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        }
        glViewport(0, 0, width, height);
    }

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    int frameBits = 0;
    if (shadows) frameBits |= kShadowsBit;
    if (!view.pointLights.empty()) frameBits |= kPointsBit;
    // Zero density would leave the colour unchanged, so the cheaper program serves. At 0.01, a
    // point 100 m away has d = 1 and keeps exp(-1), about 37%, of its own colour.
    if (view.fog && view.fogDensity > 0) frameBits |= kFogBit;
    const Mat4 viewProjection = multiply(view.projection, view.view);
    // Each program the frame uses gets the frame's uniforms once, when first used.
    std::map<int, unsigned> ready;
    const auto use = [&](int bits) -> unsigned {
        if (const auto it = ready.find(bits); it != ready.end()) {
            glUseProgram(it->second);
            return it->second;
        }
        const unsigned program = programFor(bits);
        glUseProgram(program);
        setMatrix(program, "uViewProjection", viewProjection);
        setMatrix(program, "uLightViewProjection", lightViewProj);
        // Sent as it is, not normalised as in fitShadowBox; the shader's dot product is a true
        // cosine for a unit vector, so the view should hold one.
        setVector(program, "uSunDirection", view.sunDirection);
        setColor(program, "uSunColor", view.sunOn ? view.sunColor : Color{0, 0, 0, 1});
        setColor(program, "uAmbient", view.ambient);
        setVector(program, "uEye", view.eye);
        glUniform1f(glGetUniformLocation(program, "uFogDensity"), static_cast<float>(view.fogDensity));
        setColor(program, "uFogColor", view.fogColor);
        // The shader's arrays are four long, so pointLights must not hold more than four.
        glUniform1i(glGetUniformLocation(program, "uPointCount"), static_cast<int>(view.pointLights.size()));
        for (std::size_t i = 0; i < view.pointLights.size(); ++i) {
            const auto& p = view.pointLights[i];
            setVector(program, fmt::format("uPointPosition[{}]", i).c_str(), p.position);
            setColor(program, fmt::format("uPointColor[{}]", i).c_str(), p.color);
            glUniform1f(glGetUniformLocation(program, fmt::format("uPointRange[{}]", i).c_str()), static_cast<float>(p.range));
        }
        glUniform2f(glGetUniformLocation(program, "uShadowTexel"), 1.f / kShadowMapSize, 1.f / kShadowMapSize);
        // Samplers hold texture unit numbers: 0 for the batch's texture and 1 for the shadow map,
        // matching the units bound below.
        glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
        glUniform1i(glGetUniformLocation(program, "uShadowMap"), 1);
        ready.emplace(bits, program);
        return program;
    };
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    // Unit 0 stays active from here on, so binding a batch's texture in the loop leaves the shadow
    // map in place.
    glActiveTexture(GL_TEXTURE0);
    bool skyDrawn = false;
    bool blending = true;
    // No combination of bits is -1, so the first batch selects its program.
    int current = -1;
    unsigned program = 0;
    for (const DrawBatch& batch : view.batches) {
        // The sky after everything solid: only the pixels nothing covers are shaded for it.
        if (batch.blend && !skyDrawn) {
            // A blended batch mixes with the colour already on the screen, so the sky must be
            // there first. drawSky changes the program, hence the reset of current, and blending
            // is kept in step with the GL state.
            glDisable(GL_BLEND);
            drawSky(view);
            glEnable(GL_BLEND);
            blending = true;
            skyDrawn = true;
            current = -1;
        }
        // Fetched ahead of the glBindTexture below, since uploading a new image has to bind that
        // image.
        const unsigned texture = textureOf(batch);
        int bits = frameBits;
        if (batch.specular > 0.002f) bits |= kSpecularBit;
        if (bits != current) {
            program = use(bits);
            current = bits;
        }
        MeshBuffers& mesh = buffersOf(batch);
        // Batches of the same mesh share one instance buffer, so what the shadow pass left there
        // may belong to another batch; it is filled again right before each draw.
        upload(mesh, batch.instances);
        glBindTexture(GL_TEXTURE_2D, texture);
        glUniform1i(glGetUniformLocation(program, "uFlipV"), batch.flipV ? 1 : 0);
        if (bits & kSpecularBit) {
            glUniform1f(glGetUniformLocation(program, "uSpecular"), batch.specular);
            glUniform1f(glGetUniformLocation(program, "uShininess"), batch.shininess);
        }
        glUniform3f(glGetUniformLocation(program, "uEmissive"), batch.emissive[0], batch.emissive[1], batch.emissive[2]);
        glBindVertexArray(mesh.vao);
        // See-through surfaces are hidden by solid ones but write no depth, so they do not cut out
        // others behind them that are drawn later.
        glDepthMask(batch.blend ? GL_FALSE : GL_TRUE);
        // Opaque model parts write their colour without reading the screen back;
        // shapes keep blending, as a renderer's colour may be see-through.
        const bool blend = batch.blend || batch.model == nullptr;
        if (blend != blending) {
            if (blend) glEnable(GL_BLEND);
            else glDisable(GL_BLEND);
            blending = blend;
        }
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(batch.instances.size()));
        stats_.triangles += static_cast<long long>(mesh.indexCount / 3) * static_cast<long long>(batch.instances.size());
        ++stats_.drawCalls;
    }
    // The last batch may have turned depth writing off, and the next frame's clear needs it on.
    glDepthMask(GL_TRUE);
    // With no blended batch the loop never reached the sky, so it is drawn now.
    if (!skyDrawn) {
        glDisable(GL_BLEND);
        drawSky(view);
    }
    glEnable(GL_BLEND);
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace bw::render

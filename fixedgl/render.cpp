// The draw path: one GLSL ES 1.00 program that stands in for the fixed
// pipeline the layer offers (vertex colour or ambient-only lighting, one
// texture in GL 1.1's environments, the alpha test, round points), its
// uniforms set from the state, and the upload and draw of a batch.
#include <cmath>
#include <cstddef> // offsetof
#include <cstring>

#include "fixedgl/layer.h"

namespace fixedgl {

State S;

namespace {

enum Attribute : GLuint { Position = 0, Color = 1, TexCoord = 2, Own = 3 };

const char* const VertexShader = R"(#version 100
attribute vec3 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
attribute vec2 a_own; // the vertex's colour and texture coordinate, or the current ones
uniform mat4 u_matrix;
uniform vec4 u_currentColor;
uniform vec2 u_currentTexCoord;
// Lighting with the global ambient light only: a part fixed by the material
// and a part following the colour where colour material tracks it.
uniform vec4 u_colorBase;
uniform vec4 u_colorFollow;
uniform float u_pointSide;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_matrix * vec4(a_position, 1.0);
    vec4 color = mix(u_currentColor, a_color, a_own.x);
    v_color = clamp(u_colorBase + u_colorFollow * color, 0.0, 1.0);
    v_texCoord = mix(u_currentTexCoord, a_texCoord, a_own.y);
    gl_PointSize = u_pointSide;
}
)";

const char* const FragmentShader = R"(#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_sampler;
// The texture environment: 0 untextured, 1 GL_MODULATE, 2 GL_REPLACE,
// 3 GL_DECAL, 4 GL_BLEND (with GL 1.1's black environment colour); and
// whether the texture's base format has colour and has alpha.
uniform float u_texMode;
uniform vec2 u_texHas;
// Pass for alpha below, equal to and above the reference: the three low bits
// of the comparison's GL name.
uniform vec3 u_alphaPass;
uniform float u_alphaRef;
// Above 0, points are discs of this radius in pixels in a sprite of u_pointSide.
uniform float u_pointRadius;
uniform float u_pointSide;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    vec4 color = v_color;
    if (u_texMode > 0.5) {
        vec4 t = texture2D(u_sampler, v_texCoord);
        vec3 c = color.rgb;
        float a = color.a;
        if (u_texMode < 1.5) {
            c = mix(c, c * t.rgb, u_texHas.x);
            a = mix(a, a * t.a, u_texHas.y);
        } else if (u_texMode < 2.5) {
            c = mix(c, t.rgb, u_texHas.x);
            a = mix(a, t.a, u_texHas.y);
        } else if (u_texMode < 3.5) {
            c = mix(c, t.rgb, u_texHas.x * t.a);
        } else {
            c = mix(c, c * (1.0 - t.rgb), u_texHas.x);
            a = mix(a, a * t.a, u_texHas.y);
        }
        color = vec4(c, a);
    }
    if (u_pointRadius > 0.0) {
        float distance = length(gl_PointCoord - vec2(0.5)) * u_pointSide;
        float coverage = clamp(u_pointRadius + 0.5 - distance, 0.0, 1.0);
        // GL makes no fragment where a point covers nothing: without this,
        // the sprite's corners would show wherever blending is off.
        if (coverage <= 0.0) discard;
        color.a *= coverage;
    }
    float pass = color.a < u_alphaRef ? u_alphaPass.x
               : (color.a > u_alphaRef ? u_alphaPass.z : u_alphaPass.y);
    if (pass < 0.5) discard;
    gl_FragColor = color;
}
)";

// The light model's ambient light, every channel: GL 1.1's default, which
// the layer offers no call to change.
const float SceneAmbient = 0.2f;
const float PointRamp = 2.0f; // sprite margin for the disc's soft edge, in pixels

GLuint Compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

void SetUniform(GLint location, float& sent, float value) {
    if (S.sentValid && sent == value) return;
    sent = value;
    glUniform1f(location, value);
}

void SetUniform4(GLint location, float* sent, const float* value, int n) {
    if (S.sentValid && std::memcmp(sent, value, sizeof(float) * size_t(n)) == 0) return;
    std::memcpy(sent, value, sizeof(float) * size_t(n));
    if (n == 4)
        glUniform4fv(location, 1, value);
    else if (n == 3)
        glUniform3fv(location, 1, value);
    else
        glUniform2fv(location, 1, value);
}

// The lit colour, per channel base + follow x colour: emission plus the
// ambient light times the material's ambient, alpha the diffuse alpha; each
// material colour either kept or the vertex's where colour material tracks it.
void LightingTerms(float base[4], float follow[4]) {
    GLenum m = S.a.colorMaterialMode;
    bool on = S.a.colorMaterial && S.a.colorMaterialFace != GL_BACK;
    bool emission = on && m == GL_EMISSION;
    bool ambient = on && (m == GL_AMBIENT || m == GL_AMBIENT_AND_DIFFUSE);
    bool diffuse = on && (m == GL_DIFFUSE || m == GL_AMBIENT_AND_DIFFUSE);
    for (int i = 0; i < 3; i++) {
        base[i] = (emission ? 0 : S.a.emission[i]) + (ambient ? 0 : SceneAmbient * S.a.ambient[i]);
        follow[i] = (emission ? 1.0f : 0.0f) + (ambient ? SceneAmbient : 0.0f);
    }
    base[3] = diffuse ? 0 : S.a.diffuse[3];
    follow[3] = diffuse ? 1.0f : 0.0f;
}

} // namespace

GLenum KindMode(Kind kind) {
    switch (kind) {
    case Kind::Points:
        return GL_POINTS;
    case Kind::Lines:
        return GL_LINES;
    default:
        return GL_TRIANGLES;
    }
}

void EnsureReady() {
    if (S.ready) return;
    S.ready = true;
    PreparePlatform();
    GLuint vertex = Compile(GL_VERTEX_SHADER, VertexShader);
    GLuint fragment = Compile(GL_FRAGMENT_SHADER, FragmentShader);
    S.program = glCreateProgram();
    glAttachShader(S.program, vertex);
    glAttachShader(S.program, fragment);
    glBindAttribLocation(S.program, Position, "a_position");
    glBindAttribLocation(S.program, Color, "a_color");
    glBindAttribLocation(S.program, TexCoord, "a_texCoord");
    glBindAttribLocation(S.program, Own, "a_own");
    glLinkProgram(S.program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(S.program, GL_LINK_STATUS, &linked);
    if (!linked) SetError(GL_OUT_OF_MEMORY); // fixed text: only a broken driver fails it

    S.uMatrix = glGetUniformLocation(S.program, "u_matrix");
    S.uColorBase = glGetUniformLocation(S.program, "u_colorBase");
    S.uColorFollow = glGetUniformLocation(S.program, "u_colorFollow");
    S.uCurrentColor = glGetUniformLocation(S.program, "u_currentColor");
    S.uCurrentTexCoord = glGetUniformLocation(S.program, "u_currentTexCoord");
    S.uPointSide = glGetUniformLocation(S.program, "u_pointSide");
    S.uPointRadius = glGetUniformLocation(S.program, "u_pointRadius");
    S.uTexMode = glGetUniformLocation(S.program, "u_texMode");
    S.uTexHas = glGetUniformLocation(S.program, "u_texHas");
    S.uAlphaPass = glGetUniformLocation(S.program, "u_alphaPass");
    S.uAlphaRef = glGetUniformLocation(S.program, "u_alphaRef");
    S.uSampler = glGetUniformLocation(S.program, "u_sampler");
    glUseProgram(S.program);
    glUniform1i(S.uSampler, 0);
    glGenBuffers(1, &S.vertexBuffer);
    glGenBuffers(1, &S.indexBuffer);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &S.maxTextureSize);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1); // images reach it tightly packed
    for (GLuint attribute : {Position, Color, TexCoord, Own})
        glEnableVertexAttribArray(attribute);
    S.sentValid = false;
}

void PrepareDraw(Kind kind, size_t vertexOffset) {
    glUseProgram(S.program);
    const GLsizei stride = sizeof(Vertex);
    auto at = [&](size_t field) { return reinterpret_cast<const void*>(vertexOffset + field); };
    glVertexAttribPointer(Position, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, x)));
    glVertexAttribPointer(Color, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, r)));
    glVertexAttribPointer(TexCoord, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, s)));
    glVertexAttribPointer(Own, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, ownColor)));

    Matrix mvp = Multiply(S.projection[S.projectionTop], S.modelview[S.modelviewTop]);
    if (!S.sentValid || std::memcmp(S.sent.matrix, mvp.m, sizeof mvp.m) != 0) {
        std::memcpy(S.sent.matrix, mvp.m, sizeof mvp.m);
        glUniformMatrix4fv(S.uMatrix, 1, GL_FALSE, mvp.m);
    }
    SetUniform4(S.uCurrentColor, S.sent.currentColor, S.a.color, 4);
    SetUniform4(S.uCurrentTexCoord, S.sent.currentTexCoord, S.a.texCoord, 2);

    float base[4] = {0, 0, 0, 0}, follow[4] = {1, 1, 1, 1};
    if (S.a.lighting) LightingTerms(base, follow);
    SetUniform4(S.uColorBase, S.sent.colorBase, base, 4);
    SetUniform4(S.uColorFollow, S.sent.colorFollow, follow, 4);

    bool round = kind == Kind::Points && S.a.pointSmooth;
    float side = round ? std::ceil(S.a.pointSize) + PointRamp : S.a.pointSize;
    SetUniform(S.uPointSide, S.sent.pointSide, side);
    SetUniform(S.uPointRadius, S.sent.pointRadius, round ? S.a.pointSize * 0.5f : 0.0f);

    float texMode = 0, has[2] = {0, 0};
    if (Textured()) {
        GLenum env = S.a.texEnvMode;
        texMode = env == GL_MODULATE  ? 1.0f
                  : env == GL_REPLACE ? 2.0f
                  : env == GL_DECAL   ? 3.0f
                                      : 4.0f;
        GLenum format = BoundTexture().levels[0].format;
        has[0] = format == GL_ALPHA ? 0.0f : 1.0f;
        has[1] = format == GL_RGB || format == GL_LUMINANCE ? 0.0f : 1.0f;
        // GL 1.1 leaves decal undefined for the formats without colour and alpha
        // both; drawn as the vertex colour.
        if (env == GL_DECAL && format != GL_RGB && format != GL_RGBA) has[0] = 0;
    }
    SetUniform(S.uTexMode, S.sent.texMode, texMode);
    SetUniform4(S.uTexHas, S.sent.texHas, has, 2);

    unsigned bits = S.a.alphaTest ? (S.a.alphaFunc - GL_NEVER) : 7u;
    float pass[3] = {float(bits & 1), float((bits >> 1) & 1), float((bits >> 2) & 1)};
    SetUniform4(S.uAlphaPass, S.sent.alphaPass, pass, 3);
    SetUniform(S.uAlphaRef, S.sent.alphaRef, S.a.alphaRef);
    S.sentValid = true;
}

void Flush() {
    Batch& b = S.batch;
    if (b.Empty()) {
        b.Clear();
        return;
    }
    EnsureReady();
    glBindBuffer(GL_ARRAY_BUFFER, S.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.vertices.size() * sizeof(Vertex)), b.vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, S.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(b.indices.size() * sizeof(uint16_t)),
                 b.indices.data(), GL_STREAM_DRAW);
    PrepareDraw(b.kind, 0);
    glDrawElements(KindMode(b.kind), GLsizei(b.indices.size()), GL_UNSIGNED_SHORT, nullptr);
    S.stats.draws++;
    S.stats.batches++;
    S.stats.vertices += b.vertices.size();
    b.Clear();
}

} // namespace fixedgl

const FixedGlStats& FixedGlGetStats() {
    return fixedgl::S.stats;
}

// The draw path: one GLSL ES 1.00 program that stands in for the fixed
// pipeline the program uses (vertex colour or ambient-only lighting, one
// texture in MODULATE or REPLACE, the alpha test, round points), its
// uniforms set from the state, and the upload and draw of a batch.
#include <cmath>
#include <cstddef> // offsetof
#include <cstring>

#include "fixedgl/layer.h"

namespace fixedgl {

State S;

namespace {

enum Attribute : GLuint { Position = 0, Color = 1, TexCoord = 2 };

const char* const VertexShader = R"(#version 100
attribute vec3 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_matrix;
// Lighting with the global ambient light only: each channel either follows
// the vertex colour (colour material) or is the material's, then is scaled.
uniform vec4 u_colorFixed;
uniform vec4 u_colorFollow;
uniform vec4 u_colorScale;
uniform float u_pointSide;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_matrix * vec4(a_position, 1.0);
    v_color = clamp(mix(u_colorFixed, a_color, u_colorFollow) * u_colorScale, 0.0, 1.0);
    v_texCoord = a_texCoord;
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
uniform float u_textured;
uniform float u_replace;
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
    if (u_textured > 0.5) {
        vec4 texel = texture2D(u_sampler, v_texCoord);
        color = u_replace > 0.5 ? texel : color * texel;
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

// The fixed pipeline's defaults for what the program never sets.
const float SceneAmbient = 0.2f;    // light model ambient, every channel
const float MaterialAmbient = 0.2f; // material ambient without colour material
const float MaterialDiffuseAlpha = 1.0f;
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
    else
        glUniform3fv(location, 1, value);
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
    glLinkProgram(S.program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(S.program, GL_LINK_STATUS, &linked);
    if (!linked) SetError(GL_OUT_OF_MEMORY); // fixed text: only a broken driver fails it

    S.uMatrix = glGetUniformLocation(S.program, "u_matrix");
    S.uColorFixed = glGetUniformLocation(S.program, "u_colorFixed");
    S.uColorFollow = glGetUniformLocation(S.program, "u_colorFollow");
    S.uColorScale = glGetUniformLocation(S.program, "u_colorScale");
    S.uPointSide = glGetUniformLocation(S.program, "u_pointSide");
    S.uPointRadius = glGetUniformLocation(S.program, "u_pointRadius");
    S.uTextured = glGetUniformLocation(S.program, "u_textured");
    S.uReplace = glGetUniformLocation(S.program, "u_replace");
    S.uAlphaPass = glGetUniformLocation(S.program, "u_alphaPass");
    S.uAlphaRef = glGetUniformLocation(S.program, "u_alphaRef");
    S.uSampler = glGetUniformLocation(S.program, "u_sampler");
    glUseProgram(S.program);
    glUniform1i(S.uSampler, 0);
    glGenBuffers(1, &S.vertexBuffer);
    glGenBuffers(1, &S.indexBuffer);
    S.sentValid = false;
}

bool TextureComplete(GLuint name) {
    auto it = S.textures.find(name);
    return it != S.textures.end() && it->second.hasImage && !it->second.mipmapFilter;
}

void PrepareDraw(Kind kind, size_t vertexOffset, bool ownColor, bool ownTexCoord) {
    glUseProgram(S.program);
    const GLsizei stride = sizeof(Vertex);
    auto at = [&](size_t field) { return reinterpret_cast<const void*>(vertexOffset + field); };
    glEnableVertexAttribArray(Position);
    glVertexAttribPointer(Position, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, x)));
    if (ownColor) {
        glEnableVertexAttribArray(Color);
        glVertexAttribPointer(Color, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, r)));
    } else {
        glDisableVertexAttribArray(Color);
        glVertexAttrib4fv(Color, S.color);
    }
    if (ownTexCoord) {
        glEnableVertexAttribArray(TexCoord);
        glVertexAttribPointer(TexCoord, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, s)));
    } else {
        glDisableVertexAttribArray(TexCoord);
        glVertexAttrib2fv(TexCoord, S.texCoord);
    }

    Matrix mvp = Multiply(S.projection[S.projectionTop], S.modelview[S.modelviewTop]);
    if (!S.sentValid || std::memcmp(S.sent.matrix, mvp.m, sizeof mvp.m) != 0) {
        std::memcpy(S.sent.matrix, mvp.m, sizeof mvp.m);
        glUniformMatrix4fv(S.uMatrix, 1, GL_FALSE, mvp.m);
    }

    float fixed[4] = {0, 0, 0, 0}, follow[4] = {1, 1, 1, 1}, scale[4] = {1, 1, 1, 1};
    if (S.lighting) {
        GLenum m = S.colorMaterialMode;
        bool ambient = S.colorMaterial && (m == GL_AMBIENT || m == GL_AMBIENT_AND_DIFFUSE);
        bool diffuse = S.colorMaterial && (m == GL_DIFFUSE || m == GL_AMBIENT_AND_DIFFUSE);
        for (int i = 0; i < 3; i++) {
            fixed[i] = MaterialAmbient;
            follow[i] = ambient ? 1.0f : 0.0f;
            scale[i] = SceneAmbient;
        }
        fixed[3] = MaterialDiffuseAlpha;
        follow[3] = diffuse ? 1.0f : 0.0f;
    }
    SetUniform4(S.uColorFixed, S.sent.colorFixed, fixed, 4);
    SetUniform4(S.uColorFollow, S.sent.colorFollow, follow, 4);
    SetUniform4(S.uColorScale, S.sent.colorScale, scale, 4);

    bool round = kind == Kind::Points && S.pointSmooth;
    float size = DevicePointSize(S.pointSize);
    float side = round ? std::ceil(size) + PointRamp : size;
    SetUniform(S.uPointSide, S.sent.pointSide, side);
    SetUniform(S.uPointRadius, S.sent.pointRadius, round ? size * 0.5f : 0.0f);

    bool textured = S.texture2D && TextureComplete(S.boundTexture);
    SetUniform(S.uTextured, S.sent.textured, textured ? 1.0f : 0.0f);
    SetUniform(S.uReplace, S.sent.replace, S.texEnvMode == GL_REPLACE ? 1.0f : 0.0f);

    unsigned bits = S.alphaTest ? (S.alphaFunc - GL_NEVER) : 7u;
    float pass[3] = {float(bits & 1), float((bits >> 1) & 1), float((bits >> 2) & 1)};
    SetUniform4(S.uAlphaPass, S.sent.alphaPass, pass, 3);
    SetUniform(S.uAlphaRef, S.sent.alphaRef, S.alphaRef);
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
    PrepareDraw(b.kind, 0, true, true);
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

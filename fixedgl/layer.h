// The GL layer's insides, shared by its sources: the one state struct, the
// vertex batch, display lists as recorded commands, the matrix arithmetic and
// the draw path over OpenGL ES 2.0. Only fixedgl/ includes it; programs
// include <GL/gl.h> and <GL/glu.h>.
#pragma once

#include <GLES2/gl2.h> // the real API underneath

#define FIXEDGL_IMPLEMENTATION // keeps the real names unmapped in here
#include "include/GL/gl.h"
#include "include/GL/glu.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "fixedgl/fixedgl.h"

namespace fixedgl {

// Column-major, as GL keeps it.
struct Matrix {
    float m[16];
};
Matrix Identity();
Matrix Multiply(const Matrix& a, const Matrix& b); // a x b
Matrix RotationMatrix(float angle, float x, float y, float z);
Matrix ScaleMatrix(float x, float y, float z);
Matrix TranslationMatrix(float x, float y, float z);
Matrix OrthoMatrix(double l, double r, double b, double t, double n, double f);
Matrix PerspectiveMatrix(double fovy, double aspect, double zNear, double zFar);
Matrix LookAtMatrix(const double eye[3], const double center[3], const double up[3]);

// A vertex as drawn. `own` says whether the colour and the texture
// coordinate are the vertex's (1) or the ones current when it is drawn (0):
// a display list's vertices given before the list sets a colour take the
// colour current at glCallList.
struct Vertex {
    float x, y, z;
    float r, g, b, a;
    float s, t;
    float ownColor, ownTexCoord;
};

// What a run of indices draws: each of the application's primitives lands in
// one of these, the polygon mode deciding for quads and triangles.
enum class Kind : uint8_t { Points, Lines, Triangles };
GLenum KindMode(Kind kind);
size_t PrimitiveSize(GLenum mode);
bool ModeSupported(GLenum mode);
// The kind of run glBegin(mode) draws under the polygon mode.
Kind KindOf(GLenum mode, GLenum polygonMode);
// Appends the indices of one primitive of `mode` whose corners start at
// `first`, as the polygon mode draws it.
void AppendPrimitive(std::vector<uint16_t>& out, GLenum mode, GLenum polygonMode, uint16_t first);
// Gives every corner of the primitive at `first` its last corner's colour,
// as flat shading does.
void FlattenPrimitive(Vertex* first, size_t size);

// Vertices and indices on the client side, sent in one draw. Indices are
// 16 bits (WebGL 1 has no wider ones without an extension), so a batch
// holds at most BatchVertexLimit vertices.
constexpr size_t BatchVertexLimit = 65532;
struct Batch {
    Kind kind = Kind::Triangles;
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    bool Empty() const { return indices.empty(); }
    void Clear() {
        vertices.clear();
        indices.clear();
    }
};

// ---- Display lists -------------------------------------------------------------

// Every call GL 1.1 compiles into a list, kept with its arguments and run
// again through the same code on glCallList.
enum class Op : uint8_t {
    Enable,
    Disable,
    AlphaFunc,
    BlendFunc,
    DepthMask,
    PolygonMode,
    PointSize,
    ShadeModel,
    ColorMaterial,
    Materiali,
    LightModeli,
    BindTexture,
    TexImage2D,
    TexSubImage2D,
    TexParameteri,
    TexEnvf,
    Viewport,
    PushAttrib,
    PopAttrib,
    Clear,
    ClearColor,
    MatrixMode,
    LoadIdentity,
    PushMatrix,
    PopMatrix,
    MultMatrix, // glRotatef, glScalef, glTranslatef and GLU's matrices
    Ortho,
    Begin,
    End,
    Vertex,
    Color,
    TexCoord,
    CallList,
    Geometry, // a run of whole glBegin/glEnd pairs, drawn from the list's buffers
};
struct Command {
    Op op;
    GLenum e[2];   // enums
    GLint i[4];    // integers
    float f[4];    // floats
    uint32_t data; // index into the list's matrices, images or geometries
};

// A run of primitives of one kind class in a geometry: GL_POINTS, GL_LINES,
// or polygons (GL_TRIANGLES and GL_QUADS, whose kind the polygon mode picks).
struct Segment {
    GLenum mode;                // GL_POINTS, GL_LINES, or GL_TRIANGLES for polygons
    uint32_t first;             // first vertex in the list's vertex buffer
    uint32_t count;             // vertices
    std::vector<uint8_t> sizes; // polygons: the corners of each (3 or 4)
    // Polygons as triangles and as edges, made on first use.
    size_t fillOffset = 0, lineOffset = 0;
    GLsizei fillCount = -1, lineCount = -1;
};
struct Geometry {
    uint32_t end; // the command after the run, where generic replay resumes
    std::vector<Segment> segments;
    bool setsColor = false, setsTexCoord = false; // left current after the run
    float color[4] = {}, texCoord[2] = {};
};

// A texture image as GL 1.1 unpacks it at compile time.
struct Image {
    GLenum target;
    GLint level, internalFormat;
    GLsizei width, height;
    GLint border;
    GLenum format, type;
    bool hasPixels;
    std::vector<uint8_t> pixels;    // tightly packed in `format`; a part's as RGBA
    GLint xoffset = 0, yoffset = 0; // a part's (glTexSubImage2D) place in its level
};

struct DisplayList {
    std::vector<Command> commands;
    std::vector<Matrix> matrices;
    std::vector<Image> images;
    std::vector<Geometry> geometries;
    std::vector<Vertex> vertices; // every geometry's, until uploaded
    GLuint vertexBuffer = 0, flatBuffer = 0, indexBuffer = 0;
    std::vector<uint16_t> indices; // made as the polygon modes are met
    bool indicesSent = true;
};

// ---- Textures ------------------------------------------------------------------

constexpr int MaxLevels = 16;
struct TextureInfo {
    struct Level {
        GLsizei width = 0, height = 0;
        GLenum format = 0; // base internal format, 0 for no image
    } levels[MaxLevels];
    GLenum minFilter = GL_NEAREST_MIPMAP_LINEAR, magFilter = GL_LINEAR;
};

// ---- Attribute groups ------------------------------------------------------------

// Everything glPushAttrib may save; each group's part is taken by its bit.
struct Attribs {
    // Current (GL_CURRENT_BIT).
    float color[4], texCoord[2];
    // Point (GL_POINT_BIT).
    float pointSize;
    // Polygon (GL_POLYGON_BIT).
    GLenum polygonMode;
    // Lighting (GL_LIGHTING_BIT).
    GLenum shadeModel, colorMaterialFace, colorMaterialMode;
    float ambient[4], diffuse[4], emission[4];
    // Colour buffer (GL_COLOR_BUFFER_BIT).
    GLenum alphaFunc;
    float alphaRef;
    GLenum blendSrc, blendDst;
    float clearColor[4];
    // Depth buffer (GL_DEPTH_BUFFER_BIT).
    GLboolean depthMask;
    // Viewport (GL_VIEWPORT_BIT).
    GLint viewport[4];
    // Transform (GL_TRANSFORM_BIT).
    GLenum matrixMode;
    // Texture (GL_TEXTURE_BIT).
    GLenum texEnvMode;
    GLuint boundTexture;
    GLenum minFilter, magFilter; // the bound texture's
    // Enables (GL_ENABLE_BIT, and each with its group).
    bool texture2D, alphaTest, lighting, colorMaterial, pointSmooth, blend, depthTest, dither;
};

constexpr int MatrixStackDepth = 32;
constexpr int AttribStackDepth = 16;
constexpr int ListNesting = 64; // GL_MAX_LIST_NESTING

struct AttribEntry {
    GLbitfield mask;
    Attribs saved;
};

// Everything the layer knows, one instance.
struct State {
    State();

    // Set-up of the real objects, once per context.
    bool ready = false;
    GLuint program = 0, vertexBuffer = 0, indexBuffer = 0;
    GLint uMatrix = -1, uColorBase = -1, uColorFollow = -1, uCurrentColor = -1,
          uCurrentTexCoord = -1;
    GLint uPointSide = -1, uPointRadius = -1, uTexMode = -1, uTexHas = -1;
    GLint uAlphaPass = -1, uAlphaRef = -1, uSampler = -1;
    GLint maxTextureSize = 0;

    // The first error of the layer's own since glGetError last read one.
    GLenum error = GL_NO_ERROR;

    // Matrices.
    Matrix modelview[MatrixStackDepth];
    Matrix projection[MatrixStackDepth];
    int modelviewTop = 0, projectionTop = 0;

    // The state glPushAttrib saves, which the draws read.
    Attribs a;

    // Immediate mode.
    bool inBegin = false;
    GLenum beginMode = GL_POINTS;
    size_t beginCount = 0; // vertices since glBegin
    Batch batch;           // waiting to be drawn

    // Display lists: the one being compiled, and the made ones.
    struct Compiling {
        GLuint name = 0; // 0 when not compiling
        GLenum mode = GL_COMPILE;
        DisplayList list;
    } compiling;
    GLuint nextList = 1;
    int listDepth = 0; // glCallList nesting
    std::unordered_map<GLuint, DisplayList> lists;

    // The rows of the client's images.
    GLint unpackAlignment = 4;

    std::unordered_map<GLuint, TextureInfo> textures;

    AttribEntry attribStack[AttribStackDepth];
    int attribTop = 0;

    // The last values sent to the shader.
    struct Uniforms {
        float matrix[16];
        float colorBase[4], colorFollow[4], currentColor[4], currentTexCoord[2];
        float pointSide, pointRadius, texMode, texHas[2];
        float alphaPass[3], alphaRef;
    } sent{};
    bool sentValid = false;

    FixedGlStats stats;
};
extern State S;

void SetError(GLenum code);
// Draws what the batch holds; every call that changes what a draw depends on
// calls it first.
void Flush();
// Compiles the program and makes the buffers on first use.
void EnsureReady();
// A new GL_ARRAY_BUFFER, left bound, holding these vertices.
GLuint UploadVertices(const std::vector<Vertex>& vertices);
// Points the attributes at a buffer bound to GL_ARRAY_BUFFER (vertices from
// `vertexOffset` bytes) and sets the uniforms for a draw of this kind.
void PrepareDraw(Kind kind, size_t vertexOffset);
// Texturing applies: enabled, and the bound texture complete.
bool Textured();
TextureInfo& BoundTexture();

// While a list compiles, keeps the call in it; true when it is not to run now.
bool Compile(const Command& command);
inline bool Compiling() {
    return S.compiling.name != 0;
}

// The calls that run both directly and from a list, arguments unchecked yet.
void DoSetCap(GLenum cap, bool on);
void DoAlphaFunc(GLenum func, float ref);
void DoBlendFunc(GLenum sfactor, GLenum dfactor);
void DoDepthMask(GLboolean flag);
void DoPolygonMode(GLenum face, GLenum mode);
void DoPointSize(float size);
void DoShadeModel(GLenum mode);
void DoColorMaterial(GLenum face, GLenum mode);
void DoMateriali(GLenum face, GLenum pname, GLint param);
void DoLightModeli(GLenum pname, GLint param);
void DoBindTexture(GLenum target, GLuint texture);
void DoTexImage2D(const Image& image);
void DoTexSubImage2D(const Image& part);
void DoTexParameteri(GLenum target, GLenum pname, GLint param);
void DoTexEnvf(GLenum target, GLenum pname, float param);
void DoViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void DoPushAttrib(GLbitfield mask);
void DoPopAttrib();
void DoClear(GLbitfield mask);
void DoClearColor(float r, float g, float b, float a);
void DoMatrixMode(GLenum mode);
void DoLoadIdentity();
void DoPushMatrix();
void DoPopMatrix();
void DoMultMatrix(const Matrix& m);
void DoOrtho(double l, double r, double b, double t, double n, double f);
void DoBegin(GLenum mode);
void DoEnd();
void DoVertex(float x, float y, float z);
void DoColor(float r, float g, float b, float a);
void DoTexCoord(float s, float t);
void DoCallList(GLuint name);

// What a lost context needs to be made again (restore.cpp): each texture
// image as given, until the texture is deleted.
void KeepTextureImage(GLuint texture, const Image& image);
// Writes a part (in its level's base format) into the kept image of its level.
void KeepTexturePart(GLuint texture, const Image& part, GLenum base);
void ForgetTexture(GLuint texture);

// Device pixels per program pixel (pixels.cpp): the real viewport and
// point sizes are the program's times this.
extern int PixelScale;
GLint DevicePixels(GLint programPixels);
float DevicePointSize(float programSize);

// Platform part (one file per system): what the real context needs so that
// points behave as OpenGL ES 2.0's do.
void PreparePlatform();
// The real texture of that name made anew in a new context, empty, the
// program's name kept; and whether the context is lost (again).
void RemakeTexture(GLuint name);
bool ContextGone();
// The underlying API's pending error, as far as the system can tell it
// without waiting for the frame's drawing to finish.
GLenum PlatformError();

} // namespace fixedgl

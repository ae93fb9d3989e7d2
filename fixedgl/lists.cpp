// Display lists. Between glNewList and glEndList every call GL 1.1 compiles
// is kept with its arguments, checked only when the list runs, and glCallList
// runs the calls again in order through the same code as direct calls. A run
// of whole glBegin/glEnd pairs is also kept as vertices in a buffer of the
// list's own and drawn from there in a draw per run of one primitive kind:
// its vertices take their colour from the list where the list set one before
// them and from the colour current at the call where not, and the polygon
// mode and shading model of the call decide how they are drawn.
#include <cstring>

#include "fixedgl/layer.h"

namespace fixedgl {

GLuint UploadVertices(const std::vector<Vertex>& vertices) {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    return buffer;
}

namespace {

bool IsAttribute(Op op) {
    return op == Op::Vertex || op == Op::Color || op == Op::TexCoord;
}

// The vertices of commands [begin, end) as a geometry: every pair of glBegin
// and glEnd there whole, with nothing but vertices and their attributes in
// it and between.
Geometry MakeGeometry(DisplayList& list, const std::vector<Command>& commands, size_t begin,
                      size_t end) {
    Geometry g;
    float color[4] = {}, texCoord[2] = {};
    bool ownColor = false, ownTexCoord = false;
    GLenum mode = GL_POINTS;
    size_t count = 0;
    for (size_t i = begin; i < end; i++) {
        const Command& c = commands[i];
        switch (c.op) {
        case Op::Begin: {
            mode = c.e[0];
            count = 0;
            GLenum segmentMode = mode == GL_QUADS ? GL_TRIANGLES : mode;
            auto first = uint32_t(list.vertices.size());
            bool fits = true;
            if (!g.segments.empty()) {
                const Segment& last = g.segments.back();
                // Polygons are indexed from their segment's first vertex in 16 bits.
                fits = last.mode == segmentMode &&
                       (segmentMode != GL_TRIANGLES || last.count + 4 <= BatchVertexLimit);
            }
            if (!fits || g.segments.empty()) g.segments.push_back({segmentMode, first, 0, {}});
            break;
        }
        case Op::End: {
            size_t extra = count % PrimitiveSize(mode);
            list.vertices.resize(list.vertices.size() - extra);
            break;
        }
        case Op::Color:
            std::memcpy(color, c.f, sizeof color);
            ownColor = g.setsColor = true;
            break;
        case Op::TexCoord:
            std::memcpy(texCoord, c.f, sizeof texCoord);
            ownTexCoord = g.setsTexCoord = true;
            break;
        default: { // Op::Vertex
            list.vertices.push_back({c.f[0], c.f[1], c.f[2], color[0], color[1], color[2], color[3],
                                     texCoord[0], texCoord[1], ownColor ? 1.0f : 0.0f,
                                     ownTexCoord ? 1.0f : 0.0f});
            size_t size = PrimitiveSize(mode);
            if (++count % size != 0) break;
            Segment& s = g.segments.back();
            s.count = uint32_t(list.vertices.size()) - s.first;
            if (s.mode == GL_TRIANGLES) s.sizes.push_back(uint8_t(size));
            if (s.mode == GL_TRIANGLES && s.count + 4 > BatchVertexLimit)
                g.segments.push_back({s.mode, uint32_t(list.vertices.size()), 0, {}});
        }
        }
    }
    std::memcpy(g.color, color, sizeof color);
    std::memcpy(g.texCoord, texCoord, sizeof texCoord);
    return g;
}

// Where the geometry starting at `i` ends: after its last glEnd and the
// attributes following it; `i` itself when no whole pair starts there.
size_t GeometryEnd(const std::vector<Command>& commands, size_t i) {
    size_t end = i;
    size_t at = i;
    while (at < commands.size()) {
        if (commands[at].op != Op::Begin || !ModeSupported(commands[at].e[0])) break;
        size_t k = at + 1;
        while (k < commands.size() && IsAttribute(commands[k].op))
            k++;
        if (k == commands.size() || commands[k].op != Op::End) break;
        at = k + 1;
        while (at < commands.size() && commands[at].op != Op::Vertex &&
               IsAttribute(commands[at].op))
            at++;
        end = at;
    }
    return end;
}

// Adds a Geometry command before each run of whole glBegin/glEnd pairs.
void MakeGeometries(DisplayList& list) {
    std::vector<Command> commands;
    commands.reserve(list.commands.size());
    for (size_t i = 0; i < list.commands.size();) {
        size_t end = GeometryEnd(list.commands, i);
        if (end == i) {
            commands.push_back(list.commands[i++]);
            continue;
        }
        Geometry g = MakeGeometry(list, list.commands, i, end);
        g.end = uint32_t(commands.size() + 1 + (end - i));
        commands.push_back({Op::Geometry, {}, {}, {}, uint32_t(list.geometries.size())});
        list.geometries.push_back(std::move(g));
        commands.insert(commands.end(), list.commands.begin() + ptrdiff_t(i),
                        list.commands.begin() + ptrdiff_t(end));
        i = end;
    }
    list.commands = std::move(commands);
}

void ReleaseList(DisplayList& list) {
    GLuint buffers[3] = {list.vertexBuffer, list.flatBuffer, list.indexBuffer};
    for (GLuint b : buffers)
        if (b) glDeleteBuffers(1, &b);
    list.vertexBuffer = list.flatBuffer = list.indexBuffer = 0;
}

// The list's vertices with each primitive in its last vertex's colour, made
// the first time the list is drawn flat.
GLuint FlatBuffer(DisplayList& list) {
    if (list.flatBuffer) return list.flatBuffer;
    std::vector<Vertex> flat = list.vertices;
    for (const Geometry& g : list.geometries)
        for (const Segment& s : g.segments) {
            if (s.mode == GL_POINTS) continue;
            size_t at = s.first;
            if (s.mode == GL_LINES) {
                for (; at + 2 <= s.first + s.count; at += 2)
                    FlattenPrimitive(&flat[at], 2);
                continue;
            }
            for (uint8_t size : s.sizes) {
                FlattenPrimitive(&flat[at], size);
                at += size;
            }
        }
    list.flatBuffer = UploadVertices(flat);
    return list.flatBuffer;
}

// The indices of a polygon segment as triangles or as edges, relative to its
// first vertex, made the first time the list meets that polygon mode.
void MakeIndices(DisplayList& list, Segment& s, GLenum polygonMode) {
    size_t start = list.indices.size();
    uint16_t at = 0;
    for (uint8_t size : s.sizes) {
        AppendPrimitive(list.indices, size == 3 ? GL_TRIANGLES : GL_QUADS, polygonMode, at);
        at = uint16_t(at + size);
    }
    auto count = GLsizei(list.indices.size() - start);
    if (polygonMode == GL_FILL)
        s.fillOffset = start * sizeof(uint16_t), s.fillCount = count;
    else
        s.lineOffset = start * sizeof(uint16_t), s.lineCount = count;
    list.indicesSent = false;
}

void DrawGeometry(DisplayList& list, Geometry& g) {
    Flush();
    EnsureReady();
    GLenum polygonMode = S.a.polygonMode;
    for (Segment& s : g.segments) {
        if (s.count == 0) continue;
        bool indexed = s.mode == GL_TRIANGLES && polygonMode != GL_POINT;
        if (!indexed) continue;
        if (polygonMode == GL_FILL ? s.fillCount < 0 : s.lineCount < 0)
            MakeIndices(list, s, polygonMode);
    }
    if (!list.indicesSent) {
        if (!list.indexBuffer) glGenBuffers(1, &list.indexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, list.indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.indices.size() * sizeof(uint16_t)),
                     list.indices.data(), GL_STATIC_DRAW);
        list.indicesSent = true;
    }
    glBindBuffer(GL_ARRAY_BUFFER, S.a.shadeModel == GL_FLAT ? FlatBuffer(list) : list.vertexBuffer);
    for (const Segment& s : g.segments) {
        if (s.count == 0) continue;
        GLenum mode = s.mode == GL_TRIANGLES ? polygonMode : GL_FILL;
        Kind kind = s.mode == GL_POINTS  ? Kind::Points
                    : s.mode == GL_LINES ? Kind::Lines
                                         : KindOf(GL_TRIANGLES, mode);
        if (s.mode != GL_TRIANGLES || mode == GL_POINT) {
            PrepareDraw(kind, 0);
            glDrawArrays(KindMode(kind), GLint(s.first), GLsizei(s.count));
        } else {
            PrepareDraw(kind, s.first * sizeof(Vertex));
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, list.indexBuffer);
            bool fill = mode == GL_FILL;
            glDrawElements(KindMode(kind), fill ? s.fillCount : s.lineCount, GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(fill ? s.fillOffset : s.lineOffset));
        }
        S.stats.draws++;
    }
    if (g.setsColor) DoColor(g.color[0], g.color[1], g.color[2], g.color[3]);
    if (g.setsTexCoord) DoTexCoord(g.texCoord[0], g.texCoord[1]);
}

void Run(DisplayList& list) {
    const std::vector<Command>& commands = list.commands;
    for (size_t i = 0; i < commands.size(); i++) {
        const Command& c = commands[i];
        switch (c.op) {
        case Op::Enable:
            DoSetCap(c.e[0], true);
            break;
        case Op::Disable:
            DoSetCap(c.e[0], false);
            break;
        case Op::AlphaFunc:
            DoAlphaFunc(c.e[0], c.f[0]);
            break;
        case Op::BlendFunc:
            DoBlendFunc(c.e[0], c.e[1]);
            break;
        case Op::DepthMask:
            DoDepthMask(GLboolean(c.e[0]));
            break;
        case Op::PolygonMode:
            DoPolygonMode(c.e[0], c.e[1]);
            break;
        case Op::PointSize:
            DoPointSize(c.f[0]);
            break;
        case Op::ShadeModel:
            DoShadeModel(c.e[0]);
            break;
        case Op::ColorMaterial:
            DoColorMaterial(c.e[0], c.e[1]);
            break;
        case Op::Materiali:
            DoMateriali(c.e[0], c.e[1], c.i[0]);
            break;
        case Op::LightModeli:
            DoLightModeli(c.e[0], c.i[0]);
            break;
        case Op::BindTexture:
            DoBindTexture(c.e[0], GLuint(c.i[0]));
            break;
        case Op::TexImage2D:
            DoTexImage2D(list.images[c.data]);
            break;
        case Op::TexSubImage2D:
            DoTexSubImage2D(list.images[c.data]);
            break;
        case Op::TexParameteri:
            DoTexParameteri(c.e[0], c.e[1], c.i[0]);
            break;
        case Op::TexEnvf:
            DoTexEnvf(c.e[0], c.e[1], c.f[0]);
            break;
        case Op::Viewport:
            DoViewport(c.i[0], c.i[1], c.i[2], c.i[3]);
            break;
        case Op::PushAttrib:
            DoPushAttrib(c.e[0]);
            break;
        case Op::PopAttrib:
            DoPopAttrib();
            break;
        case Op::Clear:
            DoClear(c.e[0]);
            break;
        case Op::ClearColor:
            DoClearColor(c.f[0], c.f[1], c.f[2], c.f[3]);
            break;
        case Op::MatrixMode:
            DoMatrixMode(c.e[0]);
            break;
        case Op::LoadIdentity:
            DoLoadIdentity();
            break;
        case Op::PushMatrix:
            DoPushMatrix();
            break;
        case Op::PopMatrix:
            DoPopMatrix();
            break;
        case Op::MultMatrix:
            DoMultMatrix(list.matrices[c.data]);
            break;
        case Op::Ortho:
            if (c.e[0])
                SetError(S.inBegin ? GL_INVALID_OPERATION : GL_INVALID_VALUE);
            else
                DoMultMatrix(list.matrices[c.data]);
            break;
        case Op::Begin:
            DoBegin(c.e[0]);
            break;
        case Op::End:
            DoEnd();
            break;
        case Op::Vertex:
            DoVertex(c.f[0], c.f[1], c.f[2]);
            break;
        case Op::Color:
            DoColor(c.f[0], c.f[1], c.f[2], c.f[3]);
            break;
        case Op::TexCoord:
            DoTexCoord(c.f[0], c.f[1]);
            break;
        case Op::CallList:
            DoCallList(GLuint(c.i[0]));
            break;
        case Op::Geometry:
            // Between a glBegin and glEnd of the caller's the calls run one by one.
            if (!S.inBegin) {
                Geometry& g = list.geometries[c.data];
                DrawGeometry(list, g);
                i = g.end - 1;
            }
            break;
        }
    }
}

} // namespace

bool Compile(const Command& command) {
    if (!Compiling()) return false;
    S.compiling.list.commands.push_back(command);
    return S.compiling.mode == GL_COMPILE;
}

void DoCallList(GLuint name) {
    if (S.listDepth >= ListNesting) return; // GL ignores calls nested deeper
    auto it = S.lists.find(name);
    if (it == S.lists.end()) return;
    S.listDepth++;
    Run(it->second);
    S.listDepth--;
}

} // namespace fixedgl

using namespace fixedgl;

GLuint FixedGlGenLists(GLsizei range) {
    if (S.inBegin) {
        SetError(GL_INVALID_OPERATION);
        return 0;
    }
    if (range < 0) {
        SetError(GL_INVALID_VALUE);
        return 0;
    }
    if (range == 0) return 0;
    // Names past any given to glNewList directly.
    for (const auto& entry : S.lists)
        if (entry.first >= S.nextList) S.nextList = entry.first + 1;
    GLuint base = S.nextList;
    S.nextList += GLuint(range);
    return base;
}

void FixedGlNewList(GLuint list, GLenum mode) {
    if (S.inBegin || Compiling()) return SetError(GL_INVALID_OPERATION);
    if (list == 0) return SetError(GL_INVALID_VALUE);
    if (mode != GL_COMPILE && mode != GL_COMPILE_AND_EXECUTE) return SetError(GL_INVALID_ENUM);
    S.compiling.name = list;
    S.compiling.mode = mode;
    S.compiling.list = DisplayList();
}

void FixedGlEndList() {
    if (S.inBegin || !Compiling()) return SetError(GL_INVALID_OPERATION);
    DisplayList& list = S.compiling.list;
    MakeGeometries(list);
    if (!list.vertices.empty()) {
        EnsureReady();
        list.vertexBuffer = UploadVertices(list.vertices);
    }
    auto old = S.lists.find(S.compiling.name);
    if (old != S.lists.end()) {
        ReleaseList(old->second);
        S.lists.erase(old);
    }
    S.lists.emplace(S.compiling.name, std::move(list));
    S.compiling = State::Compiling();
}

// Allowed between glBegin and glEnd: the list's calls then answer for
// themselves.
void FixedGlCallList(GLuint list) {
    if (!Compile({Op::CallList, {}, {GLint(list)}, {}, 0})) DoCallList(list);
}

void FixedGlDeleteLists(GLuint list, GLsizei range) {
    if (S.inBegin) return SetError(GL_INVALID_OPERATION);
    if (range < 0) return SetError(GL_INVALID_VALUE);
    // Names wrap as GL's unsigned names do: (name - list) counts from the first.
    for (auto it = S.lists.begin(); it != S.lists.end();) {
        if (GLuint(it->first - list) < GLuint(range)) {
            ReleaseList(it->second);
            it = S.lists.erase(it);
        } else {
            ++it;
        }
    }
}

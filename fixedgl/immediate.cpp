// Immediate mode and display lists. Vertices gather in a client-side batch
// with the attributes current at each glVertex, so a normal or colour given
// once holds for every vertex after it; the batch is drawn in one call when
// something it depends on changes. A display list keeps its vertices in
// buffers of its own and draws them again on glCallList.
#include "fixedgl/layer.h"

namespace fixedgl {

namespace {

// Vertices per primitive of a glBegin mode.
size_t PrimitiveSize(GLenum mode) {
    switch (mode) {
    case GL_POINTS:
        return 1;
    case GL_LINES:
        return 2;
    case GL_TRIANGLES:
        return 3;
    default:
        return 4; // GL_QUADS
    }
}

// The list being compiled: a batch per run of one kind.
std::vector<Batch> ListBatches;
std::vector<ListSegment> ListSegments; // offsets filled at glEndList
float ListColor[4], ListTexCoord[2], ListNormal[3];

void AddVertex(Batch& batch, const Vertex& v, size_t count) {
    batch.vertices.push_back(v);
    AssemblePrimitive(batch, S.beginMode, S.polygonMode, count);
}

} // namespace

bool ModeSupported(GLenum mode) {
    return mode == GL_POINTS || mode == GL_LINES || mode == GL_TRIANGLES || mode == GL_QUADS;
}

Kind KindOf(GLenum mode, GLenum polygonMode) {
    if (mode == GL_POINTS) return Kind::Points;
    if (mode == GL_LINES) return Kind::Lines;
    if (polygonMode == GL_LINE) return Kind::Lines;
    if (polygonMode == GL_POINT) return Kind::Points;
    return Kind::Triangles;
}

void AssemblePrimitive(Batch& batch, GLenum mode, GLenum polygonMode, size_t count) {
    size_t size = PrimitiveSize(mode);
    if (count % size != 0) return;
    auto last = uint16_t(batch.vertices.size() - 1);
    auto first = uint16_t(last + 1 - size);
    std::vector<uint16_t>& out = batch.indices;
    if (mode == GL_POINTS || mode == GL_LINES || polygonMode == GL_POINT) {
        // Points, lines, and a polygon's corners as points.
        for (uint16_t i = first; i <= last; i++)
            out.push_back(i);
        return;
    }
    if (polygonMode == GL_LINE) {
        // The polygon's edges, each from a corner to the next.
        for (uint16_t i = first; i <= last; i++) {
            out.push_back(i);
            out.push_back(i == last ? first : uint16_t(i + 1));
        }
        return;
    }
    if (mode == GL_TRIANGLES) {
        out.insert(out.end(), {first, uint16_t(first + 1), last});
        return;
    }
    // A quad as two triangles sharing the diagonal from its second corner to
    // its last, as Mesa splits it.
    out.insert(out.end(),
               {first, uint16_t(first + 1), last, uint16_t(first + 1), uint16_t(first + 2), last});
}

} // namespace fixedgl

using namespace fixedgl;

void FixedGlBegin(GLenum mode) {
    if (S.inBegin) return SetError(GL_INVALID_OPERATION);
    if (!ModeSupported(mode)) return SetError(GL_INVALID_ENUM);
    Kind kind = KindOf(mode, S.polygonMode);
    if (S.compilingList == 0 || S.compilingMode == GL_COMPILE_AND_EXECUTE) {
        if (S.batch.kind != kind) {
            Flush();
            S.batch.kind = kind;
        }
    }
    if (S.compilingList != 0 && (ListBatches.empty() || ListBatches.back().kind != kind)) {
        ListBatches.emplace_back();
        ListBatches.back().kind = kind;
        ListSegments.push_back({kind, 0, 0, 0, false, false});
    }
    S.inBegin = true;
    S.beginMode = mode;
    S.beginCount = 0;
}

// Drops the corners of a primitive glBegin left unfinished.
static void DropUnfinished(Batch& batch) {
    size_t extra = S.beginCount % PrimitiveSize(S.beginMode);
    batch.vertices.resize(batch.vertices.size() - extra);
}

void FixedGlEnd() {
    if (!S.inBegin) return SetError(GL_INVALID_OPERATION);
    S.inBegin = false;
    if (S.compilingList != 0) DropUnfinished(ListBatches.back());
    if (S.compilingList == 0 || S.compilingMode == GL_COMPILE_AND_EXECUTE) DropUnfinished(S.batch);
}

static void EmitVertex(float x, float y, float z) {
    if (!S.inBegin) return; // outside glBegin/glEnd a vertex draws nothing
    size_t count = ++S.beginCount;
    bool primitiveDone = count % PrimitiveSize(S.beginMode) == 0;
    if (S.compilingList != 0) {
        Batch* batch = &ListBatches.back();
        ListSegment* segment = &ListSegments.back();
        if (batch->vertices.empty()) {
            segment->ownColor = S.listColorSet;
            segment->ownTexCoord = S.listTexCoordSet;
        }
        AddVertex(*batch,
                  {x, y, z, ListColor[0], ListColor[1], ListColor[2], ListColor[3], ListTexCoord[0],
                   ListTexCoord[1]},
                  count);
        if (primitiveDone && batch->vertices.size() >= BatchVertexLimit) {
            Kind kind = batch->kind;
            ListBatches.emplace_back();
            ListBatches.back().kind = kind;
            ListSegments.push_back({kind, 0, 0, 0, false, false});
        }
        if (S.compilingMode == GL_COMPILE) return;
    }
    AddVertex(
        S.batch,
        {x, y, z, S.color[0], S.color[1], S.color[2], S.color[3], S.texCoord[0], S.texCoord[1]},
        count);
    if (primitiveDone && S.batch.vertices.size() >= BatchVertexLimit) Flush();
}

void FixedGlVertex2f(GLfloat x, GLfloat y) {
    EmitVertex(x, y, 0);
}

void FixedGlVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    EmitVertex(x, y, z);
}

void FixedGlVertex3d(GLdouble x, GLdouble y, GLdouble z) {
    EmitVertex(float(x), float(y), float(z));
}

// In GL_COMPILE an attribute call goes into the list only; it becomes current
// when the list runs.
static bool ExecutesNow() {
    return S.compilingList == 0 || S.compilingMode == GL_COMPILE_AND_EXECUTE;
}

static void SetColor(float r, float g, float b, float a) {
    if (S.compilingList != 0) {
        ListColor[0] = r, ListColor[1] = g, ListColor[2] = b, ListColor[3] = a;
        S.listColorSet = true;
    }
    if (ExecutesNow()) S.color[0] = r, S.color[1] = g, S.color[2] = b, S.color[3] = a;
}

void FixedGlColor3f(GLfloat red, GLfloat green, GLfloat blue) {
    SetColor(red, green, blue, 1.0f);
}

void FixedGlColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    SetColor(red, green, blue, alpha);
}

void FixedGlColor4d(GLdouble red, GLdouble green, GLdouble blue, GLdouble alpha) {
    SetColor(float(red), float(green), float(blue), float(alpha));
}

void FixedGlColor4fv(const GLfloat* v) {
    SetColor(v[0], v[1], v[2], v[3]);
}

void FixedGlTexCoord2f(GLfloat s, GLfloat t) {
    if (S.compilingList != 0) {
        ListTexCoord[0] = s, ListTexCoord[1] = t;
        S.listTexCoordSet = true;
    }
    if (ExecutesNow()) S.texCoord[0] = s, S.texCoord[1] = t;
}

// Kept as the current normal; with only the ambient light it shades nothing.
void FixedGlNormal3f(GLfloat nx, GLfloat ny, GLfloat nz) {
    if (S.compilingList != 0) {
        ListNormal[0] = nx, ListNormal[1] = ny, ListNormal[2] = nz;
        S.compiling.setsNormal = true;
    }
    if (ExecutesNow()) S.normal[0] = nx, S.normal[1] = ny, S.normal[2] = nz;
}

// ---- Display lists ----------------------------------------------------------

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
    GLuint base = S.nextList;
    S.nextList += GLuint(range);
    return base;
}

void FixedGlNewList(GLuint list, GLenum mode) {
    if (S.inBegin || S.compilingList != 0) return SetError(GL_INVALID_OPERATION);
    if (list == 0) return SetError(GL_INVALID_VALUE);
    if (mode != GL_COMPILE && mode != GL_COMPILE_AND_EXECUTE) return SetError(GL_INVALID_ENUM);
    S.compilingList = list;
    S.compilingMode = mode;
    S.compiling = DisplayList();
    S.listColorSet = S.listTexCoordSet = false;
    ListBatches.clear();
    ListSegments.clear();
    for (int i = 0; i < 4; i++)
        ListColor[i] = S.color[i];
    ListTexCoord[0] = S.texCoord[0], ListTexCoord[1] = S.texCoord[1];
}

static void ReleaseList(DisplayList& list) {
    if (list.vertexBuffer) glDeleteBuffers(1, &list.vertexBuffer);
    if (list.indexBuffer) glDeleteBuffers(1, &list.indexBuffer);
    list.vertexBuffer = list.indexBuffer = 0;
}

void FixedGlEndList() {
    if (S.inBegin || S.compilingList == 0) return SetError(GL_INVALID_OPERATION);
    DisplayList& list = S.compiling;
    size_t vertexBytes = 0, indexBytes = 0;
    for (size_t i = 0; i < ListBatches.size(); i++) {
        ListSegment& segment = ListSegments[i];
        segment.vertexOffset = vertexBytes;
        segment.indexOffset = indexBytes;
        segment.indexCount = GLsizei(ListBatches[i].indices.size());
        vertexBytes += ListBatches[i].vertices.size() * sizeof(Vertex);
        indexBytes += ListBatches[i].indices.size() * sizeof(uint16_t);
        if (segment.indexCount > 0) list.segments.push_back(segment);
    }
    if (indexBytes > 0) {
        EnsureReady();
        glGenBuffers(1, &list.vertexBuffer);
        glGenBuffers(1, &list.indexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, list.vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexBytes), nullptr, GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, list.indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexBytes), nullptr, GL_STATIC_DRAW);
        for (size_t i = 0; i < ListBatches.size(); i++) {
            const Batch& b = ListBatches[i];
            glBufferSubData(GL_ARRAY_BUFFER, GLintptr(ListSegments[i].vertexOffset),
                            GLsizeiptr(b.vertices.size() * sizeof(Vertex)), b.vertices.data());
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(ListSegments[i].indexOffset),
                            GLsizeiptr(b.indices.size() * sizeof(uint16_t)), b.indices.data());
        }
    }
    list.setsColor = S.listColorSet;
    list.setsTexCoord = S.listTexCoordSet;
    for (int i = 0; i < 4; i++)
        list.color[i] = ListColor[i];
    list.texCoord[0] = ListTexCoord[0], list.texCoord[1] = ListTexCoord[1];
    for (int i = 0; i < 3; i++)
        list.normal[i] = ListNormal[i];

    auto old = S.lists.find(S.compilingList);
    if (old != S.lists.end()) {
        ReleaseList(old->second);
        S.lists.erase(old);
    }
    S.lists.emplace(S.compilingList, list);
    S.compiling = DisplayList();
    S.compilingList = 0;
    ListBatches.clear();
    ListSegments.clear();
}

void FixedGlCallList(GLuint name) {
    // Lists within lists are not kept: the program never nests them.
    if (S.inBegin || S.compilingList != 0) return SetError(GL_INVALID_OPERATION);
    auto it = S.lists.find(name);
    if (it == S.lists.end()) return;
    const DisplayList& list = it->second;
    Flush();
    if (!list.segments.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, list.vertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, list.indexBuffer);
        for (const ListSegment& segment : list.segments) {
            PrepareDraw(segment.kind, segment.vertexOffset, segment.ownColor, segment.ownTexCoord);
            glDrawElements(KindMode(segment.kind), segment.indexCount, GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(segment.indexOffset));
            S.stats.draws++;
        }
    }
    if (list.setsColor)
        for (int i = 0; i < 4; i++)
            S.color[i] = list.color[i];
    if (list.setsTexCoord) S.texCoord[0] = list.texCoord[0], S.texCoord[1] = list.texCoord[1];
    if (list.setsNormal)
        for (int i = 0; i < 3; i++)
            S.normal[i] = list.normal[i];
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

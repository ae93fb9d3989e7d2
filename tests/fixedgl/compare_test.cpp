// The GL layer against real GL, call for call: the same sequences of GL calls
// made through the layer in one freeglut window and through Mesa's
// fixed-function GL in another (each with its own context, so that neither
// side's calls disturb the state the other keeps), compared by glGetError
// after each call and by the pictures they leave. First a table of cases
// that once went wrong, then seeded random sequences of every call the layer
// takes, with valid and invalid arguments, inside and outside lists and
// glBegin/glEnd.
//   ONDREL_DIFF_SEED=n        runs sequence n alone and prints it
//   ONDREL_DIFF_SEQUENCES=n   runs n sequences (default DefaultSequences)
//   ONDREL_DIFF_TRACE=1       prints each call as it is made (where Mesa
//                             crashes: its display lists now and then do)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#include <GL/freeglut.h> // with the layer's <GL/gl.h>, first on the include path
#include <gtest/gtest.h>

#include "gl_calls.h"
#include "reference_gl.h"
#include "test_window.h"

namespace {

const int Size = 64; // each window, square, in pixels
const int DefaultSequences = 150;
const int NoName = 0x1234; // no GL 1.1 enum has this value

// Colours differ by at most this much in a channel where both sides cover a
// pixel: the layer lights and textures in a shader of its own, Mesa in its
// fixed-function one, each rounding to 8 bits at its own step.
const int ColourTolerance = 2;
const int EdgeTolerance = 4;

using C = GlCall;

int LayerWindow = 0, RealWindow = 0;

unsigned LayerApply(const GlCall& call) {
    return ApplyCall(call);
}

// ---- Running a sequence on each side ------------------------------------------------

struct Outcome {
    std::vector<unsigned> errors; // glGetError after each call, or the call's own result
    std::vector<uint8_t> pixels;  // the window at the end
    // The layer: the first call it passed on to OpenGL ES 2.0 unchecked, which
    // WebGL would refuse unseen (the page never asks it for errors).
    int uncheckedStep = -1;
};

bool Returns(const GlCall& c) {
    return c.op == C::GetError || c.op == C::GenLists || c.op == C::GetIntegerv;
}

// Whether the sequence is inside glBegin/glEnd by its direct calls, where
// asking for the error would itself be one. A list's glBegin can leave it
// inside unseen: then both sides are asked alike. Mesa loses count of
// glBegin and glEnd while compiling with GL_COMPILE_AND_EXECUTE: once a
// glBegin is made there, calls after it until glEndList raise
// GL_INVALID_OPERATION or not regardless of GL 1.1's rules, and are not
// compared (their pictures are).
struct BeginTracker {
    bool inside = false, compiling = false, executing = true, unsure = false;
    double name = 0; // the list compiling
    // Whether the call's error is compared; before the call.
    bool Compared(const GlCall&) const { return !unsure; }
    void After(const GlCall& c) {
        bool validMode = c.a[1] == GL_COMPILE || c.a[1] == GL_COMPILE_AND_EXECUTE;
        if (c.op == C::NewList && !inside && !compiling && c.a[0] != 0 && validMode) {
            compiling = true;
            executing = c.a[1] == GL_COMPILE_AND_EXECUTE;
            name = c.a[0];
        }
        if (c.op == C::EndList && !inside && compiling) {
            compiling = false, executing = true, unsure = false;
            return;
        }
        if (!executing) return;
        if (c.op == C::Begin && c.a[0] <= GL_QUADS && !inside) {
            inside = true;
            unsure = unsure || compiling;
        }
        if (c.op == C::End && inside) inside = false;
    }
};

const unsigned NotCompared = 0xFFFFFFFF;

Outcome RunOn(int window, unsigned (*apply)(const GlCall&), const std::vector<GlCall>& reset,
              const std::vector<GlCall>& calls) {
    glutSetWindow(window);
    for (const GlCall& c : reset)
        apply(c);
    while (apply({C::GetError, {}}) != GL_NO_ERROR) {
    }
    Outcome out;
    BeginTracker tracker;
    for (const GlCall& c : calls) {
        if (std::getenv("ONDREL_DIFF_TRACE")) fprintf(stderr, "%s\n", CallText(c).c_str());
        bool compared = tracker.Compared(c);
        unsigned result = apply(c);
        tracker.After(c);
        if (!compared) {
            apply({C::GetError, {}});
            out.errors.push_back(NotCompared);
        } else if (c.op == C::GenLists) {
            out.errors.push_back(result != 0); // which names is each side's own choice
        } else if (Returns(c)) {
            out.errors.push_back(result);
        } else {
            if (apply == LayerApply && out.uncheckedStep < 0 && RealError() != 0)
                out.uncheckedStep = int(out.errors.size());
            out.errors.push_back(tracker.inside ? 0 : apply({C::GetError, {}}));
        }
    }
    apply({C::Finish, {}});
    out.pixels = RealReadPixels(0, 0, Size, Size);
    return out;
}

// Mesa gives the material the current colour only when it next needs it
// (a draw, glPushAttrib), under the colour material mode of that moment, so
// a colour followed by a change of mode before either tracks the mode after;
// GL 1.1 tracks at once, as the layer does. Sequences bring Mesa up to date
// with this before such a change, which changes nothing in GL 1.1.
std::vector<GlCall> MesaTakesColour() {
    return {{C::PushAttrib, {GL_CURRENT_BIT}}, {C::PopAttrib, {}}};
}

// GL 1.1's initial state, as far as calls can set it, on both sides alike.
std::vector<GlCall> ResetCalls() {
    std::vector<GlCall> r = {{C::End, {}}, {C::EndList, {}}};
    for (int i = 0; i < 17; i++)
        r.push_back({C::PopAttrib, {}});
    for (double mode : {GL_PROJECTION, GL_MODELVIEW}) {
        r.push_back({C::MatrixMode, {mode}});
        for (int i = 0; i < 33; i++)
            r.push_back({C::PopMatrix, {}});
        r.push_back({C::LoadIdentity, {}});
    }
    r.push_back({C::MatrixMode, {GL_PROJECTION}});
    r.push_back({C::Ortho, {0, Size, 0, Size, -1, 1}});
    r.push_back({C::MatrixMode, {GL_MODELVIEW}});
    r.push_back({C::DeleteLists, {1, 1000}});
    for (double name : {1, 2, 3})
        r.push_back({C::DeleteTextures, {1, name}});
    r.push_back({C::BindTexture, {GL_TEXTURE_2D, 0}});
    for (double level = 0; level < 5; level++)
        r.push_back({C::TexImage2D,
                     {GL_TEXTURE_2D, level, GL_RGBA, 0, 0, 0, GL_RGBA, GL_UNSIGNED_BYTE, -1}});
    r.push_back(
        {C::TexParameteri, {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_LINEAR}});
    r.push_back({C::TexParameteri, {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR}});
    // The material back to its initial colours, through colour material.
    r.push_back({C::Enable, {GL_COLOR_MATERIAL}});
    const struct {
        GLenum mode;
        float value, alpha;
    } materials[] = {
        {GL_AMBIENT, 0.2f, 1}, {GL_DIFFUSE, 0.8f, 1}, {GL_EMISSION, 0, 1}, {GL_SPECULAR, 0, 1}};
    for (const auto& m : materials) {
        r.push_back({C::ColorMaterial, {GL_FRONT_AND_BACK, double(m.mode)}});
        r.push_back({C::Color4f, {m.value, m.value, m.value, m.alpha}});
        for (const GlCall& c : MesaTakesColour())
            r.push_back(c);
    }
    for (double cap : {GL_TEXTURE_2D, GL_ALPHA_TEST, GL_LIGHTING, GL_COLOR_MATERIAL,
                       GL_POINT_SMOOTH, GL_BLEND, GL_DEPTH_TEST})
        r.push_back({C::Disable, {cap}});
    std::vector<GlCall> rest = {
        {C::Enable, {GL_DITHER}},
        {C::ColorMaterial, {GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE}},
        {C::Color4f, {1, 1, 1, 1}},
        {C::TexCoord2f, {0, 0}},
        {C::AlphaFunc, {GL_ALWAYS, 0}},
        {C::BlendFunc, {GL_ONE, GL_ZERO}},
        {C::DepthMask, {1}},
        {C::PolygonMode, {GL_FRONT_AND_BACK, GL_FILL}},
        {C::PointSize, {1}},
        {C::ShadeModel, {GL_SMOOTH}},
        {C::TexEnvf, {GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE}},
        {C::PixelStorei, {GL_UNPACK_ALIGNMENT, 4}},
        {C::Viewport, {0, 0, Size, Size}},
        {C::ClearColor, {0, 0, 0, 0}},
        {C::Clear, {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT}},
    };
    r.insert(r.end(), rest.begin(), rest.end());
    return r;
}

// ---- Comparing ----------------------------------------------------------------------

struct Difference {
    int step = -1;      // the first call whose error differs, -1 for none
    int unchecked = -1; // the first the layer left to OpenGL ES 2.0 to refuse
    int pixels = 0;     // pixels differing by more than the tolerance
    int largest = 0;
    int firstX = -1, firstY = -1;
    int edgePixels = 0; // on the window's outermost rows and columns
};

Difference Compare(const Outcome& layer, const Outcome& real) {
    Difference d;
    d.unchecked = layer.uncheckedStep;
    for (size_t i = 0; i < layer.errors.size(); i++)
        if (layer.errors[i] != real.errors[i] && layer.errors[i] != NotCompared) {
            d.step = int(i);
            break;
        }
    for (int p = 0; p < Size * Size; p++) {
        int worst = 0;
        for (int k = 0; k < 4; k++)
            worst = std::max(worst, std::abs(int(layer.pixels[size_t(p) * 4 + size_t(k)]) -
                                             int(real.pixels[size_t(p) * 4 + size_t(k)])));
        d.largest = std::max(d.largest, worst);
        int x = p % Size, y = p / Size;
        bool edge = x == 0 || y == 0 || x == Size - 1 || y == Size - 1;
        if (worst > ColourTolerance) {
            if (edge) {
                d.edgePixels++;
                continue;
            }
            if (d.pixels++ == 0) d.firstX = x, d.firstY = y;
        }
    }
    // Where a line or a point leaves the window, llvmpipe's OpenGL ES and
    // its GL clip it a pixel apart now and then (a viewport may reach past the
    // window): a few pixels of the outermost rows and columns may differ.
    if (d.edgePixels > EdgeTolerance) d.pixels += d.edgePixels;
    return d;
}

std::string Pixel(const Outcome& o, int x, int y) {
    const uint8_t* p = &o.pixels[(size_t(y) * Size + size_t(x)) * 4];
    char text[40];
    snprintf(text, sizeof text, "(%d,%d,%d,%d)", p[0], p[1], p[2], p[3]);
    return text;
}

std::string Describe(const std::vector<GlCall>& calls, const Outcome& layer, const Outcome& real,
                     const Difference& d) {
    std::ostringstream out;
    for (size_t i = 0; i < calls.size(); i++) {
        out << "  " << i << ": " << CallText(calls[i]);
        if (layer.errors[i] || real.errors[i] || int(i) == d.step)
            out << "  -> layer 0x" << std::hex << layer.errors[i] << ", GL 0x" << real.errors[i]
                << std::dec;
        if (int(i) == d.step) out << "   <== differs";
        if (int(i) == d.unchecked) out << "   <== refused by OpenGL ES 2.0, not by the layer";
        out << "\n";
    }
    if (d.pixels)
        out << "  " << d.pixels << " pixels differ by more than " << ColourTolerance
            << "; first at " << d.firstX << ", " << d.firstY << ": layer "
            << Pixel(layer, d.firstX, d.firstY) << ", GL " << Pixel(real, d.firstX, d.firstY)
            << "\n";
    return out.str();
}

// ---- The cases ----------------------------------------------------------------------

struct Case {
    const char* name;
    std::vector<GlCall> calls;
};

std::vector<GlCall> Quad(double x0, double y0, double x1, double y1) {
    return {{C::Begin, {GL_QUADS}},  {C::Vertex2f, {x0, y0}}, {C::Vertex2f, {x1, y0}},
            {C::Vertex2f, {x1, y1}}, {C::Vertex2f, {x0, y1}}, {C::End, {}}};
}

std::vector<GlCall> Triangle(double x, double y) {
    return {{C::Begin, {GL_TRIANGLES}},
            {C::Vertex2f, {x, y}},
            {C::Vertex2f, {x + 20, y}},
            {C::Vertex2f, {x, y + 20}},
            {C::End, {}}};
}

std::vector<GlCall> Join(std::initializer_list<std::vector<GlCall>> parts) {
    std::vector<GlCall> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A 2 x 2 texture bound to name 1, of the given base format, filtered by
// nearest texels and drawn on a quad over the window's lower half.
std::vector<GlCall> TexturedQuad(GLenum internal, GLenum format, GLenum env) {
    return Join(
        {{{C::BindTexture, {GL_TEXTURE_2D, 1}},
          {C::TexImage2D,
           {GL_TEXTURE_2D, 0, double(internal), 2, 2, 0, double(format), GL_UNSIGNED_BYTE, 1}},
          {C::TexParameteri, {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST}},
          {C::TexParameteri, {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST}},
          {C::TexEnvf, {GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, double(env)}},
          {C::Enable, {GL_TEXTURE_2D}},
          {C::Enable, {GL_BLEND}},
          {C::BlendFunc, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}},
          {C::ClearColor, {0, 0, 1, 1}},
          {C::Clear, {GL_COLOR_BUFFER_BIT}},
          {C::Color4f, {1, 0.5, 0.25, 0.5}},
          {C::Begin, {GL_QUADS}},
          {C::TexCoord2f, {0, 0}},
          {C::Vertex2f, {0, 0}},
          {C::TexCoord2f, {1, 0}},
          {C::Vertex2f, {Size, 0}},
          {C::TexCoord2f, {1, 1}},
          {C::Vertex2f, {Size, Size / 2}},
          {C::TexCoord2f, {0, 1}},
          {C::Vertex2f, {0, Size / 2}},
          {C::End, {}}}});
}

std::vector<GlCall> LitQuad(GLenum colorMaterialMode) {
    return Join({{{C::Enable, {GL_LIGHTING}},
                  {C::Enable, {GL_COLOR_MATERIAL}},
                  {C::Color4f, {1, 1, 1, 1}}, // the ambient and diffuse material white
                  {C::ColorMaterial, {GL_FRONT_AND_BACK, double(colorMaterialMode)}},
                  {C::Color4f, {1, 0, 0, 0.5}}},
                 Quad(4, 4, 28, 28),
                 {{C::Disable, {GL_COLOR_MATERIAL}}, {C::Color4f, {0, 1, 0, 1}}},
                 Quad(36, 36, 60, 60)});
}

std::vector<Case> Cases() {
    std::vector<Case> cases = {
        {"a list's triangle before its first colour takes the current colour",
         Join({{{C::NewList, {1, GL_COMPILE}}},
               Triangle(4, 4),
               {{C::Color3f, {1, 0, 0}}},
               Triangle(30, 30),
               {{C::EndList, {}}, {C::Color3f, {0.5, 0.5, 0.5}}, {C::CallList, {1}}}})},
        {"a list's quad drawn in the polygon mode of its call",
         Join({{{C::NewList, {1, GL_COMPILE}}},
               Quad(8.5, 8.5, 50.5, 50.5),
               {{C::EndList, {}},
                {C::PolygonMode, {GL_FRONT_AND_BACK, GL_LINE}},
                {C::CallList, {1}}}})},
        {"a list's matrix call runs at glCallList, not while compiling",
         Join({{{C::NewList, {1, GL_COMPILE}}, {C::Translate, {30, 0, 0}}},
               Triangle(2, 2),
               {{C::EndList, {}}},
               Triangle(2, 40),
               {{C::CallList, {1}}},
               Triangle(2, 20)})},
        {"a list's state calls and binds run in order",
         Join({{{C::BindTexture, {GL_TEXTURE_2D, 2}},
                {C::TexImage2D, {GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, 2}},
                {C::TexParameteri, {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST}},
                {C::BindTexture, {GL_TEXTURE_2D, 0}},
                {C::NewList, {1, GL_COMPILE}},
                {C::Enable, {GL_TEXTURE_2D}},
                {C::BindTexture, {GL_TEXTURE_2D, 2}},
                {C::PointSize, {4}},
                {C::Begin, {GL_POINTS}},
                {C::Vertex2f, {10, 10}},
                {C::End, {}},
                {C::Disable, {GL_TEXTURE_2D}},
                {C::EndList, {}},
                {C::CallList, {1}}},
               Quad(20, 20, 40, 40)})},
        {"glCOMPILE_AND_EXECUTE draws while compiling and again when called",
         Join({{{C::NewList, {1, GL_COMPILE_AND_EXECUTE}}, {C::Translate, {10, 0, 0}}},
               Triangle(0, 0),
               {{C::EndList, {}}, {C::CallList, {1}}}})},
        {"lists nest, and a nested list's colour holds after it",
         Join({{{C::NewList, {2, GL_COMPILE}},
                {C::Color3f, {0, 1, 0}},
                {C::EndList, {}},
                {C::NewList, {1, GL_COMPILE}}},
               Triangle(2, 2),
               {{C::CallList, {2}}},
               Triangle(30, 30),
               {{C::EndList, {}}, {C::Color3f, {1, 0, 0}}, {C::CallList, {1}}},
               Quad(40, 2, 60, 20)})},
        {"a list called between glBegin and glEnd adds its vertices",
         {{C::NewList, {1, GL_COMPILE}},
          {C::Color3f, {0, 0, 1}},
          {C::Vertex2f, {40, 40}},
          {C::EndList, {}},
          {C::Begin, {GL_TRIANGLES}},
          {C::Vertex2f, {4, 4}},
          {C::Vertex2f, {60, 4}},
          {C::CallList, {1}},
          {C::End, {}}}},
        {"flat shading colours a list's polygons by their last vertex",
         {{C::NewList, {1, GL_COMPILE}},
          {C::Begin, {GL_QUADS}},
          {C::Color3f, {1, 0, 0}},
          {C::Vertex2f, {4, 4}},
          {C::Color3f, {0, 1, 0}},
          {C::Vertex2f, {60, 4}},
          {C::Color3f, {0, 0, 1}},
          {C::Vertex2f, {60, 60}},
          {C::Color3f, {1, 1, 0}},
          {C::Vertex2f, {4, 60}},
          {C::End, {}},
          {C::EndList, {}},
          {C::ShadeModel, {GL_FLAT}},
          {C::CallList, {1}}}},
        {"glPushAttrib(GL_ENABLE_BIT) and glPopAttrib leave blending off",
         Join({{{C::PushAttrib, {GL_ENABLE_BIT}},
                {C::Enable, {GL_BLEND}},
                {C::BlendFunc, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}},
                {C::PopAttrib, {}},
                {C::Color4f, {1, 1, 1, 0.25}}},
               Quad(4, 4, 60, 60)})},
        {"glPushAttrib(GL_CURRENT_BIT | GL_POLYGON_BIT | GL_POINT_BIT) restores them",
         Join({{{C::Color3f, {0, 1, 0}},
                {C::PushAttrib, {GL_CURRENT_BIT | GL_POLYGON_BIT | GL_POINT_BIT}},
                {C::Color3f, {1, 0, 0}},
                {C::PolygonMode, {GL_FRONT_AND_BACK, GL_LINE}},
                {C::PointSize, {5}},
                {C::PopAttrib, {}},
                {C::Begin, {GL_POINTS}},
                {C::Vertex2f, {50.5, 50.5}},
                {C::End, {}}},
               Quad(4, 4, 30, 30)})},
        {"glPushAttrib(GL_TEXTURE_BIT) restores the binding and environment",
         Join({TexturedQuad(GL_RGB, GL_RGB, GL_MODULATE),
               {{C::PushAttrib, {GL_TEXTURE_BIT}},
                {C::BindTexture, {GL_TEXTURE_2D, 3}},
                {C::TexEnvf, {GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE}},
                {C::Disable, {GL_TEXTURE_2D}},
                {C::PopAttrib, {}},
                {C::Begin, {GL_TRIANGLES}},
                {C::TexCoord2f, {0.75, 0.75}},
                {C::Vertex2f, {4, 40}},
                {C::Vertex2f, {60, 40}},
                {C::Vertex2f, {30, 62}},
                {C::End, {}}}})},
        {"glPushAttrib(GL_LIGHTING_BIT) restores the material and colour material",
         Join({{{C::Enable, {GL_LIGHTING}},
                {C::PushAttrib, {GL_LIGHTING_BIT}},
                {C::Enable, {GL_COLOR_MATERIAL}},
                {C::ColorMaterial, {GL_FRONT_AND_BACK, GL_EMISSION}},
                {C::Color3f, {0, 0, 1}},
                {C::PushAttrib, {GL_CURRENT_BIT}},
                {C::PopAttrib, {}},
                {C::PopAttrib, {}},
                {C::Color3f, {1, 0, 0}}},
               Quad(4, 4, 60, 60)})},
        {"glColorMaterial(GL_EMISSION) lights with the colour", LitQuad(GL_EMISSION)},
        {"glColorMaterial(GL_SPECULAR) keeps ambient and emission", LitQuad(GL_SPECULAR)},
        {"glColorMaterial(GL_AMBIENT)", LitQuad(GL_AMBIENT)},
        {"glColorMaterial(GL_DIFFUSE) gives the alpha", LitQuad(GL_DIFFUSE)},
        {"glColorMaterial(GL_AMBIENT_AND_DIFFUSE)", LitQuad(GL_AMBIENT_AND_DIFFUSE)},
        {"glColorMaterial(GL_BACK) leaves the front material", LitQuad(GL_AMBIENT)},
        {"glCallList between glBegin and glEnd is no error",
         {{C::NewList, {1, GL_COMPILE}},
          {C::EndList, {}},
          {C::Begin, {GL_POINTS}},
          {C::CallList, {1}},
          {C::End, {}}}},
        {"quad colours",
         {{C::Begin, {GL_QUADS}},
          {C::Vertex2f, {4.125, 4.125}},
          {C::Color4f, {0, 0, 1, 0}},
          {C::Vertex2f, {60.125, 6.125}},
          {C::Vertex2f, {58.125, 60.125}},
          {C::Vertex2f, {2.125, 58.125}},
          {C::End, {}}}},
        // A picture's texture as the program uploads it: level 0 and its mip
        // levels down to 1 x 1, parts of two levels replaced, sampled with
        // trilinear filtering on a quad a quarter of the texture's size (so
        // levels 2 and 3 blend), in a list too; and the errors of parts.
        {"mip levels, parts of them and trilinear filtering",
         Join({{{C::BindTexture, {GL_TEXTURE_2D, 3}},
                {C::TexImage2D,
                 {GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, 0}},
                {C::TexImage2D, {GL_TEXTURE_2D, 1, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, 1}},
                {C::TexImage2D, {GL_TEXTURE_2D, 2, GL_RGBA, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, 2}},
                {C::TexImage2D, {GL_TEXTURE_2D, 3, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, 3}},
                {C::TexImage2D, {GL_TEXTURE_2D, 4, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, 0}},
                {C::TexSubImage2D, {GL_TEXTURE_2D, 2, 1, 1, 2, 3, GL_RGBA, GL_UNSIGNED_BYTE, 3}},
                {C::NewList, {1, GL_COMPILE}},
                {C::TexSubImage2D,
                 {GL_TEXTURE_2D, 3, 1, 0, 1, 2, GL_LUMINANCE, GL_UNSIGNED_BYTE, 1}},
                {C::EndList, {}},
                {C::CallList, {1}},
                {C::TexSubImage2D, {GL_TEXTURE_2D, 5, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, 1}},
                {C::TexSubImage2D, {GL_TEXTURE_2D, 3, 1, 1, 2, 1, GL_RGBA, GL_UNSIGNED_BYTE, 1}},
                {C::TexSubImage2D, {GL_TEXTURE_2D, 3, -1, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, 1}},
                {C::TexSubImage2D, {GL_TEXTURE_2D, 3, 0, 0, 1, 1, NoName, GL_UNSIGNED_BYTE, 1}},
                {C::TexSubImage2D, {GL_TEXTURE_2D, -1, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, 1}},
                {C::TexSubImage2D, {NoName, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, 1}},
                {C::TexParameteri, {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR}},
                {C::TexParameteri, {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR}},
                {C::Enable, {GL_TEXTURE_2D}},
                {C::Color4f, {1, 1, 1, 1}},
                {C::Begin, {GL_QUADS}},
                {C::TexCoord2f, {0, 0}},
                {C::Vertex2f, {8, 8}},
                {C::TexCoord2f, {1, 0}},
                {C::Vertex2f, {11, 8}},
                {C::TexCoord2f, {1, 1}},
                {C::Vertex2f, {11, 11}},
                {C::TexCoord2f, {0, 1}},
                {C::Vertex2f, {8, 11}},
                {C::End, {}},
                {C::Begin, {GL_QUADS}},
                {C::TexCoord2f, {0, 0}},
                {C::Vertex2f, {20, 20}},
                {C::TexCoord2f, {1, 0}},
                {C::Vertex2f, {28, 20}},
                {C::TexCoord2f, {1, 1}},
                {C::Vertex2f, {28, 28}},
                {C::TexCoord2f, {0, 1}},
                {C::Vertex2f, {20, 28}},
                {C::End, {}},
                {C::TexSubImage2D, {GL_TEXTURE_2D, 0, 0, 0, 16, 16, GL_RGB, GL_UNSIGNED_BYTE, 2}},
                {C::TexParameteri, {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR}}},
               Quad(32, 32, 48, 48)})},
        {"arguments GL refuses",
         {{C::BlendFunc, {NoName, GL_ONE}},
          {C::BlendFunc, {GL_ONE, NoName}},
          {C::TexImage2D, {NoName, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, 1}},
          {C::TexImage2D, {GL_TEXTURE_2D, -1, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, 1}},
          {C::TexImage2D, {GL_TEXTURE_2D, 0, NoName, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, 1}},
          {C::TexImage2D, {GL_TEXTURE_2D, 0, GL_RGB, -2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, 1}},
          {C::TexImage2D, {GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 2, GL_RGB, GL_UNSIGNED_BYTE, 1}},
          {C::TexImage2D, {GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, NoName, GL_UNSIGNED_BYTE, 1}},
          {C::TexImage2D, {GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, NoName, 1}},
          {C::TexParameteri, {NoName, GL_TEXTURE_MIN_FILTER, GL_NEAREST}},
          {C::TexParameteri, {GL_TEXTURE_2D, NoName, GL_NEAREST}},
          {C::TexParameteri, {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, NoName}},
          {C::TexParameteri, {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST_MIPMAP_NEAREST}},
          {C::TexParameteri, {GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, NoName}},
          {C::PixelStorei, {NoName, 1}},
          {C::PixelStorei, {GL_UNPACK_ALIGNMENT, 3}},
          {C::GenTextures, {-1}},
          {C::DeleteTextures, {-1, 1}},
          {C::Enable, {NoName}},
          {C::Disable, {NoName}},
          {C::TexEnvf, {GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, -1}},
          {C::TexEnvf, {GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE + 0.5}},
          {C::TexEnvf, {NoName, GL_TEXTURE_ENV_MODE, GL_MODULATE}},
          {C::Clear, {1}},
          {C::Materiali, {GL_FRONT, GL_SHININESS, 129}},
          {C::LightModeli, {NoName, 0}},
          {C::Begin, {NoName}},
          {C::NewList, {0, GL_COMPILE}},
          {C::NewList, {1, NoName}},
          {C::Viewport, {0, 0, -1, 1}},
          {C::GenLists, {-1}},
          {C::GetIntegerv, {NoName}}}},
        {"a list's errors come when it runs",
         {{C::NewList, {1, GL_COMPILE}},
          {C::Enable, {NoName}},
          {C::PointSize, {-1}},
          {C::EndList, {}},
          {C::GetError, {}},
          {C::CallList, {1}},
          {C::GetError, {}},
          {C::GetError, {}},
          {C::GetError, {}}}},
        {"calls run at once while compiling",
         {{C::NewList, {1, GL_COMPILE}},
          {C::GenTextures, {-1}},
          {C::PixelStorei, {GL_UNPACK_ALIGNMENT, 3}},
          {C::GenLists, {1}},
          {C::DeleteLists, {5, -1}},
          {C::Finish, {}},
          {C::Flush, {}},
          {C::GetIntegerv, {GL_MAX_TEXTURE_SIZE}},
          {C::EndList, {}}}},
        {"calls refused between glBegin and glEnd",
         {{C::Begin, {GL_POINTS}},
          {C::GetIntegerv, {GL_MAX_TEXTURE_SIZE}},
          {C::End, {}},
          {C::Begin, {GL_POINTS}},
          {C::BlendFunc, {GL_ONE, GL_ONE}},
          {C::End, {}},
          {C::Begin, {GL_POINTS}},
          {C::PixelStorei, {GL_UNPACK_ALIGNMENT, 1}},
          {C::End, {}},
          {C::Begin, {GL_POINTS}},
          {C::GenTextures, {1}},
          {C::End, {}},
          {C::Begin, {GL_POINTS}},
          {C::TexEnvf, {GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL}},
          {C::End, {}},
          {C::Begin, {GL_POINTS}},
          {C::Finish, {}},
          {C::End, {}},
          {C::Begin, {GL_POINTS}},
          {C::ShadeModel, {GL_FLAT}},
          {C::End, {}}}},
    };
    // The texture environment for each base format.
    const struct {
        const char* name;
        GLenum format;
    } formats[] = {{"RGB", GL_RGB},
                   {"RGBA", GL_RGBA},
                   {"ALPHA", GL_ALPHA},
                   {"LUMINANCE", GL_LUMINANCE},
                   {"LUMINANCE_ALPHA", GL_LUMINANCE_ALPHA}};
    const struct {
        const char* name;
        GLenum mode;
    } envs[] = {{"MODULATE", GL_MODULATE},
                {"REPLACE", GL_REPLACE},
                {"DECAL", GL_DECAL},
                {"BLEND", GL_BLEND}};
    static std::vector<std::string> names;
    names.reserve(64);
    for (const auto& env : envs)
        for (const auto& format : formats) {
            bool decalDefined = format.format == GL_RGB || format.format == GL_RGBA;
            if (env.mode == GL_DECAL && !decalDefined) continue; // GL 1.1 leaves it undefined
            names.push_back(std::string("GL_") + env.name + " on a GL_" + format.name +
                            " texture under blending");
            cases.push_back({names.back().c_str(), TexturedQuad(format.format, GL_RGBA, env.mode)});
        }
    cases.push_back({"an image given as RGBA kept as LUMINANCE, rows 4-aligned",
                     Join({{{C::PixelStorei, {GL_UNPACK_ALIGNMENT, 8}}},
                           TexturedQuad(GL_LUMINANCE, GL_RGB, GL_REPLACE)})});
    // glColorMaterial(GL_BACK): the front material must stay.
    cases[17].calls[3].a[0] = GL_BACK;
    return cases;
}

class CompareTest : public ::testing::Test {
  protected:
    static std::vector<GlCall> reset_;
    static void SetUpTestSuite() { reset_ = ResetCalls(); }

    static void Expect(const std::vector<GlCall>& calls, const std::string& what) {
        Outcome layer = RunOn(LayerWindow, LayerApply, reset_, calls);
        Outcome real = RunOn(RealWindow, RealApply, reset_, calls);
        Difference d = Compare(layer, real);
        EXPECT_TRUE(d.step < 0 && d.pixels == 0 && d.unchecked < 0)
            << what << "\n"
            << Describe(calls, layer, real, d);
    }
};
std::vector<GlCall> CompareTest::reset_;

TEST_F(CompareTest, CasesDrawAndFailAsRealGLDoes) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        Expect(c.calls, c.name);
    }
}

// ---- Random sequences -------------------------------------------------------------

// Arguments are drawn from the values GL 1.1 takes, with an invalid one now
// and then. Left out: what GL 1.1 takes and the layer refuses on purpose (it
// does not draw them), and what Mesa takes beyond GL 1.1; both listed in the
// layer's header.
class Generator {
  public:
    explicit Generator(uint32_t seed) : random_(seed) {}

    std::vector<GlCall> Sequence() {
        std::vector<GlCall> calls;
        int length = Int(20, 60);
        while (int(calls.size()) < length) {
            size_t before = calls.size();
            Add(calls);
            for (size_t i = before; i < calls.size(); i++)
                tracker_.After(calls[i]);
        }
        // Left open lists and primitives closed, so the picture is whole.
        if (tracker_.inside) calls.push_back({C::End, {}});
        if (tracker_.compiling) calls.push_back({C::EndList, {}});
        calls.push_back({C::End, {}});
        return calls;
    }

  private:
    std::mt19937 random_;
    BeginTracker tracker_;

    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
    template <class T> T Pick(std::initializer_list<T> values) {
        return *(values.begin() + Int(0, int(values.size()) - 1));
    }
    // A valid enum mostly, an invalid one sometimes.
    double Enum(std::initializer_list<double> valid) { return Chance(0.06) ? NoName : Pick(valid); }
    // Places on a quarter-pixel grid, a little past the window's edges.
    // Off pixel centres and corners by an eighth, where points and edges
    // would meet them exactly and each rasteriser's tie-break decide.
    double Coord() { return Int(-16, Size * 4 + 16) / 4.0 + 0.125; }
    double Unit() { return Pick({0.0, 0.25, 0.5, 0.75, 1.0}); }

    // Quads are parallelograms, counter-clockwise, each in one colour and
    // with texture coordinates that follow its corners: GL 1.1 defines only
    // convex planar polygons, and leaves how values blend across one of more
    // than three corners to the implementation (Mesa's split of a quad into
    // triangles changes when glVertex2f and glVertex3f mix in it).
    // A primitive gives its colour and texture coordinate before every vertex
    // or before the first only, with one form of glVertex: Mesa's display
    // lists crash now and then where the attributes change size or set in
    // one.
    void Vertices(std::vector<GlCall>& calls, int n, bool quads) {
        double corner[2] = {}, u[2] = {}, v[2] = {};
        GlCall::Op form = Pick({C::Vertex2f, C::Vertex3f, C::Vertex3d});
        bool colours = Chance(0.4), eachColour = !quads && Chance(0.5);
        bool textured = Chance(0.3), eachTexCoord = Chance(0.5);
        double st[2] = {Int(-4, 8) / 4.0, Int(-4, 8) / 4.0},
               ds[2] = {Int(-4, 4) / 4.0, Int(-4, 4) / 4.0};
        if (Chance(0.1)) calls.push_back({C::Normal3f, {0, 0, 1}});
        for (int i = 0; i < n; i++) {
            int k = i % 4;
            if (colours && (i == 0 || eachColour || (quads && k == 0)))
                calls.push_back({C::Color4f, {Unit(), Unit(), Unit(), Unit()}});
            if (textured && (i == 0 || eachTexCoord)) {
                if (!quads) st[0] = Int(-4, 8) / 4.0, st[1] = Int(-4, 8) / 4.0;
                calls.push_back({C::TexCoord2f,
                                 {st[0] + (quads && (k == 1 || k == 2) ? ds[0] : 0),
                                  st[1] + (quads && k >= 2 ? ds[1] : 0)}});
            }
            double x = Coord(), y = Coord();
            if (quads) {
                if (k == 0) {
                    corner[0] = x, corner[1] = y;
                    u[0] = Int(8, 120) / 4.0, u[1] = Int(-16, 16) / 4.0;
                    v[0] = Int(-16, 16) / 4.0, v[1] = Int(8, 120) / 4.0;
                }
                x = corner[0] + (k == 1 || k == 2 ? u[0] : 0) + (k >= 2 ? v[0] : 0);
                y = corner[1] + (k == 1 || k == 2 ? u[1] : 0) + (k >= 2 ? v[1] : 0);
            }
            calls.push_back({form, {x, y, quads ? 0 : Int(-4, 4) / 8.0}});
        }
    }

    void Add(std::vector<GlCall>& calls) {
        static const std::initializer_list<double> Caps = {
            GL_TEXTURE_2D, GL_ALPHA_TEST, GL_LIGHTING, GL_COLOR_MATERIAL,
            GL_BLEND,      GL_DEPTH_TEST, GL_DITHER};
        static const std::initializer_list<double> Sources = {GL_ZERO,
                                                              GL_ONE,
                                                              GL_DST_COLOR,
                                                              GL_ONE_MINUS_DST_COLOR,
                                                              GL_SRC_ALPHA,
                                                              GL_ONE_MINUS_SRC_ALPHA,
                                                              GL_DST_ALPHA,
                                                              GL_ONE_MINUS_DST_ALPHA,
                                                              GL_SRC_ALPHA_SATURATE};
        static const std::initializer_list<double> Destinations = {
            GL_ZERO,      GL_ONE,
            GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
            GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
            GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA};
        static const std::initializer_list<double> Formats = {GL_ALPHA, GL_LUMINANCE,
                                                              GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA};
        static const std::initializer_list<double> Faces = {GL_FRONT, GL_BACK, GL_FRONT_AND_BACK};
        static const std::initializer_list<double> Materials = {
            GL_AMBIENT, GL_DIFFUSE, GL_AMBIENT_AND_DIFFUSE, GL_SPECULAR, GL_EMISSION};
        static const std::initializer_list<double> Bits = {
            GL_CURRENT_BIT,      GL_POINT_BIT,        GL_POLYGON_BIT,    GL_LIGHTING_BIT,
            GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_VIEWPORT_BIT,   GL_TRANSFORM_BIT,
            GL_ENABLE_BIT,       GL_TEXTURE_BIT,      GL_ALL_ATTRIB_BITS};
        switch (Int(0, 31)) {
        case 0:
        case 1: {
            // A primitive, the most common call by far.
            double mode = Enum({GL_POINTS, GL_LINES, GL_TRIANGLES, GL_QUADS});
            calls.push_back({C::Begin, {mode}});
            int size = mode == GL_POINTS ? 1 : mode == GL_LINES ? 2 : mode == GL_TRIANGLES ? 3 : 4;
            Vertices(calls, size * Int(1, 3) + (Chance(0.1) ? 1 : 0), mode == GL_QUADS);
            // Calls GL 1.1 takes inside: Mesa flushes the vertices before it
            // refuses some of the others, splitting the primitive, so those
            // are left to the cases.
            if (Chance(0.05))
                calls.push_back({C::Materiali, {GL_FRONT_AND_BACK, GL_SHININESS, 10}});
            if (Chance(0.05) && !(tracker_.compiling && tracker_.executing))
                calls.push_back({C::CallList, {double(Int(1, 4))}});
            calls.push_back({C::End, {}});
            break;
        }
        case 2:
            for (const GlCall& c : MesaTakesColour())
                calls.push_back(c);
            calls.push_back({Pick({C::Enable, C::Disable}), {Enum(Caps)}});
            break;
        case 3:
            calls.push_back(
                {C::AlphaFunc,
                 {Int(0, 8) == 8 ? double(NoName) : double(GL_NEVER + Int(0, 7)), Unit()}});
            break;
        case 4:
            calls.push_back({C::BlendFunc, {Enum(Sources), Enum(Destinations)}});
            break;
        case 5:
            calls.push_back({C::DepthMask, {double(Int(0, 1))}});
            break;
        case 6:
            calls.push_back(
                {C::PolygonMode, {GL_FRONT_AND_BACK, Enum({GL_POINT, GL_LINE, GL_FILL})}});
            break;
        case 7:
            calls.push_back({C::PointSize, {Pick({1.0, 2.0, 3.0, 4.0, 0.0, -1.0})}});
            break;
        case 8:
            calls.push_back({C::ShadeModel, {Enum({GL_SMOOTH, GL_FLAT})}});
            break;
        case 9:
            for (const GlCall& c : MesaTakesColour())
                calls.push_back(c);
            calls.push_back({C::ColorMaterial, {Enum(Faces), Enum(Materials)}});
            break;
        case 10:
            calls.push_back(
                {C::Materiali, {Enum(Faces), Enum({GL_SHININESS}), double(Int(-2, 130))}});
            break;
        case 11:
            if (Chance(0.5))
                calls.push_back({C::LightModeli, {GL_LIGHT_MODEL_LOCAL_VIEWER, double(Int(0, 1))}});
            else
                calls.push_back({C::LightModeli, {Enum({GL_LIGHT_MODEL_TWO_SIDE}), 0}});
            break;
        case 12:
            calls.push_back({C::BindTexture, {Enum({GL_TEXTURE_2D}), double(Int(0, 3))}});
            break;
        case 13: {
            // Sizes are powers of two (GL 1.1), borders 0.
            int log = Int(0, 4);
            double w = Chance(0.05) ? -1 : 1 << Int(0, log), h = 1 << Int(0, log);
            calls.push_back(
                {C::TexImage2D,
                 {Enum({GL_TEXTURE_2D}), double(Int(0, 2) == 2 ? Int(0, 4) : 0),
                  Chance(0.15) ? double(Int(1, 4)) : Enum(Formats), w, h, 0, Enum(Formats),
                  Enum({GL_UNSIGNED_BYTE}), double(Chance(0.1) ? -1 : Int(0, 3))}});
            break;
        }
        case 14: {
            double pname = Enum({GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER, GL_TEXTURE_WRAP_S,
                                 GL_TEXTURE_WRAP_T});
            double value = pname == GL_TEXTURE_MIN_FILTER
                               ? Enum({GL_NEAREST, GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST,
                                       GL_LINEAR_MIPMAP_NEAREST, GL_NEAREST_MIPMAP_LINEAR,
                                       GL_LINEAR_MIPMAP_LINEAR})
                           : pname == GL_TEXTURE_MAG_FILTER ? Enum({GL_NEAREST, GL_LINEAR})
                                                            : Enum({GL_REPEAT});
            calls.push_back({C::TexParameteri, {Enum({GL_TEXTURE_2D}), pname, value}});
            break;
        }
        case 15:
            calls.push_back({C::TexEnvf,
                             {GL_TEXTURE_ENV, Enum({GL_TEXTURE_ENV_MODE}),
                              Chance(0.05) ? -1.0 : Enum({GL_MODULATE, GL_REPLACE, GL_BLEND})}});
            break;
        case 16:
            calls.push_back(
                {C::PixelStorei,
                 {Enum({GL_UNPACK_ALIGNMENT, GL_PACK_ALIGNMENT}), double(Pick({1, 2, 4, 8, 3}))}});
            break;
        case 17: {
            // Over the whole window: wide points past a viewport's edge are
            // drawn by GL 1.1 and Mesa's GL, cut by OpenGL ES 2.0 under llvmpipe.
            double x = Int(-8, 0), y = Int(-8, 0);
            double w = Chance(0.05) ? -1 : Size - x + Int(0, 16), h = Size - y + Int(0, 16);
            calls.push_back({C::Viewport, {x, y, w, h}});
        } break;
        case 18:
            calls.push_back(Chance(0.5) ? GlCall{C::PushAttrib, {Pick(Bits)}}
                                        : GlCall{C::PopAttrib, {}});
            break;
        case 19:
            calls.push_back(
                Chance(0.7)
                    ? GlCall{C::Clear,
                             {Chance(0.1) ? 1.0
                                          : double(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)}}
                    : GlCall{C::ClearColor, {Unit(), Unit(), Unit(), Unit()}});
            break;
        case 20:
            calls.push_back({C::MatrixMode, {Enum({GL_MODELVIEW, GL_PROJECTION})}});
            break;
        case 21:
            calls.push_back({Pick({C::LoadIdentity, C::PushMatrix, C::PopMatrix}), {}});
            break;
        case 22:
            switch (Int(0, 2)) {
            case 0:
                calls.push_back({C::Translate, {Int(-8, 8) * 1.0, Int(-8, 8) * 1.0, 0}});
                break;
            case 1:
                calls.push_back({C::Scale, {Pick({0.5, 1.0, 2.0}), Pick({0.5, 1.0, 2.0}), 1}});
                break;
            default:
                calls.push_back({C::Rotate, {Pick({90.0, 180.0, -90.0}), 0, 0, 1}});
            }
            break;
        case 23:
            calls.push_back(Chance(0.9) ? GlCall{C::Ortho, {0, Size, 0, Size, -1, 1}}
                                        : GlCall{C::Ortho, {0, 0, 0, Size, -1, 1}});
            break;
        case 24:
        case 25:
            if (Chance(0.6))
                calls.push_back(
                    {C::NewList, {double(Int(0, 3)), Enum({GL_COMPILE, GL_COMPILE_AND_EXECUTE})}});
            else
                calls.push_back({C::EndList, {}});
            break;
        case 26:
        case 27: {
            // Mesa crashes running a list while it compiles one with
            // GL_COMPILE_AND_EXECUTE, and ending a list that calls itself
            // however deep: lists call only lists of lower names.
            if (tracker_.compiling && tracker_.executing) break;
            double list = Int(1, 4);
            if (tracker_.compiling && list >= tracker_.name) break;
            calls.push_back({C::CallList, {list}});
            break;
        }
        case 28:
            calls.push_back(Chance(0.5)
                                ? GlCall{C::GenLists, {double(Int(-1, 2))}}
                                : GlCall{C::DeleteLists, {double(Int(1, 3)), double(Int(-1, 2))}});
            break;
        case 29:
            calls.push_back(
                Chance(0.5) ? GlCall{C::GenTextures, {double(Int(-1, 2))}}
                            : GlCall{C::DeleteTextures, {double(Int(-1, 1)), double(Int(1, 3))}});
            break;
        case 30:
            calls.push_back(
                {Pick({C::Color3f, C::Color4d, C::Color4fv}), {Unit(), Unit(), Unit(), Unit()}});
            break;
        default:
            calls.push_back({Pick({C::Flush, C::Finish, C::GetError, C::TexCoord2f}),
                             {Int(0, 4) / 4.0, Int(0, 4) / 4.0}});
        }
    }
};

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

TEST_F(CompareTest, RandomSequencesDrawAndFailAsRealGLDoes) {
    int only = EnvInt("ONDREL_DIFF_SEED", -1);
    int count = EnvInt("ONDREL_DIFF_SEQUENCES", DefaultSequences);
    int first = only >= 0 ? only : 0, last = only >= 0 ? only + 1 : count;
    auto start = std::chrono::steady_clock::now();
    int failures = 0;
    for (int seed = first; seed < last && failures < 5; seed++) {
        std::vector<GlCall> calls = Generator(uint32_t(seed)).Sequence();
        Outcome layer = RunOn(LayerWindow, LayerApply, reset_, calls);
        Outcome real = RunOn(RealWindow, RealApply, reset_, calls);
        Difference d = Compare(layer, real);
        if (only >= 0) printf("sequence %d:\n%s", seed, Describe(calls, layer, real, d).c_str());
        if (d.step >= 0 || d.pixels > 0 || d.unchecked >= 0) {
            failures++;
            ADD_FAILURE() << "sequence " << seed << " differs"
                          << (d.step >= 0 ? " at step " + std::to_string(d.step) : "")
                          << " (replay: ONDREL_DIFF_SEED=" << seed << ")\n"
                          << Describe(calls, layer, real, d);
        }
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("%d sequences in %.1f s\n", last - first, seconds);
}

// ---- Printing calls -------------------------------------------------------------------

const char* const OpNames[] = {
    "glEnable",        "glDisable",      "glAlphaFunc",   "glBlendFunc",      "glDepthMask",
    "glPolygonMode",   "glPointSize",    "glShadeModel",  "glColorMaterial",  "glMateriali",
    "glLightModeli",   "glGenTextures",  "glBindTexture", "glDeleteTextures", "glTexImage2D",
    "glTexParameteri", "glTexEnvf",      "glPixelStorei", "glViewport",       "glPushAttrib",
    "glPopAttrib",     "glClear",        "glClearColor",  "glMatrixMode",     "glLoadIdentity",
    "glPushMatrix",    "glPopMatrix",    "glRotatef",     "glScalef",         "glTranslatef",
    "glOrtho",         "gluPerspective", "gluLookAt",     "glBegin",          "glEnd",
    "glVertex2f",      "glVertex3f",     "glVertex3d",    "glColor3f",        "glColor4f",
    "glColor4d",       "glColor4fv",     "glTexCoord2f",  "glNormal3f",       "glNewList",
    "glEndList",       "glCallList",     "glGenLists",    "glDeleteLists",    "glFlush",
    "glFinish",        "glGetError",     "glGetIntegerv", "glTexSubImage2D"};
static_assert(sizeof OpNames / sizeof OpNames[0] == GlCall::OpCount, "a name for each call");
const int ArgumentCounts[] = {1, 1, 2, 2, 1, 2, 1, 1, 2, 3, 2, 1, 2, 2, 9, 3, 3, 2,
                              4, 1, 0, 1, 4, 1, 0, 0, 0, 4, 3, 3, 6, 4, 9, 1, 0, 2,
                              3, 3, 3, 4, 4, 4, 2, 3, 2, 0, 1, 1, 2, 0, 0, 0, 1, 9};
static_assert(sizeof ArgumentCounts / sizeof ArgumentCounts[0] == GlCall::OpCount,
              "a count for each call");

} // namespace

std::string CallText(const GlCall& call) {
    std::ostringstream out;
    out << OpNames[call.op] << "(";
    for (int i = 0; i < ArgumentCounts[call.op]; i++) {
        double v = call.a[i];
        if (i) out << ", ";
        if (v == double(int64_t(v)) && v >= 0x100)
            out << "0x" << std::hex << int64_t(v) << std::dec;
        else
            out << v;
    }
    return out.str() + ")";
}

// Opens the windows unless gtest is only listing the tests (ctest does that
// first, and it must not need a display).
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!::testing::GTEST_FLAG(list_tests)) {
        glutInit(&argc, argv);
        glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
        glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
        LayerWindow = OpenSquareWindow("ondrel layer", Size);
        RealWindow = OpenSquareWindow("ondrel real GL", Size);
        if (!LayerWindow || !RealWindow) return 1;
    }
    return RUN_ALL_TESTS();
}

// GL calls as data, made the same way through the GL layer and through real
// GL: compiled once against the layer's headers (compare_test.cpp) and once
// against the system's (reference_gl.cpp). Include it after the GL headers.
#pragma once

#include <cstdint>
#include <vector>

#include "gl_call.h"

// Texture images: a pattern of bytes picked by `seed`, enough for the
// largest image the calls give (16 x 16 texels of 4 bytes, rows padded to 8).
static const uint8_t* CallPixels(double seed) {
    static std::vector<uint8_t> pixels[4];
    auto& p = pixels[int(seed) & 3];
    if (p.empty()) {
        uint32_t x = 2654435761u * (uint32_t(seed) + 1);
        for (int i = 0; i < 16 * 72; i++) {
            x = x * 1664525u + 1013904223u;
            p.push_back(uint8_t((x >> 24) & 0xC0 ? x >> 24 : (x >> 24) * 4));
        }
    }
    return p.data();
}

// Makes the call; returns what it returns (glGenLists, glGetError, the value
// glGetIntegerv gives), else 0.
static unsigned ApplyCall(const GlCall& c) {
    const double* a = c.a;
    auto e = [a](int i) { return GLenum(uint32_t(int64_t(a[i]))); };
    auto i = [a](int n) { return GLint(a[n]); };
    auto f = [a](int n) { return float(a[n]); };
    switch (c.op) {
    case GlCall::Enable:
        glEnable(e(0));
        break;
    case GlCall::Disable:
        glDisable(e(0));
        break;
    case GlCall::AlphaFunc:
        glAlphaFunc(e(0), f(1));
        break;
    case GlCall::BlendFunc:
        glBlendFunc(e(0), e(1));
        break;
    case GlCall::DepthMask:
        glDepthMask(GLboolean(i(0)));
        break;
    case GlCall::PolygonMode:
        glPolygonMode(e(0), e(1));
        break;
    case GlCall::PointSize:
        glPointSize(f(0));
        break;
    case GlCall::ShadeModel:
        glShadeModel(e(0));
        break;
    case GlCall::ColorMaterial:
        glColorMaterial(e(0), e(1));
        break;
    case GlCall::Materiali:
        glMateriali(e(0), e(1), i(2));
        break;
    case GlCall::LightModeli:
        glLightModeli(e(0), i(1));
        break;
    case GlCall::GenTextures: {
        GLuint names[4] = {};
        glGenTextures(i(0), names);
        break;
    }
    case GlCall::BindTexture:
        glBindTexture(e(0), GLuint(i(1)));
        break;
    case GlCall::DeleteTextures: {
        GLuint name = GLuint(i(1));
        glDeleteTextures(i(0), &name);
        break;
    }
    case GlCall::TexImage2D:
        glTexImage2D(e(0), i(1), i(2), i(3), i(4), i(5), e(6), e(7),
                     a[8] < 0 ? nullptr : CallPixels(a[8]));
        break;
    case GlCall::TexSubImage2D:
        glTexSubImage2D(e(0), i(1), i(2), i(3), i(4), i(5), e(6), e(7),
                        a[8] < 0 ? nullptr : CallPixels(a[8]));
        break;
    case GlCall::TexParameteri:
        glTexParameteri(e(0), e(1), i(2));
        break;
    case GlCall::TexEnvf:
        glTexEnvf(e(0), e(1), f(2));
        break;
    case GlCall::PixelStorei:
        glPixelStorei(e(0), i(1));
        break;
    case GlCall::Viewport:
        glViewport(i(0), i(1), i(2), i(3));
        break;
    case GlCall::PushAttrib:
        glPushAttrib(GLbitfield(e(0)));
        break;
    case GlCall::PopAttrib:
        glPopAttrib();
        break;
    case GlCall::Clear:
        glClear(GLbitfield(e(0)));
        break;
    case GlCall::ClearColor:
        glClearColor(f(0), f(1), f(2), f(3));
        break;
    case GlCall::MatrixMode:
        glMatrixMode(e(0));
        break;
    case GlCall::LoadIdentity:
        glLoadIdentity();
        break;
    case GlCall::PushMatrix:
        glPushMatrix();
        break;
    case GlCall::PopMatrix:
        glPopMatrix();
        break;
    case GlCall::Rotate:
        glRotatef(f(0), f(1), f(2), f(3));
        break;
    case GlCall::Scale:
        glScalef(f(0), f(1), f(2));
        break;
    case GlCall::Translate:
        glTranslatef(f(0), f(1), f(2));
        break;
    case GlCall::Ortho:
        glOrtho(a[0], a[1], a[2], a[3], a[4], a[5]);
        break;
    case GlCall::Perspective:
        gluPerspective(a[0], a[1], a[2], a[3]);
        break;
    case GlCall::LookAt:
        gluLookAt(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
        break;
    case GlCall::Begin:
        glBegin(e(0));
        break;
    case GlCall::End:
        glEnd();
        break;
    case GlCall::Vertex2f:
        glVertex2f(f(0), f(1));
        break;
    case GlCall::Vertex3f:
        glVertex3f(f(0), f(1), f(2));
        break;
    case GlCall::Vertex3d:
        glVertex3d(a[0], a[1], a[2]);
        break;
    case GlCall::Color3f:
        glColor3f(f(0), f(1), f(2));
        break;
    case GlCall::Color4f:
        glColor4f(f(0), f(1), f(2), f(3));
        break;
    case GlCall::Color4d:
        glColor4d(a[0], a[1], a[2], a[3]);
        break;
    case GlCall::Color4fv: {
        const GLfloat v[4] = {f(0), f(1), f(2), f(3)};
        glColor4fv(v);
        break;
    }
    case GlCall::TexCoord2f:
        glTexCoord2f(f(0), f(1));
        break;
    case GlCall::Normal3f:
        glNormal3f(f(0), f(1), f(2));
        break;
    case GlCall::NewList:
        glNewList(GLuint(i(0)), e(1));
        break;
    case GlCall::EndList:
        glEndList();
        break;
    case GlCall::CallList:
        glCallList(GLuint(i(0)));
        break;
    case GlCall::GenLists:
        return glGenLists(i(0));
    case GlCall::DeleteLists:
        glDeleteLists(GLuint(i(0)), i(1));
        break;
    case GlCall::Flush:
        glFlush();
        break;
    case GlCall::Finish:
        glFinish();
        break;
    case GlCall::GetError:
        return glGetError();
    case GlCall::GetIntegerv: {
        GLint value = -1; // left as it is by a refused query
        glGetIntegerv(e(0), &value);
        return unsigned(value);
    }
    case GlCall::OpCount:
        break;
    }
    return 0;
}

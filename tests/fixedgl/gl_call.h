// One GL call as data: what to call and its arguments, so that a sequence can
// be made through the GL layer and through real GL alike, and printed.
#pragma once

#include <string>

struct GlCall {
    enum Op {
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
        GenTextures,
        BindTexture,
        DeleteTextures,
        TexImage2D,
        TexParameteri,
        TexEnvf,
        PixelStorei,
        Viewport,
        PushAttrib,
        PopAttrib,
        Clear,
        ClearColor,
        MatrixMode,
        LoadIdentity,
        PushMatrix,
        PopMatrix,
        Rotate,
        Scale,
        Translate,
        Ortho,
        Perspective,
        LookAt,
        Begin,
        End,
        Vertex2f,
        Vertex3f,
        Vertex3d,
        Color3f,
        Color4f,
        Color4d,
        Color4fv,
        TexCoord2f,
        Normal3f,
        NewList,
        EndList,
        CallList,
        GenLists,
        DeleteLists,
        Flush,
        Finish,
        GetError,
        GetIntegerv,
        TexSubImage2D,
        OpCount
    } op;
    double a[9];
};

// The call as C, such as "glEnable(0xbe2)".
std::string CallText(const GlCall& call);

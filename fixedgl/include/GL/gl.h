/* The GL 1.1 subset Ondrel draws with, as a layer over OpenGL ES 2.0 (WebGL 1
   in the browser). Each name below maps to a FixedGl function, so a program
   built against this header never reaches a real libGL also in the process.
   Written from what the program calls; a call it does not make is not here.

   Each call behaves as GL 1.1's in any order, with GL 1.1's errors, and
   compiles into display lists as GL 1.1's does (glGenLists, glDeleteLists,
   glGenTextures, glDeleteTextures, glPixelStorei, glFlush, glFinish,
   glGetError and glGetIntegerv run at once; glGetIntegerv answers
   GL_MAX_TEXTURE_SIZE only). A value GL 1.1 takes that the layer does not
   draw gives GL's error for an unknown value:
   - capabilities: GL_ALPHA_TEST, GL_BLEND, GL_COLOR_MATERIAL, GL_DEPTH_TEST,
     GL_DITHER, GL_LIGHTING, GL_POINT_SMOOTH, GL_TEXTURE_2D (no light sources,
     culling, scissor, fog, stipples, clip planes, 1-D textures);
   - glBegin: GL_POINTS, GL_LINES, GL_TRIANGLES, GL_QUADS;
   - glPolygonMode: GL_FRONT_AND_BACK only (the same mode for both faces);
   - glMatrixMode: GL_MODELVIEW, GL_PROJECTION (no texture matrix);
   - lighting: the global ambient light of GL's default (0.2) on the front
     material (emission, ambient, diffuse alpha), which glColorMaterial sets
     in all five modes and which is kept; glMateriali(GL_SHININESS);
     glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER), and GL_LIGHT_MODEL_TWO_SIDE
     off only;
   - textures: 2-D, level images (every mip level, and parts of them with
     glTexSubImage2D) of power-of-two sizes without a border,
     internal formats 1 to 4, GL_ALPHA, GL_LUMINANCE, GL_LUMINANCE_ALPHA,
     GL_RGB, GL_RGBA, given as those formats in GL_UNSIGNED_BYTE; the six
     minifying and two magnifying filters; wrapping GL_REPEAT only (GL_CLAMP
     needs a border colour); environments GL_MODULATE, GL_REPLACE, GL_DECAL
     and GL_BLEND (with GL's black environment colour) by the base format;
   - glPixelStorei: GL_UNPACK_ALIGNMENT and GL_PACK_ALIGNMENT;
   - glPushAttrib: every group, saving the state above that belongs to it;
   - glClear: the colour, depth and stencil buffers (the accumulation
     buffer's bit is taken and clears nothing: there is none). */
#ifndef FIXEDGL_GL_H
#define FIXEDGL_GL_H

#ifdef __cplusplus
extern "C" {
#endif

/* Types and constants OpenGL ES 2.0 shares; the layer's own sources see them
   from <GLES2/gl2.h> first, which declares the same values. */
#ifndef GL_ES_VERSION_2_0
typedef unsigned int GLenum;
typedef unsigned char GLboolean;
typedef unsigned int GLbitfield;
typedef void GLvoid;
typedef signed char GLbyte;
typedef short GLshort;
typedef int GLint;
typedef int GLsizei;
typedef unsigned char GLubyte;
typedef unsigned short GLushort;
typedef unsigned int GLuint;
typedef float GLfloat;
typedef float GLclampf;

#define GL_FALSE 0
#define GL_TRUE 1

#define GL_POINTS 0x0000
#define GL_LINES 0x0001
#define GL_TRIANGLES 0x0004

#define GL_NO_ERROR 0
#define GL_INVALID_ENUM 0x0500
#define GL_INVALID_VALUE 0x0501
#define GL_INVALID_OPERATION 0x0502
#define GL_OUT_OF_MEMORY 0x0505
#define GL_INVALID_FRAMEBUFFER_OPERATION 0x0506

#define GL_DEPTH_BUFFER_BIT 0x00000100
#define GL_STENCIL_BUFFER_BIT 0x00000400
#define GL_COLOR_BUFFER_BIT 0x00004000

#define GL_FRONT 0x0404
#define GL_BACK 0x0405
#define GL_FRONT_AND_BACK 0x0408

#define GL_DEPTH_TEST 0x0B71
#define GL_DITHER 0x0BD0
#define GL_BLEND 0x0BE2
#define GL_TEXTURE_2D 0x0DE1

#define GL_NEVER 0x0200
#define GL_LESS 0x0201
#define GL_EQUAL 0x0202
#define GL_LEQUAL 0x0203
#define GL_GREATER 0x0204
#define GL_NOTEQUAL 0x0205
#define GL_GEQUAL 0x0206
#define GL_ALWAYS 0x0207

#define GL_ZERO 0
#define GL_ONE 1
#define GL_SRC_COLOR 0x0300
#define GL_ONE_MINUS_SRC_COLOR 0x0301
#define GL_SRC_ALPHA 0x0302
#define GL_ONE_MINUS_SRC_ALPHA 0x0303
#define GL_DST_ALPHA 0x0304
#define GL_ONE_MINUS_DST_ALPHA 0x0305
#define GL_DST_COLOR 0x0306
#define GL_ONE_MINUS_DST_COLOR 0x0307
#define GL_SRC_ALPHA_SATURATE 0x0308

#define GL_UNSIGNED_BYTE 0x1401
#define GL_FLOAT 0x1406
#define GL_ALPHA 0x1906
#define GL_RGB 0x1907
#define GL_RGBA 0x1908
#define GL_LUMINANCE 0x1909
#define GL_LUMINANCE_ALPHA 0x190A

#define GL_UNPACK_ALIGNMENT 0x0CF5
#define GL_PACK_ALIGNMENT 0x0D05
#define GL_MAX_TEXTURE_SIZE 0x0D33

#define GL_TEXTURE_MAG_FILTER 0x2800
#define GL_TEXTURE_MIN_FILTER 0x2801
#define GL_TEXTURE_WRAP_S 0x2802
#define GL_TEXTURE_WRAP_T 0x2803
#define GL_NEAREST 0x2600
#define GL_LINEAR 0x2601
#define GL_NEAREST_MIPMAP_NEAREST 0x2700
#define GL_LINEAR_MIPMAP_NEAREST 0x2701
#define GL_NEAREST_MIPMAP_LINEAR 0x2702
#define GL_LINEAR_MIPMAP_LINEAR 0x2703
#define GL_REPEAT 0x2901
#endif /* GL_ES_VERSION_2_0 */

/* GL 1.1 alone. */
#define GL_VERSION_1_1 1
typedef double GLdouble;
typedef double GLclampd;

#define GL_QUADS 0x0007

#define GL_STACK_OVERFLOW 0x0503
#define GL_STACK_UNDERFLOW 0x0504

#define GL_CURRENT_BIT 0x00000001
#define GL_POINT_BIT 0x00000002
#define GL_LINE_BIT 0x00000004
#define GL_POLYGON_BIT 0x00000008
#define GL_POLYGON_STIPPLE_BIT 0x00000010
#define GL_PIXEL_MODE_BIT 0x00000020
#define GL_LIGHTING_BIT 0x00000040
#define GL_FOG_BIT 0x00000080
#define GL_ACCUM_BUFFER_BIT 0x00000200
#define GL_VIEWPORT_BIT 0x00000800
#define GL_TRANSFORM_BIT 0x00001000
#define GL_ENABLE_BIT 0x00002000
#define GL_HINT_BIT 0x00008000
#define GL_EVAL_BIT 0x00010000
#define GL_LIST_BIT 0x00020000
#define GL_TEXTURE_BIT 0x00040000
#define GL_SCISSOR_BIT 0x00080000
#define GL_ALL_ATTRIB_BITS 0x000FFFFF

#define GL_COMPILE 0x1300
#define GL_COMPILE_AND_EXECUTE 0x1301

#define GL_MODELVIEW 0x1700
#define GL_PROJECTION 0x1701

#define GL_POINT 0x1B00
#define GL_LINE 0x1B01
#define GL_FILL 0x1B02

#define GL_POINT_SMOOTH 0x0B10
#define GL_LIGHTING 0x0B50
#define GL_COLOR_MATERIAL 0x0B57
#define GL_ALPHA_TEST 0x0BC0

#define GL_LIGHT_MODEL_LOCAL_VIEWER 0x0B51
#define GL_LIGHT_MODEL_TWO_SIDE 0x0B52

#define GL_FLAT 0x1D00
#define GL_SMOOTH 0x1D01

#define GL_AMBIENT 0x1200
#define GL_DIFFUSE 0x1201
#define GL_SPECULAR 0x1202
#define GL_EMISSION 0x1600
#define GL_SHININESS 0x1601
#define GL_AMBIENT_AND_DIFFUSE 0x1602

#define GL_TEXTURE_ENV 0x2300
#define GL_TEXTURE_ENV_MODE 0x2200
#define GL_MODULATE 0x2100
#define GL_REPLACE 0x1E01
#define GL_DECAL 0x2101

/* The calls. */
void FixedGlAlphaFunc(GLenum func, GLclampf ref);
void FixedGlBegin(GLenum mode);
void FixedGlBindTexture(GLenum target, GLuint texture);
void FixedGlBlendFunc(GLenum sfactor, GLenum dfactor);
void FixedGlCallList(GLuint list);
void FixedGlClear(GLbitfield mask);
void FixedGlClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha);
void FixedGlColor3f(GLfloat red, GLfloat green, GLfloat blue);
void FixedGlColor4d(GLdouble red, GLdouble green, GLdouble blue, GLdouble alpha);
void FixedGlColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void FixedGlColor4fv(const GLfloat* v);
void FixedGlColorMaterial(GLenum face, GLenum mode);
void FixedGlDeleteLists(GLuint list, GLsizei range);
void FixedGlDeleteTextures(GLsizei n, const GLuint* textures);
void FixedGlDepthMask(GLboolean flag);
void FixedGlDisable(GLenum cap);
void FixedGlEnable(GLenum cap);
void FixedGlEnd(void);
void FixedGlEndList(void);
void FixedGlFinish(void);
void FixedGlFlush(void);
GLuint FixedGlGenLists(GLsizei range);
void FixedGlGenTextures(GLsizei n, GLuint* textures);
GLenum FixedGlGetError(void);
void FixedGlGetIntegerv(GLenum pname, GLint* data);
void FixedGlLightModeli(GLenum pname, GLint param);
void FixedGlLoadIdentity(void);
void FixedGlMateriali(GLenum face, GLenum pname, GLint param);
void FixedGlMatrixMode(GLenum mode);
void FixedGlNewList(GLuint list, GLenum mode);
void FixedGlNormal3f(GLfloat nx, GLfloat ny, GLfloat nz);
void FixedGlOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
                  GLdouble zFar);
void FixedGlPixelStorei(GLenum pname, GLint param);
void FixedGlPointSize(GLfloat size);
void FixedGlPolygonMode(GLenum face, GLenum mode);
void FixedGlPopAttrib(void);
void FixedGlPopMatrix(void);
void FixedGlPushAttrib(GLbitfield mask);
void FixedGlPushMatrix(void);
void FixedGlRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
void FixedGlScalef(GLfloat x, GLfloat y, GLfloat z);
void FixedGlShadeModel(GLenum mode);
void FixedGlTexCoord2f(GLfloat s, GLfloat t);
void FixedGlTexEnvf(GLenum target, GLenum pname, GLfloat param);
void FixedGlTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width,
                       GLsizei height, GLint border, GLenum format, GLenum type,
                       const GLvoid* pixels);
void FixedGlTexParameteri(GLenum target, GLenum pname, GLint param);
void FixedGlTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                          GLsizei height, GLenum format, GLenum type, const GLvoid* pixels);
void FixedGlTranslatef(GLfloat x, GLfloat y, GLfloat z);
void FixedGlVertex2f(GLfloat x, GLfloat y);
void FixedGlVertex3d(GLdouble x, GLdouble y, GLdouble z);
void FixedGlVertex3f(GLfloat x, GLfloat y, GLfloat z);
void FixedGlViewport(GLint x, GLint y, GLsizei width, GLsizei height);

/* The layer's own calls, beyond GL 1.1, for the page's GLUT: device pixels
   to each of the program's pixels (viewports and point sizes are multiplied
   by it; 1 unless set), and everything the program made through the layer
   made again in a context that was lost and given back empty (GL_FALSE when
   it is gone again). */
void FixedGlSetPixelScale(GLint scale);
GLboolean FixedGlRestoreContext(void);

#ifdef __cplusplus
}
#endif

/* The program's names; the layer's own sources keep the real ones. */
#ifndef FIXEDGL_IMPLEMENTATION
#define glAlphaFunc FixedGlAlphaFunc
#define glBegin FixedGlBegin
#define glBindTexture FixedGlBindTexture
#define glBlendFunc FixedGlBlendFunc
#define glCallList FixedGlCallList
#define glClear FixedGlClear
#define glClearColor FixedGlClearColor
#define glColor3f FixedGlColor3f
#define glColor4d FixedGlColor4d
#define glColor4f FixedGlColor4f
#define glColor4fv FixedGlColor4fv
#define glColorMaterial FixedGlColorMaterial
#define glDeleteLists FixedGlDeleteLists
#define glDeleteTextures FixedGlDeleteTextures
#define glDepthMask FixedGlDepthMask
#define glDisable FixedGlDisable
#define glEnable FixedGlEnable
#define glEnd FixedGlEnd
#define glEndList FixedGlEndList
#define glFinish FixedGlFinish
#define glFlush FixedGlFlush
#define glGenLists FixedGlGenLists
#define glGenTextures FixedGlGenTextures
#define glGetError FixedGlGetError
#define glGetIntegerv FixedGlGetIntegerv
#define glLightModeli FixedGlLightModeli
#define glLoadIdentity FixedGlLoadIdentity
#define glMateriali FixedGlMateriali
#define glMatrixMode FixedGlMatrixMode
#define glNewList FixedGlNewList
#define glNormal3f FixedGlNormal3f
#define glOrtho FixedGlOrtho
#define glPixelStorei FixedGlPixelStorei
#define glPointSize FixedGlPointSize
#define glPolygonMode FixedGlPolygonMode
#define glPopAttrib FixedGlPopAttrib
#define glPopMatrix FixedGlPopMatrix
#define glPushAttrib FixedGlPushAttrib
#define glPushMatrix FixedGlPushMatrix
#define glRotatef FixedGlRotatef
#define glScalef FixedGlScalef
#define glShadeModel FixedGlShadeModel
#define glTexCoord2f FixedGlTexCoord2f
#define glTexEnvf FixedGlTexEnvf
#define glTexImage2D FixedGlTexImage2D
#define glTexParameteri FixedGlTexParameteri
#define glTexSubImage2D FixedGlTexSubImage2D
#define glTranslatef FixedGlTranslatef
#define glVertex2f FixedGlVertex2f
#define glVertex3d FixedGlVertex3d
#define glVertex3f FixedGlVertex3f
#define glViewport FixedGlViewport
#endif

#endif /* FIXEDGL_GL_H */

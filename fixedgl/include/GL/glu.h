/* The three GLU calls Ondrel makes, over the same layer as <GL/gl.h>:
   the perspective and camera matrices, and the text of an error code. */
#ifndef FIXEDGL_GLU_H
#define FIXEDGL_GLU_H

#include <GL/gl.h>

#ifdef __cplusplus
extern "C" {
#endif

const GLubyte* FixedGluErrorString(GLenum error);
void FixedGluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY,
                    GLdouble centerZ, GLdouble upX, GLdouble upY, GLdouble upZ);
void FixedGluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar);

#ifdef __cplusplus
}
#endif

#ifndef FIXEDGL_IMPLEMENTATION
#define gluErrorString FixedGluErrorString
#define gluLookAt FixedGluLookAt
#define gluPerspective FixedGluPerspective
#endif

#endif /* FIXEDGL_GLU_H */

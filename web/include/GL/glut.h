/* The GLUT subset Ondrel calls, for the page: written from the program's own
   calls and implemented by web/glut.cpp over the browser's events and a
   WebGL 1 canvas. Only the web build puts this folder on the program's
   include path; the desktop build uses the system's freeglut. */
#ifndef ONDREL_WEB_GLUT_H
#define ONDREL_WEB_GLUT_H

/* As with GLUT everywhere, including it brings GL and GLU: here the GL layer's. */
#include <GL/gl.h>
#include <GL/glu.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Display mode bits (GLUT's values). */
#define GLUT_RGBA 0x0000
#define GLUT_DOUBLE 0x0002
#define GLUT_ALPHA 0x0008
#define GLUT_DEPTH 0x0010
#define GLUT_STENCIL 0x0020
#define GLUT_MULTISAMPLE 0x0080

/* Special keys. */
#define GLUT_KEY_F1 0x0001
#define GLUT_KEY_F12 0x000C
#define GLUT_KEY_LEFT 0x0064
#define GLUT_KEY_UP 0x0065
#define GLUT_KEY_RIGHT 0x0066
#define GLUT_KEY_DOWN 0x0067
#define GLUT_KEY_PAGE_UP 0x0068
#define GLUT_KEY_PAGE_DOWN 0x0069
#define GLUT_KEY_HOME 0x006A
#define GLUT_KEY_END 0x006B
#define GLUT_KEY_INSERT 0x006C

/* Mouse buttons and their states; the wheel comes as buttons 3 (up) and 4 (down). */
#define GLUT_LEFT_BUTTON 0
#define GLUT_MIDDLE_BUTTON 1
#define GLUT_RIGHT_BUTTON 2
#define GLUT_DOWN 0
#define GLUT_UP 1

/* What glutGet answers. */
#define GLUT_WINDOW_WIDTH 0x0066
#define GLUT_WINDOW_HEIGHT 0x0067
#define GLUT_SCREEN_WIDTH 0x00C8
#define GLUT_SCREEN_HEIGHT 0x00C9
#define GLUT_ELAPSED_TIME 0x02BC

/* Window states for glutWindowStatusFunc (the page never reports one). */
#define GLUT_HIDDEN 0x0000
#define GLUT_FULLY_RETAINED 0x0001
#define GLUT_PARTIALLY_RETAINED 0x0002
#define GLUT_FULLY_COVERED 0x0003

/* Cursors: the page knows the default and none. */
#define GLUT_CURSOR_INHERIT 0x0064
#define GLUT_CURSOR_NONE 0x0065

void glutInit(int* argc, char** argv);
void glutInitDisplayMode(unsigned int mode);
void glutInitWindowSize(int width, int height);
void glutInitWindowPosition(int x, int y);
int glutCreateWindow(const char* title);

void glutReshapeFunc(void (*callback)(int width, int height));
void glutDisplayFunc(void (*callback)(void));
void glutIdleFunc(void (*callback)(void));
void glutKeyboardFunc(void (*callback)(unsigned char key, int x, int y));
void glutSpecialFunc(void (*callback)(int key, int x, int y));
void glutMouseFunc(void (*callback)(int button, int state, int x, int y));
void glutMotionFunc(void (*callback)(int x, int y));
void glutTimerFunc(unsigned int milliseconds, void (*callback)(int value), int value);
void glutWindowStatusFunc(void (*callback)(int state));

/* Starts the page's animation frames and returns to the browser: it never returns. */
void glutMainLoop(void);

void glutPostRedisplay(void);
void glutSwapBuffers(void);
void glutFullScreen(void);
void glutReshapeWindow(int width, int height);
void glutSetCursor(int cursor);
int glutGet(GLenum what);

#ifdef __cplusplus
}
#endif

#endif /* ONDREL_WEB_GLUT_H */

/* The page's GLUT with the extensions Ondrel uses: whether the window is full
   screen, and the modifier keys that arrive as special keys. */
#ifndef ONDREL_WEB_FREEGLUT_H
#define ONDREL_WEB_FREEGLUT_H

#include <GL/glut.h>

#define GLUT_FULL_SCREEN 0x01FF

#define GLUT_KEY_NUM_LOCK 0x006D
#define GLUT_KEY_BEGIN 0x006E
#define GLUT_KEY_DELETE 0x006F
#define GLUT_KEY_SHIFT_L 0x0070
#define GLUT_KEY_SHIFT_R 0x0071
#define GLUT_KEY_CTRL_L 0x0072
#define GLUT_KEY_CTRL_R 0x0073
#define GLUT_KEY_ALT_L 0x0074
#define GLUT_KEY_ALT_R 0x0075
#define GLUT_KEY_SUPER_L 0x0076
#define GLUT_KEY_SUPER_R 0x0077

#endif /* ONDREL_WEB_FREEGLUT_H */

// The frame-rate limit for this program on a given renderer: the same window
// and display mode (double-buffered RGBA, depth, multisampling), full screen,
// redrawn from the idle callback, each frame only a clear and a swap.
// "single" as the argument drops multisampling, to show what it costs.
#include <cstring> // strcmp
#include <GL/glut.h>

static void Display() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
}

static void Idle() {
    glutPostRedisplay();
}

int main(int argc, char** argv) {
    glutInit(&argc, argv); // takes GLUT's own options out of argv
    bool multisample = !(argc > 1 && strcmp(argv[1], "single") == 0);
    unsigned mode = GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH;
    glutInitDisplayMode(multisample ? mode | GLUT_MULTISAMPLE : mode);
    glutInitWindowSize(640, 480);
    // As the program does: an explicit origin, so full screen covers the screen.
    glutInitWindowPosition(0, 0);
    glutCreateWindow("swap limit");
    glutDisplayFunc(Display);
    glutIdleFunc(Idle);
    glutFullScreen();
    glClearColor(0, 0, 0, 1);
    glutMainLoop();
    return 0;
}

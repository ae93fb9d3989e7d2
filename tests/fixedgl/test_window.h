// The layer tests' window: square, drawn only when a test asks.
#pragma once

#include <chrono>
#include <GL/freeglut.h> // with the layer's <GL/gl.h>, first on the include path

inline void NoDisplay() {}

// A window of size x size, once the X server has given it that size; its id,
// or 0 when the size never comes.
inline int OpenSquareWindow(const char* title, int size) {
    glutInitWindowSize(size, size);
    int window = glutCreateWindow(title);
    glutDisplayFunc(NoDisplay);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (glutGet(GLUT_WINDOW_WIDTH) != size || glutGet(GLUT_WINDOW_HEIGHT) != size) {
        if (std::chrono::steady_clock::now() >= until) return 0;
        glutMainLoopEvent();
    }
    glutSwapBuffers(); // Mesa sizes the back buffer at the first swap
    return window;
}

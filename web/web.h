// The page's ground, in the browser build only: the GLUT subset the program
// calls, over html5.h's events and a WebGL 1 canvas (glut.cpp; the program
// includes it as <GL/freeglut.h> from include/), and the page's test entry
// (test_entry.cpp), which the platform's clock follows.
#pragma once

// Whether the page was opened as the test entry (the URL's query holds "test").
bool PageTestEntry();

// The test entry's clock in milliseconds: 0 until a test sets it.
double PageTestClockMs();

// The page's clock in milliseconds: performance.now() less the time the page
// was hidden or its wallpaper host had it paused (glut.cpp).
double PageSeenMs();

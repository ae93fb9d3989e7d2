// Between the page's GLUT (glut.cpp) and its test entry's hooks (test_entry.cpp).
#pragma once

// What reached the program, as the tests read it back from Module.glutEvents.
enum RecordedEvent { ReshapeEvent, KeyboardEvent, SpecialEvent, MouseEvent, MotionEvent };

// test_entry.cpp: keeps [what, a, b, c, d] for the tests, in the test entry only.
void RecordForTests(RecordedEvent what, int a, int b, int c = 0, int d = 0);
// test_entry.cpp: one more frame drawn, its display callback having taken that long.
void CountFrameDrawn(double displayMs);

// glut.cpp: the size, then one frame now, unless the program has exited.
void DrawFrameNow();

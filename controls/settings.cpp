// The scene settings' defaults, the application state outside them, and the
// reset that brings the settings back.
#include <GL/gl.h>

#include "animation/animation.h"
#include "app/app.h"
#include "controls/controls.h"

// Application state: all of it, one of each, on the GLUT thread.
float NowSeconds = 0;
double LastFrameTime = 0;
float FrameStep = 0;
int MotionPaused = 0;
int HelpShown = 0;
float FadeLevel = 1.0f;
int MouseOffsetX = 0;
int MouseOffsetY = 0;
int MouseDragging = 0;
int FrameCounter = 0;
int FramesPerSecond = 30;
double NextRateSecond = 1.0;

SceneSettings::~SceneSettings() {}

void ResetParameters() {
    SeedRandom(FrameClock);
    glClearColor(0, 0, 0, 1);

    Settings.fov = 130;
    Settings.letterbox = 0;
    Settings.universe = 1;
    Settings.clearEachFrame = 1;
    Settings.spotLights = 0;
    Settings.textures = 1;
    Settings.polyMode = 0;
    Settings.option = 0;
    Settings.fpsClock = 0;
    Settings.rotateSpeed = 1.0f;
    Settings.movementSpeed = 1.0f;
    Settings.cameraZ = 0.8f;
    Settings.objectSize = 1.0f;
    Settings.mainSpeed = 1.0f;
    Settings.arrowY = 0.6f;
    Settings.lightRotateSpeed = 1.0f;

    // Calls off an exit countdown under way, and resumes paused motion.
    FadeLevel = 1.0f;
    MotionPaused = 0;
}

// The scene settings' defaults, the application state outside them, and the
// reset that brings the settings back.
#include <GL/gl.h>

#include "animation/animation.h"
#include "controls/controls.h"
#include "shell/shell.h"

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
int FpsClockDefault = 0;

SceneSettings::~SceneSettings() {}

void SetDefaultSettings(SceneSettings& settings) {
    settings.fov = 130;
    settings.letterbox = 0;
    settings.universe = 1;
    settings.clearEachFrame = 1;
    settings.spotLights = 0;
    settings.textures = 1;
    settings.polyMode = 0;
    settings.option = 0;
    settings.fpsClock = FpsClockDefault;
    settings.rotateSpeed = 1.0f;
    settings.movementSpeed = 1.0f;
    settings.cameraZ = 0.8f;
    settings.objectSize = 1.0f;
    settings.mainSpeed = 1.0f;
    settings.arrowY = 0.6f;
    settings.lightRotateSpeed = 1.0f;
}

OscillatorSpeeds SpeedsOf(const SceneSettings& settings) {
    return {settings.mainSpeed, settings.rotateSpeed, settings.movementSpeed,
            settings.lightRotateSpeed};
}

void ResetParameters() {
    SeedRandom(FrameClock);
    glClearColor(0, 0, 0, 1);

    SetDefaultSettings(Settings);

    // Calls off an exit countdown under way, and resumes paused motion.
    FadeLevel = 1.0f;
    MotionPaused = 0;
}

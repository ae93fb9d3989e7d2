// Controls: the adjustable scene settings, the shared application state, the
// reset, and the keyboard and mouse commands that change them.
#pragma once

#include <cstdint>

class SceneSettings {
  public:
    // Sets nothing: the one instance lives in zero-initialised static storage
    // and holds zeros until ResetParameters gives it its defaults.
    SceneSettings() {}
    virtual ~SceneSettings();

    int fov;
    int letterbox;
    int universe;
    int clearEachFrame;
    int spotLights;
    int textures;
    int polyMode;
    int option;
    int fpsClock;
    float rotateSpeed;
    float movementSpeed;
    float cameraZ;
    float objectSize;
    float mainSpeed;
    float arrowY;
    float lightRotateSpeed;
};
extern SceneSettings Settings;

// Application state outside the settings.
extern float NowSeconds;
extern double LastFrameTime;
extern float FrameStep;
extern int MotionPaused;
extern int HelpShown;
extern float FadeLevel;
extern int MouseOffsetX;
extern int MouseOffsetY;
extern int MouseDragging;
extern int FrameCounter;
extern int FramesPerSecond;
extern double NextRateSecond;

void ResetParameters();

// Input commands (registered by Init).
extern int LetterboxStep;
extern int AppFullScreen;
void OnKeyboard(unsigned char key, int x, int y);
void OnOptionKey(char key);
void OnSpecialKey(int key, int x, int y);
void OnMouse(int button, int state, int x, int y);
void OnMotion(int x, int y);

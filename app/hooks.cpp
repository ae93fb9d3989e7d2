// The application hosted by the shell: start-up set-up, the per-frame
// sequence and the release of the GL objects on the way out.
#include <algorithm> // max
#include <cmath>     // sqrt
#include <cstdlib>   // exit
#include <GL/glut.h>

#include "animation/animation.h"
#include "app/app.h"
#include "controls/controls.h"
#include "overlay/overlay.h"
#include "pictures/pictures.h"
#include "resources/resources.h"
#include "scene/scene.h"

static const int OscillatorCount = 60;
static const double ReseedChance = 0.0001; // per frame
static const double LongestFrameStep = 0.1;
static const float StandInFrameStep = 0.05f; // replaces a stall, so motion does not jump
static const double FadeRate = 0.5;          // per second of frame step
static const float FadeExitLevel = 0.1f;
static const float CaptionSeconds = 6.0f;
static const float CaptionSize = 80.0f;
static const double StarTurnFrequency = 0.01, StarTurnAmplitude = 720, StarTurnOffset = -360;

const char* GetWindowTitle() {
    return "Quorvane";
}

bool PreInit() {
    SeedRandom(FrameClock);
    return true;
}

bool Init() {
    ResetParameters();
    glClearColor(0, 0, 0, 1);
    glutKeyboardFunc(OnKeyboard);
    glutSpecialFunc(OnSpecialKey);
    glutMouseFunc(OnMouse);
    glutMotionFunc(OnMotion);
    // Inside another program's window that window's size is the size; the
    // system's screensaver window is made over every monitor from the start.
    if (ShellOptions.hostWindow == 0 && !ShellOptions.screensaver) glutFullScreen();
    ApplyView();

    // Material and light-model state for when the lighting toggle is on; no
    // light source is ever enabled, so only the global ambient light applies.
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, 30);
    glShadeModel(GL_SMOOTH);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glAlphaFunc(GL_GREATER, 0.0f);
    glDisable(GL_DITHER);

    RandomizeOscillators(OscillatorCount);
    glEnable(GL_POINT_SMOOTH);
    Stars.Build(1000, 2.0f, 0.5f);
    // A preview's pictures are decoded no larger than its window needs: the
    // host's size, which the window took as it was made (GLUT hears of it
    // only at the first reshape, after the pictures have started loading).
    uint32_t hostWidth = 0, hostHeight = 0;
    HostSize(&hostWidth, &hostHeight);
    PictureWindowSide = int(std::max(hostWidth, hostHeight));
    LoadTextures();
    StartPictures();
    Overlay.fontTexture = Textures.names[0];
    InitSheetGrid();
    // As the system's screensaver every key ends the run: no key to press.
    if (!ShellOptions.screensaver) Overlay.ShowMessage("Press ? key for Help Screen");
    if (ShellOptions.hostWindow == 0) glutSetCursor(GLUT_CURSOR_NONE); // a host's cursor is its own
    return true;
}

float NextFrameStep(double now, double lastFrameTime) {
    float step = float(now - lastFrameTime);
    return step > LongestFrameStep ? StandInFrameStep : step;
}

float TitleCaptionAlpha(float nowSeconds) {
    return float(1.0 - sqrt(nowSeconds / double(CaptionSeconds)));
}

// The boundary moves by whole seconds, so after a stall it catches up one
// frame at a time and the rate reads 1 meanwhile.
static void CountFrame() {
    FrameCounter += 1;
    if (NowSeconds >= NextRateSecond) {
        NextRateSecond += 1.0;
        FramesPerSecond = FrameCounter;
        FrameCounter = 0;
    }
}

// The countdown Escape starts falls by the time that passes: a frame's step,
// or the real time while the window is hidden and no frame is drawn.
static void RunExitCountdown(float step) {
    if (FadeLevel < 1.0f) {
        FadeLevel = float(FadeLevel - step * FadeRate);
        if (FadeLevel < FadeExitLevel) {
            Shutdown();
            exit(0);
        }
    }
}

static void DrawStarField() {
    glPushMatrix();
    glRotatef(float(Oscillate(1, StarTurnFrequency, StarTurnAmplitude, StarTurnOffset)), 0, 1, 0);
    glRotatef(float(Oscillate(2, StarTurnFrequency, StarTurnAmplitude, StarTurnOffset)), 1, 0, 0);
    glRotatef(float(Oscillate(3, StarTurnFrequency, StarTurnAmplitude, StarTurnOffset)), 0, 0, 1);
    Stars.Draw();
    glPopMatrix();
}

bool DrawFrame() {
    // The user's pictures join the sheet as they are decoded; the first for a full period.
    if (ReceivePictures(CurrentPicture)) CurrentPicture = -1;
    if (Frand(1.0) < ReseedChance) SeedRandom(FrameClock);

    double t = FrameClock * 0.001;
    NowSeconds = float(t);
    FrameStep = NextFrameStep(t, LastFrameTime);
    LastFrameTime = NowSeconds;

    if (MotionPaused == 0) StepOscillators(OscillatorCount, FrameStep, SpeedsOf(Settings));
    CountFrame();

    ApplyView();
    ApplyWorldRotation();
    if (Settings.clearEachFrame == 1) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (Settings.universe == 1) DrawStarField();

    if (Settings.spotLights == 1) glEnable(GL_LIGHTING);
    DrawObject();
    if (Settings.spotLights == 1) glDisable(GL_LIGHTING);

    if (Overlay.messageExpiry != 0.0) Overlay.RefreshMessage();
    if (Settings.fpsClock == 1) Overlay.DrawFrameRate(FramesPerSecond);
    if (HelpShown == 1) DrawHelpScreen();

    RunExitCountdown(FrameStep);

    if (NowSeconds < CaptionSeconds)
        DrawTitleCaption("Ondrel", int16_t(TruncateToInt32(WindowWidth * 0.1)),
                         int16_t(TruncateToInt32(WindowHeight * 0.8)),
                         CaptionSize * float(ScreenScale), TitleCaptionAlpha(NowSeconds));
    Overlay.ReportGLError();
    return true;
}

// Everything else stands still with the frame clock.
void PassHiddenTime(float seconds) {
    RunExitCountdown(seconds);
}

void Shutdown() {
    Stars.Destroy();
    StopPictures();
    ReleaseTextures();
}

void ResetApplicationState() {
    FrameClock = 0;
    NowSeconds = 0;
    LastFrameTime = 0;
    FrameStep = 0;
    MotionPaused = 0;
    HelpShown = 0;
    FadeLevel = 1.0f;
    MouseOffsetX = MouseOffsetY = 0;
    MouseDragging = 0;
    FrameCounter = 0;
    FramesPerSecond = 30;
    NextRateSecond = 1.0;
    LetterboxStep = 0;
    AppFullScreen = 1;
    Overlay = TextOverlay();
    Textures = TextureTable{}; // the next Init fills it from its first entry
    CurrentPicture = -1;
    LastPictureChange = 0;
    WorldAngleX = WorldAngleY = 0;
}

void ShowPictures(const char* folder) {
    if (folder) {
        ReplaceSheetPictures(folder);
    } else {
        // The page's pictures are gone: the built-in ones again, and whatever
        // was handed over and not yet shown dropped.
        StopPictures();
        if (Textures.count > 1) glDeleteTextures(Textures.count - 1, Textures.names + 1);
        Textures.count = 1;
        AppendBuiltInPictures(nullptr);
    }
    CurrentPicture = -1; // the first of them from the next frame, for a full period
}

bool SetPictureTime(double seconds) {
    // Also refuses NaN, which no comparison holds.
    if (!(seconds >= LeastPictureSeconds && seconds <= MostPictureSeconds)) return false;
    PictureTimeSeconds = seconds;
    return true;
}

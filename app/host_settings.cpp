// The settings a wallpaper's host hands the page, as the program's own
// values: the speed and size factors as the keys make them, the time per
// picture within its bounds.
#include <cmath> // std::isfinite

#include "app/app.h"
#include "controls/controls.h"
#include "scene/scene.h"

float FactorAfterPresses(int presses) {
    float factor = 1.0f;
    double step = presses < 0 ? DecreaseFactor : IncreaseFactor;
    for (int i = presses < 0 ? presses : -presses; i < 0; ++i)
        ScaleSetting(factor, step);
    return factor;
}

double HostPictureSeconds(double seconds) {
    if (!std::isfinite(seconds)) return DefaultPictureSeconds;
    return seconds < LeastPictureSeconds  ? LeastPictureSeconds
           : seconds > MostPictureSeconds ? MostPictureSeconds
                                          : seconds;
}

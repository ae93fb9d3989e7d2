// A picture's embedded ICC profile turned into sRGB with Little CMS: a
// camera set to Adobe RGB or a phone's Display P3 would look dull and
// shifted taken as sRGB. A profile Little CMS cannot read, or one that is
// not for RGB pictures (grey, CMYK: their pixels have become RGB already),
// is ignored: the picture is then shown as stored, with no line.
#include "pictures/pictures.h"

#include <cstdlib> // malloc, free
#include <cstring> // memcpy
#include <memory>  // unique_ptr
#include <new>     // nothrow

#include <lcms2.h>

namespace {

void Silent(cmsContext, cmsUInt32Number, const char*) {}

// A context of its own for each conversion: the loader's thread and a
// test's may convert at once, and Little CMS's errors go nowhere.
struct Colour {
    cmsContext context = nullptr;
    cmsHPROFILE from = nullptr, to = nullptr;
    cmsHTRANSFORM transform = nullptr;
    ~Colour() {
        if (transform) cmsDeleteTransform(transform);
        if (to) cmsCloseProfile(to);
        if (from) cmsCloseProfile(from);
        if (context) cmsDeleteContext(context);
    }
};

} // namespace

void KeepProfile(DecodedSquare* square, const unsigned char* profile, size_t length) {
    if (!profile || length == 0 || length > MostProfileBytes || square->profile) return;
    square->profile = static_cast<unsigned char*>(malloc(length));
    if (!square->profile) return;
    std::memcpy(square->profile, profile, length);
    square->profileBytes = length;
}

struct SrgbTransform {
    Colour colour;
    int channels;
};

SrgbTransform* OpenSrgbTransform(const unsigned char* profile, size_t length, int channels) {
    if (!profile || length == 0 || length > MostProfileBytes || (channels != 3 && channels != 4))
        return nullptr;
    std::unique_ptr<SrgbTransform> t(new (std::nothrow) SrgbTransform);
    if (!t) return nullptr;
    t->channels = channels;
    Colour& c = t->colour;
    c.context = cmsCreateContext(nullptr, nullptr);
    if (!c.context) return nullptr;
    cmsSetLogErrorHandlerTHR(c.context, Silent);
    c.from = cmsOpenProfileFromMemTHR(c.context, profile, cmsUInt32Number(length));
    if (!c.from || cmsGetColorSpace(c.from) != cmsSigRgbData) return nullptr;
    const cmsProfileClassSignature kind = cmsGetDeviceClass(c.from);
    if (kind != cmsSigInputClass && kind != cmsSigDisplayClass && kind != cmsSigColorSpaceClass &&
        kind != cmsSigOutputClass)
        return nullptr;
    c.to = cmsCreate_sRGBProfileTHR(c.context);
    if (!c.to) return nullptr;
    const cmsUInt32Number format = channels == 4 ? TYPE_RGBA_8 : TYPE_RGB_8;
    // Perceptual, as viewers show photos; the profile's own intent where it has no table for it.
    c.transform = cmsCreateTransformTHR(c.context, c.from, format, c.to, format, INTENT_PERCEPTUAL,
                                        channels == 4 ? cmsFLAGS_COPY_ALPHA : 0);
    if (!c.transform) return nullptr;
    return t.release();
}

void TransformToSrgb(SrgbTransform* transform, unsigned char* pixels, size_t count) {
    // In parts of at most a million pixels: Little CMS counts pixels in 32 bits.
    constexpr size_t Part = 1 << 20;
    for (size_t done = 0; done < count; done += Part) {
        size_t n = count - done < Part ? count - done : Part;
        unsigned char* at = pixels + done * size_t(transform->channels);
        cmsDoTransform(transform->colour.transform, at, at, cmsUInt32Number(n));
    }
}

void CloseSrgbTransform(SrgbTransform* transform) {
    delete transform;
}

bool ConvertToSrgb(const unsigned char* profile, size_t length, unsigned char* pixels, size_t count,
                   int channels) {
    SrgbTransform* transform = OpenSrgbTransform(profile, length, channels);
    if (!transform) return false;
    TransformToSrgb(transform, pixels, count);
    CloseSrgbTransform(transform);
    return true;
}

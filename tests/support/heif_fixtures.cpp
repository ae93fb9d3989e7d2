// HEIF files for the tests: libheif's encoders for single pictures, and a
// grid file built box by box around one encoded tile (libheif 1.15 writes
// no grids).
#include "heif_fixtures.h"

#include <cstdint>
#include <cstring>

#include <libheif/heif.h>

namespace heif_fixtures {

namespace {

heif_error Append(heif_context*, const void* data, size_t size, void* out) {
    Bytes* bytes = static_cast<Bytes*>(out);
    bytes->insert(bytes->end(), static_cast<const unsigned char*>(data),
                  static_cast<const unsigned char*>(data) + size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

uint32_t Get32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint32_t Get16(const unsigned char* p) {
    return uint32_t(p[0]) << 8 | p[1];
}
void Put(Bytes* out, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out->push_back((unsigned char)(value >> (8 * i)));
}
void PutType(Bytes* out, const char* type) {
    out->insert(out->end(), type, type + 4);
}
// A box around `body`: its size, its type, and for a full box version and flags.
Bytes Box(const char* type, const Bytes& body, int version = -1, uint32_t flags = 0) {
    Bytes out;
    Put(&out, body.size() + 8 + (version >= 0 ? 4 : 0), 4);
    PutType(&out, type);
    if (version >= 0) Put(&out, uint32_t(version) << 24 | flags, 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

struct Span {
    size_t at = 0, size = 0; // the whole box
    size_t body = 0;         // its contents, after the header
};
// The child boxes of [from, to), by type.
bool Find(const Bytes& file, size_t from, size_t to, const char* type, Span* found) {
    for (size_t at = from; at + 8 <= to;) {
        size_t size = Get32(&file[at]);
        if (size < 8 || at + size > to) return false;
        if (std::memcmp(&file[at + 4], type, 4) == 0) {
            *found = {at, size, at + 8};
            return true;
        }
        at += size;
    }
    return false;
}

} // namespace

Bytes Encode(const Picture& picture, bool avif, std::string* error) {
    Bytes out;
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    heif_encoding_options* options = heif_encoding_options_alloc();
    auto failed = [&](const heif_error& e) {
        if (e.code == heif_error_Ok) return false;
        if (error) *error = e.message;
        return true;
    };
    const bool deep = picture.bits > 8;
    const heif_chroma chroma =
        picture.alpha ? (deep ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RGBA)
                      : (deep ? heif_chroma_interleaved_RRGGBB_LE : heif_chroma_interleaved_RGB);
    const int channels = picture.alpha ? 4 : 3;
    do {
        if (failed(heif_context_get_encoder_for_format(
                context, avif ? heif_compression_AV1 : heif_compression_HEVC, &encoder)))
            break;
        if (picture.lossless) {
            heif_encoder_set_lossless(encoder, 1);
            heif_encoder_set_parameter(encoder, "chroma", "444");
        } else {
            heif_encoder_set_lossy_quality(encoder, 90);
            // As phones write them (libaom otherwise picks a subsampling it
            // then asserts against for 10 bits).
            heif_encoder_set_parameter(encoder, "chroma", "420");
        }
        if (failed(heif_image_create(picture.width, picture.height, heif_colorspace_RGB, chroma,
                                     &image)))
            break;
        if (failed(heif_image_add_plane(image, heif_channel_interleaved, picture.width,
                                        picture.height, picture.bits)))
            break;
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                for (int c = 0; c < channels; ++c) {
                    unsigned value = picture.rgba[(size_t(y) * picture.width + x) * 4 + c];
                    if (deep) {
                        value = value * 1023 / 255;
                        uint8_t* p = plane + size_t(y) * stride + (size_t(x) * channels + c) * 2;
                        p[0] = uint8_t(value), p[1] = uint8_t(value >> 8);
                    } else {
                        plane[size_t(y) * stride + size_t(x) * channels + c] = uint8_t(value);
                    }
                }
        if (!picture.profile.empty() &&
            failed(heif_image_set_raw_color_profile(image, "prof", picture.profile.data(),
                                                    picture.profile.size())))
            break;
        options->save_alpha_channel = picture.alpha;
        options->image_orientation = heif_orientation(picture.orientation);
        if (failed(heif_context_encode_image(context, image, encoder, options, nullptr))) break;
        heif_writer writer = {1, Append};
        if (failed(heif_context_write(context, &writer, &out))) out.clear();
    } while (false);
    heif_encoding_options_free(options);
    if (image) heif_image_release(image);
    if (encoder) heif_encoder_release(encoder);
    heif_context_free(context);
    return out;
}

Bytes Grid(const Bytes& tile, int rows, int columns, int width, int height) {
    Span ftyp, meta, hdlr, iloc, iprp, ipco, ipma, pitm;
    if (!Find(tile, 0, tile.size(), "ftyp", &ftyp) || !Find(tile, 0, tile.size(), "meta", &meta))
        return {};
    const size_t metaBody = meta.body + 4, metaEnd = meta.at + meta.size;
    if (!Find(tile, metaBody, metaEnd, "hdlr", &hdlr) ||
        !Find(tile, metaBody, metaEnd, "iloc", &iloc) ||
        !Find(tile, metaBody, metaEnd, "pitm", &pitm) ||
        !Find(tile, metaBody, metaEnd, "iprp", &iprp) ||
        !Find(tile, iprp.body, iprp.at + iprp.size, "ipco", &ipco) ||
        !Find(tile, iprp.body, iprp.at + iprp.size, "ipma", &ipma))
        return {};
    const uint32_t picture = Get16(&tile[pitm.body + 4]);
    // The picture's data: iloc version 0 or 1, its first extent.
    const unsigned char* p = &tile[iloc.body];
    const int version = p[0];
    const int offsetSize = p[4] >> 4, lengthSize = p[4] & 15, baseSize = p[5] >> 4;
    if (version > 1) return {};
    size_t at = 6;
    uint32_t items = Get16(p + at);
    at += 2;
    auto read = [&](int bytes) {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = v << 8 | p[at++];
        return v;
    };
    uint64_t dataAt = 0, dataSize = 0;
    for (uint32_t i = 0; i < items; ++i) {
        uint32_t id = uint32_t(read(2));
        if (version == 1) read(2); // construction method
        read(2);                   // data reference
        uint64_t base = read(baseSize);
        uint32_t extents = uint32_t(read(2));
        uint64_t offset = base + read(offsetSize), length = read(lengthSize);
        for (uint32_t e = 1; e < extents; ++e)
            read(offsetSize), read(lengthSize);
        if (id == picture) dataAt = offset, dataSize = length;
    }
    if (!dataSize || dataAt + dataSize > tile.size()) return {};
    // The picture's property associations, as indices into ipco.
    const unsigned char* m = &tile[ipma.body];
    const int ipmaVersion = m[0];
    const bool wide = m[3] & 1;
    at = 4;
    std::vector<uint32_t> associations;
    uint32_t entries = Get32(m + at);
    at += 4;
    for (uint32_t i = 0; i < entries; ++i) {
        uint32_t id = ipmaVersion < 1 ? Get16(m + at) : Get32(m + at);
        at += ipmaVersion < 1 ? 2 : 4;
        int count = m[at++];
        for (int k = 0; k < count; ++k) {
            uint32_t a = wide ? Get16(m + at) : ((uint32_t(m[at]) << 8) & 0x8000) | (m[at] & 0x7F);
            at += wide ? 2 : 1;
            if (id == picture) associations.push_back(a);
        }
    }
    int properties = 0;
    for (size_t q = ipco.body; q + 8 <= ipco.at + ipco.size; q += Get32(&tile[q]))
        ++properties;

    const uint32_t tiles = uint32_t(rows * columns), gridId = tiles + 1;
    Bytes gridData;
    Put(&gridData, 0, 1), Put(&gridData, 0, 1), Put(&gridData, uint32_t(rows - 1), 1),
        Put(&gridData, uint32_t(columns - 1), 1), Put(&gridData, uint32_t(width), 2),
        Put(&gridData, uint32_t(height), 2);

    auto metaWith = [&](uint64_t mdatBody) {
        Bytes pitmBody;
        Put(&pitmBody, gridId, 2);
        Bytes ilocBody = {0x44, 0x00};
        Put(&ilocBody, gridId, 2);
        for (uint32_t id = 1; id <= gridId; ++id) {
            Put(&ilocBody, id, 2), Put(&ilocBody, 0, 2), Put(&ilocBody, 1, 2);
            Put(&ilocBody, id == gridId ? mdatBody + dataSize : mdatBody, 4);
            Put(&ilocBody, id == gridId ? gridData.size() : dataSize, 4);
        }
        Bytes iinfBody;
        Put(&iinfBody, gridId, 2);
        for (uint32_t id = 1; id <= gridId; ++id) {
            Bytes infe;
            Put(&infe, id, 2), Put(&infe, 0, 2);
            PutType(&infe, id == gridId ? "grid" : (tile[ftyp.body] == 'a' ? "av01" : "hvc1"));
            infe.push_back(0);
            Bytes box = Box("infe", infe, 2);
            iinfBody.insert(iinfBody.end(), box.begin(), box.end());
        }
        Bytes dimg;
        Put(&dimg, gridId, 2), Put(&dimg, tiles, 2);
        for (uint32_t id = 1; id <= tiles; ++id)
            Put(&dimg, id, 2);
        Bytes irefBody = Box("dimg", dimg);
        Bytes ipcoBody(tile.begin() + long(ipco.body), tile.begin() + long(ipco.at + ipco.size));
        Bytes ispe;
        Put(&ispe, uint32_t(width), 4), Put(&ispe, uint32_t(height), 4);
        Bytes ispeBox = Box("ispe", ispe, 0);
        ipcoBody.insert(ipcoBody.end(), ispeBox.begin(), ispeBox.end());
        Bytes ipmaBody;
        Put(&ipmaBody, gridId, 4);
        for (uint32_t id = 1; id <= gridId; ++id) {
            Put(&ipmaBody, id, 2);
            if (id == gridId) {
                Put(&ipmaBody, 1, 1), Put(&ipmaBody, uint32_t(properties + 1), 2);
            } else {
                Put(&ipmaBody, associations.size(), 1);
                for (uint32_t a : associations)
                    Put(&ipmaBody, a, 2);
            }
        }
        Bytes iprpBody = Box("ipco", ipcoBody);
        Bytes ipmaBox = Box("ipma", ipmaBody, 0, 1);
        iprpBody.insert(iprpBody.end(), ipmaBox.begin(), ipmaBox.end());
        Bytes body(tile.begin() + long(hdlr.at), tile.begin() + long(hdlr.at + hdlr.size));
        for (const Bytes& box :
             {Box("pitm", pitmBody, 0), Box("iloc", ilocBody, 0), Box("iinf", iinfBody, 0),
              Box("iref", irefBody, 0), Box("iprp", iprpBody)})
            body.insert(body.end(), box.begin(), box.end());
        return Box("meta", body, 0);
    };
    const size_t metaSize = metaWith(0).size();
    Bytes out(tile.begin() + long(ftyp.at), tile.begin() + long(ftyp.at + ftyp.size));
    Bytes metaBox = metaWith(out.size() + metaSize + 8);
    out.insert(out.end(), metaBox.begin(), metaBox.end());
    Bytes mdat(tile.begin() + long(dataAt), tile.begin() + long(dataAt + dataSize));
    mdat.insert(mdat.end(), gridData.begin(), gridData.end());
    Bytes mdatBox = Box("mdat", mdat);
    out.insert(out.end(), mdatBox.begin(), mdatBox.end());
    return out;
}

void ClaimSize(Bytes* file, unsigned width, unsigned height) {
    for (size_t at = 4; at + 16 <= file->size(); ++at)
        if (std::memcmp(&(*file)[at], "ispe", 4) == 0)
            for (int i = 0; i < 4; ++i) {
                (*file)[at + 8 + size_t(i)] = (unsigned char)(width >> (24 - 8 * i));
                (*file)[at + 12 + size_t(i)] = (unsigned char)(height >> (24 - 8 * i));
            }
}

} // namespace heif_fixtures

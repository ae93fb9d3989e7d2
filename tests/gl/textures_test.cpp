// Texture loading against a real context: what the textures hold, the GL
// state a load leaves behind, missing files, the table, and the release.
#include "gl_fixture.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "fixtures.h"
#include "pictures/pictures.h"
#include "shell/shell.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct Load {
    const char* file;
    int alphaValue, threshold;
};
const Load TableLoads[] = {
    {"font.bmp", -1, 0}, {"morvash128.bmp", 250, 10}, {"tiskcolor128.bmp", 250, 0}};

// Runs the test inside a folder of its own, as LoadTextures reads the working directory.
class WorkingDirectory {
  public:
    explicit WorkingDirectory(const std::string& path) {
        if (!getcwd(previous_, sizeof previous_)) previous_[0] = 0;
        entered_ = chdir(path.c_str()) == 0;
    }
    ~WorkingDirectory() {
        if (previous_[0] && chdir(previous_) != 0)
            ADD_FAILURE() << "cannot return to " << previous_;
    }
    bool entered() const { return entered_; }

  private:
    char previous_[PATH_MAX];
    bool entered_;
};

Bytes Expected(const Bytes& file, int alphaValue, int threshold) {
    Bytes rgba(TextureImageBytes);
    size_t length = file.size() > size_t(BmpPixelOffset) ? file.size() - BmpPixelOffset : 0;
    DecodeBmpPixels(file.data() + (length ? BmpPixelOffset : 0), length, alphaValue, threshold,
                    rgba.data());
    return rgba;
}

Bytes TextureImage(GLuint name) {
    Bytes rgba(TextureImageBytes, 0xAB);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

GLint Integer(GLenum what) {
    GLint value = -1;
    glGetIntegerv(what, &value);
    return value;
}

GLint EnvMode() {
    GLint mode = -1;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    return mode;
}

// Texture names generated around an action, to tell whether the action
// generated one in between: the names come in steps the probe measures first.
struct NameProbe {
    GLuint step = 0;
    std::vector<GLuint> kept;
    GLuint Generate() {
        GLuint name = 0;
        glGenTextures(1, &name);
        kept.push_back(name);
        return name;
    }
    NameProbe() {
        GLuint first = Generate();
        step = Generate() - first;
    }
    ~NameProbe() { glDeleteTextures(GLsizei(kept.size()), kept.data()); }
};

class TexturesTest : public GLTest {
  protected:
    void SetUp() override {
        GLTest::SetUp();
        Textures = TextureTable{};
        // State unlike what a load leaves, so the test sees the load set it.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    void TearDown() override {
        for (int i = 0; i < Textures.count; ++i)
            if (Textures.names[i]) glDeleteTextures(1, &Textures.names[i]);
        Textures = TextureTable{};
        GLTest::TearDown();
    }
    // The three committed pictures, into the test's folder.
    void CopyCommittedPictures() {
        for (const Load& load : TableLoads)
            dir.Write(load.file, ReadFileBytes(std::string(ONDREL_ASSETS) + "/" + load.file));
    }
    TempDir dir;
};

} // namespace

TEST_F(TexturesTest, LoadTexturesUploadsTheThreeDecodedPicturesInTableOrder) {
    CopyCommittedPictures();
    WorkingDirectory inside(dir.path());
    ASSERT_TRUE(inside.entered());

    LoadTextures();

    ASSERT_EQ(Textures.count, 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(TableLoads[i].file);
        GLuint name = Textures.names[i];
        ASSERT_NE(name, 0u);
        for (int j = 0; j < i; ++j)
            EXPECT_NE(Textures.names[j], name);
        EXPECT_TRUE(glIsTexture(name));
    }
    // The last load leaves its texture bound, the unpack alignment 1 and the
    // environment GL_MODULATE, which the overlay relies on.
    EXPECT_EQ(GLuint(Integer(GL_TEXTURE_BINDING_2D)), Textures.names[2]);
    EXPECT_EQ(Integer(GL_UNPACK_ALIGNMENT), 1);
    EXPECT_EQ(EnvMode(), GL_MODULATE);

    for (int i = 0; i < 3; ++i) {
        const Load& load = TableLoads[i];
        SCOPED_TRACE(load.file);
        Bytes file = ReadFileBytes(dir.path() + "/" + load.file);
        Bytes image = TextureImage(Textures.names[i]);
        EXPECT_TRUE(image == Expected(file, load.alphaValue, load.threshold));

        GLint width = 0, height = 0, magFilter = 0, minFilter = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        EXPECT_EQ(width, 128);
        EXPECT_EQ(height, 128);
        EXPECT_EQ(magFilter, GL_LINEAR);
        EXPECT_EQ(minFilter, GL_LINEAR);

        // Each picture's alpha rule, checked on the texture itself.
        int zero = 0, full = 0, other = 0;
        for (size_t t = 0; t < image.size(); t += 4) {
            int a = image[t + 3];
            if (load.alphaValue < 0) {
                ASSERT_EQ(a, (image[t] + image[t + 1] + image[t + 2]) / 3) << "texel " << t / 4;
            } else {
                zero += a == 0;
                full += a == 250;
                other += a != 0 && a != 250;
            }
        }
        if (i == 1) {
            EXPECT_GT(zero, 0) << "no holes for the stars";
            EXPECT_GT(full, 0);
        }
        if (i == 2) {
            EXPECT_EQ(full, BmpSide * BmpSide);
        }
        EXPECT_EQ(other, 0);
    }
}

// A short file goes through the GL path with its missing bytes as -1.
TEST_F(TexturesTest, HeaderOnlyFileGivesWhiteTexels) {
    Bytes header(BmpPixelOffset, 0);
    std::string path = dir.Write("short.bmp", header);
    struct Case {
        int alphaValue, threshold, alpha;
    } cases[] = {{-1, 0, 255}, {250, 10, 0}};
    for (const Case& c : cases) {
        GLuint name = LoadBmpTexture(path.c_str(), c.alphaValue, c.threshold);
        ASSERT_NE(name, 0u);
        Bytes image = TextureImage(name);
        glDeleteTextures(1, &name);
        for (size_t t = 0; t < image.size(); t += 4)
            ASSERT_TRUE(image[t] == 255 && image[t + 1] == 255 && image[t + 2] == 255 &&
                        image[t + 3] == c.alpha)
                << "texel " << t / 4 << " alpha value " << c.alphaValue;
    }
}

// A missing file costs no texture name and leaves the GL state as it was.
TEST_F(TexturesTest, MissingFileGivesZeroAndMakesNoGLCall) {
    GLuint bound = 0;
    glGenTextures(1, &bound);
    glBindTexture(GL_TEXTURE_2D, bound);
    const std::string missing = dir.path() + "/missing.bmp";

    NameProbe probe;
    ASSERT_NE(probe.step, 0u);
    GLuint before = probe.Generate();
    EXPECT_EQ(LoadBmpTexture(missing.c_str(), -1, 0), 0u);
    EXPECT_EQ(probe.Generate(), before + probe.step) << "a texture name was generated";
    EXPECT_EQ(GLuint(Integer(GL_TEXTURE_BINDING_2D)), bound);
    EXPECT_EQ(Integer(GL_UNPACK_ALIGNMENT), 4);
    EXPECT_EQ(EnvMode(), GL_REPLACE);

    // And a file that does open does take the name (the probe above can tell).
    std::string present = dir.Write("present.bmp", Bytes(100, 9));
    before = probe.Generate();
    GLuint loaded = LoadBmpTexture(present.c_str(), -1, 0);
    EXPECT_EQ(loaded, before + probe.step);
    EXPECT_EQ(probe.Generate(), loaded + probe.step);
    glDeleteTextures(1, &loaded);
    glDeleteTextures(1, &bound);
}

TEST_F(TexturesTest, AllFilesMissingStillFillsThreeEntries) {
    WorkingDirectory inside(dir.path());
    ASSERT_TRUE(inside.entered());
    NameProbe probe;
    GLuint before = probe.Generate();

    LoadTextures();

    EXPECT_EQ(Textures.count, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Textures.names[i], 0u) << "entry " << i;
    EXPECT_EQ(probe.Generate(), before + probe.step) << "a texture name was generated";
    EXPECT_EQ(Integer(GL_UNPACK_ALIGNMENT), 4);
}

// Only the middle picture present: the failed loads keep their places.
TEST_F(TexturesTest, AMissingFileKeepsItsEntry) {
    dir.Write("morvash128.bmp", ReadFileBytes(std::string(ONDREL_ASSETS) + "/morvash128.bmp"));
    WorkingDirectory inside(dir.path());
    ASSERT_TRUE(inside.entered());

    LoadTextures();

    ASSERT_EQ(Textures.count, 3);
    EXPECT_EQ(Textures.names[0], 0u);
    EXPECT_NE(Textures.names[1], 0u);
    EXPECT_EQ(Textures.names[2], 0u);
}

// The table has room for ten: further loads stop there instead of writing past it.
TEST_F(TexturesTest, LoadTexturesNeverOverfillsTheTable) {
    WorkingDirectory inside(dir.path());
    ASSERT_TRUE(inside.entered());
    struct Case {
        int countBefore, countAfter;
    } cases[] = {{0, 3}, {3, 6}, {8, 10}, {10, 10}};
    for (const Case& c : cases) {
        Textures = TextureTable{};
        for (uint32_t& name : Textures.names)
            name = 77;
        Textures.count = c.countBefore;
        LoadTextures();
        EXPECT_EQ(Textures.count, c.countAfter) << "from " << c.countBefore;
        for (int i = 0; i < TextureTableCapacity; ++i)
            EXPECT_EQ(Textures.names[i], i >= c.countBefore && i < c.countAfter ? 0u : 77u)
                << "entry " << i << " from " << c.countBefore;
    }
    Textures = TextureTable{};
}

TEST_F(TexturesTest, ReleaseDeletesEveryLoadedTextureAndKeepsTheTable) {
    CopyCommittedPictures();
    {
        WorkingDirectory inside(dir.path());
        ASSERT_TRUE(inside.entered());
        LoadTextures();
    }
    ASSERT_EQ(Textures.count, 3);
    TextureTable before = Textures;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(glIsTexture(Textures.names[i]));

    ReleaseTextures();

    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(glIsTexture(before.names[i])) << "entry " << i;
    EXPECT_EQ(Textures.count, 3);
    EXPECT_EQ(std::memcmp(before.names, Textures.names, sizeof before.names), 0);
    Textures = TextureTable{};
}

// With an empty table the release deletes nothing, even names left in the array.
TEST_F(TexturesTest, ReleaseWithCountZeroDeletesNothing) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    unsigned char texel[4] = {1, 2, 3, 4};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    Textures.names[0] = name;
    Textures.count = 0;

    ReleaseTextures();

    EXPECT_TRUE(glIsTexture(name));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glDeleteTextures(1, &name);
}

// The fallbacks: a working directory, an executable folder and its data
// folder under dir, each holding its own picture, so a texture tells where it
// was read from. A fault in the order or in the paths shows in which one wins.
class TextureLookupTest : public TexturesTest {
  protected:
    void SetUp() override {
        TexturesTest::SetUp();
        for (const std::string& folder : {work, bin, data})
            std::filesystem::create_directories(folder);
    }
    // A whole file of one byte value: its texture is a plain colour.
    void Put(const std::string& folder, const char* file, unsigned char value) {
        std::string path = folder + "/" + file;
        dir.Write(path.substr(dir.path().size() + 1),
                  Bytes(size_t(BmpPixelOffset) + BmpPixelBytes, value));
    }
    const std::string work = dir.path() + "/work";
    const std::string bin = dir.path() + "/bin";
    const std::string data = bin + "/" + DataFolderFromExecutable;
};

TEST_F(TextureLookupTest, EachPictureComesFromTheFirstFolderThatHasIt) {
    struct Case {
        const Load& load;
        unsigned char inWork, inBin, inData; // 0: not there
        unsigned char expected;
    };
    const Case cases[] = {
        {TableLoads[0], 11, 12, 13, 11}, // the working directory wins
        {TableLoads[1], 0, 22, 23, 22},  // then the executable's folder
        {TableLoads[2], 0, 0, 33, 33},   // then the data folder
    };
    for (const Case& c : cases) {
        if (c.inWork) Put(work, c.load.file, c.inWork);
        if (c.inBin) Put(bin, c.load.file, c.inBin);
        if (c.inData) Put(data, c.load.file, c.inData);
    }
    WorkingDirectory inside(work);
    ASSERT_TRUE(inside.entered());

    LoadTexturesFrom(bin.c_str());

    ASSERT_EQ(Textures.count, 3);
    for (int i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.load.file);
        ASSERT_NE(Textures.names[i], 0u);
        Bytes file(size_t(BmpPixelOffset) + BmpPixelBytes, c.expected);
        EXPECT_TRUE(TextureImage(Textures.names[i]) ==
                    Expected(file, c.load.alphaValue, c.load.threshold));
    }
}

// Found nowhere: the described missing-file behaviour, and no GL call.
TEST_F(TextureLookupTest, APictureFoundNowhereIsAZeroEntry) {
    Put(data, "font.bmp", 44);
    WorkingDirectory inside(work);
    ASSERT_TRUE(inside.entered());
    NameProbe probe;
    GLuint before = probe.Generate();

    LoadTexturesFrom(bin.c_str());

    ASSERT_EQ(Textures.count, 3);
    EXPECT_NE(Textures.names[0], 0u);
    EXPECT_EQ(Textures.names[1], 0u);
    EXPECT_EQ(Textures.names[2], 0u);
    EXPECT_EQ(probe.Generate(), before + 2 * probe.step) << "one name, for the font only";
}

// The missing-file tests above call LoadTextures, which also looks beside this
// test binary: none of its fallback folders may hold a picture.
TEST_F(TextureLookupTest, TheTestBinaryHasNoPicturesToFallBackOn) {
    char folder[PicturePathCapacity];
    ASSERT_TRUE(ExecutableFolder(folder, sizeof folder));
    char path[PicturePathCapacity];
    for (const Load& load : TableLoads)
        for (int i = 1; i < PictureCandidateCount; ++i)
            if (PictureCandidate(i, folder, load.file, path, sizeof path)) {
                EXPECT_FALSE(std::filesystem::exists(path)) << path;
            }
}

namespace {

// Takes what the loading thread hands over, between frames as the program
// does, until its load is over: how many takes replaced the sheet's pictures.
int ReceiveAll() {
    int replaced = 0;
    for (int wait = 0; wait < 6000 && PicturesLoading(); ++wait) { // 30 s
        replaced += ReceivePictures(-1);
        usleep(5000);
    }
    EXPECT_FALSE(PicturesLoading());
    return replaced;
}

// An 8 x 8 PNG of one red level.
void Plain(const std::string& path, unsigned char red) {
    unsigned char pixels[8 * 8 * 3] = {};
    for (size_t i = 0; i < sizeof pixels; i += 3)
        pixels[i] = red;
    ASSERT_TRUE(stbi_write_png(path.c_str(), 8, 8, 3, pixels, 8 * 3));
}

// The red level and side of a sheet picture.
struct Shown {
    int red, side;
};
Shown ShownAt(int entry) {
    glBindTexture(GL_TEXTURE_2D, Textures.names[entry]);
    GLint side = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &side);
    Bytes rgba(size_t(side) * size_t(side) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return {rgba[rgba.size() / 2], side};
}

} // namespace

// The user's pictures: the built-in two until the first is ready, then at
// most 9 after the font, each a 1024 x 1024 texture (within the context's
// largest), all of the folder's different ones; a replacement deletes them
// and keeps the font.
TEST_F(TexturesTest, OwnPicturesFillTheTableAfterTheFontAndAreReplacedWholly) {
    dir.Write("font.bmp", ReadFileBytes(std::string(ONDREL_ASSETS) + "/font.bmp"));
    dir.Write("tiskcolor128.bmp", ReadFileBytes(std::string(ONDREL_ASSETS) + "/tiskcolor128.bmp"));
    std::string folder = dir.path() + "/mine", other = dir.path() + "/other";
    std::filesystem::create_directories(folder + "/2019");
    std::filesystem::create_directory(other);
    for (int i = 0; i < 11; ++i)
        Plain(folder + (i % 2 ? "/2019/" : "/") + std::to_string(i) + ".png",
              (unsigned char)(20 + i * 20));
    Plain(other + "/one.png", 7);
    WorkingDirectory inside(dir.path());
    ASSERT_TRUE(inside.entered());

    SetPictureSources(nullptr, 0, 0, folder.c_str());
    LoadTextures();
    StartPictures();
    SetPictureSources(nullptr, 0, 0, nullptr);
    ASSERT_EQ(Textures.count, 3) << "the built-in pictures until the first own one is ready";
    GLuint builtIn = Textures.names[2];
    EXPECT_TRUE(glIsTexture(builtIn));
    EXPECT_EQ(ReceiveAll(), 1) << "the sheet's pictures replaced once, by the first";
    EXPECT_FALSE(glIsTexture(builtIn)) << "the built-in pictures are deleted";
    ASSERT_EQ(Textures.count, 10);
    GLint side = PictureSide(Integer(GL_MAX_TEXTURE_SIZE));
    EXPECT_EQ(side, 1024);
    std::vector<int> reds;
    for (int i = 1; i < Textures.count; ++i) {
        Shown shown = ShownAt(i);
        EXPECT_EQ(shown.side, side);
        reds.push_back(shown.red);
    }
    std::sort(reds.begin(), reds.end());
    EXPECT_EQ(std::unique(reds.begin(), reds.end()), reds.end()) << "a picture shown twice";
    EXPECT_EQ(Integer(GL_UNPACK_ALIGNMENT), 1);
    EXPECT_EQ(EnvMode(), GL_MODULATE);

    GLuint font = Textures.names[0], replaced = Textures.names[1];
    ReplaceSheetPictures(other.c_str());
    ASSERT_EQ(Textures.count, 2);
    EXPECT_EQ(Textures.names[0], font);
    EXPECT_TRUE(glIsTexture(font));
    EXPECT_FALSE(glIsTexture(replaced)) << "the replaced pictures are deleted";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A preview's pictures are decoded for its box: 152 x 112 takes 256.
TEST_F(TexturesTest, APreviewsPicturesAreAsLargeAsItsWindowNeeds) {
    dir.Write("font.bmp", ReadFileBytes(std::string(ONDREL_ASSETS) + "/font.bmp"));
    std::string file = dir.path() + "/one.png";
    Plain(file, 99);
    const char* files[] = {file.c_str()};
    WorkingDirectory inside(dir.path());
    ASSERT_TRUE(inside.entered());
    SetPictureSources(files, 1, 1, nullptr);
    PictureWindowSide = 152;
    LoadTextures();
    StartPictures();
    PictureWindowSide = 0;
    SetPictureSources(nullptr, 0, 0, nullptr);
    ReceiveAll();
    ASSERT_EQ(Textures.count, 2);
    EXPECT_EQ(ShownAt(1).side, 256);
    EXPECT_EQ(ShownAt(1).red, 99);
}

// The page's pictures, named by their place: shown in that order, the first
// nine that load, whatever order the folder lists them in.
TEST_F(TexturesTest, ThePagesPicturesAreShownInTheOrderOfTheirNames) {
    dir.Write("font.bmp", ReadFileBytes(std::string(ONDREL_ASSETS) + "/font.bmp"));
    std::string folder = dir.path() + "/dropped";
    std::filesystem::create_directory(folder);
    // Written last to first, so a listing in creation order is the reverse.
    for (int i = 11; i >= 0; --i) {
        char name[16];
        snprintf(name, sizeof name, "/%04d", i);
        if (i == 2)
            dir.Write("dropped" + std::string(name),
                      {1, 2, 3}); // damaged: the next takes its place
        else
            Plain(folder + name, (unsigned char)(10 + i * 10));
    }
    WorkingDirectory inside(dir.path());
    ASSERT_TRUE(inside.entered());
    LoadTextures();
    ReplaceSheetPictures(folder.c_str());
    ASSERT_EQ(Textures.count, 10);
    std::vector<int> reds;
    for (int i = 1; i < Textures.count; ++i)
        reds.push_back(ShownAt(i).red);
    EXPECT_EQ(reds, (std::vector<int>{10, 20, 40, 50, 60, 70, 80, 90, 100}));
}

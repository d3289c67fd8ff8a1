/*
 * Checks how textures and materials are found, shared and replaced by placeholders, using real
 * files in a temporary folder. The suite writes that folder once, with links and files outside
 * `content`, and removes it at the end; `options` points the services at `content`. The helpers
 * write just enough of a PNG or JPEG to state its size. Many checks count log lines to show how
 * often a fault is named, so the log is cleared right before the calls being counted.
 */
#include "ServicesTestSupport.h"

#include "platform/services/MeshRenderer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

using namespace bw;
using namespace bw::test;
namespace fs = std::filesystem;

namespace {

// Creates the parent folders and replaces an existing file. Binary mode and the explicit size keep
// line endings and zero bytes as given.
void writeFile(const fs::path& p, const std::string& bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string be32(std::uint32_t v)
{
    // Highest byte first, as PNG stores numbers: 64 becomes 00 00 00 40. The braces build the
    // string from four characters, so zero bytes count and the length is 4.
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string pngHeader(std::uint32_t width, std::uint32_t height)
{
    // Ends after the 13 bytes of IHDR content (4 for the width, 4 for the height, 5 more), with no
    // checksum or pixels. The explicit lengths matter: without them the last piece would stop at
    // its first zero byte.
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(width) + be32(height) +
           std::string("\x08\x06\x00\x00\x00", 5);
}

// SOI, an APP0 segment to skip, then a baseline frame header.
std::string jpegHeader(std::uint16_t width, std::uint16_t height)
{
    // The segment length 00 04 includes its own two bytes, leaving two to skip before the frame
    // header.
    std::string d("\xff\xd8\xff\xe0\x00\x04\x00\x00", 8);
    d += std::string("\xff\xc0\x00\x11\x08", 5);
    // JPEG puts the height before the width, the reverse of the parameters: 16 by 8 is written as
    // 00 08 00 10.
    d += {char(height >> 8), char(height), char(width >> 8), char(width)};
    d += std::string(12, '\0');
    return d;
}

// Fields read into a world, naming no objects.
class IntoWorld : public LoadContext {
public:
    explicit IntoWorld(World& world) : world_(world) {}
    // Only materials and textures are read through this context, and those are given by name, so
    // an empty reference is enough.
    ObjRef resolveObject(const json&) override { return {}; }
    World* world() override { return &world_; }

private:
    World& world_;
};

// content/ with a few textures, a secret file beside it and links pointing out.
class AssetsTest : public ServiceWorld {
protected:
    ServiceOptions options() const override { return {.contentDir = root() / "content"}; }
    static fs::path root()
    {
        // The process id keeps test processes running side by side out of each other's files.
        // Being static, the path is the same for set-up, options and tear-down.
        static const fs::path dir = fs::temp_directory_path() / ("busway-assets-" + std::to_string(::getpid()));
        return dir;
    }
    static void SetUpTestSuite()
    {
        // Leftovers under the same name have to go first, since creating a link that already
        // exists throws.
        fs::remove_all(root());
        const fs::path content = root() / "content";
        writeFile(content / "Textures/Road.png", pngHeader(64, 32));
        writeFile(content / "Textures/Buses/Bus_01_paint.jpg", jpegHeader(16, 8));
        writeFile(content / "Textures/Sky.json", R"({"width": 2, "height": 2, "color": "#ff0000"})");
        writeFile(content / "Textures/Broken.png", "not a picture");
        writeFile(root() / "secret.png", pngHeader(1, 1));
        writeFile(root() / "outside/inside.png", pngHeader(1, 1));
        // A relative link is resolved from the folder that holds it, so two steps up from
        // `content/Textures` lead to `root()`, where the secret file lies.
        fs::create_symlink("../../secret.png", content / "Textures/Escape.png");
        fs::create_directory_symlink(root() / "outside", content / "Linked");
        fs::create_symlink("Road.png", content / "Textures/Alias.png");  // stays inside: allowed
    }
    static void TearDownTestSuite() { fs::remove_all(root()); }
};

TEST_F(AssetsTest, MaterialsStartAsTheContentDescribesThem)
{
    // A folder of its own, so the shared `content` stays without a materials table for the other
    // tests.
    const fs::path content = root() / "described";
    writeFile(content / "Textures/Road.png", pngHeader(64, 32));
    writeFile(content / "materials.json", R"({"Paint": {"color": [1, 0.5, 0]}, "Road": {"texture": "Textures/Road"},
        "Odd": {"colour": "#ffffff"}})");
    // Cleared before `Assets` is built, because the table is read during construction and its
    // errors are logged then.
    Log::get().clear();
    Assets assets(content);
    const Color orange{1, 0.5, 0, 1};
    // The table gives three numbers; the missing alpha becomes 1.
    EXPECT_EQ(assets.material("Paint")->color(), orange);
    const TextureRef road = assets.material("Road")->mainTexture();
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(road->width, 64);
    // An entry that cannot be read is named once, and its material starts white.
    const auto errors = lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("materials.json: material 'Odd': unknown key 'colour'"), std::string::npos) << errors[0];
    EXPECT_EQ(assets.material("Odd")->color(), Color{});
    // A name the table does not list still gets a material, just one without a texture.
    EXPECT_EQ(assets.material("Plain")->mainTexture(), nullptr);
}

// materials.json is read as scenes are: a FIFO would hang the start, a folder
// would throw from inside the stream; each is refused naming the file.
TEST_F(AssetsTest, AMaterialsTableThatIsNoFileIsRefusedNamingIt)
{
    const fs::path fifo = root() / "fifo", folder = root() / "folder";
    fs::create_directories(fifo);
    // Must succeed, or the folder would hold no table at all and the case would test something
    // else.
    ASSERT_EQ(::mkfifo((fifo / "materials.json").c_str(), 0644), 0);
    fs::create_directories(folder / "materials.json");
    for (const auto& [content, why] : {std::pair{fifo, "is not a regular file"}, {folder, "is a directory, not a file"}}) {
        SCOPED_TRACE(why);
        Log::get().clear();
        Assets assets(content);
        const auto errors = lines(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], (content / "materials.json").string() + ": " + why + "; materials start white");
        // A refused table does not stop `Assets` from working: materials are still handed out, in
        // the default white.
        EXPECT_EQ(assets.material("Paint")->color(), Color{});
    }
}

TEST_F(AssetsTest, PathsLeavingTheContentFolderAreRefused)
{
    struct Case {
        std::string path;
        TextureStatus status;
    };
    // A path with ".." is refused even when it would end up inside again, as in
    // "Textures/../Textures/Road", and so is an absolute path to a file in `content`. Links are
    // judged by where they lead: Alias stays inside and is found, while Escape and Linked point
    // out and are refused.
    const Case cases[] = {
        {"Textures/Road", TextureStatus::Found},
        {"Textures/Buses/Bus_01_paint", TextureStatus::Found},
        {"Textures/./Buses//Bus_01_paint", TextureStatus::Found},
        {"Textures/Road.png", TextureStatus::Found},
        {"Textures/Alias", TextureStatus::Found},
        {"../secret", TextureStatus::Refused},
        {"Textures/../../secret", TextureStatus::Refused},
        {"Textures/../Textures/Road", TextureStatus::Refused},
        {"/etc/passwd", TextureStatus::Refused},
        {(root() / "content/Textures/Road").string(), TextureStatus::Refused},
        {"Textures/Escape", TextureStatus::Refused},
        {"Linked/inside", TextureStatus::Refused},
        {"Textures\\Road", TextureStatus::Refused},
        {"Textures/Road\n", TextureStatus::Refused},
        {"", TextureStatus::Refused},
        {"Textures/Nope", TextureStatus::Missing},
        {"Textures/Broken", TextureStatus::Unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("path: " + c.path);
        Log::get().clear();
        const TextureRef t = assets().loadTexture(c.path);
        // Only a missing file gives null; a refused or unreadable one gives a placeholder, so
        // callers have something to draw.
        EXPECT_EQ(t != nullptr, c.status != TextureStatus::Missing);
        // A path that is refused or a file that cannot be read is drawn as a placeholder, named once.
        const bool standIn = c.status == TextureStatus::Refused || c.status == TextureStatus::Unreadable;
        EXPECT_EQ(t != nullptr && t->placeholder, standIn);
        // Asking again returns the same texture, placeholders included; for a missing file both
        // results are null.
        EXPECT_EQ(assets().loadTexture(c.path), t);
        EXPECT_EQ(assets().findTexture(c.path).status, c.status);
        // Counted after two loads and one `findTexture`. A missing file is noted for both loads,
        // giving 2 infos, while a refused or unreadable one gives a single error however often it
        // is asked for.
        const std::size_t errors = lines(LogLevel::Error).size(), infos = lines(LogLevel::Info).size();
        switch (c.status) {
        case TextureStatus::Found: EXPECT_EQ(errors + infos, 0u); break;
        case TextureStatus::Missing: EXPECT_EQ(infos, 2u); EXPECT_EQ(errors, 0u); break;
        case TextureStatus::Refused:
            // Stops the test here if there is no error, because the next lines index the first
            // one.
            ASSERT_EQ(errors, 1u);
            EXPECT_NE(lines(LogLevel::Error)[0].find("is refused"), std::string::npos);
            EXPECT_NE(lines(LogLevel::Error)[0].find("drawn as a placeholder"), std::string::npos);
            break;
        case TextureStatus::Unreadable: EXPECT_EQ(errors, 1u); break;
        }
    }
}

TEST_F(AssetsTest, TexturesCarryTheirFilesSizeAndAreLoadedOnce)
{
    const TextureRef road = assets().loadTexture("Textures/Road");
    ASSERT_TRUE(road);
    EXPECT_EQ(road->name, "Road");
    EXPECT_EQ(road->resourcePath, "Textures/Road");
    EXPECT_EQ(road->file.filename(), "Road.png");
    EXPECT_EQ(road->width, 64);
    EXPECT_EQ(road->height, 32);
    // A picture file sets no flat colour; the Sky texture further down gets one from its JSON
    // description.
    EXPECT_FALSE(road->color);
    EXPECT_EQ(assets().loadTexture("Textures/./Road"), road);
    EXPECT_EQ(assets().loadTexture("Textures/Road.png"), road) << "one texture per file";

    const TextureRef bus = assets().loadTexture("Textures/Buses/Bus_01_paint");
    ASSERT_TRUE(bus);
    EXPECT_EQ(bus->width, 16);
    EXPECT_EQ(bus->height, 8);

    const TextureRef sky = assets().loadTexture("Textures/Sky");
    ASSERT_TRUE(sky);
    EXPECT_EQ(sky->width, 2);
    EXPECT_EQ(sky->color, (Color{1, 0, 0, 1}));
}

TEST_F(AssetsTest, MaterialsAreSharedByEveryRendererThatUsesThem)
{
    // Goes through the registered field binding, the way a scene file sets the material, rather
    // than assigning the member directly.
    const ComponentType* type = TypeRegistry::get().find("MeshRenderer");
    ASSERT_NE(type, nullptr);
    const FieldBinding* field = type->findField("material");
    ASSERT_NE(field, nullptr);

    IntoWorld ctx(w);
    auto& front = w.createObject("Front")->addComponent<MeshRenderer>();
    auto& back = w.createObject("Back")->addComponent<MeshRenderer>();
    field->read(&front, json("BusBody"), ctx);
    field->read(&back, json("BusBody"), ctx);
    // No materials table exists in `content`, so "BusBody" is created by the first read and found
    // again by the second.
    ASSERT_TRUE(front.material);
    EXPECT_EQ(front.material, back.material);
    EXPECT_EQ(assets().material("BusBody"), front.material);
    EXPECT_EQ(std::get<std::string>(field->get(&front)), "BusBody");

    assets().material("BusBody")->setColor({0, 0, 1, 1});
    EXPECT_EQ(back.material->color(), (Color{0, 0, 1, 1}));

    const TextureRef road = assets().loadTexture("Textures/Road");
    back.material->setMainTexture(road);
    back.material->setTexture("detail", road);
    EXPECT_EQ(front.material->mainTexture(), road);
    EXPECT_EQ(front.material->texture("detail"), road);
    // Setting a null texture clears the slot, and the other renderer sees it because both hold the
    // same material.
    front.material->setTexture("detail", nullptr);
    EXPECT_EQ(back.material->texture("detail"), nullptr);

    EXPECT_THROW(field->read(&front, json(7), ctx), BindError);
    // An empty name means no material, unlike an unknown name, which creates one.
    EXPECT_EQ(assets().material(""), nullptr);
}

TEST_F(AssetsTest, SceneTextureFieldsStandInForBadArtAndTolerateMissingArt)
{
    IntoWorld ctx(w);
    TextureRef t;
    FieldTraits<TextureRef>::read(t, json("Textures/Road"), ctx);
    ASSERT_TRUE(t);
    EXPECT_EQ(std::get<std::string>(FieldTraits<TextureRef>::get(t)), "Textures/Road");

    // A refused path or an unreadable file never takes the scene down: the
    // field holds a placeholder, and the fault is named once, with its file.
    for (const char* bad : {"../secret", "Textures/Broken"}) {
        SCOPED_TRACE(bad);
        Log::get().clear();
        FieldTraits<TextureRef>::read(t, json(bad), ctx);
        ASSERT_TRUE(t);
        EXPECT_TRUE(t->placeholder);
        // Reading the same bad path again must not add a second error, which the count after it
        // checks.
        FieldTraits<TextureRef>::read(t, json(bad), ctx);
        ASSERT_EQ(lines(LogLevel::Error).size(), 1u);
        // A position of 0 means the message begins with this text. Comparing through `std::string`
        // compares the characters, not the pointers.
        EXPECT_EQ(lines(LogLevel::Error)[0].find(bad == std::string("../secret")
                                                     ? "Assets: texture path '../secret' is refused"
                                                     : "Assets: texture 'Textures/Broken': 'Textures/Broken.png' is unreadable"),
                  0u)
            << lines(LogLevel::Error)[0];
    }
    Log::get().clear();

    // `t` still holds the last placeholder here, so the null afterwards shows that a missing
    // texture clears the field instead of leaving the old value.
    FieldTraits<TextureRef>::read(t, json("Textures/NotPaintedYet"), ctx);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(lines(LogLevel::Info).size(), 1u);
    EXPECT_TRUE(lines(LogLevel::Error).empty());
}

}  // namespace

// Reading a texture's size from PNG and JPEG headers, or a small JSON
// description.
#include "platform/services/TextureFile.h"

#include "platform/runtime/Binding.h"

#include <array>
#include <fstream>
#include <iterator>
#include <vector>

namespace bw {

namespace {

// Puts the first byte highest: 0x01 0x02 gives 258. The result holds at most 4 bytes, and the
// caller must have checked that they exist.
std::uint32_t bigEndian(const unsigned char* p, int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

// The last check for all three readers. The long long parameters keep a 32-bit PNG size such as
// 4294967295 positive, so the limit refuses it before the cast to int; 65536 itself is still
// accepted.
std::optional<TextureFileInfo> sized(long long width, long long height, std::string& problem)
{
    constexpr long long limit = 1 << 16;
    if (width == 0 || height == 0 || width > limit || height > limit) {
        problem = "its size " + std::to_string(width) + "x" + std::to_string(height) + " is not usable";
        return std::nullopt;
    }
    return TextureFileInfo{static_cast<int>(width), static_cast<int>(height), std::nullopt};
}

std::optional<TextureFileInfo> readPng(std::ifstream& in, std::string& problem)
{
    // Signature, then the IHDR chunk: length, "IHDR", width, height.
    static constexpr unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes reach just past the height: 8 of signature, 4 each of length, type, width and
    // height. A shorter file fails the read.
    std::array<unsigned char, 24> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size()) ||
        !std::equal(std::begin(signature), std::end(signature), head.begin()) ||
        std::string_view(reinterpret_cast<const char*>(head.data() + 12), 4) != "IHDR") {
        problem = "it is not a PNG image";
        return std::nullopt;
    }
    return sized(bigEndian(head.data() + 16, 4), bigEndian(head.data() + 20, 4), problem);
}

std::optional<TextureFileInfo> readJpeg(std::ifstream& in, std::string& problem)
{
    // The whole file is read because segments of varying length may come before the one that holds
    // the size.
    const std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Set in advance so that each early return below reports it; it is cleared once a frame header
    // is found, leaving sized() to give its own reason.
    problem = "it is not a JPEG image";
    if (d.size() < 4 || d[0] != 0xff || d[1] != 0xd8) return std::nullopt;
    std::size_t i = 2;
    // Guarantees that the marker and both length bytes at i + 2 and i + 3 can be read.
    while (i + 3 < d.size()) {
        if (d[i] != 0xff) return std::nullopt;
        const unsigned char marker = d[i + 1];
        if (marker == 0xff) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {  // no length follows
            i += 2;
            continue;
        }
        // The length counts its own two bytes but not the two of the marker, hence the step of 2 +
        // length: from i = 2, a length of 16 leads to 20. A length below 2 cannot be right.
        const std::size_t length = bigEndian(&d[i + 2], 2);
        if (length < 2) return std::nullopt;
        // Start-of-frame markers C0..CF, except DHT (C4), JPG (C8) and DAC (CC), carry the size.
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            // The size ends at d[i + 8], and a length of 7 covers the length itself, one precision
            // byte, height and width.
            if (i + 9 > d.size() || length < 7) return std::nullopt;
            problem.clear();
            // A frame header stores height before width, so the later offset is passed first.
            return sized(bigEndian(&d[i + 7], 2), bigEndian(&d[i + 5], 2), problem);
        }
        if (marker == 0xd9 || marker == 0xda) return std::nullopt;  // image data before any frame header
        i += 2 + length;
    }
    return std::nullopt;
}

// Colours in a description are read with the scene files' colour syntax; there is nothing to refer to.
class NoReferences : public LoadContext {
public:
    ObjRef resolveObject(const json&) override { throw BindError("a texture description cannot refer to objects"); }
};

std::optional<TextureFileInfo> readDescription(std::ifstream& in, std::string& problem)
{
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // test catches.
    const json j = json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        problem = "it is not a JSON object";
        return std::nullopt;
    }
    // A description that leaves out a dimension gets 1 for it, so a colour alone describes a 1x1
    // texture.
    TextureFileInfo info{1, 1, std::nullopt};
    NoReferences none;
    try {
        for (const auto& [key, value] : j.items()) {
            if (key == "width") {
                FieldTraits<int>::read(info.width, value, none);
            } else if (key == "height") {
                FieldTraits<int>::read(info.height, value, none);
            } else if (key == "color") {
                Color c;
                FieldTraits<Color>::read(c, value, none);
                info.color = c;
            } else {
                // Thrown as a BindError so that a misspelt key ends in the same handler as a value
                // that cannot be read, and fails the whole description.
                throw BindError("unknown key '" + key + "' (expected width, height, color)");
            }
        }
    } catch (const BindError& e) {
        problem = e.what();
        return std::nullopt;
    }
    // sized() leaves the colour empty, so it is copied over afterwards.
    auto out = sized(info.width, info.height, problem);
    if (out) out->color = info.color;
    return out;
}

}  // namespace

std::optional<TextureFileInfo> readTextureFile(const std::filesystem::path& file, std::string& problem)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problem = "it cannot be opened";
        return std::nullopt;
    }
    // The extension alone picks the reader, with upper and lower case distinct; the reader then
    // checks that the content matches.
    const std::string ext = file.extension().string();
    if (ext == ".png") return readPng(in, problem);
    if (ext == ".jpg" || ext == ".jpeg") return readJpeg(in, problem);
    if (ext == ".json") return readDescription(in, problem);
    problem = "its kind '" + ext + "' is not a texture";
    return std::nullopt;
}

}  // namespace bw

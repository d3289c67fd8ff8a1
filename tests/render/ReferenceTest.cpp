// Fixed views drawn offscreen and compared with the committed reference
// pictures in references/ (each made by its scenario there; run
// tests/render/make-references.sh to make them again, and look at every one
// that changed). A pixel differs when one of its channels is off by more
// than kChannelTolerance; a view fails when more than kDifferingShare of its
// pixels differ, which lets the driver's rounding through and stops a moved,
// missing or recoloured thing.
//
// A view that needs more than a fresh save (the mini-bus mode is locked in
// one) has the keys it needs written into its save before the game starts.
// With BUSWAY_WRITE_REFERENCES set, each view's picture replaces its
// reference instead (make-references.sh), so both are drawn the same way.
#include "RenderTestSupport.h"
#include "app/App.h"
#include "core/SaveKeys.h"
#include "platform/store/PreferenceStore.h"

#include <cstdlib>
#include <map>

#include <stb_image.h>

#include <fstream>
#include <iterator>

namespace bw::test {
namespace {

constexpr int kChannelTolerance = 24;
constexpr double kDifferingShare = 0.01;

const fs::path kReferences = fs::path(BUSWAY_SOURCE_DIR) / "tests/render/references";

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

Image readPng(const fs::path& file)
{
    Image out;
    int n = 0;
    unsigned char* p = stbi_load(file.c_str(), &out.width, &out.height, &n, 4);
    if (p != nullptr) {
        out.rgba.assign(p, p + static_cast<std::size_t>(out.width) * out.height * 4);
        stbi_image_free(p);
    }
    return out;
}

// What a view's save holds before the game starts.
const std::map<std::string, std::vector<std::pair<const char*, int>>> kSeededSaves = {
    {"minibus", {{keys::Modes, 1}}},
};

class ReferenceView : public ::testing::TestWithParam<const char*> {};

TEST_P(ReferenceView, MatchesItsReferencePicture)
{
    const std::string name = GetParam();
    TempDir dir;
    std::ifstream in(kReferences / (name + ".scenario"));
    std::string script{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(script.empty()) << name << ".scenario is missing";
    const fs::path shot = dir.path() / (name + ".png");
    script.replace(script.find("@OUT@"), 5, shot.string());
    std::ofstream(dir.path() / "view.scenario") << script;
    if (const auto seeds = kSeededSaves.find(name); seeds != kSeededSaves.end()) {
        const std::unique_ptr<PreferenceStore> store = PreferenceStore::open(dir.path() / "save");
        for (const auto& [key, value] : seeds->second) store->setInt(key, value);
    }
    std::ostringstream out, err;
    // The same device and wall clock as the script that makes the references.
    const int code = runBusway({"--headless", "--log-level", "error", "--memory-mb", "4096", "--clock", "2026-01-01 12:00:00",
                                "--script", (dir.path() / "view.scenario").string(),
                                "--save-dir", (dir.path() / "save").string()},
                               LaunchDefaults{dir.path() / "save", 4096, fs::path(BUSWAY_SOURCE_DIR) / "content"}, out, err);
    ASSERT_EQ(code, 0) << out.str() << err.str();
    if (std::getenv("BUSWAY_WRITE_REFERENCES") != nullptr) {
        fs::copy_file(shot, kReferences / (name + ".png"), fs::copy_options::overwrite_existing);
        GTEST_SKIP() << "wrote " << name << ".png";
    }
    const Image drawn = readPng(shot), wanted = readPng(kReferences / (name + ".png"));
    ASSERT_GT(wanted.width, 0) << "no reference picture " << name << ".png";
    ASSERT_EQ(drawn.width, wanted.width);
    ASSERT_EQ(drawn.height, wanted.height);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < drawn.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(drawn.rgba[i + c] - wanted.rgba[i + c]) > kChannelTolerance) {
                ++differing;
                break;
            }
    const double share = static_cast<double>(differing) / (drawn.rgba.size() / 4);
    if (share > kDifferingShare) {
        const fs::path kept = fs::temp_directory_path() / ("busway-view-" + name + ".png");
        fs::copy_file(shot, kept, fs::copy_options::overwrite_existing);
        ADD_FAILURE() << name << ": " << share * 100 << "% of the pixels differ from the reference (at most "
                      << kDifferingShare * 100 << "% may); the picture drawn is " << kept;
    }
}

INSTANTIATE_TEST_SUITE_P(Views, ReferenceView, ::testing::Values("menu", "garage", "garage-flag", "city", "city-intro", "city-driver", "rain",
                                                                  "minibus"),
                         [](const auto& info) {
                             std::string n = info.param;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

}  // namespace
}  // namespace bw::test

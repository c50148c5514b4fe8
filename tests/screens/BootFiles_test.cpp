// The files the first screen needs: a browser fetches boot-list.txt's files before the game starts and
// the rest while the splash shows, so the list must name every file the launch, the splash and the
// loading screen touch, and nothing more.
#include "data/DataTestFixture.h"
#include "engine/resources/FileUtils.h"
#include "engine/runtime/Director.h"
#include "jni/NativeEntryPoints.h"
#include "screens/LoadingScreen.h"
#include "support/TestWorld.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The runtime paths a list file names, one a line; '#' starts a comment line.
std::set<std::string> readList(const fs::path& file) {
    std::set<std::string> names;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] != '#') {
            names.insert(line);
        }
    }
    return names;
}

class BootFilesTest : public DataTestFixture {
protected:
    void SetUp() override {
        DataTestFixture::SetUp();
        world = std::make_unique<testsupport::TestWorld>(720, 1280, 480, 854);
        const fs::path root = fs::path(FIZZLARK_ASSET_DIR).lexically_normal();
        engine::FileUtils::getInstance()->setAccessObserver([this, root](const std::string& fullPath) {
            if (recording) {
                touched.insert(
                    fs::path(fullPath).lexically_normal().lexically_relative(root).generic_string());
            }
        });
    }
    void TearDown() override {
        engine::FileUtils::getInstance()->setAccessObserver(nullptr);
        nativeShutdown();
        world.reset();
        DataTestFixture::TearDown();
    }

    std::unique_ptr<testsupport::TestWorld> world;
    std::set<std::string> touched;
    bool recording = true;
};

} // namespace

TEST_F(BootFilesTest, TheBootListNamesExactlyWhatTheSplashAndTheLoadingScreenTouch) {
    const std::set<std::string> listed = readList(fs::path(FIZZLARK_ASSET_DIR) / "boot-list.txt");
    ASSERT_FALSE(listed.empty()) << "the asset build wrote no boot-list.txt";
    const std::set<std::string> all = readList(fs::path(FIZZLARK_ASSET_DIR) / "asset-list.txt");
    for (const std::string& name : listed) {
        EXPECT_EQ(all.count(name), 1u) << name << " is in the boot list but not an asset";
    }

    // Launched as a host launches it, drawn as a window would be (pictures are read at their first draw).
    nativeRendererInit(720, 1280);
    bool loadingShown = false;
    for (int step = 0; step < 6 * 60 && !loadingShown; ++step) {
        world->step();
        world->draw();
        loadingShown =
            dynamic_cast<LoadingScreen*>(engine::Director::getInstance()->getRunningScene()) != nullptr;
    }
    ASSERT_TRUE(loadingShown) << "the splash never handed over to the loading screen";
    // The loading screen shows for half a second before it builds the menu: drawing it needs nothing more.
    for (int step = 0; step < 20; ++step) {
        world->step();
        world->draw();
    }
    ASSERT_NE(dynamic_cast<LoadingScreen*>(engine::Director::getInstance()->getRunningScene()), nullptr);
    recording = false;

    for (const std::string& name : touched) {
        EXPECT_EQ(listed.count(name), 1u)
            << "the first screen touches " << name << ", which tools/boot-list.txt does not name";
    }
    for (const std::string& name : listed) {
        EXPECT_EQ(touched.count(name), 1u)
            << "tools/boot-list.txt names " << name << ", which the first screen never touches";
    }
}

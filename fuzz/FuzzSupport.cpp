// FuzzSupport — process set-up and the per-input reset shared by the fuzz targets.
#include "FuzzSupport.h"

#include "app/AudioController.h"
#include "app/HostBridge.h"
#include "data/GameData.h"
#include "data/UserRecord.h"
#include "engine/base/Log.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/UserDefault.h"
#include "engine/resources/BMFontConfiguration.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/MainThreadQueue.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/ParticleSystem.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fuzzsupport {
namespace {

// Function-local, so the string is built on first use. tempDir fills it before registering
// removeTempDir, and exit work runs in reverse order, so the path still exists when the handler
// reads it.
std::string& dirPath() {
    static std::string path;
    return path;
}

// Runs at exit, where the error_code overload keeps a failed removal from throwing.
void removeTempDir() {
    if (!dirPath().empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dirPath(), ec);
    }
}

} // namespace

void initOnce() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    // The final 0 keeps a driver the caller has already put in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::log::setLevel(engine::LogLevel::Debug);
    engine::log::setStderrEnabled(std::getenv("FIZZLARK_FUZZ_VERBOSE") != nullptr);
    UserRecord::setReportUrl("");
    engine::UserDefault::resetForTesting();
    engine::UserDefault::setDatabasePath(":memory:");
    // The first tempDir call creates the folder here. Neither beginInput nor resetWorld sets this
    // root again, so a target that moves it must set its own root on every input.
    engine::FileUtils::getInstance()->setAssetRoot(tempDir());
}

void beginInput() {
    initOnce();
    // The generator's state carries over between inputs, so without reseeding a result would
    // depend on what ran before.
    srand48(1);
    engine::ParticleSystem::resetSeedSequenceForTesting();
}

const std::string& tempDir() {
    std::string& path = dirPath();
    if (path.empty()) {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) {
            base = "/tmp";
        }
        std::string pattern = (base / "fizzlark-fuzz-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so pattern needs a writable buffer and afterwards
        // holds the real folder name.
        if (mkdtemp(pattern.data())) {
            path = pattern;
            std::atexit(removeTempDir);
        } else {
            // The process id keeps parallel runs apart: process 4321 gets a name ending in
            // fuzz-4321.
            path = (base / ("fizzlark-fuzz-" + std::to_string(getpid()))).string();
            std::filesystem::create_directories(path, ec);
        }
    }
    return path;
}

// relPath must be relative, since joining an absolute path would discard tempDir().
std::string writeTempFile(const std::string& relPath, const std::string& bytes) {
    std::filesystem::path full = std::filesystem::path(tempDir()) / relPath;
    std::error_code ec;
    std::filesystem::create_directories(full.parent_path(), ec);
    // Truncation matters because targets reuse names: 10 bytes written over 500 leave 10. The
    // stream closes on return, so the caller can read the file at once.
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return full.string();
}

const std::string& tinyPng() {
    static const unsigned char kPng[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
        0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xFD,
        0xD4, 0x9A, 0x73, 0x00, 0x00, 0x00, 0x10, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8,
        0xCF, 0xC0, 0x00, 0x44, 0x0C, 0x10, 0x0A, 0x00, 0x1F, 0xEE, 0x03, 0xFD, 0x8B, 0x5F, 0x14,
        0xD4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    // The explicit size is needed because the array contains zero bytes, where a plain C string
    // would end.
    static const std::string png(reinterpret_cast<const char*>(kPng), sizeof kPng);
    return png;
}

void resetWorld() {
    engine::Director::resetForTesting();
    engine::MainThreadQueue::getInstance()->clear();
    engine::NotificationCenter::resetForTesting();
    // Frames go before the texture cache whose textures they use.
    engine::SpriteFrameCache::resetForTesting();
    engine::TextureCache::resetForTesting();
    engine::BMFontConfiguration::purgeCache();
    engine::ParticleSystem::resetSeedSequenceForTesting();
    AudioController::resetForTesting();
    engine::UserDefault::resetForTesting();
    // initOnce does its work only once, so the in-memory path has to be set again after each store
    // reset.
    engine::UserDefault::setDatabasePath(":memory:");
    UserRecord::resetForTesting();
    UserRecord::setReportUrl("");
    GameData::resetForTesting();
    // A target may install a host that lives on its own stack, so the pointer must be dropped
    // before that target returns.
    HostBridge::setHost(nullptr);
}

} // namespace fuzzsupport

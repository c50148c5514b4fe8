// PNG decoding of every picture of the built assets, the way textures decode at their first draw: the
// engine's libpng path straight into a buffer of the renderer's byte order, and, where libspng is
// installed (Debian: libspng-dev), libspng into the same buffer, to see which is faster here; and the
// resampling to a window's scale that follows decoding where the CPU fills the frame.
#include "engine/render/Image.h"
#include "engine/render/Resample.h"
#include "engine/resources/FileUtils.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#ifdef FIZZLARK_HAVE_SPNG
#include <spng.h>
#endif

using namespace engine;

namespace {

// One PNG still compressed in memory, with the size taken from its header so that output buffers
// can be sized before anything is decoded.
struct Picture {
    std::vector<unsigned char> file;
    int width = 0, height = 0;
};

const std::vector<Picture>& pictures() {
    // The static is filled on the first call only, so the folder walk and the disk reads stay out
    // of the timed loops and both decoders get identical bytes.
    static const std::vector<Picture> all = [] {
        std::vector<Picture> list;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(FIZZLARK_ASSET_DIR)) {
            if (entry.path().extension() != ".png") {
                continue;
            }
            Picture p;
            p.file = FileUtils::getInstance()->getFileData(entry.path().string());
            // A file whose size cannot be read is left out here, so it never reaches the decoders.
            if (Image::readPngSize(p.file.data(), p.file.size(), p.width, p.height)) {
                list.push_back(std::move(p));
            }
        }
        return list;
    }();
    return all;
}

template <class Decode> void decodeAll(benchmark::State& state, Decode decode) {
    const auto& all = pictures();
    if (all.empty()) {
        state.SkipWithError("no pictures in the asset folder (build the assets first)");
        return;
    }
    std::size_t biggest = 0;
    double pixels = 0;
    for (const Picture& p : all) {
        // Four bytes per pixel, widened to size_t before multiplying. A 256 x 128 picture needs
        // 131072 bytes; the largest need sizes the one buffer that every decode overwrites.
        biggest = std::max(biggest, static_cast<std::size_t>(p.width) * p.height * 4);
        pixels += static_cast<double>(p.width) * p.height;
    }
    PixelBuffer buffer(biggest);
    for (auto _ : state) {
        for (const Picture& p : all) {
            if (!decode(p, buffer.data())) {
                state.SkipWithError("a picture did not decode");
                return;
            }
        }
        // Makes the compiler treat the decoded bytes as read, so the writes into the buffer cannot
        // be dropped.
        benchmark::ClobberMemory();
    }
    state.counters["pictures"] = static_cast<double>(all.size());
    // The value is the pixels of one pass; the flag multiplies it by the iterations and divides by
    // the time. With 2 million pixels, 10 passes in 0.5 s report 40 million per second.
    state.counters["pixels/s"] = benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DecodeAssetsLibpng(benchmark::State& state) {
    decodeAll(state, [](const Picture& p, std::uint8_t* out) {
        return Image::decodePngInto(p.file.data(), p.file.size(), PixelOrder::BGRA, out, p.width * 4, p.width,
                                    p.height);
    });
}
BENCHMARK(BM_DecodeAssetsLibpng)->Unit(benchmark::kMillisecond);

// Every picture decoded and then resampled to the scale a 720 x 1280 window (Arg 75: 0.75 of its baked
// size) or a 480 x 800 one (50) draws it at, as textures are where the CPU fills the frame.
void BM_DecodeAndShrinkAssets(benchmark::State& state) {
    const float factor = static_cast<float>(state.range(0)) / 100.0f;
    PixelBuffer small;
    decodeAll(state, [&](const Picture& p, std::uint8_t* out) {
        if (!Image::decodePngInto(p.file.data(), p.file.size(), PixelOrder::BGRA, out, p.width * 4, p.width,
                                  p.height)) {
            return false;
        }
        const int w = resample::scaledSide(p.width, factor), h = resample::scaledSide(p.height, factor);
        small.resize(static_cast<std::size_t>(w) * h * 4);
        resample::shrink(reinterpret_cast<const std::uint32_t*>(out), p.width, p.height, p.width,
                         reinterpret_cast<std::uint32_t*>(small.data()), w, h, w);
        return true;
    });
}
BENCHMARK(BM_DecodeAndShrinkAssets)->Arg(75)->Arg(50)->Unit(benchmark::kMillisecond);

#ifdef FIZZLARK_HAVE_SPNG
void BM_DecodeAssetsLibspng(benchmark::State& state) {
    decodeAll(state, [](const Picture& p, std::uint8_t* out) {
        spng_ctx* ctx = spng_ctx_new(0);
        bool ok = ctx && spng_set_png_buffer(ctx, p.file.data(), p.file.size()) == 0 &&
                  spng_decode_image(ctx, out, static_cast<std::size_t>(p.width) * p.height * 4,
                                    SPNG_FMT_RGBA8, 0) == 0;
        spng_ctx_free(ctx);
        return ok;
    });
}
BENCHMARK(BM_DecodeAssetsLibspng)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();

// Texture — a picture the renderer can draw: pixel size, blend mode, and its SDL copy made on demand.
//
// A texture read from a file knows only its size until something draws it: the PNG is decoded at the
// first draw, straight into the SDL texture's memory (or into one buffer handed over and freed), and no
// copy of the pixels stays behind. A run that never draws (headless, no screenshots) decodes nothing.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/Image.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

// How a texture's pixels combine with what is already drawn. Pixels are straight (not premultiplied)
// alpha everywhere in the engine: Alpha is the usual "over", Additive adds the colour weighted by alpha,
// Opaque writes the pixels as they are (for pictures with no transparent pixel: a background needs no
// blending, which saves reading the frame under it).
enum class BlendMode { Alpha, Additive, Opaque };

// Pixel formats a game may ask textures to be kept in.
enum class PixelFormat { RGBA8888, RGBA4444 };

class Texture : public Ref {
public:
    // The format asked for textures whose files carry none. Desktop memory is plentiful, so textures
    // stay 32-bit whatever is asked: 16-bit would only band the gradients of the art.
    static void setDefaultPixelFormat(PixelFormat f);
    static PixelFormat getDefaultPixelFormat();

    // A texture of the PNG at a full path, read up to its size; empty when the file is missing or does not
    // start like a PNG (logged). The pixels are decoded when it is first drawn.
    static RefPtr<Texture> createWithFile(const std::string& fullPath);
    // Wraps pixels made in memory; they are kept so the texture can be rebuilt after a context loss.
    static RefPtr<Texture> createWithImage(Image image);
    ~Texture() override;

    int getPixelWidth() const { return _width; }
    int getPixelHeight() const { return _height; }
    Size getContentSizeInPixels() const { return {static_cast<float>(_width), static_cast<float>(_height)}; }
    BlendMode getBlendMode() const { return _blend; }
    void setBlendMode(BlendMode b) { _blend = b; }
    // The full path the texture was read from ("" for pictures made in memory).
    const std::string& getPath() const { return _path; }

    // The SDL copy for this renderer, made at first use (decoding the file); null when the pixels cannot be
    // had, which is logged once.
    SDL_Texture* getSDLTexture(SDL_Renderer* renderer);
    // The same for a renderer whose frames the CPU fills at `pixelsPerUnit` pixels a design unit: a
    // picture read from a file and baked denser than that (its density known) is kept resampled to that
    // scale (see Resample.h), made again when the scale changes by a step. 0: as getSDLTexture.
    SDL_Texture* getSDLTexture(SDL_Renderer* renderer, float pixelsPerUnit);
    // Texels a design unit the picture was baked at (atlases and font pages say so); 0 when not known.
    void setDensity(float texelsPerUnit) { _density = texelsPerUnit; }
    float getDensity() const { return _density; }
    // Whether the SDL copy exists, i.e. the pixels were decoded and uploaded.
    bool isUploaded() const { return _sdl != nullptr; }
    // PNG files decoded by textures since the process started: tests and benchmarks check that nothing
    // is decoded before it is drawn.
    static long getDecodeCount();
    // What the texture's pixels are now, as a value that no other texture and no other upload of this one
    // ever had: a frame that only redraws what changed compares it to know a picture is still the same.
    std::uint64_t getContentKey() const { return _uid << 24 ^ _uploads; }
    // SDL copies made again for a texture that had one (after a context loss or a release): pixels that
    // may have changed under frames already on screen.
    static long getReuploadCount();
    // Forgets the SDL copy; the next draw makes a new one (from the file when there is one).
    void releaseDeviceTexture();
    // Forgets the SDL copies of every live texture made for `renderer` (all when null): called before a
    // renderer goes away and when the drawing context was lost.
    static void releaseAllDeviceTextures(SDL_Renderer* renderer = nullptr);
    // The renderer's count of drawn frames when it last drew this picture (see releaseIdle).
    void setLastDrawn(long frame) { _lastDrawn = frame; }
    // Forgets the SDL copies `renderer` made of pictures it has not drawn since its frame `before`: a
    // closed popup's board or a caption gone from the screen gives its pixels back, and they are decoded
    // again if it shows again. Returns how many copies went.
    static int releaseIdle(SDL_Renderer* renderer, long before);
    // Bytes of pixels the SDL copies of every live texture hold now (benchmarks report it per screen).
    static std::size_t getResidentBytes();
    // A live texture read from this full path, so that a file dropped from the cache but still shown
    // is not loaded twice.
    static Texture* findLive(const std::string& fullPath);

    Texture() = default;
    bool initWithFile(const std::string& fullPath);
    bool initWithImage(Image image);

private:
    bool upload(SDL_Renderer* renderer);
    SDL_Texture* uploadFile(SDL_Renderer* renderer, std::uint32_t format, bool software);
    SDL_Texture* uploadShrunk(SDL_Renderer* renderer, std::uint32_t format,
                              const std::vector<unsigned char>& png);
    SDL_Texture* uploadPending(SDL_Renderer* renderer, std::uint32_t format, bool software);

    std::string _path;
    int _width = 0, _height = 0;
    BlendMode _blend = BlendMode::Alpha;
    // The pixels of a picture made in memory, kept to rebuild it after a context loss; empty for files,
    // which can always give them again.
    Image _pending;
    SDL_Texture* _sdl = nullptr;
    SDL_Renderer* _owner = nullptr;
    std::uint64_t _uid = 0;     // unique among every texture of the process
    std::uint64_t _uploads = 0; // SDL copies made so far
    bool _broken = false;       // the file could not be read again: stop trying every frame
    float _density = 0;         // texels a design unit, 0 when not known
    float _shrink = 1;          // the factor the SDL copy was resampled by (1: the file's own size)
    float _wantShrink = 1;      // the factor the next upload resamples by
    long _lastDrawn = 0;        // see setLastDrawn
};

} // namespace engine

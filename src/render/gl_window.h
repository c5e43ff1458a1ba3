#pragma once
// An SDL window with an OpenGL 3.3 core context, and reading its frame back for screenshots.
#include <SDL.h>

#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace cs::render {

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    // A size nobody asked for on the command line (the default, or one kept from a larger
    // screen) shrinks, keeping its shape, to fit the display's usable area.
    bool fitDisplay = false;
    std::string title = "Curbside";
};

class GlWindow {
public:
    // Null, with the reason in `error`, when there is no display or no GL 3.3 core context.
    static std::unique_ptr<GlWindow> open(const WindowOptions& options, std::string& error);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    SDL_Window* sdl() const { return window_; }
    Uint32 id() const { return SDL_GetWindowID(window_); }
    glm::ivec2 drawableSize() const;
    void swap() { SDL_GL_SwapWindow(window_); }
    // Hands what is drawn so far to the driver without waiting for it: a software rasterizer
    // starts on it while the caller does other work before the swap.
    void flush();
    void toggleFullscreen();
    // The display's refresh rate, or 60 when it doesn't say.
    int refreshRate() const;

private:
    GlWindow() = default;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // rows top to bottom
};

// The current back buffer, as drawn before the swap.
Frame readFrame(int width, int height);
bool writePng(const std::filesystem::path& file, const Frame& f);

}  // namespace cs::render

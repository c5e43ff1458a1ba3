/*
 * Opens the window in a fixed order: SDL subsystems, GL attributes, window, context. A failing
 * step stores its reason and gives back what was already taken, and the destructor releases the
 * rest in reverse. The screenshot half reads the back buffer into tightly packed RGB rows, flipped
 * to top first, which is the layout the PNG writer takes.
 */
#include "render/gl_window.h"

#include <stb_image_write.h>

#include <algorithm>
#include <string>

#include "render/gl.h"

namespace cs::render {

std::unique_ptr<GlWindow> GlWindow::open(const WindowOptions& o, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // Without a display SDL falls back on drivers that draw nowhere; unless asked for by name,
    // that is no window for a player.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    // The names alone don't decide it: with SDL_VIDEODRIVER set, these drivers were asked for and
    // are let through.
    if ((name == "offscreen" || name == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
        error = "no display: neither DISPLAY nor WAYLAND_DISPLAY leads to one";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    std::unique_ptr<GlWindow> w(new GlWindow);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int width = o.width, height = o.height;
    SDL_Rect usable;
    if (o.fitDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
        (width > usable.w || height > usable.h)) {
        // The tighter side decides for both, which keeps the shape: 1280x720 on a usable 1024x700
        // gives min(0.8, 0.97) = 0.8, so 1024x576. The floor of 64 can bend the shape on a tiny
        // area.
        const double scale = std::min(static_cast<double>(usable.w) / width, static_cast<double>(usable.h) / height);
        width = std::max(64, static_cast<int>(width * scale));
        height = std::max(64, static_cast<int>(height * scale));
    }
    w->window_ =
        SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!w->window_) {
        error = SDL_GetError();
        // The destructor gives the subsystems back only when there is a window, so without one it
        // is done here, once.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;  // the destructor closes the window
    }
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
    return w;
}

GlWindow::~GlWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    }
    // The last SDL user also lets go of what SDL keeps for the process (its D-Bus link).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

glm::ivec2 GlWindow::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

void GlWindow::flush() { glFlush(); }

void GlWindow::toggleFullscreen() {
    // The desktop flag includes the plain full-screen bit, so either kind of full screen counts
    // and is left.
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

int GlWindow::refreshRate() const {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

Frame readFrame(int width, int height) {
    Frame f;
    f.width = width;
    f.height = height;
    f.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    // GL pads rows to 4 bytes by default. A width of 1281 makes rows of 3843 bytes, which would be
    // written 3844 apart and run past the end of the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, f.rgb.data());
    // GL reads bottom row first.
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    // Swaps row y with its mirror, up to the middle. With a height of 5, rows 0 and 4 and rows 1
    // and 3 trade places and row 2 stays.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(f.rgb.begin() + static_cast<long>(y * row), f.rgb.begin() + static_cast<long>((y + 1) * row),
                         f.rgb.begin() + static_cast<long>((height - 1 - y) * row));
    return f;
}

bool writePng(const std::filesystem::path& file, const Frame& f) {
    return stbi_write_png(file.string().c_str(), f.width, f.height, 3, f.rgb.data(), f.width * 3) != 0;
}

}  // namespace cs::render

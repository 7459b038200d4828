/*
 * Ties window, renderer, input and life cycle together into the front end the app drives frame by
 * frame. open() builds them in order of dependence and then creates the layers from the registered
 * factories, and the destructor takes them down in reverse. pollEvents() and present() frame the
 * engine's tick, and screenshot() reads the picture that present() kept.
 */
#include "engine/platform/WindowFrontend.hpp"

#include <SDL.h>

#include "engine/core/Log.hpp"
#include "engine/core/Script.hpp"
#include "engine/platform/Screen.hpp"

namespace engine {

namespace {

// Built on first use, so a layer can be added even during static initialisation.
std::vector<WindowLayerFactory>& layerFactories() {
    static std::vector<WindowLayerFactory> factories;
    return factories;
}

} // namespace

void addWindowLayer(WindowLayerFactory factory) {
    // An empty std::function would throw when open() calls it.
    if (factory) layerFactories().push_back(std::move(factory));
}

WindowFrontend::~WindowFrontend() {
    if (window_) ScriptPlayer::setBackgroundAction(nullptr);
    // Layers exist only after a successful open(), so window_ is not null when this loop has
    // anything to do.
    for (auto& layer : layers_) window_->removeHook(layer.get());
    layers_.clear();
    // GL objects go while their context still exists.
    renderer_.reset();
    window_.reset();
}

bool WindowFrontend::open() {
    std::string error;
    window_ = Window::open(options_, error);
    if (!window_) {
        debugLog(error);
        return false;
    }
    renderer_ = std::make_unique<Renderer>(window_->gles());
    if (!renderer_->ok()) {
        debugLog("renderer unavailable: " + renderer_->error());
        // Back to the state before open(), with the renderer gone while its context still exists.
        renderer_.reset();
        window_.reset();
        return false;
    }
    renderer_->setWindowSize(window_->width(), window_->height());
    Screen::setSize(window_->width(), window_->height());
    float dpi = 0.0f;
    // The DPI stays as it was when SDL cannot tell it.
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_->sdlWindow()), &dpi, nullptr, nullptr) == 0)
        Screen::setDpi(dpi);
    for (const WindowLayerFactory& factory : layerFactories())
        if (auto layer = factory(*window_, *renderer_)) {
            window_->addHook(layer.get());
            layers_.push_back(std::move(layer));
        }
    ScriptPlayer::setBackgroundAction(&AppLifecycle::sendToBackground);
    if (int sensors = input_.openSensors()) debugLog("accelerometers open: " + std::to_string(sensors));
    debugLog("window open: " + std::to_string(window_->width()) + "x" + std::to_string(window_->height()) +
             ", " + renderer_->contextVersion());
    return true;
}

bool WindowFrontend::pollEvents() {
    if (!window_) return false;
    input_.setWindowSize(window_->width(), window_->height());
    window_->pollEvents([this](const SDL_Event& e) {
        lifecycle_.handle(e);
        input_.handle(e);
    });
    double now = SDL_GetTicks64() / 1000.0;
    // The first call has no earlier time and passes 0, so the start-up time does not count as one
    // long frame.
    input_.update(lastFrameSeconds_ > 0 ? static_cast<float>(now - lastFrameSeconds_) : 0.0f);
    lastFrameSeconds_ = now;
    // Read again, as the events just handled may have resized the window.
    int w = window_->width(), h = window_->height();
    Screen::setSize(w, h);
    renderer_->setWindowSize(w, h);
    window_->beginFrame();
    return !window_->quitRequested();
}

void WindowFrontend::present() {
    if (!window_) return;
    window_->drawOverlays();
    // The back buffer is undefined after the swap, so the picture is kept now for screenshot().
    renderer_->keepWindowPicture();
    window_->swap();
}

bool WindowFrontend::screenshot(const std::filesystem::path& file) {
    if (!window_) return false;
    Image lastFrame = renderer_->keptWindowPicture();
    if (lastFrame.empty()) {
        debugLog("screenshot " + file.string() + ": no frame has been shown yet");
        return false;
    }
    std::string error;
    if (!lastFrame.savePng(file.string(), &error)) {
        debugLog(error);
        return false;
    }
    debugLog("screenshot written to " + file.string());
    return true;
}

void installWindowFrontend(WindowOptions options) {
    setFrontendFactory([options] { return std::make_unique<WindowFrontend>(options); });
}

} // namespace engine

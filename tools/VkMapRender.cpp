// velkor-map-render --scene NAME --out FILE [--plane xy|xz] [--resolution N] [--size S] [--target NAME]
//                   [--frames N] [--data-dir DIR] [--content-dir DIR]
// Builds a scene, lets it run a few frames (the terrain textures arrive over five), then photographs
// it in chunks into one PNG. Needs a display for its GL context (xvfb-run on a machine without one).
#include "authoring/AuthoringScenes.hpp"
#include "content/SceeneRenderer.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/DataDir.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/Time.hpp"
#include "engine/platform/Window.hpp"
#include "engine/render/Renderer.hpp"

#include <CLI/CLI.hpp>
#include <cstdio>

int main(int argc, char** argv) {
    CLI::App cli{"Renders a scene from outside into a PNG, in chunks", "velkor-map-render"};
    std::string sceneName, out, plane = "xy", targetName, dataDir, contentDir;
    int resolution = 160, frames = 10;
    // Zero stands for "not given". PositiveNumber refuses a zero from the command line, so the two
    // cases cannot be confused.
    float size = 0.0f;
    cli.add_option("--scene", sceneName, "Scene to render")->required();
    cli.add_option("--out", out, "PNG file to write")->required();
    cli.add_option("--plane", plane, "xy (a camera looking along z) or xz (from above, north up)")
        ->check(CLI::IsMember({"xy", "xz"}));
    // The upper end matches the 4096 pixel limit used further down: a chunk wider than that could
    // never fit, however often its size in units were doubled.
    cli.add_option("--resolution", resolution, "Pixels per chunk side")->check(CLI::Range(1, 4096));
    cli.add_option("--size", size, "Half a chunk's side in world units (default 5; in xz raised to fit)")
        ->check(CLI::PositiveNumber);
    cli.add_option("--target", targetName, "Object whose bounds are photographed (default: the whole scene)");
    cli.add_option("--frames", frames, "Frames the scene runs before the picture")
        ->check(CLI::Range(0, 100000));
    cli.add_option("--data-dir", dataDir, "Data directory (preferences, caches)");
    cli.add_option("--content-dir", contentDir, "The terrain picture folder");
    CLI11_PARSE(cli, argc, argv);

    registerAuthoringScenes();
    // The lookup needs the registration just above; before it the authoring scenes are not known
    // by name.
    if (!engine::SceneRegistry::has(sceneName)) {
        std::fprintf(stderr, "velkor-map-render: unknown scene '%s'\n", sceneName.c_str());
        return 2;
    }
    // The directory has to be chosen before ensure() and before the preferences are opened from
    // its path.
    if (!dataDir.empty()) engine::DataDir::set(dataDir);
    engine::DataDir::ensure();
    engine::Prefs::open(engine::DataDir::path());
    // Set before the scene loads, so that the option is in place when the scene's objects start.
    if (!contentDir.empty()) engine::Application::setOption("content-dir", contentDir);
    engine::setLogToStdout(true);

    std::string error;
    engine::WindowOptions options;
    options.title = "velkor-map-render";
    // The window is never shown; it is opened for the GL context that the renderer draws with.
    options.hidden = true;
    options.vsync = false;
    auto window = engine::Window::open(options, error);
    if (!window) {
        std::fprintf(stderr, "velkor-map-render: no GL context (%s); run it under xvfb-run\n", error.c_str());
        return 1;
    }
    engine::Renderer renderer(window->gles());
    if (!renderer.ok()) {
        std::fprintf(stderr, "velkor-map-render: %s\n", renderer.error().c_str());
        return 1;
    }
    // Failure is the default; only the branch that reports a written picture sets 0.
    int rc = 1;
    {
        // The inner block destroys the engine while the renderer and the window still exist. The
        // tool added below keeps a plain pointer to that renderer.
        engine::Engine engine;
        // A fixed start time, set before the scene loads, gives each run the same clock instead of
        // the machine's.
        engine::Time::useVirtualClock(1'700'000'000'000);
        engine.loadScene(sceneName);
        for (int i = 0; i < frames; ++i) engine.tick(1.0f / 50.0f);
        engine::Scene& scene = *engine.currentScene();
        engine::GameObject* target = nullptr;
        // The assignment inside the condition is intended: find() runs only when a name was given,
        // and a null result is the error. Without a name the target stays null, which stands for
        // the whole scene.
        if (!targetName.empty() && !(target = scene.find(targetName))) {
            std::fprintf(stderr, "velkor-map-render: no object '%s' in %s\n", targetName.c_str(),
                         sceneName.c_str());
            return 2;
        }
        // The tool joins the scene after the warm-up frames, so it cannot take its picture before
        // they have run.
        auto& tool = scene.createObject("SceeneRenderer").addComponent<SceeneRenderer>();
        tool.target = target;
        tool.resolution = resolution;
        tool.plane = plane == "xz" ? SceeneRenderer::Plane::XZ : SceeneRenderer::Plane::XY;
        tool.outputPath = out;
        tool.renderer = &renderer;
        // A size from the command line wins and is used as it is. Without one, the xy plane keeps
        // the tool's default and only xz adapts it.
        if (size > 0.0f) {
            tool.orthographicSize = size;
        } else if (tool.plane == SceeneRenderer::Plane::XZ) {
            // A whole world at 10 units a chunk would be far too large a picture: double the chunk
            // until it fits.
            if (auto e = SceeneRenderer::boundsOf(scene, target, tool.plane)) {
                // In these bounds x and z are the upper edges and w and y the lower ones; the
                // longer of the two sides decides the scale.
                const float extent = std::max(e->bounds.x - e->bounds.w, e->bounds.z - e->bounds.y);
                // orthographicSize is half a chunk's side, hence the factor 2: a size of 5 is a
                // chunk of 10 units, and one doubling makes it 10 and 20.
                while (SceeneRenderer::pictureSide(extent, tool.orthographicSize * 2.0f, resolution) > 4096)
                    tool.orthographicSize *= 2.0f;
                // The exact float comparison works because the value is either the untouched
                // default of 5 or that value doubled.
                if (tool.orthographicSize != 5.0f)
                    engine::debugLog("Chunk side raised to " + std::to_string(tool.orthographicSize * 2.0f) +
                                     " units so the picture fits in 4096 pixels");
            }
        }
        // This one tick is the tool's turn to run; its flags and error text are read straight
        // afterwards.
        engine.tick(1.0f / 50.0f);
        if (!tool.finished) {
            std::fprintf(stderr, "velkor-map-render: the tool did not run\n");
        } else if (!tool.succeeded) {
            std::fprintf(stderr, "velkor-map-render: %s\n", tool.error.c_str());
        } else {
            std::printf("velkor-map-render: wrote %s\n", out.c_str());
            rc = 0;
        }
    }
    return rc;
}

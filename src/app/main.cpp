#include <cstdio>
#include <string>

#include "app/GameRunner.hpp"
#include "app/Options.hpp"
#include "app/Scenes.hpp"

int main(int argc, char** argv) {
    app::Options options;
    std::string message;
    int code = app::parseOptions(argc, argv, options, message);
    if (code >= 0) {
        std::fputs((message + "\n").c_str(), code == 0 ? stdout : stderr);
        return code;
    }
    app::registerScenes();
    return app::runGame(options);
}

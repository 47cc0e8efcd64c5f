// main.cpp - make_data: writes every generated file of the data tree that is missing.
//   make_data <data dir>                         make what is missing (fast when the tree is whole)
//   make_data <data dir> --contact-sheet <png>   the same, then every generated picture, as read
//                                                back from the tree, on one sheet
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "core/data_files.h"
#include "tools/make_data/contact_sheet.h"
#include "tools/make_data/make_file.h"

namespace {

// Compares the list of files the data tree should hold with what is on disk, makes the absent
// ones, then draws the contact sheet if asked. Only a regular file counts as present here, so a
// directory of the same name is treated as missing. One file's failure is reported and counted
// without stopping the rest. The exit code is 0 for success, 1 for a failure and 2 for bad
// arguments.
bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int usage() {
    std::fprintf(stderr, "usage: make_data <data dir> [--contact-sheet <out.png>]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dataDir, sheet;
    for (int i = 1; i < argc; ++i) {
        // With no path after it, the option falls through to the usage message, because it starts
        // with a dash.
        if (std::strcmp(argv[i], "--contact-sheet") == 0 && i + 1 < argc) sheet = argv[++i];
        else if (argv[i][0] != '-' && dataDir.empty()) dataDir = argv[i];
        else return usage();
    }
    if (dataDir.empty()) return usage();

    std::vector<std::string> errors;
    // Scan errors are printed but neither stop the run nor change the exit code.
    dataTreeFacts_t facts = scanDataTree(dataDir, &errors);
    for (const std::string& e : errors) std::fprintf(stderr, "make_data: %s\n", e.c_str());
    std::vector<dataFileRef_t> files = listDataFiles(facts);

    // Holds pointers into files, so that vector must not grow or shrink while they are in use.
    std::vector<const dataFileRef_t*> missing;
    for (const dataFileRef_t& f : files) {
        if (exists(underDataDir(dataDir, f.path))) continue;
        // Such files cannot be generated, so they are reported and left out of the failure count.
        if (f.row->flags & DATA_COMMITTED)
            std::fprintf(stderr, "make_data: %s is missing; it is kept in the repository\n", f.path.c_str());
        else
            missing.push_back(&f);
    }
    if (missing.empty() && sheet.empty()) return 0;

    // Flag 0 starts no subsystem, so no display is needed.
    if (SDL_Init(0) != 0) {
        std::fprintf(stderr, "make_data: SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    size_t failed = 0;
    for (const dataFileRef_t* f : missing) {
        std::string error;
        if (!makeDataFile(*f, dataDir, underDataDir(dataDir, f->path), error)) {
            std::fprintf(stderr, "make_data: %s: %s\n", f->path.c_str(), error.c_str());
            ++failed;
        }
    }
    if (!missing.empty())
        std::printf("make_data: %zu files written to %s%s\n", missing.size() - failed, dataDir.c_str(),
                    failed ? ", some failed" : "");
    // Runs after the making loop so that new files are on the sheet too.
    if (!sheet.empty() && !writeContactSheet(files, dataDir, sheet)) {
        std::fprintf(stderr, "make_data: cannot write %s\n", sheet.c_str());
        ++failed;
    }
    // Fonts are released before the libraries shut down.
    closeToolFonts();
    IMG_Quit();
    SDL_Quit();
    return failed ? 1 : 0;
}

#include "ProgramModule.h"

#include <string>

#ifndef PROGRAM_PATH
#error "PROGRAM_PATH names the program whose resources are used"
#endif

HMODULE OpenProgramResources()
{
    // Under Wine a Unix path is reached through drive Z:.
    std::string path = PROGRAM_PATH;
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path;
    }
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

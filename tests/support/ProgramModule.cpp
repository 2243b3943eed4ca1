#include "ProgramModule.h"

#include <string>

#ifndef PROGRAM_PATH
#error "PROGRAM_PATH names the program whose resources are used"
#endif

HMODULE OpenProgramResources()
{
    // Wine shows the Unix file system as drive Z:.
    std::string path = std::string("Z:") + PROGRAM_PATH;
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

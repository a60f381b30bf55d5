// Writes generated scripts into a directory, one file each:
//   fennimarch_generate_scripts DIRECTORY COUNT [FIRST_SEED]
// File N holds the script of seed FIRST_SEED + N.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "script_generator.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s DIRECTORY COUNT [FIRST_SEED]\n", argv[0]);
        return 2;
    }
    const std::string directory = argv[1];
    const long count = std::strtol(argv[2], nullptr, 10);
    const unsigned long long first = argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 1;
    for (long i = 0; i < count; ++i) {
        const unsigned long long seed = first + static_cast<unsigned long long>(i);
        fennimarch::fuzzing::ScriptGenerator generator(seed);
        const std::string path = directory + "/generated_" + std::to_string(seed) + ".fm";
        std::ofstream file(path, std::ios::binary);
        file << generator.Script();
        if (!file) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
            return 1;
        }
    }
    return 0;
}

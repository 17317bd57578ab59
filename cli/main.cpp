/*
 * Hands the command-line arguments to runConverter and returns its exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cli/convert.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return telvar::runConverter(arguments, std::cout, std::cerr);
}

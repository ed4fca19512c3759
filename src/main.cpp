// The program: runs the editor on the terminal.
#include "startup/startup.h"

int main(int argc, char** argv) {
    return tdx::run_program(argc, argv);
}

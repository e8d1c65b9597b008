#pragma once

namespace orvanthelix {

// The whole life of the program, from the command line to the exit code.
int runProgram(int argc, char** argv);

} // namespace orvanthelix

/*
 * Hands the command line to runProgram and returns its result.
 */
#include "program/ProgramStart.h"

int main(int argc, char** argv)
{
    return orvanthelix::runProgram(argc, argv);
}

/*
 * Hands the command line to runEditor and returns its result as the process's exit code.
 */
#include "editor/editorapp.h"

int main(int argc, char** argv) { return slidora::runEditor(argc, argv); }

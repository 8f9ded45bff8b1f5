// A shared library the stub tests build and never install.
int slidora_absent_value(void) { return 42; }

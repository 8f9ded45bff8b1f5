// Needs a shared library that is never installed: the stub must say so.
int slidora_absent_value(void);
int main(void) { return slidora_absent_value(); }

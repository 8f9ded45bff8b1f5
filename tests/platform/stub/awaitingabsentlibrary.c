// Needs a shared library that is never installed, and carries the mark of a player that waits
// for the stub's word: the stub must still refuse to start it, naming the library.
int slidora_absent_value(void);
__attribute__((used)) const char slidora_handover_mark[] =
    "slidora-player:waits-for-unpack-on-SLIDORA_UNPACK_FD:1";
int main(void) { return slidora_absent_value(); }

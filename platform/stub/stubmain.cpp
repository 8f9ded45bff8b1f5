// The self-extracting stub of a stand-alone show. It unpacks the LHA archive appended to its
// own program file into a new private folder "~XXXXXXX.TMP" in the temporary folder ($TMPDIR,
// else /tmp), starts the player it holds in that folder with the bundle's arguments, and
// removes the folder when the player has ended (see stubrun.h).

#include "platform/stub/stubrun.h"

int main(int argc, char** argv) {
    return slidora::stub::runStub(argc, argv);
}

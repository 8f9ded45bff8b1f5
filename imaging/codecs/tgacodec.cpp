#include "imaging/codecs/tgacodec.h"

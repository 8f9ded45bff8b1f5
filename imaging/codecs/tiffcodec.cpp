#include "imaging/codecs/tiffcodec.h"

#include "imaging/codecs/pngcodec.h"

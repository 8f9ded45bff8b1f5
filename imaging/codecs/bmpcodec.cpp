#include "imaging/codecs/bmpcodec.h"

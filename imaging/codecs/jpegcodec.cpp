#include "imaging/codecs/jpegcodec.h"

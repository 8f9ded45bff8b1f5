#include "imaging/codecs/pcxcodec.h"
